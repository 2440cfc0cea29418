// The team shuffle menu (the administrator's "shuffle" command): deals every player at random
// over the teams, as evenly as their number allows, and shows the proposal as one coloured panel
// per team in the middle of the screen. Space deals again, Enter asks the server to move every
// player whose team changes, Esc leaves the teams as they are. The ship holds still meanwhile.
#pragma once

#include "client/game/HelperMenu.h"
#include "net/StringTable.h"

#include <vector>

namespace Orv {

class TeamShuffleHelper : public HelperMenu {
public:
   explicit TeamShuffleHelper(GameUserInterface *screen) : HelperMenu(screen) {}

   std::string getCancelNotice() const override { return "Shuffle canceled -- teams unchanged"; }
   void render() override;
   void onOpen() override { shuffle(); }
   /// Space, Enter and the cancel keys act; every key is taken.
   bool handleKey(InputCode code) override;
   bool freezesShip() const override { return true; }

   /// Deals all players of the client list anew and lays the panels out. Also called when a
   /// player joins or leaves while the menu is open.
   void shuffle();

   /// The proposal: the players' names, one list per team in the game's team order.
   const std::vector<std::vector<Wexor::StringTableEntry>> &getProposal() const { return mTeams; }
   S32 getMaxPerTeam() const { return mMaxPerTeam; }
   S32 getColumns() const { return mColumns; }
   S32 getRows() const { return mRows; }
   S32 getColumnWidth() const { return mColumnWidth; }
   S32 getMaxColumnWidth() const { return mMaxColumnWidth; }
   S32 getPanelHeight() const { return mPanelHeight; }
   S32 getTopY() const { return mTopY; }
   S32 getLeftX() const { return mLeftX; }

   /// Columns of panels for a team count: 1, 2, 3 for up to three teams, 2 for four, 3 for five
   /// to nine, else 1.
   static S32 columnsForTeams(S32 teams);

private:
   void computeLayout();

   // Names rather than the client records: a record may go between two deals.
   std::vector<std::vector<Wexor::StringTableEntry>> mTeams;
   S32 mTeamCount = 0;
   S32 mMaxPerTeam = 0;
   S32 mColumns = 1, mRows = 0;
   S32 mColumnWidth = 0, mMaxColumnWidth = 0;
   S32 mPanelHeight = 0;
   S32 mTopY = 0, mLeftX = 0;
};

}  // namespace Orv
