// The in-game screen's HUD layer, drawn over the game view after the game type's own markers:
// the level information, the input-mode alert, the scoreboard or the compact score column, the
// clock, who is talking, and the robot-stepping indicator. It reads the game type's HudModel.
#include "client/game/GameUserInterface.h"

#include "client/game/ScoreboardLayout.h"
#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "core/Canvas.h"
#include "core/GameSettings.h"
#include "core/KeyBindings.h"
#include "core/SoundEffect.h"
#include "core/Team.h"
#include "gametypes/CoreDrawing.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "objects/items/FlagDrawing.h"
#include "script/LuaEventManager.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

namespace {

S32 canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

S32 rightEdge()
{
   return canvasWidth() - UserInterface::horizMargin;
}

/// The timer's alpha: 1 until its last second, then fading out with it.
F32 fadeAlpha(const Timer &timer)
{
   // With 250 ms left this gives 0.25. At exactly 1000 ms both branches give 1, so the fade starts
   // without a jump.
   return timer.getCurrent() >= 1000 ? 1 : F32(timer.getCurrent()) * 0.001f;
}

// The index is checked before the lookup, so an out-of-range one gives null, as does an entry that
// is not a Team. Callers have to handle null: the score columns skip the row, the others fall back
// to white.
Team *teamOf(ClientGame *game, S32 index)
{
   return game->isTeamIndex(index) ? dynamic_cast<Team *>(game->getTeam(index)) : nullptr;
}

}  // namespace

// One HudModel is fetched per call and handed to the parts that need it, so they agree with each
// other within a frame. The scoreboard is the exception: it asks the game type directly.
void GameUserInterface::renderHudOverlay(GameType *gameType, bool scoreboardWanted)
{
   ClientGame *game = getGame();
   if(!game || !gameType)
      return;
   const HudModel model = gameType->getHudModel();

   // This has to come before the alert check below. The overlay clears mInputModeAlertTimer, so
   // the alert is already off when it is tested in the same frame.
   if(mLevelInfoTimer.getCurrent() > 0 || mMissionOverlayHeld)
      renderMissionOverlay(model);
   if(mInputModeAlertTimer.getCurrent() > 0)
      renderInputModeChangeAlert();

   const S32 teams = game->getTeamCount();
   // The full scoreboard replaces the compact scores, and the end of the game forces it even if
   // nobody holds the key. With no teams yet neither is drawn, and a team game with a single team
   // shows no compact column.
   if((model.gameOver || scoreboardWanted) && teams > 0)
      renderScoreboard(gameType);
   else if(teams > 1 && model.teamGame) {
      if(model.scoreStyle == HudScoreStyle::CoreScores)
         renderCoreScores(model);
      else
         renderTeamScores(model);
   }
   else if(teams > 0 && !model.teamGame)
      renderLeadingPlayerScores(model);

   // These three are drawn whichever score display was chosen, so the clock and the talkers stay
   // visible beside the scoreboard.
   renderTimeLeft(model);
   renderTalkingClients();
   renderDebugStatus();
}

void GameUserInterface::renderMissionOverlay(const HudModel &model)
{
   const S32 h = canvasHeight();
   // While the key is held the overlay is fully opaque and the timer is ignored. Pressing the key
   // also clears that timer, so on release the overlay disappears at once instead of fading.
   const F32 alpha = mMissionOverlayHeld ? 1 : fadeAlpha(mLevelInfoTimer);

   setColor(Colors::white, alpha);
   drawCenteredStringf(h / 2 - 180, 30, "Level: %s", model.levelName.c_str());
   drawCenteredStringf(h / 2 - 140, 30, "Game Type: %s%s", model.teamPrefix ? "Team " : "", model.longName.c_str());
   setColor(Colors::cyan, alpha);
   drawCenteredString(h / 2 - 100, 20, model.instruction.c_str());
   setColor(Colors::magenta, alpha);
   drawCenteredString(h / 2 - 75, 20, model.levelDescription.c_str());
   setColor(Colors::yellow, alpha);
   drawCenteredStringf(h / 2 - 50, 20, "Score to Win: %d", model.winningScore);
   // The credits are the one optional line; the others keep their fixed places around the middle
   // of the canvas.
   if(!model.levelCredits.empty()) {
      setColor(Colors::red, alpha);
      drawCenteredString(h / 2 + 50, 20, model.levelCredits.c_str());
   }
   setColor(Colors::green, alpha);
   drawCenteredStringf(h - 100, 20, "Press [%s] to see this information again", getMissionKeyName().c_str());

   // The overlay says it all: the input-mode alert is not shown over it.
   mInputModeAlertTimer.clear();
}

