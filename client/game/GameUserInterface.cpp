// The in-game screen: its message areas, timers, helper modes, activation, what the client game
// tells it, and the volume and suspend commands. Keys and moves are in GameUserInterfaceKeys.cpp,
// the chat line in GameUserInterfaceChat.cpp, drawing in GameUserInterfaceRender.cpp and the HUD
// in GameUserInterfaceHud.cpp.
#include "client/game/GameUserInterface.h"

#include "client/audio/VoiceCapture.h"
#include "client/audio/VoicePlayback.h"
#include "client/game/ConsoleInputRouter.h"
#include "client/game/EngineerHelper.h"
#include "client/game/GameConsoleCommands.h"
#include "client/game/LoadoutHelper.h"
#include "client/game/OglConsole.h"
#include "client/game/QuickChatHelper.h"
#include "client/game/TeamShuffleHelper.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"

#include <cstdarg>
#include <cstdio>

namespace Orv {

using namespace Wexor;

bool GameUserInterface::removingRobots = false;

namespace {

const Color Red(1, 0, 0);
const Color LightGreen(0.6f, 1, 0.8f);

/// printf into a buffer of that many bytes (the text is cut to fit).
std::string formatInto(size_t size, const char *format, va_list args)
{
   std::string text(size, '\0');
   // vsnprintf returns the length the whole text would have had. With a size of 10 and a text of
   // 12 characters it writes 9 and a terminator and returns 12, so the string is cut to 9, leaving
   // the terminator out.
   int n = vsnprintf(&text[0], size, format, args);
   if(n < 0)
      return std::string();
   text.resize(size_t(n) < size ? size_t(n) : size - 1);
   return text;
}


}  // namespace

GameUserInterface::GameUserInterface(UIManager *manager)
   : UserInterface(manager), mLineEditor(ChatLengthLimit)
{
   setScreenId(ScreenId::GameScreen);
   mMessageTimer.reset(GameMessagePeriod);
   mChatTimer.reset(ChatMessagePeriod);
   // Both rings start with plausible values, so the first averages are neither zero nor wild
   // before real frames have filled them.
   mFrameTimes.fill(50);
   mPingTimes.fill(100);
   for(Timer &timer : mModuleDoubleTapTimers)
      timer.reset(DoubleTapPeriod, 0);
   // Play mode is entered by the usual route, which leaves the chat line closed and no helper set.
   switchMode(HelperMode::PlayMode);
   getCommandNames();  // the sorted command list is ready before the first Tab
}

GameUserInterface::~GameUserInterface()
{
   // Only unregisters itself: if the game already has another screen, that one must stay.
   ClientGame *game = getGame();
   if(game && game->getGameScreen() == this)
      game->setGameScreen(nullptr);
}

// ---- message areas -----------------------------------------------------------------------------

void GameUserInterface::addMessageLine(const Color &color, const std::string &text)
{
   // An empty text marks a free line, so an empty message must not take one.
   if(text.empty())
      return;
   // The newest line is at 0. When idle has just moved the lines up, place 0 is free and is filled
   // without a shift; otherwise all lines move and the oldest drops out. After a run-out, A and B
   // at 0 and 1 stand at 1 and 2, and a new C simply goes to 0.
   if(!mMessages[0].text.empty())
      for(size_t i = MessageLineCount - 1; i > 0; i--)
         mMessages[i] = mMessages[i - 1];
   mMessages[0].text = text.substr(0, MessageLength - 1);
   mMessages[0].color = color;
   // Restarting the one shared timer also keeps the older lines on view for longer.
   mMessageTimer.reset(GameMessagePeriod);
}

void GameUserInterface::displayMessage(const Color &color, const std::string &text)
{
   addMessageLine(color, text);
}

void GameUserInterface::displayErrorMessage(const std::string &text)
{
   // Cut to the same length as the texts from displayMessagef and displayConfirmationf.
   addMessageLine(Red, text.substr(0, ShortMessageLength - 1));
}

void GameUserInterface::displaySuccessMessage(const std::string &text)
{
   addMessageLine(LightGreen, text.substr(0, ShortMessageLength - 1));
}

void GameUserInterface::displayMessagef(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatInto(ShortMessageLength, format, args);
   va_end(args);
   addMessageLine(Red, text);
}

void GameUserInterface::displayConfirmationf(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatInto(ShortMessageLength, format, args);
   va_end(args);
   addMessageLine(LightGreen, text);
}

void GameUserInterface::displayColoredMessagef(const Color &color, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   std::string text = formatInto(MessageLength, format, args);
   va_end(args);
   addMessageLine(color, text);
}

void GameUserInterface::addChatLine(const Color &color, const std::string &text)
{
   if(text.empty())
      return;
   if(!mChatLines[0].text.empty())
      for(size_t i = ChatLineCount - 1; i > 0; i--)
         mChatLines[i] = mChatLines[i - 1];
   // Unlike the chat lines above, the history shifts for each message and no timer empties it, so
   // it keeps what has faded from the screen until onActivate clears it.
   for(size_t i = ChatHistoryLineCount - 1; i > 0; i--)
      mChatHistory[i] = mChatHistory[i - 1];
   // Expansion comes before the cut, so the length limit holds for the text with its names and
   // keys filled in.
   std::string line = expandChatText(text).substr(0, MessageLength - 1);
   mChatLines[0] = {line, color};
   mChatHistory[0] = {line, color};
   mChatTimer.reset(ChatMessagePeriod);
}

void GameUserInterface::displayChatMessage(const Color &color, const std::string &text)
{
   addChatLine(color, text);
}

void GameUserInterface::displayChatMessagef(const Color &color, const char *format, ...)
{
   if(!format || !*format)
      return;
   va_list args;
   va_start(args, format);
   std::string text = formatInto(MessageLength, format, args);
   va_end(args);
   addChatLine(color, text);
}

// Replaces %playerName% with the local player's name and %action% with the key bound to that
// action, in brackets. Words that are empty, contain a space or name no bound action stay as
// typed, signs included, and so does a last sign without a partner.
std::string GameUserInterface::expandChatText(const std::string &text) const
{
   GameSettings *settings = getSettings();
   ClientGame *game = getGame();
   std::string out = text;
   size_t start = out.find('%');
   while(start != std::string::npos) {
      size_t end = out.find('%', start + 1);
      if(end == std::string::npos)
         break;
      std::string word = out.substr(start + 1, end - start - 1);
      std::string replacement;
      bool replaced = false;
      if(!word.empty() && word.find(' ') == std::string::npos) {
         if(caseInsensitiveEquals(word, "playerName") && game) {
            replacement = game->getLocalClientInfo()->getName().getString();
            replaced = true;
         }
         else if(settings) {
            InputCode code = findBindingByActionName(*settings->getKeyBindings(), word);
            if(code != KeyUnknown) {
               replacement = "[" + getInputCodeName(code) + "]";
               replaced = true;
            }
         }
      }
      if(replaced) {
         // In "hi %playerName%!" start is 3 and end is 14, so 12 characters are replaced. With the
         // name "Ace" the search resumes at 6, past the new text, so a percent sign inside a name
         // is never expanded.
         out.replace(start, end - start + 1, replacement);
         start = out.find('%', start + replacement.size());
      }
      else
         start = end;  // the closing sign may open the next word
   }
   return out;
}

// ---- modes -------------------------------------------------------------------------------------

void GameUserInterface::switchMode(HelperMode mode)
{
   playBoop();
   // Any mode change ends the chat mode, so a helper and the chat line do not both claim the keys.
   mChatMode = ChatMode::NoChatMode;
   switch(mode) {
      case HelperMode::PlayMode:
         cancelChat();
         mHelper = nullptr;
         // Clears only the local flag and sends nothing; the server hears of a resume from
         // onReactivate, which must read the flag before it is cleared.
         if(ClientGame *game = getGame())
            game->setSuspendedByMe(false);
         break;
      case HelperMode::QuickChatMode:
         mHelper = getQuickChatHelper();
         break;
      case HelperMode::LoadoutMode:
         mHelper = getLoadoutHelper();
         break;
      case HelperMode::EngineerMode:
         mHelper = getEngineerHelper();
         break;
      case HelperMode::TeamShuffleMode:
         mHelper = getTeamShuffleHelper();
         break;
   }
   // The mode is stored before onOpen runs, so the helper sees the screen already in its mode.
   // Switching to the mode that is already on opens its helper afresh and drops a choice made
   // there.
   mHelperMode = mode;
   if(mHelper)
      mHelper->onOpen();
}

QuickChatHelper *GameUserInterface::getQuickChatHelper()
{
   // Each helper is built on first use and then kept for the life of the screen. The screen owns
   // it here; mHelper only borrows the pointer, so leaving a mode destroys nothing.
   if(!mQuickChatHelper)
      mQuickChatHelper.reset(new QuickChatHelper(this));
   return mQuickChatHelper.get();
}

LoadoutHelper *GameUserInterface::getLoadoutHelper()
{
   if(!mLoadoutHelper)
      mLoadoutHelper.reset(new LoadoutHelper(this));
   return mLoadoutHelper.get();
}

EngineerHelper *GameUserInterface::getEngineerHelper()
{
   if(!mEngineerHelper)
      mEngineerHelper.reset(new EngineerHelper(this));
   return mEngineerHelper.get();
}

TeamShuffleHelper *GameUserInterface::getTeamShuffleHelper()
{
   if(!mTeamShuffleHelper)
      mTeamShuffleHelper.reset(new TeamShuffleHelper(this));
   return mTeamShuffleHelper.get();
}

void GameUserInterface::reshuffleTeams()
{
   // Ignored unless the shuffle menu is open, so a late call cannot create or alter it unseen.
   if(mHelperMode == HelperMode::TeamShuffleMode)
      getTeamShuffleHelper()->shuffle();
}

void GameUserInterface::closeHelperOfKind(S32 kind)
{
   // The kind is a HelperMode value as a number. A different open helper is left alone, and so is
   // play mode unless its own number is given.
   if(S32(mHelperMode) == kind)
      switchMode(HelperMode::PlayMode);
}

// ---- what the client game tells --------------------------------------------------------------

void GameUserInterface::onLevelInfoReceived(bool engineerAllowed)
{
   LoadoutHelper::initialize(engineerAllowed);
   // Picks made from the old lists would name entries the new ones may not have.
   if(mHelperMode == HelperMode::LoadoutMode && mLoadoutHelper)
      mLoadoutHelper->onOpen();
   // Starts the loading phase, which lasts until onSyncMessagesComplete clears the flag and starts
   // the fade.
   mLevelInfoTimer.reset(LevelInfoPeriod);
   mGhostLoading = true;
}

void GameUserInterface::onSyncMessagesComplete()
{
   mGhostLoading = false;
   mLoadingFadeTimer.reset(LoadingFadePeriod);
}

void GameUserInterface::showShutdownNotice(const std::string &requester, const std::string &reason, bool originator,
                                           U32 countdownMs)
{
   // Only records what to show: idle runs the countdown down, and nothing here ends the game when
   // it reaches zero.
   mShutdownState = ShutdownState::ShuttingDown;
   mShutdownTimer.reset(countdownMs);
   mShutdownName = requester;
   mShutdownReason = reason;
   mShutdownOriginator = originator;
}

// ---- the screen's life -------------------------------------------------------------------------

void GameUserInterface::onActivate()
{
   // A fresh start, unlike onReactivate: old messages, chat history, an open helper, held modules
   // and a shutdown notice are all dropped, so nothing from an earlier game shows.
   setCursor(CursorKind::Blank);
   shipInputBlocked = false;
   mMissionOverlayHeld = false;
   onMouseMoved();
   for(Line &line : mMessages)
      line = Line();
   for(Line &line : mChatHistory)
      line = Line();
   mMessageDisplayMode = MessageDisplayMode::ShortTimeout;
   switchMode(HelperMode::PlayMode);
   mModulePrimary.fill(false);
   mModuleSecondary.fill(false);
   mShutdownState = ShutdownState::None;
   // The editor and the menus share the same console, so its callback is claimed anew here.
   installConsoleCommands();
}

void GameUserInterface::onReactivate()
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   // Returning from the suspended screen is what resumes play. The flag set by suspendGame decides
   // whether the server is told, so an ordinary return from a menu sends no resume.
   if(game && game->isSuspendedByMe()) {
      game->setSuspendedByMe(false);
      if(connection)
         connection->c2sSuspendGame(false);
   }
   if(game)
      game->undelaySpawn();
   setCursor(CursorKind::Blank);
   shipInputBlocked = false;
   // If the chat line was left open under the other screen, the player is still typing and stays
   // marked as busy.
   if(mChatMode == ChatMode::NoChatMode && game && game->isConnectedToServer())
      connection->c2sSetIsBusy(false);
   // A module key may have been released while another screen had the keys, and that release never
   // came here; without this the module would stay on.
   mModulePrimary.fill(false);
   mModuleSecondary.fill(false);
   onMouseMoved();
}

void GameUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);

   mShutdownTimer.update(timeDelta);
   mInputModeAlertTimer.update(timeDelta);
   mJoystickAlertTimer.update(timeDelta);
   mLoadingFadeTimer.update(timeDelta);
   mLevelInfoTimer.update(timeDelta);
   for(Timer &timer : mModuleDoubleTapTimers)
      timer.update(timeDelta);

   // Each run-out moves every line up one place, empty or not.
   if(mMessageTimer.update(timeDelta)) {
      for(size_t i = MessageLineCount - 1; i > 0; i--)
         mMessages[i] = mMessages[i - 1];
      mMessages[0] = Line();
      // The timer is started again after each run-out, so lines leave one period apart and not all
      // together.
      mMessageTimer.reset(GameMessagePeriod);
   }
   if(mChatTimer.update(timeDelta)) {
      for(size_t i = ChatLineCount - 1; i > 0; i--)
         mChatLines[i] = mChatLines[i - 1];
      mChatLines[0] = Line();
      mChatTimer.reset(ChatMessagePeriod);
   }

   if(mFpsShown) {
      // Recomputes once the frame is longer than the time left: with 10 ms left, a 16 ms frame
      // triggers it, a 10 ms frame only brings the rest to 0. The sums cover earlier frames, as
      // this one is stored at the end of idle.
      if(S32(timeDelta) > mFpsRecomputeMsLeft) {
         U32 frames = 0, pings = 0;
         for(size_t i = 0; i < FrameRingSize; i++) {
            frames += mFrameTimes[i];
            pings += mPingTimes[i];
         }
         // 32000 is 1000 ms times 32 frames, so the rate is right only for a ring of 32. Frames of
         // 16 ms add up to 512 and give 62.5. A zero sum would divide by zero.
         mFps = frames ? 32000.0f / F32(frames) : 0;
         mPing = F32(pings) / F32(FrameRingSize);
         mFpsRecomputeMsLeft = FpsRecomputePeriod;
      }
      else
         mFpsRecomputeMsLeft -= S32(timeDelta);
   }

   if(mHelper)
      mHelper->idle(timeDelta);

   idleVoice(timeDelta);

   // The slot wraps round and overwrites the oldest entry. Both rings use the same slot; without a
   // connection the ping entry keeps its former value.
   size_t slot = mFrameCount % FrameRingSize;
   mFrameTimes[slot] = timeDelta;
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      mPingTimes[slot] = U32(game->getConnectionToServer()->getRoundTripTime());
   mFrameCount++;
}

