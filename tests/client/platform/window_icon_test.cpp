// The window icon: found in the working folder, beside the program or in the source tree, and
// the game's own icon is a picture SDL reads, with a transparent black background around a ship.
#include "client/platform/DisplaySetup.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using TestSupport::TempDir;

TEST(WindowIcon, WorkingFolderThenBesideTheProgramThenTheSourceTree)
{
   TempDir tmp;
   const std::string program = tmp.file("bin"), work = tmp.file("work");
   for(const std::string &d : {program, work, work + "/data"})
      mkdir(d.c_str(), 0755);
   char old[4096];
   ASSERT_TRUE(getcwd(old, sizeof(old)));
   ASSERT_EQ(chdir(work.c_str()), 0);

   // Each step adds a better candidate: the lookup takes the best there is.
   struct Step {
      std::string create;
      std::string expected;
   } steps[] = {
      {"", "pxicon.bmp"},  // none: the plain name, which SDL then fails to load (no icon)
      {work + "/data/pxicon.bmp", "data/pxicon.bmp"},
      {program + "/pxicon.bmp", program + "/pxicon.bmp"},
      {work + "/pxicon.bmp", "pxicon.bmp"},
   };
   for(const Step &s : steps) {
      SCOPED_TRACE(s.create);
      if(!s.create.empty())
         TestSupport::writeFile(s.create, "x");
      EXPECT_EQ(DisplaySetup::findWindowIconFile(program), s.expected);
   }
   EXPECT_EQ(DisplaySetup::findWindowIconFile(""), "pxicon.bmp");
   ASSERT_EQ(chdir(old), 0);
}

TEST(WindowIcon, TheGamesIconIsAShipOnTransparentBlack)
{
   // The source tree's file, and the copy the build puts beside build/plaxor.
   for(const std::string &path :
       {std::string(PLAXOR_SOURCE_DIR) + "/data/pxicon.bmp", std::string(PLAXOR_BINARY_DIR) + "/pxicon.bmp"}) {
      SCOPED_TRACE(path);
      SDL_Surface *icon = SDL_LoadBMP(path.c_str());
      ASSERT_NE(icon, nullptr) << SDL_GetError();
      EXPECT_EQ(icon->w, 32);
      EXPECT_EQ(icon->h, 32);
      ASSERT_EQ(icon->format->BytesPerPixel, 3);
      int black = 0, coloured = 0;
      for(int y = 0; y < icon->h; y++)
         for(int x = 0; x < icon->w; x++) {
            const U8 *p = static_cast<const U8 *>(icon->pixels) + y * icon->pitch + x * 3;
            (p[0] == 0 && p[1] == 0 && p[2] == 0 ? black : coloured)++;
         }
      const U8 *corner = static_cast<const U8 *>(icon->pixels);
      EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "the corners are the transparent colour";
      EXPECT_GT(coloured, 150) << "a ship, not a speck";
      EXPECT_GT(black, 300) << "around it the background";
      SDL_FreeSurface(icon);
   }
}
