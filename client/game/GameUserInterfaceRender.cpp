// The in-game screen's frame: the game view, the message areas, the chat line, the notices and
// boxes, in the order they are layered.
#include "client/game/GameUserInterface.h"

#include "client/audio/VoiceCapture.h"
#include "client/game/ChatCommands.h"
#include "client/game/HelperMenu.h"
#include "client/game/OglConsole.h"
#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/StrokeText.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/WeaponInfo.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

namespace {

// Null covers no game, no connection and a controlled object that is not a ship; the loadout boxes
// are then left out.
Ship *controlledShip(ClientGame *game)
{
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

S32 canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

}  // namespace

// Later calls paint over earlier ones, so the order here is the layering: game view first, then
// either the respawn prompt or the full HUD, with the shutdown notice and the console on top in
// both cases.
void GameUserInterface::render()
{
   ClientGame *game = getGame();
   if(!game)
      return;
   GameConnection *connection = game->getConnectionToServer();

   // This does not end the frame. The later steps still run and test for themselves what they
   // need, so the chat line and loadout boxes stay away while the console can be shown.
   if(!game->isConnectedToServer()) {
      setColor(Colors::white);
      drawCenteredString(260, 30, "Connecting to server...");
      // A connection object may exist before the link is up; its state is then shown as progress.
      if(connection) {
         setColor(Colors::green);
         drawCenteredString(310, 16, NetConnection::getConnectionStateString(S32(connection->getConnectionState())));
      }
      setColor(Colors::white);
      drawCenteredString(346, 20, "Press <ESC> to abort");
   }

   // The view is drawn around the controlled object, so without one it is left out.
   if(connection && connection->getControlObject()) {
      // The commander's view is used while the level loads or the player is suspended, and for as
      // long as the zoom is above zero, not just while the map is switched on.
      if(mGhostLoading || game->isSuspendedByMe() || game->getCommanderZoom() > 0)
         mView.renderCommander(game);
      else
         mView.renderNormal(game, [this](Ship *ship) {
            // The marker is passed as a callback because it belongs inside the view, at a point
            // that renderNormal chooses, and not on top with the rest of the helper.
            if(mHelper && mHelper->wantsDeployMarker())
               mHelper->renderDeployMarker(ship);
         });
   }

   // While a respawn waits, the HUD gives way to the prompt. The chat line and the helper are
   // still drawn, because onKeyDown lets both work in this state.
   if(game->isSuspendedByMe() || game->isSpawnDelayed()) {
      renderChatLine();
      const std::string lines[] = {"", "PRESS ANY", "KEY TO", "RESPAWN", ""};
      // The count passed must match the array's length; the empty first and last lines give the
      // text some space.
      renderMessageBox("", "", lines, 5, -30, 2);
      if(mHelper)
         mHelper->render();
   }
   else {
      renderReticle();
      renderJoystickNotice();
      renderMessages();
      renderChatArea();
      renderChatLine();
      renderLoadoutIndicators();
      renderProgressBar();
      renderVoiceMeter();
      if(mFpsShown) {
         setColor(Colors::white);
         drawStringf(canvasWidth() - horizMargin - 220, vertMargin, 20, "%4.1f fps | %1.0f ms", mFps, mPing);
      }
      if(mHelper)
         mHelper->render();
      if(GameType *gameType = getGameType(game)) {
         gameType->renderHudOverlay();
         renderHudOverlay(gameType, mScoreboardShown);
      }
      // Comes after the HUD so that the warning covers it.
      if(connection && connection->lostContact()) {
         const std::string lines[] = {"", "We may have lost contact with the server...", "",
                                      " You can't play until the connection has been re-established ", ""};
         renderMessageBox("SERVER CONNECTION PROBLEMS", "", lines, 5, -30, 1);
      }
   }

   // Outside both branches, so a player waiting to respawn sees them too.
   renderShutdownNotice();
   renderConsole();
}

void GameUserInterface::renderReticle()
{
   GameSettings *settings = getSettings();
   // The cross marks the pointer's aim, so it is left out in joystick mode, and also when another
   // screen is the current one and this is only drawn behind it.
   if(!settings || settings->getKeyBindings()->inputMode != InputModeKeyboard || current != this)
      return;
   const F32 width = F32(canvasWidth()), height = F32(canvasHeight());
   // mAimX and mAimY are offsets from the centre; adding half the canvas turns them back into
   // canvas coordinates.
   const Point cross(mAimX + width / 2, mAimY + height / 2);
   constexpr F32 Half = 15, Gap = 30, Alpha = 0.7f;

   setColor(Colors::green, Alpha);
   DrawBackend *backend = getDrawBackend();
   // Each pair of vertices is one line: the first pair is the horizontal bar, the second the
   // vertical one.
   backend->begin(PrimitiveMode::Lines);
   emitVertex(cross.x - Half, cross.y);
   emitVertex(cross.x + Half, cross.y);
   emitVertex(cross.x, cross.y - Half);
   emitVertex(cross.x, cross.y + Half);
   backend->end();

   // Guides from each edge towards the cross, fading in from the edge.
   auto guide = [&](const Point &from, const Point &to) {
      backend->begin(PrimitiveMode::Lines);
      // The colour is set before each vertex, so the line blends from invisible at the edge to the
      // cross's own alpha at its inner end.
      setColor(Colors::green, 0);
      emitVertex(from);
      setColor(Colors::green, Alpha);
      emitVertex(to);
      backend->end();
   };
   // A guide stops 30 pixels short of the cross and is dropped if the cross is nearer to that
   // edge, where it would run backwards. On a canvas 800 wide with the cross at 600, the left
   // guide spans 0 to 570 and the right one 800 to 630.
   if(cross.x > Gap)
      guide(Point(0, cross.y), Point(cross.x - Gap, cross.y));
   if(cross.x < width - Gap)
      guide(Point(width, cross.y), Point(cross.x + Gap, cross.y));
   if(cross.y > Gap)
      guide(Point(cross.x, 0), Point(cross.x, cross.y - Gap));
   if(cross.y < height - Gap)
      guide(Point(cross.x, height), Point(cross.x, cross.y + Gap));
}

void GameUserInterface::renderJoystickNotice()
{
   if(mJoystickAlertTimer.getCurrent() == 0)
      return;
   setColor(Color(1, 0.5f, 0.5f));
   drawCenteredString(225, 20, "You are in joystick mode.");
   drawCenteredString(250, 20, "You can change to Keyboard input with the Options menu.");
}

void GameUserInterface::renderMessages()
{
   GameSettings *settings = getSettings();
   // The messages start 26 pixels lower when the loadout boxes are enabled, which clears those
   // 22-pixel boxes at the same margin.
   S32 y = vertMargin + (settings && settings->getIniSettings()->loadoutIndicators ? 26 : 0);
   // Room for six lines of 18 pixels, counted after wrapping, so long messages leave space for
   // fewer.
   const S32 limit = y + 108;
   // Goes from the highest slot down, which puts slot 0 lowest on the screen. Empty slots take up
   // no height.
   for(S32 i = MessageLineCount - 1; i >= 0; i--) {
      const Line &line = mMessages[size_t(i)];
      if(line.text.empty())
         continue;
      setColor(line.color);
      // drawWrapText returns how many lines it used, so the next message starts below the whole
      // wrapped text.
      y += 18 * drawWrapText(line.text, horizMargin, y, 750, limit, 18, 14);
      if(y >= limit)
         break;
   }
}

void GameUserInterface::renderChatArea()
{
   const bool longList = mMessageDisplayMode == MessageDisplayMode::LongFixed;
   const S32 count = longList ? ChatHistoryLineCount : ChatLineCount;
   // The chat is dimmed behind an open helper so that its menu stays readable.
   const F32 alpha = mHelper ? 0.2f : 1;
   // The area holds count lines of 15 pixels, measured upwards from 515. A message that wraps to
   // three lines uses up the room of three.
   const S32 bottom = 515, limit = bottom - 15 * count;
   S32 y = bottom;
   // Newest at the bottom, each line wrapped upwards from the one below it.
   for(S32 i = 0; i < count && y > limit; i++) {
      // Only the ShortTimeout mode reads mChatLines; the other two modes read the history, and
      // LongFixed shows more of it.
      const Line &line = mMessageDisplayMode == MessageDisplayMode::ShortTimeout ? mChatLines[size_t(i)] : mChatHistory[size_t(i)];
      if(line.text.empty())
         continue;
      setColor(line.color, alpha);
      y -= 15 * drawWrapText(line.text, horizMargin, y, 700, limit, 15, 12, 12, true);
   }
}

void GameUserInterface::renderChatLine()
{
   ClientGame *game = getGame();
   if(mChatMode == ChatMode::NoChatMode || !game || !game->isConnectedToServer())
      return;

   // Being a command outweighs the chat mode: the line turns red even if it was opened as team or
   // global chat.
   const bool command = isCommandLine();
   const char *prompt;
   Color color;
   if(command) {
      prompt = mChatMode == ChatMode::GlobalChatMode ? "(Command): " : "(Command): /";
      color = Colors::red;
   }
   else if(mChatMode == ChatMode::TeamChatMode) {
      prompt = "(Team): ";
      color = Colors::green;
   }
   else {
      prompt = "(Global): ";
      color = Color(0.9f, 0.9f, 0.9f);
   }

   // The stroke width is measured at the font's full size and scaled down to text size 12, so 600
   // units become 60 pixels.
   const S32 promptWidth = S32(getStrokeStringWidth(prompt) * 12 / 120);
   const std::string name = std::string(game->getLocalClientInfo()->getName().getString()) + ": ";
   const S32 nameWidth = getStringWidth(12, name.c_str());
   // The box leaves room for the wider of the prompt and the player's name. If the prompt is
   // wider, the two prompt terms cancel; with a prompt of 60 and a name of 90, the box becomes 30
   // pixels narrower.
   const S32 boxWidth = canvasWidth() - 2 * horizMargin - 230 - std::max(promptWidth, nameWidth) + promptWidth;

   setColor(color, 0.25f);
   drawFilledRect(F32(horizMargin), 535.0f, F32(horizMargin + boxWidth), 557.0f);
   setColor(color, 0.4f);
   drawRect(horizMargin, 535, horizMargin + boxWidth, 557, PrimitiveMode::LineLoop);

   setColor(color);
   drawString(horizMargin + 3, 538, 12, prompt);
   const S32 textX = horizMargin + promptWidth + 3;

   // A line wider than the box scrolls by 25 characters at a time.
   std::string shown = mLineEditor.getString();
   // Characters go from the front of a copy, so the end being typed stays visible and the editor's
   // text is untouched. The erase is capped at the remaining length, which lets the loop end even
   // for a very narrow box.
   while(!shown.empty() && getStringWidth(12, shown.c_str()) > boxWidth - promptWidth - 16)
      shown.erase(0, std::min<size_t>(25, shown.size()));
   const S32 textWidth = drawStringAndGetWidth(textX, 538, 12, shown.c_str());

   const std::string &text = mLineEditor.getString();
   // A hint is due only after a space, when the next argument is about to be typed.
   if(command && !text.empty() && text.back() == ' ') {
      std::vector<std::string> words = parseCommandWords(text);
      const ChatCommandInfo *row = words.empty() ? nullptr : findChatCommand(words[0], true);
      // With the command alone typed, words.size() is 1 and hint 0, for the first argument, is
      // shown. A command with two arguments has no hint once three words are there; this test also
      // keeps the index inside the hints.
      if(row && row->argCount >= S32(words.size())) {
         setColor(Color(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f));
         drawString(textX + textWidth, 538, 12, row->argHints[words.size() - 1]);
      }
   }

   setColor(color);
   // textWidth belongs to the shortened text, so the cursor stays in the box when the line has
   // scrolled.
   LineEditor::drawCursorAt(textX, 550, 12, textWidth);
}

void GameUserInterface::renderLoadoutIndicators()
{
   ClientGame *game = getGame();
   GameSettings *settings = getSettings();
   Ship *ship = controlledShip(game);
   // game is used here without a null test, because render returns early when there is none.
   if(!settings || !settings->getIniSettings()->loadoutIndicators || !game->isConnectedToServer() || !ship)
      return;

   const Color active(0.8f, 0, 0), inactive(0, 0.8f, 0);
   S32 x = horizMargin;
   // Draws one box and moves x past it, so the order of calls is the order on screen. Text 40
   // pixels wide gives a box of 46, and the next one starts 49 further on.
   auto box = [&](const char *text, const Color &color) {
      const S32 w = getStringWidth(15, text) + 6;
      setColor(color);
      drawHollowRect(x, vertMargin, x + w, vertMargin + 22);
      drawString(x + 3, vertMargin + 3, 15, text);
      x += w + 3;
   };
   for(S32 i = 0; i < Ship::WeaponSlots; i++)
      box(getWeaponInfo(ship->getWeapon(i)).name.getString(), i == ship->getActiveWeaponIndex() ? active : inactive);
   // Adds a wider gap between the weapons and the modules.
   x += 20;
   for(S32 i = 0; i < Ship::ModuleSlots; i++) {
      const ShipModule module = ship->getModule(i);
      const ModuleInfo &info = getModuleInfo(module);
      const bool on = ship->isModulePrimaryActive(module);
      Color color = on ? active : inactive;
      // Passive modules stay yellow whether or not they are active; hybrid ones are yellow until
      // their primary use turns them red.
      if(info.primaryUseType == ModulePrimaryUseType::ModulePrimaryUsePassive)
         color = Colors::yellow;
      else if(info.primaryUseType == ModulePrimaryUseType::ModulePrimaryUseHybrid)
         color = on ? active : Colors::yellow;
      // Tested last, so an active secondary use overrides whichever colour was chosen above.
      if(ship->isModuleSecondaryActive(module))
         color = Color(1, 0.67f, 0);
      box(info.name, color);
   }
}

void GameUserInterface::renderProgressBar()
{
   GameType *gameType = getGameType(getGame());
   // The bar shows during loading and while it fades afterwards. Ruling out a count of zero or
   // less also protects the division below.
   if(!gameType || gameType->getExpectedObjectCount() <= 0 || (!mGhostLoading && mLoadingFadeTimer.getCurrent() == 0))
      return;
   const F32 width = F32(canvasWidth() - 400);
   const F32 bottom = F32(canvasHeight() - vertMargin), top = bottom - 10;
   const F32 alpha = mGhostLoading ? 1 : mLoadingFadeTimer.getFraction();
   F32 filled = width;
   // The bar is capped at full width in case more objects arrive than were announced. With a width
   // of 400, 50 of 200 objects fill 100 pixels. After loading it stays full while it fades.
   if(mGhostLoading)
      filled = std::min(width, width * F32(getGame()->getObjectsLoaded()) / F32(gameType->getExpectedObjectCount()));
   setColor(Colors::green, alpha);
   drawFilledRect(200.0f, top, 200 + filled, bottom);
   drawRect(200.0f, top, 200 + width, bottom, PrimitiveMode::LineLoop);
}

void GameUserInterface::renderVoiceMeter()
{
   // The meter needs a capture object; without one nothing is drawn.
   if(mVoiceCapture)
      mVoiceCapture->renderLevelMeter();
}

void GameUserInterface::renderShutdownNotice()
{
   if(mShutdownState == ShutdownState::ShuttingDown) {
      char seconds[64];
      // Whole seconds, rounded down: 5999 ms reads as 5, and the last second shows 0.
      snprintf(seconds, sizeof(seconds), "Server is shutting down in %d seconds.", S32(mShutdownTimer.getCurrent() / 1000));
      std::string initiator = mShutdownOriginator ? std::string("Shutdown sequence intitated by you.")
                                                  : "Shutdown sequence initiated by " + mShutdownName + ".";
      const std::string lines[] = {"", seconds, "", initiator, "", mShutdownReason, ""};
      // The two hints mirror what Escape does in processPlayModeKey: it cancels the shutdown for
      // its originator and merely hides the notice for anyone else.
      if(mShutdownOriginator)
         renderMessageBox("SERVER SHUTDOWN INITIATED", "Press <ESC> to cancel shutdown", lines, 7, 0, 1);
      else
         renderMessageBox("SHUTDOWN INITIATED", "Press <ESC> to dismiss", lines, 7, 0, 1);
   }
   else if(mShutdownState == ShutdownState::Canceled) {
      // Padded to seven lines, the same count as the countdown notice. It stays until Escape
      // resets the state.
      const std::string lines[] = {"", "", "Server shutdown sequence canceled.", "", "Play on!", "", ""};
      renderMessageBox("SHUTDOWN CANCELED", "Press <ESC> to dismiss", lines, 7, 0, 1);
   }
}

}  // namespace Orv
