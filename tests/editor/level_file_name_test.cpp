/*
 * Checks how a given name changes the level file name: a plain name gains .level, an empty one
 * clears it, and one with a dot, slash, backslash or colon leaves the current name as it was.
 */
#include "editor/LevelFileName.h"

#include <gtest/gtest.h>

using namespace Orv;

TEST(LevelFileName, GivenNames)
{
   struct Case {
      const char *current;
      const char *given;
      const char *result;
   };
   const Case cases[] = {
      {"old.level", "", ""},
      {"", "castle", "castle.level"},
      {"old.level", "castle", "castle.level"},
      {"old.level", "a.b", "old.level"},
      {"old.level", "castle.level", "old.level"},
      {"", ".hidden", ""},
      {"old.level", "../up", "old.level"},
      {"old.level", "sub/castle", "old.level"},
      {"old.level", "sub\\castle", "old.level"},
      {"old.level", "c:castle", "old.level"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.current) + " <- " + c.given);
      EXPECT_EQ(c.result, LevelFileName::apply(c.current, c.given));
   }
}
