/*
 * Reads and writes a level's Team line through the virtual name accessors, so the playing team and
 * the editor team share that code while each stores the name its own way.
 */
#include "core/Team.h"

#include "core/StringUtils.h"

#include <cstdlib>

namespace Orv {

using namespace Wexor;

AbstractTeam::AbstractTeam() : mColor(1, 1, 1) {}

AbstractTeam::~AbstractTeam() = default;

bool AbstractTeam::readTeamArguments(S32 argc, const char **argv)
{
   if(argc >= 2)
      setName(argv[1]);

   // Starting from the current colour keeps components the line lacks: with argc 4, red and green
   // are read and blue stays.
   F32 rgb[3] = {mColor.r, mColor.g, mColor.b};
   for(S32 i = 0; i < 3 && i + 2 < argc; i++)
      rgb[i] = F32(std::atof(argv[i + 2]));
   mColor.set(rgb[0], rgb[1], rgb[2]);

   return true;
}

std::string AbstractTeam::toLevelCode() const
{
   return "Team " + quoteIfNeeded(getName().getString()) + " " + mColor.toRGBString();
}

void clearTeamList(TeamList &teams)
{
   // Deletion goes through the virtual destructor; pointers to these teams held elsewhere dangle
   // afterwards.
   for(AbstractTeam *team : teams)
      delete team;
   teams.clear();
}

// Team

Team::Team() = default;

Team::~Team() = default;

void Team::setName(const char *name)
{
   mName.set(name ? name : "");
}

StringTableEntry Team::getName() const
{
   return mName;
}

void Team::addFlagSpawn(const FlagSpawnPoint &flagSpawn)
{
   mFlagSpawns.push_back(flagSpawn);
}

// EditorTeam

EditorTeam::EditorTeam() : mNameEditor(MaxTeamNameLength) {}

EditorTeam::~EditorTeam() = default;

void EditorTeam::setName(const char *name)
{
   mNameEditor.setString(name ? name : "");
}

StringTableEntry EditorTeam::getName() const
{
   return StringTableEntry(mNameEditor.c_str());
}

}  // namespace Orv