// Looks the key up in the current bindings on each call, so the hint follows a rebound key.
std::string GameUserInterface::getMissionKeyName() const
{
   return getInputCodeName(getInputCode(getSettings(), BoundAction::Mission));
}

void GameUserInterface::renderInputModeChangeAlert()
{
   GameSettings *settings = getSettings();
   // Without settings the text falls back to "Keyboard".
   const bool joystick = settings && settings->getKeyBindings()->inputMode == InputModeJoystick;
   setColor(Color(1, 0.5f, 0.5f), fadeAlpha(mInputModeAlertTimer));
   drawCenteredStringf(vertMargin + 130, 20, "Input mode changed to %s", joystick ? "Joystick" : "Keyboard");
}

void GameUserInterface::renderTeamScores(const HudModel &model)
{
   ClientGame *game = getGame();
   // Room for digitsNeeded zeros is kept at the right edge, so the scores share one left edge and
   // the column does not shift as a score gains digits.
   const S32 x = rightEdge() - getStringWidth(32, "0") * model.digitsNeeded;
   const S32 n = game->getTeamCount();
   Canvas *canvas = game->getCanvas();
   for(S32 i = 0; i < n; i++) {
      Team *team = teamOf(game, i);
      if(!team)
         continue;
      // Rows are 38 pixels apart and stack upwards from the bottom margin. With two teams, i = 0
      // gives an offset of 38 - 76 = -38 and i = 1 gives 0, so the last team sits lowest. As y
      // depends on i alone, a skipped team leaves its row empty.
      const S32 y = canvasHeight() - vertMargin - model.bottomMargin + 38 + 38 * (i - n);
      // The model's rows may be fewer than the game's teams, so the size is tested before the row
      // is read; a team without a row gets no flag mark.
      if(size_t(i) < model.teams.size() && model.teams[size_t(i)].hasFlag) {
         setColor(Colors::magenta);
         drawString(x - 50, y + 3, 18, "*");
      }
      canvas->paint(FlagDrawing{Point(F32(x - 20), F32(y + 18)), team->getColor()});
      setColor(Colors::white);
      drawStringf(x, y, 32, "%d", team->getScore());
   }
}

// Uses the same row layout as renderTeamScores, but the number shown is the count of cores from
// the model and not the team's score.
void GameUserInterface::renderCoreScores(const HudModel &model)
{
   ClientGame *game = getGame();
   const S32 x = rightEdge() - getStringWidth(32, "0") * model.digitsNeeded;
   const S32 n = game->getTeamCount();
   Canvas *canvas = game->getCanvas();
   for(S32 i = 0; i < n; i++) {
      Team *team = teamOf(game, i);
      if(!team)
         continue;
      const S32 y = canvasHeight() - vertMargin - model.bottomMargin + 38 + 38 * (i - n);
      const Point pos(F32(x - 20), F32(y + 19));
      canvas->paint(CoreSimpleDrawing{pos, team->getColor(), 20});
      // A null row means the model has no entry for this team: it gets no warning ring and a count
      // of 0.
      const HudModel::Team *row = size_t(i) < model.teams.size() ? &model.teams[size_t(i)] : nullptr;
      if(row && row->coreUnderAttack) {
         // Blinks while the team's core is under fire.
         if(game->getCurrentTime() % 300 <= 150)
            setColor(Colors::yellow, 0.6f);
         else
            setColor(Color(0.8f, 0, 0), 1);
         drawCircle(pos, 15);
      }
      setColor(Colors::white);
      drawStringf(x, y, 32, "%d", row ? row->coreCount : 0);
   }
}

