// The game's own controller presets (data/joystick_presets.ini): every section is a usable
// preset, the common controllers are recognised by the names the system gives them, and the
// file is found beside the program, in the source tree and in an installed game.
#include "FakeJoysticks.h"
#include "client/input/ControllerInput.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using TestSupport::TempDir;

namespace {

const std::string SourcePresets = std::string(PLAXOR_SOURCE_DIR) + "/data/joystick_presets.ini";

std::string binaryDir()
{
   if(const char *dir = std::getenv("PLAXOR_BINARY_DIR"))
      return dir;
   return PLAXOR_BINARY_DIR;
}

std::string readText(const std::string &path)
{
   std::ifstream in(path);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

ControllerInput bundledPresets()
{
   IniFile file(SourcePresets);
   ControllerInput input;
   input.readPresetsFile(file);
   return input;
}

}  // namespace

TEST(BundledPresets, EverySectionIsAUsablePreset)
{
   ControllerInput input = bundledPresets();
   ASSERT_GE(input.getPresets().size(), 5u);
   EXPECT_EQ(input.getPresets().back().name, "GenericJoystick");
   for(size_t i = 0; i + 1 < input.getPresets().size(); i++) {
      const ControllerPreset &p = input.getPresets()[i];
      SCOPED_TRACE(p.name);
      EXPECT_FALSE(p.displayName.empty());
      EXPECT_FALSE(p.searchString.empty());
      std::set<S32> raws, axes = {p.moveAxisLeftRight, p.moveAxisUpDown, p.shootAxisLeftRight, p.shootAxisUpDown};
      EXPECT_EQ(axes.size(), 4u);  // four different axes
      // The buttons the game's own keys use exist, and no two buttons share a number.
      for(S32 b : {0, 1, 2, 3, 4, 5, 6, ControllerButtonStart, ControllerButtonBack})
         EXPECT_NE(p.buttons[b].rawButton, ControllerButtonInfo::Absent) << b;
      for(const ControllerButtonInfo &b : p.buttons)
         if(b.rawButton != ControllerButtonInfo::Absent) {
            EXPECT_TRUE(raws.insert(b.rawButton).second) << b.button;
            EXPECT_GE(b.rawButton, 0);
         }
   }
}

TEST(BundledPresets, CommonControllersAreRecognised)
{
   const struct {
      const char *systemName;
      const char *preset;
   } cases[] = {
      {"Microsoft X-Box 360 pad", "XBoxController"},
      {"Microsoft X-Box One pad", "XBoxController"},
      {"Generic X-Box pad", "XBoxController"},
      {"Logitech Gamepad F310", "LogitechF310"},
      {"Logitech Logitech Dual Action", "LogitechDualAction"},
      {"Sony Interactive Entertainment Wireless Controller", "PS4Controller"},
      {"Sony Computer Entertainment Wireless Controller", "PS4Controller"},
      {"Sony PLAYSTATION(R)3 Controller", "PS3Controller"},
      {"Saitek Cyborg Stick", "GenericJoystick"},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.systemName);
      ControllerInput input = bundledPresets();
      FakeJoysticks sticks;
      sticks.names = {c.systemName};
      GameSettings settings;
      ASSERT_TRUE(input.start(sticks, &settings));
      EXPECT_EQ(input.getCurrentPreset().name, c.preset);
      EXPECT_EQ(settings.getIniSettings()->joystickType, c.preset);
   }
}

TEST(BundledPresets, FoundFromTheBuildTheSourceTreeAndAnInstall)
{
   // The build folder holds a copy beside the program.
   EXPECT_EQ(readText(binaryDir() + "/joystick_presets.ini"), readText(SourcePresets));

   TempDir prefix, elsewhere;
   std::string command =
      "cmake --install '" + binaryDir() + "' --prefix '" + prefix.path() + "' --component presets > /dev/null";
   ASSERT_EQ(std::system(command.c_str()), 0);
   std::ifstream cache(binaryDir() + "/CMakeCache.txt");
   std::string line, folder;
   while(std::getline(cache, line))
      if(line.rfind("PLAXOR_INSTALL_DIR:", 0) == 0)
         folder = line.substr(line.find('=') + 1);
   ASSERT_FALSE(folder.empty());
   const std::string installed = prefix.path() + "/" + folder;
   EXPECT_EQ(readText(installed + "/joystick_presets.ini"), readText(SourcePresets));

   char old[4096];
   ASSERT_NE(getcwd(old, sizeof old), nullptr);
   // An installed game started anywhere, the build's program started anywhere, the source
   // tree with no program folder known, and a file of the player's own in the working folder.
   ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
   EXPECT_EQ(ControllerInput::findPresetsFile(installed), installed + "/joystick_presets.ini");
   EXPECT_EQ(ControllerInput::findPresetsFile(binaryDir()), binaryDir() + "/joystick_presets.ini");
   EXPECT_EQ(ControllerInput::findPresetsFile(""), "joystick_presets.ini");  // none: only the generic one
   ASSERT_EQ(chdir(PLAXOR_SOURCE_DIR), 0);
   EXPECT_EQ(ControllerInput::findPresetsFile(elsewhere.path()), "data/joystick_presets.ini");
   ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
   std::ofstream(elsewhere.file("joystick_presets.ini")) << "[Mine]\n";
   EXPECT_EQ(ControllerInput::findPresetsFile(installed), "joystick_presets.ini");
   ASSERT_EQ(chdir(old), 0);
}
