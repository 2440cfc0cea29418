/*
 * Runs the settings reader and writer on real files and compares three views: the values in
 * memory, the parsed file and its raw bytes. A typical test writes a settings text, calls
 * startProgram, which reads the file and writes it back, then checks the GameSettings and reopens
 * the file through a separate IniFile. State is shared through the global settingsIniFile, the
 * quickChatEntries list, the user secret store path and the working folder, so the fixture resets
 * or redirects what could leak between tests. The central rule is stability: reading and saving
 * again without changes must give identical bytes.
 */
#include "config/SettingsFile.h"

#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "config/QuickChatEntry.h"
#include "config/SecretStore.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Orv;

namespace {

// Binary mode keeps line ends as they are, which the byte-for-byte comparisons rely on. A file
// that cannot be opened gives an empty string, so a missing file shows up as a failed comparison
// and not as an error here.
std::string readText(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
   ss << in.rdbuf();
   return ss.str();
}

// Opening truncates, so the given text becomes the whole file. The stream closes on return, which
// puts the bytes on disk before the next read.
void writeText(const std::string &path, const std::string &text)
{
   std::ofstream out(path, std::ios::binary);
   out << text;
}

// Each test runs against its own folder: settings file, secret key, nothing shared on disk.
class SettingsFileTest : public ::testing::Test {
protected:
   // The order counts: the temporary folder must exist before the working folder, the key path and
   // the settings path can point into it. A failed ASSERT ends SetUp early and the test body is
   // skipped, but TearDown still runs.
   void SetUp() override
   {
      char templ[] = "/tmp/plaxor_settings_XXXXXX";
      ASSERT_NE(mkdtemp(templ), nullptr);
      mDir = templ;
      // The working folder too: the level folder resolved at start (and written back when the
      // file names none) would otherwise depend on what the test's working folder holds.
      ASSERT_NE(getcwd(mOldDir, sizeof mOldDir), nullptr);
      ASSERT_EQ(chdir(mDir.c_str()), 0);
      // Points the program-wide secret store at this folder, so saving a password in a test never
      // touches the key of the user who runs it.
      Wexor::setUserSecretStorePath(mDir + "/secret.key");
      settingsIniFile.clear();
      settingsIniFile.setPath(path());
   }
   // Undoes SetUp with the working folder restored before the temporary one is deleted. mOldDir
   // stays empty when SetUp stopped before getcwd, and then there is no folder to return to.
   void TearDown() override
   {
      settingsIniFile.clear();
      settingsIniFile.setPath("dummy");
      Wexor::setUserSecretStorePath("");
      if(mOldDir[0] && chdir(mOldDir) != 0)
         ADD_FAILURE() << "cannot return to " << mOldDir;
      std::system(("rm -rf '" + mDir + "'").c_str());
   }

   std::string path() const { return mDir + "/plaxor.ini"; }

   // A fresh start of the program: empty file object, new settings holder, read (which writes).
   std::unique_ptr<GameSettings> startProgram()
   {
      // Drops the sections held in memory but keeps the path set by SetUp, so readSettingsFile
      // finds the same file again. Without it, values of an earlier start could hide something
      // that never reached the disk.
      settingsIniFile.clear();
      auto settings = std::make_unique<GameSettings>();
      readSettingsFile(settings.get());
      return settings;
   }

   std::string mDir;
   char mOldDir[4096] = "";
};

// The default quick-chat groups and how many messages each has.
const std::vector<int> DEFAULT_QUICK_CHAT_MESSAGE_COUNTS = {8, 8, 6, 5, 8, 6, 7};

// Builds the section order of a new file: 18 fixed sections, then seven groups each followed by
// its messages, then the two lists that stay last. With 48 messages in total this gives 18 + 7 +
// 48 + 2 = 75 names.
std::vector<std::string> expectedSectionOrder()
{
   std::vector<std::string> order = {
      "Host", "RecentForeignServers", "LoadoutPresets", "EditorPlugins", "Connections", "Effects",
      "Sounds", "Settings", "Diagnostics", "Levels", "Updater", "Testing", "SavedLevelChangePasswords",
      "SavedAdminPasswords", "SavedServerPasswords", "KeyboardKeyBindings", "JoystickKeyBindings",
      "QuickChatMessages",
   };
   // The index counts from 0 but the names count from 1: g = 0 yields QuickChatMessagesGroup1 and
   // its _Message1 to _Message8.
   for(size_t g = 0; g < DEFAULT_QUICK_CHAT_MESSAGE_COUNTS.size(); g++) {
      const std::string group = "QuickChatMessagesGroup" + std::to_string(g + 1);
      order.push_back(group);
      for(int m = 1; m <= DEFAULT_QUICK_CHAT_MESSAGE_COUNTS[g]; m++)
         order.push_back(group + "_Message" + std::to_string(m));
   }
   order.push_back("LevelSkipList");
   order.push_back("ServerBanList");
   return order;
}

// Every key a new file gets, with its default text, section by section in file order.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> EXPECTED_KEYS = {
   {"Host", {{"ServerName", "Plaxor host"}, {"ServerAddress", ""}, {"ServerDescription", ""},
             {"ServerPassword", ""}, {"AdminPassword", ""}, {"LevelChangePassword", ""}, {"LevelDir", ""},
             {"MaxPlayers", "127"}, {"MaxBots", "10"}, {"AlertsVolume", "10"}, {"AllowGetMap", "No"},
             {"AllowDataConnections", "No"}, {"MaxFPS", "100"}, {"LogStats", "No"},
             {"AllowMapUpload", "No"}, {"AllowAdminMapUpload", "Yes"}, {"VoteEnable", "No"},
             {"VoteLength", "12"}, {"VoteLengthToChangeTeam", "10"}, {"VoteRetryLength", "30"},
             {"VoteYesStrength", "3"}, {"VoteNoStrength", "-3"}, {"VoteNothingStrength", "-1"},
             {"DefaultRobotScript", "s_bot.bot"}, {"GlobalLevelScript", ""}}},
   {"RecentForeignServers", {}},
   {"LoadoutPresets", {}},
   {"EditorPlugins", {}},
   {"Connections", {{"AlwaysPingList", "IP:Broadcast:28000"}}},
   {"Effects", {{"StarsInDistance", "Yes"}}},
   {"Sounds", {{"EffectsVolume", "10"}, {"MusicVolume", "10"}, {"VoiceChatVolume", "10"}, {"SFXSet", "Modern"}}},
   {"Settings", {{"WindowMode", "Window"}, {"WindowXPos", "100"}, {"WindowYPos", "100"},
                 {"UseFakeFullscreen", "Yes"}, {"WindowScalingFactor", "1.000000"}, {"VoiceEcho", "No"},
                 {"ControlMode", "Absolute"}, {"LoadoutIndicators", "Yes"}, {"VerboseHelpMessages", "Yes"},
                 {"ShowKeyboardKeysInStickMode", "Yes"}, {"JoystickType", "NoJoystick"},
                 {"JoystickLinuxUseOldDeviceSystem", "No"}, {"AlwaysStartInKeyboardMode", "No"},
                 {"MasterServerAddressList", DEFAULT_MASTER_SERVER_ADDRESS_LIST},
                 {"DefaultName", "VararEzavov"}, {"LastName", "VararEzavov"}, {"LastPassword", ""},
                 {"LastEditorName", ""}, {"EnableExperimentalAimMode", "No"}, {"MaxFPS", "100"},
                 {"ConnectionSpeed", "0"}, {"Version", "4537"}, {"LineWidth", "2.000000"}}},
   {"Diagnostics", {{"DumpKeys", "No"}, {"LogConnectionProtocol", "No"}, {"LogNetConnection", "No"},
                    {"LogEventConnection", "No"}, {"LogGhostConnection", "No"}, {"LogNetInterface", "No"},
                    {"LogPlatform", "No"}, {"LogNetBase", "No"}, {"LogUDP", "No"}, {"LogFatalError", "Yes"},
                    {"LogError", "Yes"}, {"LogWarning", "Yes"}, {"LogConfigurationError", "Yes"},
                    {"LogConnection", "Yes"}, {"LogLevelLoaded", "Yes"}, {"LogLevelError", "Yes"},
                    {"LogLuaObjectLifecycle", "No"}, {"LuaLevelGenerator", "Yes"}, {"LuaBotMessage", "Yes"},
                    {"ServerFilter", "No"}}},
   {"Levels", {}},
   {"Updater", {{"UseUpdater", "Yes"}}},
   {"Testing", {{"BurstGraphics", "1"}, {"NeverConnectDirect", "No"}, {"WallFillColor", "0 0 0.15"},
                {"WallOutlineColor", "0 0 1"}, {"OldGoalFlash", "Yes"}, {"ClientPortNumber", "0"}}},
   {"SavedLevelChangePasswords", {}},
   {"SavedAdminPasswords", {}},
   {"SavedServerPasswords", {}},
   {"KeyboardKeyBindings",
    {{"SelWeapon1", "1"}, {"SelWeapon2", "2"}, {"SelWeapon3", "3"}, {"SelNextWeapon", "E"},
     {"ShowCmdrMap", "C"}, {"TeamChat", "T"}, {"GlobalChat", "G"}, {"QuickChat", "V"}, {"Command", "/"},
     {"ShowLoadoutMenu", "Z"}, {"ActivateModule1", "Space"}, {"ActivateModule2", "Right-mouse"},
     {"Fire", "Left-mouse"}, {"DropItem", "B"}, {"VoiceChat", "R"}, {"ShipUp", "W"}, {"ShipDown", "S"},
     {"ShipLeft", "A"}, {"ShipRight", "D"}, {"ShowScoreboard", "Tab"}}},
   {"JoystickKeyBindings",
    {{"SelWeapon1", "1"}, {"SelWeapon2", "2"}, {"SelWeapon3", "3"}, {"SelNextWeapon", "Button 1"},
     {"ShowCmdrMap", "Button 2"}, {"TeamChat", "T"}, {"GlobalChat", "G"}, {"QuickChat", "Button 3"},
     {"Command", "/"}, {"ShowLoadoutMenu", "Button 4"}, {"ActivateModule1", "Button 7"},
     {"ActivateModule2", "Button 6"}, {"Fire", "Left-mouse"}, {"DropItem", "B"}, {"VoiceChat", "R"},
     {"ShipUp", "Up Arrow"}, {"ShipDown", "Down Arrow"}, {"ShipLeft", "Left Arrow"},
     {"ShipRight", "Right Arrow"}, {"ShowScoreboard", "Button 5"}}},
   {"QuickChatMessages", {}},
   {"QuickChatMessagesGroup1", {{"Key", "G"}, {"Button", "Button 6"}, {"Caption", "Global"}, {"MessageType", "Global"}}},
   {"QuickChatMessagesGroup1_Message3",
    {{"Key", "X"}, {"Button", ""}, {"MessageType", "Global"}, {"Caption", "You idiot!"}, {"Message", "You idiot!"}}},
   {"QuickChatMessagesGroup4", {{"Key", "S"}, {"Button", ""}, {"MessageType", "Team"}, {"Caption", "Incoming Enemies - Direction"}}},
   {"QuickChatMessagesGroup4_Message2",
    {{"Key", "E"}, {"Button", ""}, {"MessageType", "Team"}, {"Caption", "Incoming East"}, {"Message", "*** INCOMING EAST  ***"}}},
   {"QuickChatMessagesGroup7_Message7",
    {{"Key", "E"}, {"Button", "Button 6"}, {"MessageType", "Global"}, {"Caption", "Yoohoo!"}, {"Message", "Yoohoo!"}}},
   {"LevelSkipList", {}},
   {"ServerBanList", {}},
};

