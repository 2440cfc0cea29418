// The loadout presets of the settings file, read and written with the ship's module and weapon
// names: a program that holds both, as the game does.
#include "config/SecretStore.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Orv;

namespace {

// Keeps each line passed to output(), so a test can search them once the settings are read.
class CapturedLog : public Wexor::LogConsumer {
public:
   void output(const char *text) override { lines.emplace_back(text); }
   bool holds(const std::string &text) const
   {
      for(const std::string &line : lines)
         if(line.find(text) != std::string::npos)
            return true;
      return false;
   }
   std::vector<std::string> lines;
};

class LoadoutPresetsTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      // mkdtemp replaces the X's in place, so the template must be a writable array.
      char templ[] = "/tmp/plaxor_presets_XXXXXX";
      ASSERT_NE(mkdtemp(templ), nullptr);
      mDir = templ;
      ASSERT_NE(getcwd(mOldDir, sizeof mOldDir), nullptr);
      ASSERT_EQ(chdir(mDir.c_str()), 0);
      Wexor::setUserSecretStorePath(mDir + "/secret.key");
      // settingsIniFile is shared by the whole process; without clearing it, keys of an earlier
      // test would still be there.
      settingsIniFile.clear();
      settingsIniFile.setPath(mDir + "/plaxor.ini");
   }
   void TearDown() override
   {
      settingsIniFile.clear();
      settingsIniFile.setPath("dummy");
      Wexor::setUserSecretStorePath("");
      // mOldDir is still empty if SetUp stopped before getcwd, and then there is nowhere to return
      // to. Otherwise leave the temporary folder before it is deleted, as the working directory
      // outlives the test.
      if(mOldDir[0] && chdir(mOldDir) != 0)
         ADD_FAILURE() << "cannot return to " << mOldDir;
      std::system(("rm -rf '" + mDir + "'").c_str());
   }

   void writeFile(const std::string &text)
   {
      std::ofstream out(mDir + "/plaxor.ini", std::ios::binary);
      out << text;
   }

   // Parses the file afresh instead of asking settingsIniFile, so it shows what really reached the
   // disk. "(missing)" tells an absent key from one with an empty value, such as "Preset1=".
   std::string fileValue(const std::string &key)
   {
      IniFile file(mDir + "/plaxor.ini");
      file.readFile();
      return file.getValue("LoadoutPresets", key, "(missing)");
   }

   std::string mDir;
   char mOldDir[4096] = "";
};

}  // namespace

TEST_F(LoadoutPresetsTest, PresetsAreReadWithTheShipNamesAndWrittenInTheirSpelling)
{
   struct Case {
      const char *line;
      // Counts from 0 while the keys count from 1: Preset3 is preset 2.
      S32 preset;
      std::vector<Wexor::U8> loadout;  // empty: the preset stays undefined
      const char *written;             // the key's text after the save
      const char *logged;              // "" when nothing must be logged
   };
   // Two modules come first, then three weapons, each kind with its own numbering: in the first
   // case Shield and Phaser are both 0. A line that is refused must keep its text in the file.
   const std::vector<Case> cases = {
      {"Preset1=turbo,SHIELD,phaser,mine,burst", 0, {1, 0, 0, 5, 3}, "Turbo,Shield,Phaser,Mine,Burst", ""},
      {"Preset3=armor,cloak,BURST,mine,phaser", 2, {6, 5, 3, 5, 0}, "Armor,Cloak,Burst,Mine,Phaser", ""},
      {"Preset2=Turbo,Shield,Phaser,Mine",
       1,
       {},
       "Turbo,Shield,Phaser,Mine",
       "Misconfigured loadout preset found in INI"},
      {"Preset2=Turbo,Shield,Phaser,Laser,Burst",
       1,
       {},
       "Turbo,Shield,Phaser,Laser,Burst",
       "Unknown weapon found in loadout preset in INI file: Laser"},
      {"Preset1=Warp,Shield,Phaser,Mine,Burst",
       0,
       {},
       "Warp,Shield,Phaser,Mine,Burst",
       "Unknown module found in loadout preset in INI file: Warp"},
      {"Preset1=", 0, {}, "", ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      writeFile(std::string("[LoadoutPresets]\n") + c.line + "\n");
      CapturedLog log;
      settingsIniFile.clear();
      GameSettings settings;
      readSettingsFile(&settings);

      std::vector<Wexor::U8> loadout;
      // The call succeeds for an undefined preset too; only the empty loadout shows that nothing
      // is set.
      ASSERT_TRUE(settings.getLoadoutPreset(c.preset, loadout));
      EXPECT_EQ(loadout, c.loadout);
      // Nothing here calls writeSettingsFile, so the corrected spelling must be in the file after
      // readSettingsFile alone.
      EXPECT_EQ(fileValue("Preset" + std::to_string(c.preset + 1)), c.written);
      // Each expected message contains "loadout preset", so a good line is checked for that phrase
      // only and unrelated log lines do no harm.
      if(c.logged[0])
         EXPECT_TRUE(log.holds(c.logged));
      else
         EXPECT_FALSE(log.holds("loadout preset")) << (log.lines.empty() ? "" : log.lines.back());
      // The other presets stay undefined and are not added to the file.
      for(S32 other = 0; other < 3; other++)
         if(other != c.preset) {
            // loadout may still hold the five values of the preset under test, so the call has to
            // empty it.
            ASSERT_TRUE(settings.getLoadoutPreset(other, loadout));
            EXPECT_TRUE(loadout.empty());
            EXPECT_EQ(fileValue("Preset" + std::to_string(other + 1)), "(missing)");
         }
   }
}

TEST_F(LoadoutPresetsTest, SavedPresetReadsBackAtTheNextStart)
{
   {
      GameSettings settings;
      readSettingsFile(&settings);
      // Preset 1 is the key Preset2: modules 4 and 2, then weapons 6, 1 and 7.
      settings.setLoadoutPreset(1, {4, 2, 6, 1, 7});
      writeSettingsFile(&settings);
   }
   const std::string written = fileValue("Preset2");
   // Five names are joined by four commas.
   EXPECT_EQ(std::count(written.begin(), written.end(), ','), 4) << written;

   // Forget the values in memory, so the second read can get them only from the file.
   settingsIniFile.clear();
   GameSettings again;
   readSettingsFile(&again);
   std::vector<Wexor::U8> loadout;
   ASSERT_TRUE(again.getLoadoutPreset(1, loadout));
   EXPECT_EQ(loadout, (std::vector<Wexor::U8>{4, 2, 6, 1, 7}));
   EXPECT_EQ(fileValue("Preset2"), written);
}