// ---- commands that need the screen -------------------------------------------------------------

void GameUserInterface::handleVolumeCommand(S32 type, const std::vector<std::string> &words)
{
   if(words.size() < 2) {
      displayMessagef("%s", "!!! Need to specify volume");
      return;
   }
   const std::string &word = words[1];
   // Only the first character is tested, which is enough to refuse "-3" and words; "15" passes and
   // is then limited to 10.
   if(word.empty() || word[0] < '0' || word[0] > '9') {
      displayMessagef("%s", "!!! Invalid value... volume not changed");
      return;
   }
   S32 volume = stringToInt(word);
   volume = volume < 0 ? 0 : volume > 10 ? 10 : volume;

   ClientGame *game = getGame();
   GameSettings *settings = getSettings();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   const char *mute = volume == 0 ? "[MUTE]" : "";
   IniSettings *ini = settings ? settings->getIniSettings() : nullptr;
   switch(type) {
      case 0:
         // The settings hold volumes from 0 to 1, so step 7 is stored as 0.7.
         if(ini)
            ini->effectsVolume = F32(volume) * 0.1f;
         displayColoredMessagef(Red, "SFX volume changed to %d %s", volume, mute);
         break;
      case 1:
         if(ini)
            ini->musicVolume = F32(volume) * 0.1f;
         displayColoredMessagef(Red, "Music volume changed to %d %s", volume, mute);
         break;
      case 2: {
         // Read before the setting is overwritten, since only a change between zero and not zero
         // is sent: 5 to 8 sends nothing, 5 to 0 sends false. Without settings the old state
         // counts as off.
         bool wasOn = ini && ini->voiceChatVolume > 0;
         if(ini)
            ini->voiceChatVolume = F32(volume) * 0.1f;
         // The server sends this client voice only while its volume is not zero.
         if(connection && wasOn != (volume > 0))
            connection->s2rVoiceChatEnable(volume > 0);
         displayColoredMessagef(Red, "Voice chat volume changed to %d %s", volume, mute);
         break;
      }
      case 3:
         // The server takes the request and says nothing back: no report of a change that may
         // not have happened.
         if(connection)
            connection->c2sSetServerAlertVolume(S8(volume));
         break;
      default:
         break;
   }
}