// Number of help lines between the two dashed lines, by section.
const std::vector<std::pair<std::string, int>> EXPECTED_HELP_SIZES = {
   {"Host", 22}, {"RecentForeignServers", 2}, {"LoadoutPresets", 4}, {"EditorPlugins", 8},
   {"Connections", 2}, {"Effects", 2}, {"Sounds", 5}, {"Settings", 24}, {"Diagnostics", 23},
   {"Levels", 8}, {"Updater", 2}, {"Testing", 7}, {"SavedLevelChangePasswords", 1},
   {"SavedAdminPasswords", 1}, {"SavedServerPasswords", 1}, {"KeyboardKeyBindings", -2},
   {"JoystickKeyBindings", -2}, {"QuickChatMessages", 20}, {"QuickChatMessagesGroup1", -2},
   {"LevelSkipList", 8}, {"ServerBanList", 20},
};

}  // namespace

// Writes untouched defaults to a file that does not exist yet and compares the result with the
// tables above. A new setting, section or help line therefore has to be entered in those tables
// too, or the counts here fail.
TEST_F(SettingsFileTest, NewFileHoldsEverySectionKeyAndHelpBlock)
{
   GameSettings settings;
   writeSettingsFile(&settings);

   // A separate object reads the file from disk, so the checks cannot be met by what
   // settingsIniFile still holds in memory.
   IniFile file(path());
   file.readFile();

   const std::vector<std::string> header = {
      "Plaxor configuration file",
      "=============================",
      " This file is intended to be user-editable, but some settings here may be overwritten by the game.",
      " If you specify any cmd line parameters that conflict with these settings, the cmd line options will be used.",
      " First, some basic terminology:",
      " [section]",
      " key=value",
      "",
   };
   EXPECT_EQ(file.getHeaderComments(), header);

   std::vector<std::string> order;
   for(S32 i = 0; i < file.getSectionCount(); i++)
      order.push_back(file.getSectionName(i));
   EXPECT_EQ(order, expectedSectionOrder());

   for(const auto &[section, keys] : EXPECTED_KEYS) {
      SCOPED_TRACE(section);
      // findSection gives a negative index for an unknown name, so the ASSERT guards the index
      // used in the checks that follow.
      S32 index = file.findSection(section);
      ASSERT_GE(index, 0);
      // The exact count catches keys that were added without an entry in the table. Names are then
      // compared by position and values by name, so both order and content are fixed.
      ASSERT_EQ(file.getKeyCount(index), S32(keys.size()));
      for(size_t k = 0; k < keys.size(); k++) {
         EXPECT_EQ(file.getKeyName(index, S32(k)), keys[k].first);
         EXPECT_EQ(file.getValueAt(index, keys[k].first), keys[k].second) << keys[k].first;
      }
   }

   for(const auto &[section, size] : EXPECTED_HELP_SIZES) {
      SCOPED_TRACE(section);
      // The two dashed lines count as comments too: Host has 22 help lines and so 24 comments. The
      // table uses -2 for sections without a help block, which makes the expected count 0.
      ASSERT_EQ(file.getSectionCommentCount(section), size + 2);
      if(size < 0)
         continue;   // a section without a help block
      EXPECT_EQ(file.getSectionComment(section, 0), "----------------");
      EXPECT_EQ(file.getSectionComment(section, size + 1), "----------------");
   }

   // A few lines whose exact text is easy to get wrong.
   const std::string text = readText(path());
   // Each entry includes the line end and any blank before it, so a lost trailing blank or a
   // changed indent is noticed.
   for(const char *line : {
          "; LineWidth - Width of a \"standard line\" in pixels (default 2); can set with /linewidth in game \n",
          "; MasterServerAddressList - Comma seperated list of Address of master server, in form: "
          "IP:127.0.0.1:25955,IP:localhost:25955 (tries all listed, only connects to one at a time)\n",
          ";                        levelGen scripts.  This feature is probably insecure, and should be DISABLED unless you require the functionality.\n",
          ";                (Note: these messages will go to plaxor_server.log regardless of this setting) \n",
          ";This list can be overidden on the command line with the -leveldir, -rootdatadir, or -levels parameters.\n",
          ";   IP Address | nickname | Start time (ISO time format) | Duration in minutes \n",
          ";   BanItem1=*|Vararoid|20110131T123000|120\n",
          "; \n",
          "; This section holds passwords you've entered to gain access to various servers.\n",
          "; MusicVolume - Volume of sound effects from 0 (mute) to 10 (full bore)\n",
          "; the group), and a Button (a shortcut button used when in joystick mode).  If the Button is \"Undefined key\", then that\n",
          "; item will not be shown in joystick mode, unless the ShowKeyboardKeysInStickMode setting is true.  Groups can be defined \n",
       })
      EXPECT_NE(text.find(line), std::string::npos) << line;

   // Header, one empty line, then the first section.
   EXPECT_EQ(text.rfind(";Plaxor configuration file\n;=============================\n", 0), 0u);
   // The last header comment is an empty string and is written as a lone semicolon. The empty line
   // after it separates the header from the first section.
   EXPECT_NE(text.find(" key=value\n;\n\n[Host]\n;----------------\n"), std::string::npos);
   // The last section is also followed by an empty line, just like the ones before it.
   EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

   struct stat info;
   ASSERT_EQ(stat(path().c_str(), &info), 0);
   // The settings file gets the same owner-only mode as the key file, since it holds passwords and
   // digests.
   EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, ReadingAndWritingAgainChangesNothing)
{
   {
      GameSettings settings;
      writeSettingsFile(&settings);
   }
   const std::string first = readText(path());

   // The returned settings are destroyed at once, because only the rewritten file matters here.
   // The second start further down catches changes that build up with each pass.
   startProgram();   // reads, writes back
   EXPECT_EQ(readText(path()), first);

   startProgram();
   EXPECT_EQ(readText(path()), first);
}

