// The screen the player plays on. It owns everything the player touches while in a game: the
// three message areas (game messages, chat lines, chat history), the one-line chat and command
// editor with its slash commands (ChatCommands.h), the helper-menu slots, the HUD layers and the
// voice recorder. Each tick it turns the held keys into the Move the client game sends
// (buildMove); single key presses become remote calls on the game type and the game connection.
//
// The client game tells it what happened through GameScreenSink (messages, the level's loading
// states, shutdown notices, voice); one screen serves one client game.
//
// The code is split by concern: GameUserInterface.cpp (messages, timers, modes, activation),
// GameUserInterfaceKeys.cpp (keys, moves, aim), GameUserInterfaceChat.cpp (the chat line and
// command line), ChatCommands.cpp (the command table and its handlers).
#pragma once

#include "client/game/GameView.h"
#include "client/screen/LineEditor.h"
#include "client/screen/UserInterface.h"
#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/InputCode.h"
#include "core/Move.h"
#include "core/Timer.h"
#include "multiplayer/GameScreenSink.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class AudioSystem;
class ClientGame;
class GameSettings;
class GameType;
class EngineerHelper;
class HelperMenu;
struct HudModel;
class LoadoutHelper;
class QuickChatHelper;
class TeamShuffleHelper;
class VoiceCapture;
class VoicePlayback;

/// What the chat area shows.
enum class MessageDisplayMode : S32 {
   ShortTimeout = 0,  ///< the 5 recent chat lines, which time out
   ShortFixed = 1,    ///< the 5 newest history lines, kept
   LongFixed = 2,     ///< the 24 newest history lines
};

/// Whether the chat line is open, and for what.
enum class ChatMode : S32 {
   GlobalChatMode = 0,
   TeamChatMode = 1,
   CmdChatMode = 2,
   NoChatMode = 3,  ///< no line open: plain play
};

/// Which helper menu is open (1 is not used).
enum class HelperMode : S32 {
   PlayMode = 0,
   QuickChatMode = 2,
   LoadoutMode = 3,
   EngineerMode = 4,
   TeamShuffleMode = 5,
};

/// The state of the server-shutdown notice.
enum class ShutdownState : S32 {
   None = 0,
   ShuttingDown = 1,
   Canceled = 2,
};

class GameUserInterface : public UserInterface, public GameScreenSink {
public:
   enum {
      MessageLineCount = 6,
      ChatLineCount = 5,
      ChatHistoryLineCount = 24,
      MessageLength = 2048,       ///< characters a line holds
      ShortMessageLength = 256,   ///< displayMessagef and displayConfirmationf
      GameMessagePeriod = 3000,   ///< ms until the game messages move up a line
      ChatMessagePeriod = 4000,   ///< ms until the chat lines move up a line
      DoubleTapPeriod = 200,      ///< ms within which a second module press uses the secondary
      LevelInfoPeriod = 6000,
      LoadingFadePeriod = 1000,
      JoystickAlertPeriod = 2500,
      FrameRingSize = 32,
      FpsRecomputePeriod = 750,
      ChatLengthLimit = 200,
   };

   /// The in-game screen of the manager's client game.
   explicit GameUserInterface(UIManager *manager);
   ~GameUserInterface() override;

   // ---- the screen's life ---------------------------------------------------------------------
   void render() override;
   void idle(U32 timeDelta) override;
   void onActivate() override;
   void onReactivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override;
   /// The aim follows the pointer (dragging aims as moving does).
   void onMouseMoved() override;
   void onMouseDragged() override { onMouseMoved(); }

