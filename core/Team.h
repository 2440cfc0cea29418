// Teams: the colour-and-name groups that a level declares with its Team lines. AbstractTeam is
// what every team operation of a game works with; Team is the playing team of a server game (with
// counts, score, rating and spawn points), EditorTeam the editable team of the client and the
// level editor.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/EditableText.h"
#include "core/FlagSpawnPoint.h"
#include "core/geom/Point.h"
#include "net/StringTable.h"
#include "net/Vector.h"

#include <string>

namespace Orv {

class AbstractTeam {
public:
   enum {
      MaxTeamNameLength = 32,  ///< what an editor team's name may hold
   };

   AbstractTeam();  ///< white
   virtual ~AbstractTeam();

   virtual void setName(const char *name) = 0;
   virtual Wexor::StringTableEntry getName() const = 0;

   void setColor(F32 r, F32 g, F32 b) { mColor.set(r, g, b); }
   void setColor(const Color &color) { mColor = color; }
   const Color &getColor() const { return mColor; }

   /// Reads the words of a Team line (argv[0] is the keyword): name = argv[1], red, green and
   /// blue = argv[2..4] as floats. Words the line does not have leave their value unchanged.
   /// Always true.
   bool readTeamArguments(S32 argc, const char **argv);

   /// "Team " + the name as a level word + " " + the colour as three numbers.
   std::string toLevelCode() const;

protected:
   Color mColor;
};

/// The teams of a game, in index order. The list owns its teams (see clearTeamList).
typedef Wexor::Vector<AbstractTeam *> TeamList;

/// Deletes every team of the list and empties it.
void clearTeamList(TeamList &teams);

class Team : public AbstractTeam {
public:
   Team();
   ~Team() override;

   void setName(const char *name) override;
   void setName(const Wexor::StringTableEntry &name) { mName = name; }
   Wexor::StringTableEntry getName() const override;

   S32 getPlayerCount() const { return mPlayerCount; }
   void setPlayerCount(S32 count) { mPlayerCount = count; }
   void incrementPlayerCount() { mPlayerCount++; }

   S32 getBotCount() const { return mBotCount; }
   void setBotCount(S32 count) { mBotCount = count; }
   void incrementBotCount() { mBotCount++; }

   /// Human players plus robots.
   S32 getPlayerBotCount() const { return mPlayerCount + mBotCount; }

   S32 getScore() const { return mScore; }
   void setScore(S32 score) { mScore = score; }
   void addScore(S32 points) { mScore += points; }

   F32 getRating() const { return mRating; }
   void setRating(F32 rating) { mRating = rating; }
   void addRating(F32 rating) { mRating += rating; }

   void addSpawnPoint(const Point &point) { mSpawnPoints.push_back(point); }
   const Wexor::Vector<Point> &getSpawnPoints() const { return mSpawnPoints; }

   /// Appends a copy.
   void addFlagSpawn(const FlagSpawnPoint &flagSpawn);
   const Wexor::Vector<FlagSpawnPoint> &getFlagSpawns() const { return mFlagSpawns; }
   Wexor::Vector<FlagSpawnPoint> &getFlagSpawns() { return mFlagSpawns; }

private:
   Wexor::StringTableEntry mName;
   S32 mPlayerCount = 0;  ///< human players; recounted by the game
   S32 mBotCount = 0;
   S32 mScore = 0;
   F32 mRating = 0;  ///< sum of the players' ratings (server only)
   Wexor::Vector<Point> mSpawnPoints;
   Wexor::Vector<FlagSpawnPoint> mFlagSpawns;
};

/// A team of the client and the level editor: its name lives in an editable text of 32
/// characters, which the menus' line editor edits.
class EditorTeam : public AbstractTeam {
public:
   EditorTeam();
   ~EditorTeam() override;

   /// The text goes into the editor (cut to 32 characters).
   void setName(const char *name) override;
   /// The editor's text, interned.
   Wexor::StringTableEntry getName() const override;

   EditableText *getNameEditor() { return &mNameEditor; }
   const EditableText *getNameEditor() const { return &mNameEditor; }

private:
   EditableText mNameEditor;
};

}  // namespace Orv