// The first GameSettings goes out of scope before the program starts again, so the values checked
// later can only have come through the file. Values are chosen to differ from the defaults,
// otherwise a setting that is never read would go unnoticed.
TEST_F(SettingsFileTest, ChangedValuesSurviveRoundTripsByteForByte)
{
   {
      GameSettings settings;
      IniSettings &s = *settings.getIniSettings();
      s.displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
      s.controlsRelative = true;
      // Volumes are kept in memory as 0 to 1 and in the file as whole numbers from 0 to 10. Tenths
      // such as 0.7, written as 7, therefore survive the trip, while a value like 0.75 has no text
      // of its own.
      s.effectsVolume = 0.7f;
      s.musicVolume = 0.0f;
      s.voiceChatVolume = 0.3f;
      s.alertsVolume = 0.5f;
      s.sfxSet = SFX_SET_CLASSIC;
      s.windowScalingFactor = 1.25f;
      s.lastName = "Pilot One";
      // The semicolon, blank and equals sign have a meaning in a settings file, so this value
      // shows that the password text comes back whole.
      s.lastPassword = "my secret; pw=1";
      s.hostName = "My Server";
      s.hostDescription = "Somewhere";
      // Given as a digest already, because a clear text in this key would be replaced by its
      // digest when read and the file would then change.
      s.adminPassword = md5SaltedHash("admin");
      s.wallFillColor = Color(0.1f, 0.25f, 0.5f);
      s.wallOutlineColor = Color(1, 0.333f, 0);
      s.recentForeignServers = {"IP:10.0.0.1:28000", "IP:10.0.0.2:28000"};
      s.alwaysPingList = {"IP:Broadcast:28000", "IP:192.0.2.1:28000"};
      s.clientPortNumber = 28001;
      s.lineWidth = 3.5f;
      s.logUdp = true;
      settings.getLevelSkipList() = {"a.level", "b.level"};
      settings.getBanListLines() = {"1.2.3.4|bob|20110131T123000|30"};
      writeSettingsFile(&settings);
   }
   const std::string first = readText(path());
   EXPECT_EQ(first.find("my secret"), std::string::npos);   // never in clear

   auto settings = startProgram();
   // Protecting the same password twice gives different texts, so equal bytes are possible only if
   // the writer keeps the stored text while the password is unchanged.
   EXPECT_EQ(readText(path()), first);

   const IniSettings &s = *settings->getIniSettings();
   EXPECT_EQ(s.displayMode, DISPLAY_MODE_FULL_SCREEN_STRETCHED);
   // Loading sets the previous display mode to the same value, so right after a start the two do
   // not differ.
   EXPECT_EQ(s.oldDisplayMode, DISPLAY_MODE_FULL_SCREEN_STRETCHED);
   EXPECT_TRUE(s.controlsRelative);
   EXPECT_FLOAT_EQ(s.effectsVolume, 0.7f);
   EXPECT_FLOAT_EQ(s.musicVolume, 0.0f);
   EXPECT_FLOAT_EQ(s.voiceChatVolume, 0.3f);
   EXPECT_FLOAT_EQ(s.alertsVolume, 0.5f);
   EXPECT_EQ(s.sfxSet, SFX_SET_CLASSIC);
   EXPECT_FLOAT_EQ(s.windowScalingFactor, 1.25f);
   EXPECT_EQ(s.lastName, "Pilot One");
   EXPECT_EQ(s.lastPassword, "my secret; pw=1");
   EXPECT_EQ(s.hostName, "My Server");
   EXPECT_EQ(s.adminPassword, md5SaltedHash("admin"));
   EXPECT_EQ(s.wallFillColor, Color(0.1f, 0.25f, 0.5f));
   // The component passes through a decimal text, so a small tolerance is allowed here.
   EXPECT_NEAR(s.wallOutlineColor.g, 0.333f, 1e-6);
   EXPECT_EQ(s.recentForeignServers, (std::vector<std::string>{"IP:10.0.0.1:28000", "IP:10.0.0.2:28000"}));
   EXPECT_EQ(s.alwaysPingList, (std::vector<std::string>{"IP:Broadcast:28000", "IP:192.0.2.1:28000"}));
   EXPECT_EQ(s.clientPortNumber, 28001);
   EXPECT_FLOAT_EQ(s.lineWidth, 3.5f);
   EXPECT_TRUE(s.logUdp);
   EXPECT_EQ(settings->getLevelSkipList(), (std::vector<std::string>{"a.level", "b.level"}));
   EXPECT_EQ(settings->getBanListLines(), (std::vector<std::string>{"1.2.3.4|bob|20110131T123000|30"}));
   // With no other password given, the saved one becomes the player's password.
   EXPECT_EQ(settings->getPlayerPassword(), "my secret; pw=1");
}

// Mixes known, unknown and oddly spelled entries in one file. What the player wrote must stay,
// while missing keys and sections are added around it.
TEST_F(SettingsFileTest, HandEditedFileSurvivesReadAndWrite)
{
   writeText(path(),
             "; my own header\n"
             "[host]\n"
             "; my own host notes\n"
             "ServerName=Edited Name\n"
             "MyOwnKey=keep me\n"
             "[Custom Section]\n"
             "# hash comment\n"
             "anything=goes ; here\n"
             "[KeyboardKeyBindings]\n"
             "SelWeapon1=9\n"
             "[QuickChatMessagesGroup1]\n"
             "Key=G\n"
             "[Settings]\n"
             "Nickname=Hand Put\n"
             "Password=handpw\n"
             "[LoadoutPresets]\n"
             "Preset2=a,b,c,d\n");
   auto settings = startProgram();
   const IniSettings &s = *settings->getIniSettings();
   EXPECT_EQ(s.hostName, "Edited Name");   // the section header in another case is the same section
   EXPECT_EQ(s.nickname, "Hand Put");
   EXPECT_EQ(s.password, "handpw");

   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getSectionName(0), "host");   // keeps the spelling of the file
   // A header the player wrote counts as the header, so the standard lines are not put in front of
   // it or after it.
   ASSERT_EQ(file.getHeaderCommentCount(), 1);
   EXPECT_EQ(file.getHeaderComments()[0], " my own header");
   // The lookup with "Host" finds the section spelled "host". One comment of the player's own is
   // enough to keep the whole help block out.
   ASSERT_EQ(file.getSectionCommentCount("Host"), 1);   // own comment kept, no help block added
   EXPECT_EQ(file.getSectionComment("Host", 0), " my own host notes");
   EXPECT_EQ(file.getValue("Host", "MyOwnKey"), "keep me");
   EXPECT_EQ(file.getValue("Custom Section", "anything"), "goes ; here");
   EXPECT_EQ(file.getSectionComment("Custom Section", 0), " hash comment");
   EXPECT_EQ(file.getValue("KeyboardKeyBindings", "SelWeapon1"), "9");
   EXPECT_EQ(file.getValue("QuickChatMessagesGroup1", "Key"), "G");
   EXPECT_EQ(file.getValue("LoadoutPresets", "Preset2"), "a,b,c,d");
   EXPECT_EQ(file.getValue("Settings", "Nickname"), "Hand Put");
   EXPECT_EQ(file.getValue("Settings", "Password"), "handpw");
   // The file had no Version key. It is added to the existing section, next to the hand-written
   // Nickname and Password.
   EXPECT_EQ(file.getValue("Settings", "Version"), "4537");
   EXPECT_EQ(file.findSection("Custom Section"), 1);   // old sections keep their places

   // The last two sections are always the skip list and the ban list.
   EXPECT_EQ(file.getSectionName(file.getSectionCount() - 2), "LevelSkipList");
   EXPECT_EQ(file.getSectionName(file.getSectionCount() - 1), "ServerBanList");

   // And a second start changes nothing more.
   const std::string once = readText(path());
   startProgram();
   EXPECT_EQ(readText(path()), once);
}

TEST_F(SettingsFileTest, EditedHelpCommentSurvivesUntilCommentsAreRenewed)
{
   {
      GameSettings settings;
      writeSettingsFile(&settings);
   }
   std::string text = readText(path());
   const std::string original = "; Various visual effects\n";
   size_t at = text.find(original);
   // Without this check a missing line would pass npos to replace, which throws and hides the real
   // cause.
   ASSERT_NE(at, std::string::npos);
   text.replace(at, original.size(), "; My edited effects note\n");
   writeText(path(), text);

   auto settings = startProgram();
   EXPECT_NE(readText(path()).find("; My edited effects note\n"), std::string::npos);

   // What start-up does after the load: drop comments, so the next save renews every help text.
   settingsIniFile.deleteHeaderComments();
   settingsIniFile.deleteAllSectionComments();
   // Saves from the settings already in memory. Another start would read the edited comment back
   // from the file and defeat the deletion.
   writeSettingsFile(settings.get());
   const std::string renewed = readText(path());
   EXPECT_EQ(renewed.find("My edited effects note"), std::string::npos);
   EXPECT_NE(renewed.find(original), std::string::npos);
}

namespace {

// One run of the program on one small file. The text is the complete settings file, check looks at
// memory after the start, and writtenBack lists what the same start left on disk. The two can
// differ, as with the version number, so both are given.
struct ValueCase {
   const char *name;
   const char *fileText;
   std::function<void(const IniSettings &)> check;
   std::vector<std::pair<std::pair<std::string, std::string>, std::string>> writtenBack;   // (section,key) -> text
};

}  // namespace