   // ---- message areas -------------------------------------------------------------------------
   /// A line of the game-message area (empty text is ignored; at most 2048 characters).
   void displayMessage(const Color &color, const std::string &text) override;
   /// Refusals in red and confirmations in light green, each at most 255 characters.
   void displayErrorMessage(const std::string &text) override;
   void displaySuccessMessage(const std::string &text) override;
   /// A line of the chat area and its history, with its %action% words expanded.
   void displayChatMessage(const Color &color, const std::string &text) override;
   /// The printf forms (the format is the program's own; outside text goes in as an argument):
   /// red into 256 characters, light green into 256, the colour given into 2048.
   void displayMessagef(const char *format, ...) __attribute__((format(printf, 2, 3)));
   void displayConfirmationf(const char *format, ...) __attribute__((format(printf, 2, 3)));
   void displayColoredMessagef(const Color &color, const char *format, ...) __attribute__((format(printf, 3, 4)));
   void displayChatMessagef(const Color &color, const char *format, ...) __attribute__((format(printf, 3, 4)));

   /// Line i of each area (0 the newest) and its colour.
   const std::string &getMessageLine(S32 i) const { return mMessages[size_t(i)].text; }
   const Color &getMessageColor(S32 i) const { return mMessages[size_t(i)].color; }
   const std::string &getChatLine(S32 i) const { return mChatLines[size_t(i)].text; }
   const std::string &getChatHistoryLine(S32 i) const { return mChatHistory[size_t(i)].text; }
   const Color &getChatHistoryColor(S32 i) const { return mChatHistory[size_t(i)].color; }
   MessageDisplayMode getMessageDisplayMode() const { return mMessageDisplayMode; }

   /// The chat text with every %word% that names a bindable action replaced by "[" + the name of
   /// its key + "]" and %playerName% by the local player's name; other words stay as typed.
   std::string expandChatText(const std::string &text) const;

   // ---- modes ---------------------------------------------------------------------------------
   ChatMode getChatMode() const { return mChatMode; }
   void setChatMode(ChatMode mode) { mChatMode = mode; }
   HelperMode getHelperMode() const { return mHelperMode; }
   /// Closes the chat line and opens the helper of the mode (play mode closes the helper).
   void switchMode(HelperMode mode);
   /// The current helper menu (none in play mode, and none while a helper is not built).
   HelperMenu *getCurrentHelper() const { return mHelper; }
   /// The helpers, each made on first use and kept as long as the screen.
   QuickChatHelper *getQuickChatHelper();
   LoadoutHelper *getLoadoutHelper();
   EngineerHelper *getEngineerHelper();
   TeamShuffleHelper *getTeamShuffleHelper();

   // ---- loadout presets -----------------------------------------------------------------------
   /// Ctrl+1..3: the ship's loadout becomes preset index (0..2).
   void saveLoadoutPreset(S32 index);
   /// Alt+1..3: the preset is checked against the level's rules and requested from the server.
   void loadLoadoutPreset(S32 index);

