// The team shuffle menu: the deal, the panel layout, the drawing and the keys.
#include "client/game/TeamShuffleHelper.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "core/ClientRecord.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "net/Random.h"

#include <cmath>

namespace Orv {

// Four teams make a 2 by 2 grid. Counts outside 1 to 9, zero included, give one column, so
// computeLayout can divide by the result.
S32 TeamShuffleHelper::columnsForTeams(S32 teams)
{
   if(teams >= 1 && teams <= 3)
      return teams;
   if(teams == 4)
      return 2;
   if(teams >= 5 && teams <= 9)
      return 3;
   return 1;
}

// Deals every client's name to a random team and lays out the panels again. The room per team is
// the player count divided by the teams, rounded up: 7 players in 3 teams give 3. Only this upper
// limit is kept, so a deal of 3, 3 and 1 is possible. Nobody changes team until Enter is pressed.
void TeamShuffleHelper::shuffle()
{
   ClientGame *game = getGame();
   mTeamCount = game ? game->getTeamCount() : 0;
   mTeams.assign(size_t(std::max(mTeamCount, 0)), {});
   const S32 players = game ? game->getClientCount() : 0;
   mMaxPerTeam = mTeamCount > 0 ? (players + mTeamCount - 1) / mTeamCount : 0;
   if(mTeamCount > 0)
      for(S32 i = 0; i < players; i++) {
         // The teams' room adds up to at least the players: a team with room is always found.
         S32 team;
         do
            team = S32(Wexor::randomRange(0, U32(mTeamCount - 1)));
         while(S32(mTeams[size_t(team)].size()) >= mMaxPerTeam);
         mTeams[size_t(team)].push_back(game->getClientInfoByIndex(i)->getName());
      }
   computeLayout();
}

void TeamShuffleHelper::computeLayout()
{
   const S32 canvasWidth = gScreenInfo.getGameCanvasWidth(), canvasHeight = gScreenInfo.getGameCanvasHeight();
   mColumns = columnsForTeams(mTeamCount);
   mRows = (mTeamCount + mColumns - 1) / mColumns;
   mMaxColumnWidth = (canvasWidth - 100) / mColumns;
   // One text line takes 26.4, and one is added to the members for the team's name. Three members
   // give 20 + 105 = 125. The drawing in render uses the same spacing, so the two must change
   // together.
   mPanelHeight = 20 + S32(1.2 * 22 * (mMaxPerTeam + 1));

   S32 width = -1;
   for(const auto &team : mTeams)
      for(const Wexor::StringTableEntry &name : team) {
         const S32 nameWidth = S32(UserInterface::getStringWidth(22.0f, name.getString()));
         // One name that is too wide settles the width at the maximum. The other teams are still
         // measured, but their names can't lower it.
         if(nameWidth > mMaxColumnWidth) {
            width = mMaxColumnWidth;
            break;  // this team's other names need not be measured
         }
         width = std::max(width, nameWidth);
      }

   // Each row counts with a gap of 10 below it; the final 10 takes back the gap after the last
   // row, so that the block is centred.
   mTopY = (canvasHeight - (mPanelHeight + 10) * mRows + 10) / 2;
   mLeftX = (canvasWidth - (width + 10) * mColumns + 10) / 2;
   mColumnWidth = width + 28;
}

void TeamShuffleHelper::render()
{
   ClientGame *game = getGame();
   if(!game)
      return;
   for(S32 r = 0; r < mRows; r++)
      for(S32 c = 0; c < mColumns; c++) {
         const S32 t = r * mColumns + c;
         // The last row may have fewer teams than columns.
         if(t >= mTeamCount)
            break;
         const S32 x = c * (mColumnWidth + 10) + mLeftX;
         const S32 y = mTopY + r * (mPanelHeight + 10);
         const Color color = game->getTeamColor(t);
         drawFilledRoundedRect(Color(color.r * 0.2f, color.g * 0.2f, color.b * 0.2f),
                               Point(x + mColumnWidth / 2.0f, y + mPanelHeight / 2.0f), F32(mColumnWidth),
                               F32(mPanelHeight), color, 8);
         setColor(color);
         UserInterface::drawString(x + 14, y + 10, 22, game->getTeamName(t).getString());
         drawHorizontalLine(x + 14, x + mColumnWidth - 14, y + 35);
         setColor(Colors::white);
         const auto &members = mTeams[size_t(t)];
         for(size_t k = 0; k < members.size(); k++)
            UserInterface::drawString(x + 14, y + S32(26.4 * F64(k + 1) + 13), 22, members[k].getString());
      }
   setColor(0, 1, 0);
   UserInterface::drawCenteredString(gScreenInfo.getGameCanvasHeight() - 80, 20,
                                     "[Enter to accept] | [Space to reshuffle] | [Esc to cancel]");
}

// Uses up every key while the menu is open, including those that do nothing here.
bool TeamShuffleHelper::handleKey(InputCode code)
{
   if(HelperMenu::handleKey(code))
      return true;
   if(code == KeySpace)
      shuffle();
   else if(code == KeyEnter) {
      close();
      ClientGame *game = getGame();
      if(GameType *gameType = getGameType(game))
         for(size_t t = 0; t < mTeams.size(); t++)
            for(const Wexor::StringTableEntry &name : mTeams[t]) {
               // The deal holds names, so each is looked up again: a player who has left since
               // then gives null and is skipped. Players already in their dealt team need no
               // change and cause no message.
               ClientRecord *record = game->findClientInfo(name);
               if(record && record->getTeamIndex() != S32(t))
                  gameType->c2sTriggerTeamChange(name, S32(t));
            }
   }
   return true;
}

}  // namespace Orv