TEST_F(SettingsFileTest, ValueFormsAreReadAndWrittenBack)
{
   const std::vector<ValueCase> cases = {
      {"unknown window mode reads as window", "[Settings]\nWindowMode=Maximised\n",
       [](const IniSettings &s) { EXPECT_EQ(s.displayMode, DISPLAY_MODE_WINDOWED); },
       {{{"Settings", "WindowMode"}, "Window"}}},
      {"full-screen names ignore case", "[Settings]\nWindowMode=FULLSCREEN\nControlMode=relative\n",
       [](const IniSettings &s) {
          // The plain name without "-Stretch" selects the unstretched mode. Letter case is ignored
          // when reading, and the write puts the standard spelling back.
          EXPECT_EQ(s.displayMode, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
          EXPECT_TRUE(s.controlsRelative);
       },
       {{{"Settings", "WindowMode"}, "Fullscreen"}, {{"Settings", "ControlMode"}, "Relative"}}},
      {"negative window position becomes 0", "[Settings]\nWindowXPos=-20\nWindowYPos=35\n",
       [](const IniSettings &s) {
          // Negative positions are limited to 0 and the corrected number is saved, while a valid
          // 35 passes through untouched.
          EXPECT_EQ(s.windowXPos, 0);
          EXPECT_EQ(s.windowYPos, 35);
       },
       {{{"Settings", "WindowXPos"}, "0"}, {{"Settings", "WindowYPos"}, "35"}}},
      {"frame limits below 1 are ignored", "[Settings]\nMaxFPS=0\n[Host]\nMaxFPS=-5\n",
       [](const IniSettings &s) {
          // Both limits keep their default of 100, and the file is corrected to it. The same key
          // name serves two settings: the one under Settings feeds maxFps, the one under Host
          // maxDedicatedFps.
          EXPECT_EQ(s.maxFps, 100);
          EXPECT_EQ(s.maxDedicatedFps, 100);
       },
       {{{"Settings", "MaxFPS"}, "100"}, {{"Host", "MaxFPS"}, "100"}}},
      {"connection speed is kept as written", "[Settings]\nConnectionSpeed=7\nVersion=1200\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.connectionSpeed, 7);
          // Memory keeps the version found in the file, here 1200, while the save writes 4537.
          // Code that runs after the load can so still tell which version wrote the file.
          EXPECT_EQ(s.version, 1200);
       },
       {{{"Settings", "ConnectionSpeed"}, "7"}, {{"Settings", "Version"}, "4537"}}},
      {"volumes", "[Sounds]\nEffectsVolume=7\nMusicVolume=-3\nVoiceChatVolume=25\n[Host]\nAlertsVolume=15\n",
       [](const IniSettings &s) {
          // File values are divided by ten and limited to the range 0 to 1: 7 gives 0.7, -3 gives
          // 0, and both 25 and 15 give 1. The limited values are saved, so 25 comes back as 10.
          EXPECT_FLOAT_EQ(s.effectsVolume, 0.7f);
          EXPECT_FLOAT_EQ(s.musicVolume, 0.0f);
          EXPECT_FLOAT_EQ(s.voiceChatVolume, 1.0f);
          EXPECT_FLOAT_EQ(s.alertsVolume, 1.0f);
       },
       {{{"Sounds", "EffectsVolume"}, "7"}, {{"Sounds", "MusicVolume"}, "0"},
        {{"Sounds", "VoiceChatVolume"}, "10"}, {{"Host", "AlertsVolume"}, "10"}}},
      {"sound set, updater and stars with odd texts",
       "[Sounds]\nSFXSet=retro\n[Updater]\nUseUpdater=maybe\n[Effects]\nStarsInDistance=maybe\n",
       [](const IniSettings &s) {
          // The three keys treat an unknown text differently. The sound set falls back to Modern,
          // the updater stays on, and the stars are switched off because the text is not "Yes".
          EXPECT_EQ(s.sfxSet, SFX_SET_MODERN);
          EXPECT_TRUE(s.useUpdater);
          EXPECT_FALSE(s.starsInDistance);
       },
       {{{"Sounds", "SFXSet"}, "Modern"}, {{"Updater", "UseUpdater"}, "Yes"}, {{"Effects", "StarsInDistance"}, "No"}}},
      {"classic set and updater off", "[Sounds]\nSFXSet=CLASSIC\n[Updater]\nUseUpdater=NO\n",
       [](const IniSettings &s) {
          // CLASSIC and NO in capitals are recognised and come back in the standard spelling.
          EXPECT_EQ(s.sfxSet, SFX_SET_CLASSIC);
          EXPECT_FALSE(s.useUpdater);
       },
       {{{"Sounds", "SFXSet"}, "Classic"}, {{"Updater", "UseUpdater"}, "No"}}},
      {"testing section", "[Testing]\nBurstGraphics=-4\nWallFillColor=0.1,0.2,0.3\nWallOutlineColor=bad\nClientPortNumber=65537\n",
       [](const IniSettings &s) {
          // Four rules at once: a negative number is raised to 0, colours may be separated by
          // commas but are saved with blanks, an unreadable colour leaves the default of 0 0 1,
          // and the port keeps 16 bits, so 65537 - 65536 = 1.
          EXPECT_EQ(s.burstGraphics, 0);
          EXPECT_EQ(s.wallFillColor, Color(0.1f, 0.2f, 0.3f));
          EXPECT_EQ(s.wallOutlineColor, Color(0, 0, 1));
          EXPECT_EQ(s.clientPortNumber, 1);
       },
       {{{"Testing", "BurstGraphics"}, "0"}, {{"Testing", "WallFillColor"}, "0.1 0.2 0.3"},
        {{"Testing", "WallOutlineColor"}, "0 0 1"}, {{"Testing", "ClientPortNumber"}, "1"}}},
      {"numbers that do not parse read as 0", "[Host]\nVoteLength=soon\nMaxPlayers=16 players\n[Settings]\nWindowScalingFactor=big\n",
       [](const IniSettings &s) {
          // Leading digits count, so "16 players" gives 16, and a text without any gives 0. The
          // default is not used: VoteLength would otherwise be 12 and the scaling factor 1.
          EXPECT_EQ(s.voteLength, 0);
          EXPECT_EQ(s.maxPlayers, 16);
          EXPECT_FLOAT_EQ(s.windowScalingFactor, 0.0f);
       },
       {{{"Host", "VoteLength"}, "0"}, {{"Host", "MaxPlayers"}, "16"}}},
      {"line width out of range is not written", "[Settings]\nLineWidth=9\n",
       [](const IniSettings &s) { EXPECT_FLOAT_EQ(s.lineWidth, 9.0f); },
       {{{"Settings", "LineWidth"}, "9"}}},
      {"no diagnostics section: standard log kinds on", "",
       [](const IniSettings &s) {
          // An empty file gives the same switches as a new one: faults, connections, level loading
          // and Lua messages are on, the detailed network kinds are off.
          EXPECT_TRUE(s.logFatalError && s.logError && s.logWarning && s.logConfigurationError &&
                      s.logConnection && s.logLevelLoaded && s.logLevelError && s.luaLevelGenerator &&
                      s.luaBotMessage);
          EXPECT_FALSE(s.logConnectionProtocol || s.logNetConnection || s.logEventConnection ||
                       s.logGhostConnection || s.logNetInterface || s.logPlatform || s.logNetBase ||
                       s.logUdp || s.logLuaObjectLifecycle || s.serverFilter || s.dumpKeys);
       },
       {}},
      {"diagnostics switches", "[Diagnostics]\nLogUDP=yes\nLogError=No\nServerFilter=YES\n",
       [](const IniSettings &s) {
          // Any letter case of "yes" switches a kind on. LogError is on by default, so its "No"
          // shows that the file can also switch a kind off.
          EXPECT_TRUE(s.logUdp);
          EXPECT_FALSE(s.logError);
          EXPECT_TRUE(s.serverFilter);
       },
       {{{"Diagnostics", "LogUDP"}, "Yes"}, {{"Diagnostics", "LogError"}, "No"}}},
      {"no connections section: the local network", "",
       [](const IniSettings &s) {
          // Without the section the list is not empty but holds the one broadcast address, and
          // that address is then saved.
          EXPECT_EQ(s.alwaysPingList, std::vector<std::string>{"IP:Broadcast:28000"});
       },
       {{{"Connections", "AlwaysPingList"}, "IP:Broadcast:28000"}}},
      {"levels sorted by key ignoring case",
       "[Levels]\nLevel2=two.level\nlevel10=ten.level\nLevel1=one.level\nEmpty=\n",
       [](const IniSettings &s) {
          // Keys are compared as text without regard to case: level1 comes before level10, and
          // level10 before level2. A key with an empty value adds no level.
          EXPECT_EQ(s.levelList, (std::vector<std::string>{"one.level", "ten.level", "two.level"}));
       },
       {{{"Levels", "Level2"}, "two.level"}}},
      {"editor plug-ins",
       "[EditorPlugins]\nPlugin1=  Ctrl+;|draw_arcs.lua|Make curves!  \nP2=Alt+A|| s.lua |help|more\nP3=Ctrl+B|only.lua\n",
       [](const IniSettings &s) {
          // Only two of the three lines give a plug-in, since P3 has two values where three are
          // needed. The ASSERT leaves the lambda before an index could run past the end.
          ASSERT_EQ(s.editorPlugins.size(), 2u);
          // Blanks around the whole line are removed. The semicolon belongs to the key combination
          // and does not start a comment.
          EXPECT_EQ(s.editorPlugins[0], EditorPluginEntry("Ctrl+;", "draw_arcs.lua", "Make curves!"));
          // The empty value between the two bars is passed over, so s.lua becomes the script and
          // keeps its inner blanks. The values after it are joined with a blank into "help more".
          EXPECT_EQ(s.editorPlugins[1], EditorPluginEntry("Alt+A", " s.lua ", "help more"));
       },
       {{{"EditorPlugins", "P3"}, "Ctrl+B|only.lua"}}},
      {"recent servers: every key read", "[RecentForeignServers]\nServer0=a\nServer1=b\nServer2=c\n",
       [](const IniSettings &s) { EXPECT_EQ(s.recentForeignServers.size(), 3u); },
       {{{"RecentForeignServers", "Server2"}, "c"}}},
   };

   for(const ValueCase &c : cases) {
      SCOPED_TRACE(c.name);
      writeText(path(), c.fileText);
      auto settings = startProgram();
      c.check(*settings->getIniSettings());
      IniFile file(path());
      file.readFile();
      // The fallback "<missing>" tells an absent key from one that is present but empty, which
      // plain getValue results would not show.
      for(const auto &[where, text] : c.writtenBack)
         EXPECT_EQ(file.getValue(where.first, where.second, "<missing>"), text) << where.first << "/" << where.second;
      // None of the cases contains these two keys, and the writer must not add them. They appear
      // in a file only when the player put them there.
      EXPECT_EQ(file.getValue("Settings", "Nickname", "<missing>"), "<missing>");
      EXPECT_EQ(file.getValue("Settings", "Password", "<missing>"), "<missing>");
   }
}