void GameUserInterface::suspendGame()
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   // Without a connection nothing at all happens, so the flag is never set for a game that cannot
   // be suspended.
   if(!connection)
      return;
   connection->c2sSuspendGame(true);
   // Set before the other screen opens, because onReactivate depends on it to send the resume.
   game->setSuspendedByMe(true);
   if(UIManager *manager = getUIManager())
      if(UserInterface *screen = manager->getScreenById(ScreenId::SuspendedScreen))
         screen->activate(true);
}

void GameUserInterface::showInstructions(bool commandsPage)
{
   if(UIManager *manager = getUIManager())
      if(UserInterface *screen = manager->getScreenById(ScreenId::InstructionsScreen)) {
         screen->activate(true);
         // The page is chosen after activation, so that activating the screen cannot undo the
         // choice.
         if(commandsPage)
            screen->showPage(ChatCommandsHelpPage);
      }
}

// ---- voice -------------------------------------------------------------------------------------

void GameUserInterface::setAudioSystem(AudioSystem *audio)
{
   // Both objects are replaced together, and the old ones are destroyed, along with a recording in
   // progress.
   mVoiceCapture.reset(new VoiceCapture(getGame(), audio));
   mVoicePlayback.reset(new VoicePlayback(audio));
}

void GameUserInterface::playVoice(ClientRecord *player, const ByteBuffer &voice)
{
   if(mVoicePlayback)
      mVoicePlayback->playVoice(player, voice);
}

