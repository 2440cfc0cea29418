// The weekly high-score tables the master keeps (opened from the main menu). Each visit asks the
// master again; until the answer is there, or without a master connection, a message box says
// why nothing is shown. Any key returns to the screen it was opened from.
#pragma once

#include "client/screen/UserInterface.h"

#include <string>
#include <vector>

namespace Orv {

struct HighScoreGroup {
   std::string title;
   std::vector<std::string> names;
   std::vector<std::string> scores;  ///< formatted by the master, row by row with the names
};

class HighScoresUserInterface : public UserInterface {
public:
   explicit HighScoresUserInterface(UIManager *manager);

   void render() override;
   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;

   /// The master's answer: with n titles and m names each group takes m / n names and the scores
   /// beside them. An answer without titles, or with fewer scores than names, holds no usable
   /// tables: the screen goes on waiting for one.
   void setHighScores(const std::vector<std::string> &groupTitles, const std::vector<std::string> &names,
                      const std::vector<std::string> &scores);
   const std::vector<HighScoreGroup> &getGroups() const { return mGroups; }
   bool hasScores() const { return mScoresReceived; }

   /// Where group i is drawn: its title's left edge and top (the row spacing depends on the
   /// groups before it).
   struct Placement {
      S32 x = 0;
      S32 y = 0;
   };
   std::vector<Placement> layOutGroups() const;

private:
   bool isConnectedToMaster() const;
   void renderWaitingBox();

   std::vector<HighScoreGroup> mGroups;
   bool mScoresReceived = false;
};

}  // namespace Orv