// The section is the master's last answer: a shorter list leaves no stale keys behind (they would
// be read again at the next start), and the help block stays.
TEST_F(SettingsFileTest, ShorterRecentServerListReplacesTheOldOne)
{
   // Five keys, one of them with a foreign name, will be replaced by three. Both the surplus
   // number and the foreign key have to disappear.
   writeText(path(), "[RecentForeignServers]\nServer0=a\nServer1=b\nServer2=c\nServer3=d\nOther=e\n");
   auto settings = startProgram();
   settings->getIniSettings()->recentForeignServers = {"x", "y", "z"};
   writeSettingsFile(settings.get());
   IniFile file(path());
   file.readFile();
   // The writer owns this section completely, unlike sections where unknown keys are kept. Exactly
   // the three new servers remain.
   EXPECT_EQ(file.getKeyCount(file.findSection("RecentForeignServers")), 3);
   EXPECT_EQ(file.getValue("RecentForeignServers", "Server2"), "z");
   EXPECT_EQ(file.getValue("RecentForeignServers", "Server3", "<missing>"), "<missing>");
   EXPECT_EQ(file.getValue("RecentForeignServers", "Other", "<missing>"), "<missing>");
   // Two help lines and two dashed lines. Emptying the keys must not remove the comments.
   EXPECT_EQ(file.getSectionCommentCount("RecentForeignServers"), 4);

   auto again = startProgram();
   EXPECT_EQ(again->getIniSettings()->recentForeignServers, (std::vector<std::string>{"x", "y", "z"}));
}

// Names are set in lower case and given the ending ".level" unless they already contain it:
// MyLevel becomes mylevel.level, and Arena.LEVEL.bak becomes arena.level.bak. Empty values are
// dropped, and the keys are numbered again from 0 whatever they were called.
TEST_F(SettingsFileTest, SkipListIsNormalisedAndRenumbered)
{
   writeText(path(), "[LevelSkipList]\nfoo=MyLevel\nbar=Arena.LEVEL.bak\nempty=\n[Host]\nServerName=x\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getLevelSkipList(), (std::vector<std::string>{"mylevel.level", "arena.level.bak"}));

   IniFile file(path());
   file.readFile();
   S32 index = file.findSection("LevelSkipList");
   // The section was the first one in the file and has moved to the place before the ban list, so
   // the writer rebuilds it at the end instead of editing it where it stood.
   EXPECT_EQ(index, file.getSectionCount() - 2);
   ASSERT_EQ(file.getKeyCount(index), 2);
   EXPECT_EQ(file.getKeyName(index, 0), "SkipLevel0");
   EXPECT_EQ(file.getValue("LevelSkipList", "SkipLevel0"), "mylevel.level");
   EXPECT_EQ(file.getValue("LevelSkipList", "SkipLevel1"), "arena.level.bak");
   EXPECT_EQ(file.getSectionCommentCount("LevelSkipList"), 10);

   // The writer never changes the list it is given.
   std::vector<std::string> list = {"UPPER"};
   // This call changes only the sections in memory, so the result is looked up in settingsIniFile
   // and not in the file on disk.
   writeLevelSkipListSection(list);
   EXPECT_EQ(list, std::vector<std::string>{"UPPER"});
   EXPECT_EQ(settingsIniFile.getValue("LevelSkipList", "SkipLevel0"), "upper.level");
}

// A password in clear is replaced by its salted digest, a text that already has the digest form is
// left alone, and an empty one stays empty. Without the second rule every start would hash the
// digest again and no password would match any more.
TEST_F(SettingsFileTest, ServerPasswordsAreKeptAsDigests)
{
   const std::string digest = md5SaltedHash("already");
   writeText(path(), "[Host]\nServerPassword=letmein\nAdminPassword=" + digest +
                        "\nLevelChangePassword=\n");
   auto settings = startProgram();
   const IniSettings &s = *settings->getIniSettings();
   EXPECT_EQ(s.serverPassword, md5SaltedHash("letmein"));
   EXPECT_EQ(s.adminPassword, digest);
   // Empty means that no password is set. A digest of the empty string would be a non-empty text
   // and would look like a password.
   EXPECT_EQ(s.levelChangePassword, "");
   EXPECT_EQ(settings->getServerPassword(), md5SaltedHash("letmein"));

   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getValue("Host", "ServerPassword"), md5SaltedHash("letmein"));
   EXPECT_EQ(file.getValue("Host", "AdminPassword"), digest);
   // The key remains in the file with an empty value, which the fallback text tells apart from a
   // key that was removed.
   EXPECT_EQ(file.getValue("Host", "LevelChangePassword", "<missing>"), "");
   EXPECT_EQ(readText(path()).find("letmein"), std::string::npos);

   // An upper-case hex text is not the digest form: it is a clear password.
   writeText(path(), "[Host]\nServerPassword=" + std::string(32, 'A') + "\n");
   settings = startProgram();
   // Shows that a clear password made of 32 hexadecimal capitals is hashed like any other text.
   EXPECT_EQ(settings->getIniSettings()->serverPassword, md5SaltedHash(std::string(32, 'A')));
}

TEST_F(SettingsFileTest, LastPasswordIsStoredOnlyProtected)
{
   // An older file holds it in clear: it is read, and replaced at the write that follows.
   writeText(path(), "[Settings]\nLastPassword=old clear pw\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "old clear pw");

   std::string text = readText(path());
   EXPECT_EQ(text.find("old clear pw"), std::string::npos);
   IniFile file(path());
   file.readFile();
   // Kept for the rest of the test, to see first that an unchanged password keeps this text and
   // later that a changed one does not.
   const std::string stored = file.getValue("Settings", "LastPassword");
   EXPECT_TRUE(Wexor::SecretStore::isProtected(stored));

   // The next start opens it again, and writes it back unchanged.
   settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "old clear pw");
   EXPECT_EQ(readText(path()), text);

   // A changed password gets a new protected text; an emptied one is stored empty.
   settings->getIniSettings()->lastPassword = "new pw";
   writeSettingsFile(settings.get());
   // The object still holds the sections of the earlier read, so it is emptied before the file is
   // read again.
   file.clear();
   file.readFile();
   EXPECT_NE(file.getValue("Settings", "LastPassword"), stored);
   settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "new pw");
   // An empty password is written as an empty value and not as a protected empty string, so the
   // file shows that nothing is saved.
   settings->getIniSettings()->lastPassword = "";
   writeSettingsFile(settings.get());
   file.clear();
   file.readFile();
   EXPECT_EQ(file.getValue("Settings", "LastPassword", "<missing>"), "");
}

// The text is well formed but was protected by another store, and the program's own store has no
// key file in this folder. Nothing can open it, so it is read as empty and removed from the file.
// The next test shows the contrast, where a key file exists but cannot be used and the text is
// kept.
TEST_F(SettingsFileTest, LastPasswordOfAnotherKeyIsDropped)
{
   std::string foreign;
   {
      Wexor::SecretStore other(mDir + "/other.key");
      ASSERT_TRUE(other.protect("theirs", foreign));
   }
   writeText(path(), "[Settings]\nLastPassword=" + foreign + "\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "");
   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getValue("Settings", "LastPassword", "<missing>"), "");
}

// A key file that cannot be used never costs the saved password: the stored text stays in the
// file as it is, the message names the key file and the fault, and once the key file is mended the
// password opens again.
TEST_F(SettingsFileTest, LastPasswordSurvivesAnUnusableKeyFile)
{
   // Collects the log output in one string, so that a message can be searched for without knowing
   // how it was split into calls.
   struct Capture : Wexor::LogConsumer {
      std::string text;
      void output(const char *t) override { text += t; }
   };
   // The key gets a folder of its own because one case changes that folder's mode, which should
   // not affect the settings file next to it.
   const std::string key = mDir + "/keys/secret.key";
   const std::string saved = mDir + "/saved.key";  // the good key, moved aside
   const std::string folder = mDir + "/keys";
   auto moveAside = [&] { ASSERT_EQ(rename(key.c_str(), saved.c_str()), 0); };
   // The way back for the cases that put something else in the key's place. rm -rf is used because
   // that may be a link, a file, a folder or a FIFO. It removes a link itself and leaves the good
   // key it points to.
   auto putBack = [&] {
      std::system(("rm -rf '" + key + "'").c_str());
      ASSERT_EQ(rename(saved.c_str(), key.c_str()), 0);
   };
   // One way to make the key file unusable, the step that mends it, and the exact fault text the
   // log must contain.
   struct Case {
      const char *name;
      std::function<void()> breakKey, mend;
      std::string problem;
   };
   std::vector<Case> cases = {
      {"link",
       [&] {
          // The link leads to the good key, so only its being a link can be the reason for the
          // refusal.
          moveAside();
          ASSERT_EQ(symlink(saved.c_str(), key.c_str()), 0);
       },
       putBack, key + " is a symbolic link"},
      {"short",
       [&] {
          moveAside();
          // One byte less than the 32 a key needs, so the refusal depends on the exact size and
          // not on the file being nearly empty.
          writeText(key, std::string(31, 'k'));
       },
       putBack, key + " is 31 bytes, expected 32"},
      {"folder",
       [&] {
          moveAside();
          ASSERT_EQ(mkdir(key.c_str(), 0700), 0);
       },
       putBack, key + " is not a regular file"},
      {"fifo",
       [&] {
          moveAside();
          // A FIFO could block the program's start if the store opened it and waited for a writer.
          ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
       },
       putBack, key + " is not a regular file"},
      {"folder others can write", [&] { ASSERT_EQ(chmod(folder.c_str(), 0777), 0); },
       [&] { ASSERT_EQ(chmod(folder.c_str(), 0700), 0); },
       key + " is in a folder that others can write (" + folder + ")"},
   };
   // Giving a file to another user needs root rights, so this case is added only when the test
   // runs as root.
   if(geteuid() == 0)
      cases.push_back({"another user's", [&] { ASSERT_EQ(chown(key.c_str(), 65534, 65534), 0); },
                       [&] { ASSERT_EQ(chown(key.c_str(), 0, 0), 0); }, key + " belongs to another user"});

   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      // A password saved under a good key.
      std::system(("rm -rf '" + folder + "' '" + saved + "'").c_str());
      Wexor::setUserSecretStorePath(key);
      {
         GameSettings settings;
         settings.getIniSettings()->lastPassword = "my password";
         writeSettingsFile(&settings);
      }
      const std::string before = readText(path());
      // Makes sure that a protected password is in the file, otherwise the later comparison with
      // the unchanged file would prove little.
      ASSERT_NE(before.find("LastPassword=PXENC1:"), std::string::npos);

      c.breakKey();
      Wexor::setUserSecretStorePath(key);
      {
         Capture log;
         auto settings = startProgram();   // reads, and writes the file back
         // The password cannot be opened, so it is empty in memory although the file still holds
         // its text.
         EXPECT_EQ(settings->getIniSettings()->lastPassword, "");
         // A second save with the empty password must not wipe the stored text. Here the empty
         // value means that the text could not be read, whereas a player who empties a readable
         // password does have it cleared.
         writeSettingsFile(settings.get());
         EXPECT_EQ(readText(path()), before);
         EXPECT_NE(log.text.find("The saved password in the settings file is kept but not used: " + c.problem),
                   std::string::npos)
            << log.text;
      }

      // Mending only restores the key file. The settings file has not been touched, so the kept
      // text opens again at the next start.
      c.mend();
      Wexor::setUserSecretStorePath(key);
      EXPECT_EQ(startProgram()->getIniSettings()->lastPassword, "my password");
   }
}

