/*
 * Asks the master for the score tables at each activation and shows a message box until
 * setHighScores() brings a usable answer. The answer comes as flat lists, which are cut into
 * groups of equal size; layOutGroups() places these in two columns and render() draws them there.
 * The flag mScoresReceived chooses between box and tables: onActivate() clears it and a usable
 * answer sets it.
 */
#include "ui/HighScoresUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/MasterServerConnection.h"

#include <algorithm>

namespace Orv {

using Wexor::NetConnection;

namespace {

// Shared by layOutGroups() and render(), so that the space reserved for a group matches the rows
// drawn in it.
constexpr S32 FirstRowOffset = 30;
constexpr S32 RowHeight = 21;
constexpr S32 RowFontSize = 16;

}  // namespace

HighScoresUserInterface::HighScoresUserInterface(UIManager *manager) : UserInterface(manager)
{
   setScreenId(ScreenId::HighScoresScreen);
}

bool HighScoresUserInterface::isConnectedToMaster() const
{
   ClientGame *game = getGame();
   MasterConnection *master = game ? game->getConnectionToMaster() : nullptr;
   return master && master->getConnectionState() == NetConnection::Connected;
}

void HighScoresUserInterface::onActivate()
{
   // Groups of an earlier visit stay stored but hidden, since render() looks at this flag first.
   mScoresReceived = false;
   // A true result also means that getGame() is not null, so the next line can use it unchecked.
   if(isConnectedToMaster())
      if(auto *master = dynamic_cast<MasterServerConnection *>(getGame()->getConnectionToMaster()))
         master->c2mRequestHighScores();
}

void HighScoresUserInterface::setHighScores(const std::vector<std::string> &groupTitles,
                                            const std::vector<std::string> &names,
                                            const std::vector<std::string> &scores)
{
   mGroups.clear();
   // Without titles there is nothing to divide the names by, and a score missing for a name
   // would be read past the list's end: such an answer holds no tables.
   if(groupTitles.empty() || scores.size() < names.size())
      return;

   // Integer division: 2 titles and 7 names give 3 names to each group, and the seventh name is
   // dropped. With fewer names than titles the groups have titles but no rows.
   const std::size_t perGroup = names.size() / groupTitles.size();
   for(std::size_t i = 0; i < groupTitles.size(); i++) {
      HighScoreGroup group;
      group.title = groupTitles[i];
      // With 3 names a group, the second group takes the indexes 3, 4 and 5. These stay within the
      // scores because of the length check above.
      for(std::size_t j = i * perGroup; j < (i + 1) * perGroup; j++) {
         group.names.push_back(names[j]);
         group.scores.push_back(scores[j]);
      }
      mGroups.push_back(group);
   }
   if(!mGroups.empty())
      mScoresReceived = true;
}

std::vector<HighScoresUserInterface::Placement> HighScoresUserInterface::layOutGroups() const
{
   const S32 halfWidth = gScreenInfo.getGameCanvasWidth() / 2;
   std::vector<Placement> placements;
   S32 y = vertMargin + 80;
   for(std::size_t i = 0; i < mGroups.size(); i++) {
      // Groups 0, 2, 4 stand on the left and 1, 3, 5 on the right; a pair shares the same y.
      const bool right = i % 2 == 1;
      placements.push_back({right ? halfWidth : horizMargin, y});
      if(right) {
         // Only the right group moves y on. Its row count serves for the pair, as setHighScores()
         // gives all groups the same number. With 3 rows the last is at y + 30 + 42, and the next
         // pair starts at y + 112.
         const S32 rows = S32(mGroups[i].names.size());
         // The maximum keeps an empty group from counting as minus one row.
         const S32 lastRowY = y + FirstRowOffset + RowHeight * std::max(rows - 1, 0);
         y = lastRowY + 40;
      }
   }
   return placements;
}

bool HighScoresUserInterface::onKeyDown(InputCode code, char ascii)
{
   // Keys the base class handles do not close the screen.
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   if(UIManager *manager = getUIManager())
      manager->returnToPreviousScreen();
   return true;
}

void HighScoresUserInterface::renderWaitingBox()
{
   UIManager *manager = getUIManager();
   if(!manager)
      return;
   // The error screen's box, filled and drawn in place (the screen is not made current).
   ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
   // The box is shared with other messages, so lines left by an earlier one must go first.
   box->reset();
   box->setInstructions("");
   // Asked at each drawing, so the text follows a connection that comes or goes meanwhile.
   if(isConnectedToMaster()) {
      box->setTitle("");
      box->setMessage(1, "Retrieving scores");
      box->setMessage(2, "from Master Server...");
      box->setStyle(1);
   }
   else {
      box->setTitle("NO CONNECTION TO MASTER");
      box->setMessage(2, "High Scores are currently unavailable");
      box->setMessage(3, "because there is no connection");
      box->setMessage(4, "to the Plaxor Master Server.");
      box->setMessage(7, "Firewall issues?  Do you have the latest version?");
      box->setStyle(0);
   }
   box->render();
}

void HighScoresUserInterface::render()
{
   if(!mScoresReceived) {
      renderWaitingBox();
      return;
   }

   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 m = horizMargin;
   const S32 v = vertMargin;

   setColor(Colors::green);
   // The returned left edge, mirrored at the canvas width, makes the line as wide as the title.
   const S32 titleX = drawCenteredString(v, 32, "PLAXOR HIGH SCORES");
   drawHorizontalLine(titleX, w - titleX, v + 37);

   const std::vector<Placement> placements = layOutGroups();
   for(std::size_t i = 0; i < mGroups.size(); i++) {
      const HighScoreGroup &group = mGroups[i];
      const S32 x = placements[i].x;
      const S32 y = placements[i].y;
      setColor(Color(1, 0.5f, 1));
      drawString(x, y, 20, group.title.c_str());
      setColor(Color(0.7f, 0.7f, 0.7f));
      drawHorizontalLine(x, w / 2 + x - 2 * m, y + 25);

      // The first score sets the column's width for the whole group. Scores end 10 past it and
      // names start 15 further right, so a wider score further down reaches out to the left, not
      // into the names.
      const S32 scoreWidth = group.scores.empty() ? 0 : getStringWidth(RowFontSize, group.scores[0].c_str());
      for(std::size_t j = 0; j < group.names.size(); j++) {
         const S32 rowY = y + FirstRowOffset + RowHeight * S32(j);
         setColor(Colors::cyan);
         drawStringRightAligned(x + scoreWidth + 10, rowY, RowFontSize, group.scores[j].c_str());
         setColor(Colors::yellow);
         drawString(x + scoreWidth + 25, rowY, RowFontSize, group.names[j].c_str());
      }
   }

   setColor(Color(0.8f, 0, 0));
   drawCenteredString(gScreenInfo.getGameCanvasHeight() - v - 20, 20,
                      "The week ends Sunday/Monday at 0:00:00 UTC Time");
}

}  // namespace Orv