void GameUserInterface::startVoice()
{
   // Builds the voice objects when setAudioSystem was never called, so the pointer is valid below.
   if(!mVoiceCapture)
      setAudioSystem(nullptr);  // refuses in red without a server that allows voice
   // A repeated key press while recording does not start it over.
   if(!mVoiceCapture->isRecording())
      mVoiceCapture->start();
}

void GameUserInterface::stopVoice()
{
   // Passes on only that the key was released; ending the recording is left to the capture object,
   // which idleVoice keeps running.
   if(mVoiceCapture)
      mVoiceCapture->onKeyReleased();
}

void GameUserInterface::idleVoice(U32 timeDelta)
{
   if(mVoiceCapture)
      mVoiceCapture->idle(timeDelta);
}

// ---- the in-game console -----------------------------------------------------------------------

void GameUserInterface::installConsoleCommands()
{
   if(OglConsole *console = OglConsole::getCurrentConsole())
      console->setEnterKeyCallback(runGameConsoleCommand);
}

bool GameUserInterface::consoleTakesKey(InputCode code, char ascii)
{
   return OglConsole::takeKey(code, ascii);
}

void GameUserInterface::toggleConsole()
{
   ConsoleInputRouter::toggleConsole();
}

bool GameUserInterface::isConsoleShown() const
{
   OglConsole *console = OglConsole::getCurrentConsole();
   // No console counts as not shown.
   return console && !console->isHidden();
}

}  // namespace Orv