TEST_F(SettingsFileTest, OutsideTextCannotBreakTheFile)
{
   GameSettings settings;
   IniSettings &s = *settings.getIniSettings();
   // Written as it is, this name would end the line and start a second Settings section with a
   // password of its own.
   s.hostName = "Evil\n[Settings]\nLastPassword=x";
   s.hostDescription = "line one\r\nline two";
   writeSettingsFile(&settings);

   IniFile file(path());
   file.readFile();
   // Line breaks are removed and nothing is put in their place, so the parts join directly: "line
   // one" and "line two" become "line oneline two". The rest of the text is harmless within one
   // line.
   EXPECT_EQ(file.getValue("Host", "ServerName"), "Evil[Settings]LastPassword=x");
   EXPECT_EQ(file.getValue("Host", "ServerDescription"), "line oneline two");
   EXPECT_EQ(file.getValue("Settings", "LastPassword", "<missing>"), "");
   // Index 7 is the place of Settings in a new file, counted from Host at 0. A section started by
   // the host name would have come earlier.
   EXPECT_EQ(file.findSection("Settings"), 7);   // no section was started by the name
}

// The section stands first in the file and ends up last. The entry without text is dropped, and
// the remaining one is renamed from "first" to BanItem0, so the numbering does not depend on the
// names in the file.
TEST_F(SettingsFileTest, BanListIsRebuiltLast)
{
   writeText(path(), "[ServerBanList]\nfirst=1.2.3.4|*|20110131T123000|30\nx=\n[Host]\nServerName=x\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getBanListLines(), std::vector<std::string>{"1.2.3.4|*|20110131T123000|30"});
   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getSectionName(file.getSectionCount() - 1), "ServerBanList");
   EXPECT_EQ(file.getValue("ServerBanList", "BanItem0"), "1.2.3.4|*|20110131T123000|30");
   EXPECT_EQ(file.getKeyCount(file.getSectionCount() - 1), 1);
   // Twenty help lines and two dashed lines.
   EXPECT_EQ(file.getSectionCommentCount("ServerBanList"), 22);
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFileAndMemory)
{
   GameSettings settings;
   // The folders on this path do not exist and the settings writer does not create them, so the
   // write has to fail. TearDown sets the path back.
   settingsIniFile.setPath(mDir + "/missing/folder/plaxor.ini");
   writeSettingsFile(&settings);   // logged, not fatal
   EXPECT_FALSE(std::ifstream(mDir + "/missing/folder/plaxor.ini").good());
   // The sections are filled in memory before the file is written, and a failed write does not
   // discard them.
   EXPECT_EQ(settingsIniFile.getValue("Settings", "Version"), "4537");
}