// Draws one or two lines: the leader, and below it the runner-up if the local player leads,
// otherwise the local player.
void GameUserInterface::renderLeadingPlayerScores(const HudModel &model)
{
   ClientGame *game = getGame();
   ClientInfo *local = game->getLocalPlayerEntry();
   // Leader and runner-up are indexes into the client list, so both are range-checked before use.
   // A bad leader index draws nothing; a bad runner-up index only means there is no second player.
   if(!local || model.leadingPlayer < 0 || model.leadingPlayer >= game->getClientCount())
      return;
   ClientRecord *leader = game->getClientInfoByIndex(model.leadingPlayer);
   const S32 b = model.bottomMargin - 22;
   // The players are matched by name, not by pointer, since the leader comes from the client list
   // and the local player from a separate call.
   const bool localLeads = leader->getName() == local->getName();
   ClientRecord *second = model.secondLeadingPlayer >= 0 && model.secondLeadingPlayer < game->getClientCount()
                             ? game->getClientInfoByIndex(model.secondLeadingPlayer)
                             : nullptr;
   // The second line is dropped only when the local player leads and nobody follows. The branch
   // below relies on this: when localLeads is true there, second cannot be null.
   const bool secondLine = !(localLeads && !second);
   // The leader's line moves up 16 pixels to make room for a second line, and takes the bottom
   // place when it stands alone.
   const S32 d = secondLine ? 16 : 0;

   setColor(Colors::red);
   drawStringfRightAligned(rightEdge(), canvasHeight() - vertMargin - d - b, 12, "%s %d", leader->getName().getString(),
                           model.leadingPlayerScore);
   if(!secondLine)
      return;
   const char *name;
   S32 score;
   if(localLeads) {
      name = second->getName().getString();
      score = model.secondLeadingPlayerScore;
   }
   else {
      name = local->getName().getString();
      score = local->getScore();
   }
   // A score equal to the leader's is drawn in the leader's bright red, so a tie stands out; a
   // different score gets the darker shade.
   setColor(score == model.leadingPlayerScore ? Colors::red : Color(0.6f, 0, 0));
   drawStringfRightAligned(rightEdge(), canvasHeight() - vertMargin - b, 12, "%s %d", name, score);
}

void GameUserInterface::renderTimeLeft(const HudModel &model)
{
   // Both widths are measured on the first call and kept, so the text size here must match the 20
   // used for drawing below.
   static const S32 unlimitedWidth = getStringWidth(20, "Unlim.");
   static const S32 clockWidth = getStringWidth(20, "00:00");
   const S32 y = canvasHeight() - vertMargin - 20;
   // x is the left edge of the clock. The tag with the game type and winning score is
   // right-aligned 5 pixels before it, so it moves left or right with the width chosen here.
   const S32 x = rightEdge() - (model.timeUnlimited ? unlimitedWidth : clockWidth);

   setColor(Colors::cyan);
   drawStringfRightAligned(x - 5, y + 6, 12, "[%s/%d]", model.shortName.c_str(), model.winningScore);
   setColor(Colors::white);
   if(model.timeUnlimited)
      drawString(x, y, 20, "Unlim.");
   else
      drawTime(x, y, model.remainingMs, "");
}

void GameUserInterface::renderTalkingClients()
{
   ClientGame *game = getGame();
   S32 y = 150;
   for(S32 i = 0; i < game->getClientCount(); i++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(game->getClientInfoByIndex(i));
      SoundEffect *voice = client ? client->getVoiceSfx() : nullptr;
      // A negative source index counts as not talking, as does a client without a voice effect. y
      // advances only for names that are drawn, so the list has no gaps.
      if(!voice || voice->getSourceIndex() < 0)
         continue;
      Team *team = teamOf(game, client->getTeamIndex());
      setColor(team ? team->getColor() : Colors::white);
      drawString(10, y, 20, client->getName().getString());
      y += 25;
   }
}

void GameUserInterface::renderDebugStatus()
{
   // The indicator appears only while the scripts are paused, the same flag that
   // processPlayModeKey tests before it grants steps.
   if(!getLuaEventManager().getPausedFlag())
      return;
   const char *text = "STEP: Alt-], Ctrl-]";
   const S32 x = canvasWidth() - horizMargin - getStringWidth(15, text);
   // Two bars, each 10 pixels wide with 6 between them, form a pause sign to the left of the text.
   drawFilledRect(x - 37, vertMargin, x - 27, vertMargin + 30, Colors::black, Colors::white);
   drawFilledRect(x - 21, vertMargin, x - 11, vertMargin + 30, Colors::black, Colors::white);
   setColor(Colors::white);
   drawString(x, vertMargin + 7, 15, text);
}