   // ---- what the client game asks (GameScreenSink) ----------------------------------------------
   void onLevelInfoReceived(bool engineerAllowed) override;
   void onSyncMessagesComplete() override;
   void closeHelper() override { switchMode(HelperMode::PlayMode); }
   void closeHelperOfKind(S32 kind) override;
   bool isRemovingRobots() const override { return removingRobots; }
   bool isShowingScoreboard() const override { return mScoreboardShown; }
   bool isShowingTeamShuffle() const override { return mHelperMode == HelperMode::TeamShuffleMode; }
   /// A player joined or left while the team shuffle is open: it deals again.
   void reshuffleTeams() override;
   void showShutdownNotice(const std::string &requester, const std::string &reason, bool originator,
                           U32 countdownMs) override;
   void cancelShutdownNotice() override { mShutdownState = ShutdownState::Canceled; }
   void buildMove(Move &move) override;
   /// The controller's eight axes, from the source the program gives (none: no controller).
   bool getJoystickAim(F32 axes[8]) override { return mJoystickAim && mJoystickAim(axes); }
   void setJoystickAimSource(std::function<bool(F32 *)> source) { mJoystickAim = std::move(source); }
   /// Decodes the player's voice block and queues it on the player's voice stream.
   void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) override;

   // ---- voice ---------------------------------------------------------------------------------
   /// The sound system the voice recorder records with and other players' voices play on (null:
   /// no voice).
   void setAudioSystem(AudioSystem *audio);
   VoiceCapture *getVoiceCapture() const { return mVoiceCapture.get(); }

   // ---- the chat line -------------------------------------------------------------------------
   /// Opens the line for team chat, global chat or a command; the player is reported busy.
   void openChat(ChatMode mode);
   /// A key while the line is open: Enter sends, Backspace and Del erase, Esc and Back close,
   /// Tab completes a command line, a typed character is added (only while connected).
   void processChatModeKey(InputCode code, char ascii);
   /// Enter: a command line runs, any other line goes to the server as chat; the line closes.
   void issueChat();
   /// Empties and closes the line; the player is no longer busy.
   void cancelChat();
   /// Tab on a command line: the word being typed completes from the command names, the players
   /// or the teams, each Tab taking the next candidate.
   void completeCommandLine();
   /// The line starts with "/", or the line was opened for a command.
   bool isCommandLine() const;
   /// The completion candidates of argument argIndex (0 the command word itself) of a command.
   std::vector<std::string> getCandidateList(S32 argIndex, const std::string &commandName) const;
   LineEditor &getLineEditor() { return mLineEditor; }
   const LineEditor &getLineEditor() const { return mLineEditor; }
   /// The command names of the table, sorted without regard to case.
   static const std::vector<std::string> &getCommandNames();

   // ---- commands ------------------------------------------------------------------------------
   /// Runs one command line (the slash is optional): a command of the table runs here, any other
   /// word is sent to the server. "!!! Not connected to server" without a connection.
   void runCommand(const std::string &line);
   /// The words of a command line, quotes honoured, the slash taken off the first.
   static std::vector<std::string> parseCommandWords(const std::string &line);
   /// The volume commands (type 0 effects, 1 music, 2 voice chat, 3 server alerts).
   void handleVolumeCommand(S32 type, const std::vector<std::string> &words);
   /// Puts the game on hold for this player: the server is told and the suspended screen shown.
   void suspendGame();

   // ---- the shutdown notice -------------------------------------------------------------------
   ShutdownState getShutdownState() const { return mShutdownState; }
   U32 getShutdownMsLeft() const { return mShutdownTimer.getCurrent(); }
   const std::string &getShutdownRequester() const { return mShutdownName; }
   const std::string &getShutdownReason() const { return mShutdownReason; }
   bool isShutdownOriginator() const { return mShutdownOriginator; }

   // ---- drawing -------------------------------------------------------------------------------
   /// The view of the world this screen draws under its own layers.
   GameView &getView() { return mView; }
   /// "Input mode changed to ..." shows for the milliseconds (0: not at all).
   void setInputModeChangeAlertTime(U32 ms) { mInputModeAlertTimer.reset(ms); }
   /// Who draws a badge's symbol (centre, radius, badge number) over its frame on the scoreboard.
   void setBadgeRenderer(std::function<void(const Point &, F32, U32)> renderer) { mBadgeRenderer = std::move(renderer); }
   /// The HUD layer over the game type's own markers: the level information, the input-mode
   /// alert, the scoreboard (when wanted or the game is over) or the score column, the clock, who
   /// is talking and the robot-stepping indicator.
   void renderHudOverlay(GameType *gameType, bool scoreboardWanted);
   /// The name of the key that shows the level information again.
   std::string getMissionKeyName() const;

   // ---- state the HUD and the tests read ------------------------------------------------------
   U32 getLevelInfoMsLeft() const { return mLevelInfoTimer.getCurrent(); }
   bool isGhostLoading() const { return mGhostLoading; }
   U32 getLoadingFadeMsLeft() const { return mLoadingFadeTimer.getCurrent(); }
   bool isShowingFps() const { return mFpsShown; }
   F32 getFps() const { return mFps; }
   F32 getPing() const { return mPing; }

   /// While on, every player the server announces is answered with a kick of the robots (Ctrl+K).
   static bool removingRobots;