// Plain functions without files or global state, so the test does without the fixture.
TEST(SettingsTextForms, Conversions)
{
   EXPECT_EQ(displayModeFromString("fullscreen-STRETCH"), DISPLAY_MODE_FULL_SCREEN_STRETCHED);
   EXPECT_EQ(displayModeFromString("Fullscreen"), DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
   EXPECT_EQ(displayModeFromString(""), DISPLAY_MODE_WINDOWED);
   // The numbers stand for the display modes in the order of the enumeration. Values outside the
   // full-screen ones, including -1, give "Window", so a bad number still yields a valid text.
   EXPECT_EQ(displayModeToString(1), "Fullscreen-Stretch");
   EXPECT_EQ(displayModeToString(2), "Fullscreen");
   EXPECT_EQ(displayModeToString(3), "Window");
   EXPECT_EQ(displayModeToString(-1), "Window");
   EXPECT_EQ(sfxSetFromString("Classic"), SFX_SET_CLASSIC);
   // Letter case is ignored but blanks are not removed here, so a trailing blank already makes the
   // name unknown and gives the default set.
   EXPECT_EQ(sfxSetFromString("classic "), SFX_SET_MODERN);
   EXPECT_FLOAT_EQ(clampToUnit(-0.5f), 0.0f);
   EXPECT_FLOAT_EQ(clampToUnit(0.25f), 0.25f);
   EXPECT_FLOAT_EQ(clampToUnit(7.0f), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Quick-chat messages

namespace {

// The items of one menu level as the quick-chat menu shows them: the entries one level deeper
// than the parent's, within the parent's range, walked backwards.
std::vector<std::string> menuLevelCaptions(size_t parent)
{
   // Entries are stored flat, and only their depth tells what belongs to what: children follow
   // their parent with a greater depth.
   const std::vector<QuickChatEntry> &list = quickChatEntries;
   const S32 depth = list[parent].depth;
   // Finds the first entry after the parent that is not deeper than it. For parent 0 this is the
   // end marker at the back, whose depth is 0 again, so the whole list is covered.
   size_t end = parent + 1;
   while(end < list.size() && list[end].depth > depth)
      end++;
   std::vector<std::string> captions;
   // The test compares first and then decrements, so i runs from end - 1 down to parent + 1. With
   // an unsigned index the usual i >= limit form could wrap around, while this one stops by
   // itself, even for an empty range.
   for(size_t i = end; i-- > parent + 1;)
      if(list[i].depth == depth + 1)
         captions.push_back(list[i].caption);
   return captions;
}

// Returns the list size when no entry matches, so callers have to compare with it before using the
// index. With equal captions the first one wins.
size_t findCaption(const std::string &caption)
{
   for(size_t i = 0; i < quickChatEntries.size(); i++)
      if(quickChatEntries[i].caption == caption)
         return i;
   return quickChatEntries.size();
}

// The list starts and ends with such an entry of depth 0. The front one also serves as the parent
// of the first menu level, which is why menuLevelCaptions(0) gives the groups.
bool isEndMarker(const QuickChatEntry &e)
{
   return e.depth == 0 && e.keyCode == KeyUnknown && e.buttonCode == KeyUnknown && !e.toTeam &&
          !e.isCommand && e.caption.empty() && e.message.empty() && !e.isMessage;
}

}  // namespace

TEST_F(SettingsFileTest, FirstStartHasTheDefaultQuickChatMessages)
{
   startProgram();   // no file yet

   const std::vector<QuickChatEntry> &list = quickChatEntries;
   // Seven groups, their 48 messages and the two end markers.
   ASSERT_EQ(list.size(), 57u);
   EXPECT_TRUE(isEndMarker(list.front()));
   EXPECT_TRUE(isEndMarker(list.back()));

   // The menu walks the list backwards, so it is stored backwards too: group 7 comes right after
   // the front marker, and its messages run from the seventh to the first. This puts "Yoohoo!" at
   // index 2 and "Rawr" at index 8.
   const QuickChatEntry &taunts = list[1];
   EXPECT_EQ(taunts.depth, 1);
   EXPECT_EQ(taunts.caption, "Taunts");
   EXPECT_EQ(taunts.keyCode, KeyT);
   EXPECT_EQ(taunts.buttonCode, Button1);
   EXPECT_FALSE(taunts.toTeam);
   EXPECT_FALSE(taunts.isMessage);
   EXPECT_TRUE(taunts.message.empty());
   const std::vector<std::string> tauntCaptions = {"Yoohoo!", "How'd THAT feel?", "I've had worse...",
                                                   "Missed me!", "Dance!", "Come get some!", "Rawr"};
   for(size_t i = 0; i < tauntCaptions.size(); i++) {
      SCOPED_TRACE(tauntCaptions[i]);
      EXPECT_EQ(list[2 + i].depth, 2);
      EXPECT_EQ(list[2 + i].caption, tauntCaptions[i]);
      EXPECT_TRUE(list[2 + i].isMessage);
      EXPECT_FALSE(list[2 + i].toTeam);
   }
   EXPECT_EQ(list[8].message, "RAWR!");
   EXPECT_EQ(list[8].buttonCode, KeyUnknown);   // written with an empty button

   // Walked backwards, the groups appear in their numbered order from 1 to 7.
   EXPECT_EQ(menuLevelCaptions(0), (std::vector<std::string>{"Global", "Defense", "Flag",
                                                             "Incoming Enemies - Direction", "Quick",
                                                             "Reponses", "Taunts"}));
   const size_t incoming = findCaption("Incoming Enemies - Direction");
   ASSERT_LT(incoming, list.size());
   EXPECT_EQ(menuLevelCaptions(incoming),
             (std::vector<std::string>{"Incoming South", "Incoming East", "Incoming West", "Incoming North",
                                       "Incoming Enemies"}));
   // Six entries are the group itself and its five messages.
   for(size_t i = incoming; i < incoming + 6; i++) {
      EXPECT_EQ(list[i].buttonCode, KeyUnknown) << list[i].caption;   // group 4 has no buttons
      EXPECT_TRUE(list[i].toTeam) << list[i].caption;
   }
   // The stored order is reversed, so offset 1 is the fifth message and offset 4 the second, which
   // is East.
   EXPECT_EQ(list[incoming + 4].message, "*** INCOMING EAST  ***");

   // A later start reads the same list from the file.
   const std::vector<std::string> firstCaptions = menuLevelCaptions(0);
   startProgram();
   EXPECT_EQ(quickChatEntries.size(), 57u);
   EXPECT_EQ(menuLevelCaptions(0), firstCaptions);
}

TEST_F(SettingsFileTest, QuickChatSectionsAreReadAsTheMenuShowsThem)
{
   // One file and the menu it should give. Only the level below the root and the children of one
   // chosen caption are compared, since the helper goes down one level per call.
   struct Case {
      const char *name;
      const char *file;
      std::vector<std::string> root;        // first menu level, as shown
      const char *parent;                   // a caption whose children are checked ("" none)
      std::vector<std::string> children;
   };
   // Group names are sorted as text, so Group10 stands between Group1 and Group2. A message
   // belongs to a group when its name starts with the group's name and an underscore, which keeps
   // the messages of Group10 out of Group1.
   const std::vector<Case> cases = {
      {"text order, not numeric; own messages only",
       "[QuickChatMessagesGroup2]\nCaption=Two\n[QuickChatMessagesGroup10]\nCaption=Ten\n"
       "[QuickChatMessagesGroup10_b]\nCaption=Ten b\n[QuickChatMessagesGroup10_a]\nCaption=Ten a\n"
       "[QuickChatMessagesGroup2_a]\nCaption=Two a\n[QuickChatMessagesGroup1]\nCaption=One\n",
       {"One", "Ten", "Two"}, "Ten", {"Ten a", "Ten b"}},
      {"a message without its group never shows",
       "[QuickChatMessagesGroup1]\nCaption=One\n[QuickChatMessagesGroup9_Message1]\nCaption=Orphan\n",
       {"One"}, "One", {}},
      {"group names in other letter cases are groups",
       "[quickchatmessagesgroup1]\nCaption=Mine\n[QUICKCHATMESSAGESGROUP1_M1]\nCaption=Mine 1\n",
       {"Mine"}, "Mine", {"Mine 1"}},
      {"top-level messages follow the groups",
       "[QuickChat_MessageB]\nCaption=Top B\n[QuickChatMessagesGroupX]\nCaption=Group X\n"
       "[quickchat_messageA]\nCaption=Top A\n",
       {"Group X", "Top A", "Top B"}, "", {}},
      {"a section with '_' after the group prefix is no group",
       "[QuickChatMessagesGroup1]\nCaption=One\n[QuickChatMessagesGroup1x_y]\nCaption=Stray\n",
       {"One"}, "One", {}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      writeText(path(), c.file);
      startProgram();
      EXPECT_EQ(menuLevelCaptions(0), c.root);
      // An empty parent means that the case has no children to check.
      if(c.parent[0]) {
         const size_t parent = findCaption(c.parent);
         ASSERT_LT(parent, quickChatEntries.size());
         EXPECT_EQ(menuLevelCaptions(parent), c.children);
      }
      // Groups the player wrote are never replaced with the defaults.
      IniFile file(path());
      file.readFile();
      // A negative index means that the section is absent. This one exists only in the default
      // messages, so it shows whether those were added.
      EXPECT_LT(file.findSection("QuickChatMessagesGroup7_Message7"), 0);
   }
}

TEST_F(SettingsFileTest, QuickChatEntryFields)
{
   writeText(path(), "[QuickChatMessagesGroup1]\nKey=t\nButton=button 3\nCaption=G\nMessageType=GLOBAL\n"
                     "Message=not read for groups\n"
                     "[QuickChatMessagesGroup1_1]\nMessageType=command\nMessage=/help\nCaption=Cmd\n"
                     "[QuickChatMessagesGroup1_2]\nMessageType=tema\nCaption=Misspelt\n"
                     "[QuickChatMessagesGroup1_3]\nKey=Nonsense\nButton=\nCaption=Odd keys\n"
                     "[QuickChatMessagesGroup1_4]\n");
   startProgram();
   const std::vector<QuickChatEntry> &list = quickChatEntries;
   // One group and four messages between the two end markers.
   ASSERT_EQ(list.size(), 7u);

   struct Expect {
      S32 depth;
      InputCode key, button;
      bool toTeam, isCommand, isMessage;
      const char *caption, *message;
   };
   // Listed in stored order: the group, then its messages from _4 back to _1. Missing keys give
   // the A key, Button 1, a team message and the placeholder texts. A key that is present but
   // empty or unknown gives KeyUnknown instead. The misspelt type makes a message for everyone,
   // and a command also counts as a message.
   const std::vector<Expect> expected = {
      {1, KeyT, Button3, false, false, false, "G", ""},
      {2, KeyA, Button1, true, false, true, "Caption", "Message"},   // every key missing
      {2, KeyUnknown, KeyUnknown, true, false, true, "Odd keys", "Message"},
      {2, KeyA, Button1, false, false, true, "Misspelt", "Message"},
      {2, KeyA, Button1, false, true, true, "Cmd", "/help"},
   };
   for(size_t i = 0; i < expected.size(); i++) {
      SCOPED_TRACE(expected[i].caption);
      // Index 0 is the front marker, so the expected entries start at 1.
      const QuickChatEntry &e = list[1 + i];
      EXPECT_EQ(e.depth, expected[i].depth);
      EXPECT_EQ(e.keyCode, expected[i].key);
      EXPECT_EQ(e.buttonCode, expected[i].button);
      EXPECT_EQ(e.toTeam, expected[i].toTeam);
      EXPECT_EQ(e.isCommand, expected[i].isCommand);
      EXPECT_EQ(e.isMessage, expected[i].isMessage);
      EXPECT_EQ(e.caption, expected[i].caption);
      EXPECT_EQ(e.message, expected[i].message);
   }
}

TEST_F(SettingsFileTest, DefaultQuickChatGroupsComeBackWhenNoGroupIsLeft)
{
   struct Case {
      const char *name;
      const char *file;
      size_t entries;   // list size at this very start
   };
   // The defaults make 55 entries with two markers around them, 57 in all. The player's own
   // top-level message adds one, and since it is not a group it does not keep the defaults away.
   const std::vector<Case> cases = {
      {"all quick-chat sections deleted", "[Settings]\nLastName=Someone\n", 57},
      {"only top-level messages", "[QuickChat_Message1]\nCaption=Mine\nMessage=hello\n", 58},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      writeText(path(), c.file);
      startProgram();
      EXPECT_EQ(quickChatEntries.size(), c.entries);

      IniFile file(path());
      file.readFile();
      EXPECT_EQ(file.getSectionCommentCount("QuickChatMessages"), 22);
      // The defaults have also been written to the file, so the player can edit them there.
      EXPECT_EQ(file.getValue("QuickChatMessagesGroup7_Message1", "Message"), "RAWR!");
      EXPECT_EQ(file.getValue("QuickChatMessagesGroup3", "Caption"), "Flag");

      // After the start-up has dropped the comments, the next save finds groups: the help block
      // of [QuickChatMessages] is not renewed, while the other sections get theirs again.
      auto settings = startProgram();
      settingsIniFile.deleteHeaderComments();
      settingsIniFile.deleteAllSectionComments();
      writeSettingsFile(settings.get());
      IniFile again(path());
      again.readFile();
      EXPECT_GE(again.findSection("QuickChatMessages"), 0);
      EXPECT_EQ(again.getSectionCommentCount("QuickChatMessages"), 0);
      // Four help lines and two dashed lines, which shows that the save itself did renew help
      // texts.
      EXPECT_EQ(again.getSectionCommentCount("LoadoutPresets"), 6);
      // The list in memory comes from the start and is not affected by deleting comments and
      // saving.
      EXPECT_EQ(quickChatEntries.size(), c.entries);
   }
}

// ---------------------------------------------------------------------------------------------
// Key bindings

TEST_F(SettingsFileTest, KeyBindingsAreReadAndWrittenPerInputMode)
{
   // One line in one section, the code it should bind and the text the save should leave. An empty
   // line stands for a section without bindings, where the default for that input mode applies.
   struct Case {
      const char *section;
      const char *line;      // "" for a section left out
      S32 mode;
      BoundAction action;
      InputCode code;
      const char *written;   // the value the next save writes
   };
   // Names are matched in any letter case and saved in the standard spelling. Empty and unknown
   // names leave the action unbound. "Unknown Key" does give a code, KeyF13, but is saved as an
   // empty value. Joystick buttons have consecutive codes, so Button 9 is Button1 + 8.
   const std::vector<Case> cases = {
      {"KeyboardKeyBindings", "fire=left-mouse", InputModeKeyboard, BoundAction::Fire, MouseLeft, "Left-mouse"},
      {"KeyboardKeyBindings", "ShipUp=up arrow", InputModeKeyboard, BoundAction::ShipUp, KeyUp, "Up Arrow"},
      {"KeyboardKeyBindings", "DropItem=", InputModeKeyboard, BoundAction::DropItem, KeyUnknown, ""},
      {"KeyboardKeyBindings", "VoiceChat=No Such Key", InputModeKeyboard, BoundAction::VoiceChat, KeyUnknown, ""},
      {"KeyboardKeyBindings", "QuickChat=Unknown Key", InputModeKeyboard, BoundAction::QuickChat, KeyF13, ""},
      {"KeyboardKeyBindings", "", InputModeKeyboard, BoundAction::ShowScoreboard, KeyTab, "Tab"},
      {"JoystickKeyBindings", "SelNextWeapon=BUTTON 9", InputModeJoystick, BoundAction::SelNextWeapon,
       Button1 + 8, "Button 9"},
      {"JoystickKeyBindings", "", InputModeJoystick, BoundAction::ActivateModule1, Button1 + 6, "Button 7"},
      {"JoystickKeyBindings", "", InputModeJoystick, BoundAction::ShipLeft, KeyLeft, "Left Arrow"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.section) + " " + c.line);
      writeText(path(), std::string("[") + c.section + "]\n" + c.line + "\n");
      auto settings = startProgram();
      EXPECT_EQ(settings->getKeyBindings()->getSet(c.mode).getBinding(c.action), c.code);

      IniFile file(path());
      file.readFile();
      // Both sections are written in full for every case, even though the file had a line for one
      // of them at the most.
      for(const char *section : {"KeyboardKeyBindings", "JoystickKeyBindings"})
         EXPECT_EQ(file.getKeyCount(section), StoredActionCount) << section;
      EXPECT_EQ(file.getValue(c.section, getActionSettingName(S32(c.action))), c.written);
      EXPECT_NE(readText(path()).find("=" + std::string(c.written) + "\n"), std::string::npos);

      // What was written reads back as the same binding, or as none at all.
      auto again = startProgram();
      const InputCode reread = again->getKeyBindings()->getSet(c.mode).getBinding(c.action);
      // The second alternative is for KeyF13, which was saved as an empty value and so comes back
      // as no binding.
      EXPECT_TRUE(reread == c.code || reread == KeyUnknown) << reread;
   }
}

// A file of the old spelling (keys in any letter case) is read, and written back with the
// actions' own key names, in the actions' order, other keys kept.
TEST_F(SettingsFileTest, KeyBindingNamesAreWrittenInTheActionsSpelling)
{
   writeText(path(), "[KeyboardKeyBindings]\nHelp=F9\nfire=left-mouse\nSHIPUP=up arrow\nSelWeapon1=1\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getKeyBindings()->getSet(InputModeKeyboard).getBinding(BoundAction::Fire), MouseLeft);
   EXPECT_EQ(settings->getKeyBindings()->getSet(InputModeKeyboard).getBinding(BoundAction::ShipUp), KeyUp);
   const std::string text = readText(path());
   // The line break in front ties the match to the start of a line, so the key name is checked in
   // full together with its case.
   EXPECT_NE(text.find("\nFire=Left-mouse\n"), std::string::npos);
   EXPECT_NE(text.find("\nShipUp=Up Arrow\n"), std::string::npos);
   // The old spelling must be replaced and not left beside the new one, or the file would hold two
   // lines for one action.
   EXPECT_EQ(text.find("fire="), std::string::npos);
   EXPECT_EQ(text.find("SHIPUP="), std::string::npos);
   IniFile file(path());
   file.readFile();
   const S32 section = file.findSection("KeyboardKeyBindings");
   // The extra key is Help, which is not a stored action. It keeps its place at the front, and the
   // actions follow from index 1 in their own order, although SelWeapon1 stood last in the file.
   ASSERT_EQ(file.getKeyCount(section), StoredActionCount + 1);
   EXPECT_EQ(file.getKeyName(section, 0), "Help");
   for(S32 action = 0; action < StoredActionCount; action++)
      EXPECT_EQ(file.getKeyName(section, action + 1), getActionSettingName(action));
   // Read again, it stays as it is.
   auto again = startProgram();
   // Once the names are in the standard spelling and order, another start finds nothing to change.
   EXPECT_EQ(readText(path()), text);
   EXPECT_EQ(again->getKeyBindings()->getSet(InputModeKeyboard).getBinding(BoundAction::Fire), MouseLeft);
}

// Actions from StoredActionCount up to BoundActionCount have fixed keys. The file tries to move
// them to F9 in both input modes, and the bindings must still equal the defaults.
TEST_F(SettingsFileTest, KeyBindingsOfTheFixedActionsAreNotStored)
{
   writeText(path(), "[KeyboardKeyBindings]\nHelp=F9\nFPS=F9\nDiagnostics=F9\nMission=F9\nOutOfGameChat=F9\n"
                     "[JoystickKeyBindings]\nHelp=F9\n");
   auto settings = startProgram();
   KeyBindings &bindings = *settings->getKeyBindings();
   for(S32 mode : {InputModeKeyboard, InputModeJoystick})
      for(S32 action = StoredActionCount; action < BoundActionCount; action++) {
         SCOPED_TRACE(getActionSettingName(action));
         EXPECT_EQ(bindings.getSet(mode).getBinding(action), getDefaultBinding(mode, action));
      }
   // Kept in the file as the player wrote them, like any key the program does not know.
   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getValue("KeyboardKeyBindings", "Help"), "F9");
}

TEST_F(SettingsFileTest, UnnamedKeyCodesAreWrittenEmpty)
{
   // A binding to a code without a name of its own must not come back as another key.
   for(InputCode code : {KeyF13, InputCode(KeyF13 + 1), KeyUnknown, KeyNone, ButtonUnknown}) {
      SCOPED_TRACE(code);
      GameSettings settings;
      settings.getKeyBindings()->setBinding(InputModeKeyboard, S32(BoundAction::Fire), code);
      // Drops the sections left by the previous pass, so that the value found belongs to the code
      // being tested.
      settingsIniFile.clear();
      writeSettingsFile(&settings);
      IniFile file(path());
      file.readFile();
      EXPECT_EQ(file.getValue("KeyboardKeyBindings", "Fire"), "");
   }
   // The counterpart: codes that have a name of their own, including a key combination and a mouse
   // button, are saved with it.
   EXPECT_EQ(inputCodeToSettingText(KeyF12), "F12");
   EXPECT_EQ(inputCodeToSettingText(HelpCtrlS), "Ctrl-S");
   EXPECT_EQ(inputCodeToSettingText(MouseLeft), "Left-mouse");
}

// ---------------------------------------------------------------------------------------------
// Editor plug-ins

TEST_F(SettingsFileTest, EditorPluginLinesAreParsedOrReported)
{
   // Keeps each call as an entry of its own, so the error text can be looked for within single
   // messages.
   class CapturedLog : public Wexor::LogConsumer {
   public:
      void output(const char *text) override { lines.emplace_back(text); }
      std::vector<std::string> lines;
   };
   // A settings value, whether it should give a plug-in, and the plug-in it gives. The entry is
   // compared only when the line is taken.
   struct Case {
      const char *value;
      bool taken;
      EditorPluginEntry entry;
   };
   // Blanks are removed at the ends of the whole line but not around the bars, so "Ctrl+X " keeps
   // its blank. Empty values are skipped: "Ctrl+X||a.lua|h" still has three values, while
   // "Ctrl+X|||a.lua" has only two and is reported.
   const std::vector<Case> cases = {
      {" Ctrl+;|a.lua|Help|more ", true, {"Ctrl+;", "a.lua", "Help more"}},
      {"Ctrl+X||a.lua|h", true, {"Ctrl+X", "a.lua", "h"}},
      {"Ctrl+X |a.lua | h", true, {"Ctrl+X ", "a.lua ", " h"}},
      {"Ctrl+X|a.lua", false, {}},
      {"Ctrl+X|||a.lua", false, {}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.value);
      writeText(path(), std::string("[EditorPlugins]\nPlugin7=") + c.value + "\n[Settings]\nVersion=4537\n");
      CapturedLog log;
      auto settings = startProgram();
      const std::vector<EditorPluginEntry> &plugins = settings->getIniSettings()->editorPlugins;
      // Takes the value from memory as it was read, since outer blanks are already gone there. The
      // message is compared letter for letter, so a change to its wording has to be made here too.
      const std::string reported = "Error parsing EditorPlugin defnition in INI: too few values (read: " +
                                   settingsIniFile.getValue("EditorPlugins", "Plugin7") + ")\n";
      bool logged = false;
      for(const std::string &line : log.lines)
         logged = logged || line.find(reported) != std::string::npos;
      // Works both ways: a refused line must be reported, and an accepted one must not be.
      EXPECT_EQ(logged, !c.taken);
      // (A file of this version gets no plug-in from the upgrade of older files.)
      ASSERT_EQ(plugins.size(), c.taken ? 1u : 0u);
      if(c.taken) {
         EXPECT_EQ(plugins[0], c.entry);
      }
      // The line stays in the file either way.
      IniFile file(path());
      file.readFile();
      EXPECT_EQ(file.getValue("EditorPlugins", "Plugin7"), settingsIniFile.getValue("EditorPlugins", "Plugin7"));
   }
}
