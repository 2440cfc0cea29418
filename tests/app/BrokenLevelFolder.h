// The folder of broken levels that the broken-level tests host: tests/app/data/broken_levels
// (lines cut short, huge numbers, NaN and infinity, objects before the game type, generators that
// fail, loop or are missing, two sound levels) plus what is made here: a line of 100,000 words,
// binary garbage, and a folder named like a level.
#pragma once

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/stat.h>

namespace TestSupport {

inline const std::string BrokenLevelFixtures = std::string(PLAXOR_SOURCE_DIR) + "/tests/app/data/broken_levels";

/// The fixture folder copied into dir/levels, with the broken levels made here added.
inline std::string makeBrokenLevelFolder(const TempDir &dir)
{
   const std::string levels = dir.file("levels");
   std::string copy = "mkdir -p '" + levels + "' && cp '" + BrokenLevelFixtures + "'/* '" + levels + "'";
   EXPECT_EQ(std::system(copy.c_str()), 0);

   // 100,000 words on one line, several times: a wall, a header value and an unknown keyword.
   std::string words;
   for(int i = 0; i < 100000; i++)
      words += " " + std::to_string(i % 7);
   writeFile(levels + "/many_words.level", "GameType 8 8\nLevelName Many Words\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                                           "PolyWall" + words + "\nLevelDescription" + words + "\nTeam" + words +
                                              "\nSpeedZone" + words + "\nUnknownThing" + words + "\n");

   // Bytes of every value, NUL and line ends included, after a header and among real lines.
   std::mt19937 random(24);
   std::string garbage = "GameType 8 8\nLevelName Garbage\nTeam Blue 0 0 1\nSpawn 0 0 0\n";
   for(int i = 0; i < 20000; i++)
      garbage += char(random() & 0xFF);
   garbage += "\nTestItem 1 1\n";
   for(int i = 0; i < 4000; i++)
      garbage += char(random() & 0xFF);
   writeFile(levels + "/garbage.level", garbage);

   mkdir((levels + "/a_folder.level").c_str(), 0755);
   return levels;
}

}  // namespace TestSupport