void GameUserInterface::renderScoreboard(GameType *gameType)
{
   ClientGame *game = getGame();
   const bool teamGame = gameType->isTeamGame();
   // The count comes first, because the loop below reads each team's number of players and bots to
   // size the panels.
   game->countTeamPlayers();
   // Without teams there is one panel, and index 0 then stands for the whole player list.
   const S32 panels = teamGame ? game->getTeamCount() : 1;

   S32 lines = 0;
   for(S32 i = 0; i < (teamGame ? panels : 1); i++)
      if(Team *team = teamOf(game, i))
         lines = std::max(lines, team->getPlayerBotCount());
   const ScoreboardLayout layout =
      ScoreboardLayout::compute(canvasWidth(), canvasHeight(), horizMargin, panels, teamGame, lines);
   // A layout without panels means there is nothing to place, so drawing stops before its measures
   // are used.
   if(layout.panels == 0)
      return;

   Canvas *canvas = game->getCanvas();
   // One list serves all panels. The loop relies on getSortedPlayerScores replacing its contents,
   // or players from an earlier panel would be listed again.
   std::vector<ClientRecord *> players;
   for(S32 i = 0; i < panels; i++) {
      Team *team = teamOf(game, i);
      const Color teamColor = team ? team->getColor() : Colors::white;
      const S32 top = layout.panelTop(i), left = layout.panelLeft(i), right = layout.panelRight(i);
      setColor(teamColor, 0.6f);
      drawFilledRect(F32(left), F32(top), F32(right), F32(top + layout.panelHeight));

      // The flags, name and total belong to team games; a single panel shows only its background
      // and the player rows.
      if(teamGame && team) {
         canvas->paint(FlagDrawing{Point(F32(left + 20), F32(top + 18)), teamColor});
         canvas->paint(FlagDrawing{Point(F32(right - 20), F32(top + 18)), teamColor});
         setColor(Colors::white);
         drawHorizontalLine(left, right, top + layout.header);
         drawString(left + 40, top + 2, 30, team->getName().getString());
         drawStringf(right - 140, top + 2, 30, "%d", team->getScore());
      }

      gameType->getSortedPlayerScores(i, players);
      S32 y = top + layout.header + 1;
      for(ClientRecord *player : players) {
         setColor(player->isSpawnDelayed() ? Colors::gray50 : Colors::white);
         const S32 markerX = left + 40 - getStringWidth(layout.smallFontSize, "B ");
         // Centres the smaller marker on the name's line: font sizes 24 and 12 give an offset of
         // 12 / 2 + 1 = 7.
         const S32 markerY = y + (layout.fontSize - layout.smallFontSize) / 2 + 1;
         if(player->isRobot())
            drawString(markerX, markerY, layout.smallFontSize, "B ");
         // The admin mark takes precedence, so an admin who may also change levels gets "@" alone.
         if(player->isAdmin())
            drawString(markerX, markerY, layout.smallFontSize, "@ ");
         else if(player->isLevelChanger())
            drawString(markerX, markerY, layout.smallFontSize, "+ ");

         const char *name = player->getName().getString();
         drawString(left + 32, y, layout.fontSize, name);
         renderBadges(player->getBadges(), left + 48 + getStringWidth(layout.fontSize, name),
                      y + layout.lineHeight / 2, layout.badgeScale);
         // The colour is set again because renderBadges draws in colours of its own in between.
         setColor(player->isSpawnDelayed() ? Colors::gray50 : Colors::white);
         const std::string rating = formatScoreboardRating(teamGame, player->getScore(), player->getRating());
         drawStringRightAligned(right - 85, y, layout.fontSize, rating.c_str());
         drawStringf(right - 60, y, layout.fontSize, "%d", S32(player->getPing()));
         y += layout.lineHeight;
      }
   }
}

// Each set bit is one badge, and the bit's number tells mBadgeRenderer which one to draw. Badges
// go from left to right in bit order, and clear bits take no room.
void GameUserInterface::renderBadges(U32 badges, S32 x, S32 y, F32 scale)
{
   const F32 r = 10 * scale;
   F32 bx = F32(x);
   for(U32 bit = 0; bit < 32; bit++) {
      if(!(badges & (1u << bit)))
         continue;
      // The black backing is drawn even when no badge renderer is set.
      drawFilledRoundedRect(Colors::black, Point(bx, F32(y)), 2 * r + 2, 2 * r + 2, Colors::black, 3);
      if(mBadgeRenderer)
         mBadgeRenderer(Point(bx, F32(y)), r, bit);
      // The step is cut to whole pixels. Scale 1 gives a radius of 10, a 22-pixel backing and a
      // step of 25, so 3 pixels stay free between badges.
      bx += F32(S32(2 * r + 5));
   }
}

}  // namespace Orv