private:
   struct Line {
      std::string text;
      Color color = Color(1, 1, 1);
   };

   void addMessageLine(const Color &color, const std::string &text);
   void addChatLine(const Color &color, const std::string &text);

   bool matches(BoundAction action, InputCode code) const;
   /// The server hears that the player is busy (typing, in a menu) while connected.
   void reportBusy();
   void processPlayModeKey(InputCode code);
   void pressModuleKey(S32 slot);
   /// The instructions screen, at its chat-commands page when asked.
   void showInstructions(bool commandsPage);

   // The drop-down console.
   void installConsoleCommands();
   bool consoleTakesKey(InputCode code, char ascii);
   void toggleConsole();
   bool isConsoleShown() const;

   // Pieces of the frame.
   void renderReticle();
   void renderJoystickNotice();
   void renderMessages();
   void renderChatArea();
   void renderChatLine();
   void renderLoadoutIndicators();
   void renderProgressBar();
   void renderVoiceMeter();
   void renderShutdownNotice();
   // Pieces of the HUD.
   void renderMissionOverlay(const HudModel &model);
   void renderInputModeChangeAlert();
   void renderTeamScores(const HudModel &model);
   void renderCoreScores(const HudModel &model);
   void renderLeadingPlayerScores(const HudModel &model);
   void renderTimeLeft(const HudModel &model);
   void renderTalkingClients();
   void renderDebugStatus();
   void renderScoreboard(GameType *gameType);
   void renderBadges(U32 badges, S32 x, S32 y, F32 scale);

   void startVoice();
   void stopVoice();
   void idleVoice(U32 timeDelta);

   // The message areas; index 0 is the newest line.
   std::array<Line, MessageLineCount> mMessages;
   std::array<Line, ChatLineCount> mChatLines;
   std::array<Line, ChatHistoryLineCount> mChatHistory;
   Timer mMessageTimer;
   Timer mChatTimer;
   MessageDisplayMode mMessageDisplayMode = MessageDisplayMode::ShortTimeout;

   ChatMode mChatMode = ChatMode::NoChatMode;
   LineEditor mLineEditor;
   HelperMode mHelperMode = HelperMode::PlayMode;
   HelperMenu *mHelper = nullptr;
   std::unique_ptr<QuickChatHelper> mQuickChatHelper;
   std::unique_ptr<LoadoutHelper> mLoadoutHelper;
   std::unique_ptr<EngineerHelper> mEngineerHelper;
   std::unique_ptr<TeamShuffleHelper> mTeamShuffleHelper;

   // The move of this tick and its relative form.
   Move mCurrentMove;
   Move mRelativeMove;
   F32 mAimX = 0, mAimY = 0;  ///< the mouse relative to the canvas centre
   bool mFiring = false;
   std::array<bool, 2> mModulePrimary{};
   std::array<bool, 2> mModuleSecondary{};
   std::array<Timer, 2> mModuleDoubleTapTimers;

   // The shutdown notice.
   Timer mShutdownTimer;
   std::string mShutdownName;
   std::string mShutdownReason;
   bool mShutdownOriginator = false;
   ShutdownState mShutdownState = ShutdownState::None;

   bool mMissionOverlayHeld = false;
   bool mScoreboardShown = false;
   bool mFpsShown = false;
   Timer mJoystickAlertTimer;
   Timer mInputModeAlertTimer;
   Timer mLevelInfoTimer;
   bool mGhostLoading = false;
   Timer mLoadingFadeTimer;

   GameView mView;
   std::function<bool(F32 *)> mJoystickAim;
   std::function<void(const Point &, F32, U32)> mBadgeRenderer;

   std::unique_ptr<VoiceCapture> mVoiceCapture;
   std::unique_ptr<VoicePlayback> mVoicePlayback;

   // The frame and round-trip rings of the fps display.
   std::array<U32, FrameRingSize> mFrameTimes;
   std::array<U32, FrameRingSize> mPingTimes;
   U32 mFrameCount = 0;
   F32 mFps = 0, mPing = 0;
   S32 mFpsRecomputeMsLeft = FpsRecomputePeriod;
};

}  // namespace Orv
