#include "config/SettingsFile.h"

#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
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

std::string readText(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
   ss << in.rdbuf();
   return ss.str();
}

void writeText(const std::string &path, const std::string &text)
{
   std::ofstream out(path, std::ios::binary);
   out << text;
}

// Each test runs against its own folder: settings file, secret key, nothing shared on disk.
class SettingsFileTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      char templ[] = "/tmp/plaxor_settings_XXXXXX";
      ASSERT_NE(mkdtemp(templ), nullptr);
      mDir = templ;
      // The working folder too: the level folder resolved at start (and written back when the
      // file names none) would otherwise depend on what the test's working folder holds.
      ASSERT_NE(getcwd(mOldDir, sizeof mOldDir), nullptr);
      ASSERT_EQ(chdir(mDir.c_str()), 0);
      Wexor::setUserSecretStorePath(mDir + "/secret.key");
      settingsIniFile.clear();
      settingsIniFile.setPath(path());
   }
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
      settingsIniFile.clear();
      auto settings = std::make_unique<GameSettings>();
      readSettingsFile(settings.get());
      return settings;
   }

   std::string mDir;
   char mOldDir[4096] = "";
};

const std::vector<std::string> EXPECTED_SECTION_ORDER = {
   "Host", "RecentForeignServers", "LoadoutPresets", "EditorPlugins", "Connections", "Effects",
   "Sounds", "Settings", "Diagnostics", "Levels", "Updater", "Testing", "SavedLevelChangePasswords",
   "SavedAdminPasswords", "SavedServerPasswords", "LevelSkipList", "ServerBanList",
};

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
   {"LevelSkipList", {}},
   {"ServerBanList", {}},
};

// Number of help lines between the two dashed lines, by section.
const std::vector<std::pair<std::string, int>> EXPECTED_HELP_SIZES = {
   {"Host", 22}, {"RecentForeignServers", 2}, {"LoadoutPresets", 4}, {"EditorPlugins", 8},
   {"Connections", 2}, {"Effects", 2}, {"Sounds", 5}, {"Settings", 24}, {"Diagnostics", 23},
   {"Levels", 8}, {"Updater", 2}, {"Testing", 7}, {"SavedLevelChangePasswords", 1},
   {"SavedAdminPasswords", 1}, {"SavedServerPasswords", 1}, {"LevelSkipList", 8}, {"ServerBanList", 20},
};

}  // namespace

TEST_F(SettingsFileTest, NewFileHoldsEverySectionKeyAndHelpBlock)
{
   GameSettings settings;
   writeSettingsFile(&settings);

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
   EXPECT_EQ(order, EXPECTED_SECTION_ORDER);

   for(const auto &[section, keys] : EXPECTED_KEYS) {
      SCOPED_TRACE(section);
      S32 index = file.findSection(section);
      ASSERT_GE(index, 0);
      ASSERT_EQ(file.getKeyCount(index), S32(keys.size()));
      for(size_t k = 0; k < keys.size(); k++) {
         EXPECT_EQ(file.getKeyName(index, S32(k)), keys[k].first);
         EXPECT_EQ(file.getValueAt(index, keys[k].first), keys[k].second) << keys[k].first;
      }
   }

   for(const auto &[section, size] : EXPECTED_HELP_SIZES) {
      SCOPED_TRACE(section);
      ASSERT_EQ(file.getSectionCommentCount(section), size + 2);
      EXPECT_EQ(file.getSectionComment(section, 0), "----------------");
      EXPECT_EQ(file.getSectionComment(section, size + 1), "----------------");
   }

   // A few lines whose exact text is easy to get wrong.
   const std::string text = readText(path());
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
       })
      EXPECT_NE(text.find(line), std::string::npos) << line;

   // Header, one empty line, then the first section.
   EXPECT_EQ(text.rfind(";Plaxor configuration file\n;=============================\n", 0), 0u);
   EXPECT_NE(text.find(" key=value\n;\n\n[Host]\n;----------------\n"), std::string::npos);
   EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

   struct stat info;
   ASSERT_EQ(stat(path().c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, ReadingAndWritingAgainChangesNothing)
{
   {
      GameSettings settings;
      writeSettingsFile(&settings);
   }
   const std::string first = readText(path());

   startProgram();   // reads, writes back
   EXPECT_EQ(readText(path()), first);

   startProgram();
   EXPECT_EQ(readText(path()), first);
}

TEST_F(SettingsFileTest, ChangedValuesSurviveRoundTripsByteForByte)
{
   {
      GameSettings settings;
      IniSettings &s = *settings.getIniSettings();
      s.displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
      s.controlsRelative = true;
      s.effectsVolume = 0.7f;
      s.musicVolume = 0.0f;
      s.voiceChatVolume = 0.3f;
      s.alertsVolume = 0.5f;
      s.sfxSet = SFX_SET_CLASSIC;
      s.windowScalingFactor = 1.25f;
      s.lastName = "Pilot One";
      s.lastPassword = "my secret; pw=1";
      s.hostName = "My Server";
      s.hostDescription = "Somewhere";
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
   EXPECT_EQ(readText(path()), first);

   const IniSettings &s = *settings->getIniSettings();
   EXPECT_EQ(s.displayMode, DISPLAY_MODE_FULL_SCREEN_STRETCHED);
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
   EXPECT_NEAR(s.wallOutlineColor.g, 0.333f, 1e-6);
   EXPECT_EQ(s.recentForeignServers, (std::vector<std::string>{"IP:10.0.0.1:28000", "IP:10.0.0.2:28000"}));
   EXPECT_EQ(s.alwaysPingList, (std::vector<std::string>{"IP:Broadcast:28000", "IP:192.0.2.1:28000"}));
   EXPECT_EQ(s.clientPortNumber, 28001);
   EXPECT_FLOAT_EQ(s.lineWidth, 3.5f);
   EXPECT_TRUE(s.logUdp);
   EXPECT_EQ(settings->getLevelSkipList(), (std::vector<std::string>{"a.level", "b.level"}));
   EXPECT_EQ(settings->getBanListLines(), (std::vector<std::string>{"1.2.3.4|bob|20110131T123000|30"}));
   EXPECT_EQ(settings->getPlayerPassword(), "my secret; pw=1");
}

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
   ASSERT_EQ(file.getHeaderCommentCount(), 1);
   EXPECT_EQ(file.getHeaderComments()[0], " my own header");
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
   ASSERT_NE(at, std::string::npos);
   text.replace(at, original.size(), "; My edited effects note\n");
   writeText(path(), text);

   auto settings = startProgram();
   EXPECT_NE(readText(path()).find("; My edited effects note\n"), std::string::npos);

   // What start-up does after the load: drop comments, so the next save renews every help text.
   settingsIniFile.deleteHeaderComments();
   settingsIniFile.deleteAllSectionComments();
   writeSettingsFile(settings.get());
   const std::string renewed = readText(path());
   EXPECT_EQ(renewed.find("My edited effects note"), std::string::npos);
   EXPECT_NE(renewed.find(original), std::string::npos);
}

namespace {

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
          EXPECT_EQ(s.displayMode, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
          EXPECT_TRUE(s.controlsRelative);
       },
       {{{"Settings", "WindowMode"}, "Fullscreen"}, {{"Settings", "ControlMode"}, "Relative"}}},
      {"negative window position becomes 0", "[Settings]\nWindowXPos=-20\nWindowYPos=35\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.windowXPos, 0);
          EXPECT_EQ(s.windowYPos, 35);
       },
       {{{"Settings", "WindowXPos"}, "0"}, {{"Settings", "WindowYPos"}, "35"}}},
      {"frame limits below 1 are ignored", "[Settings]\nMaxFPS=0\n[Host]\nMaxFPS=-5\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.maxFps, 100);
          EXPECT_EQ(s.maxDedicatedFps, 100);
       },
       {{{"Settings", "MaxFPS"}, "100"}, {{"Host", "MaxFPS"}, "100"}}},
      {"connection speed is kept as written", "[Settings]\nConnectionSpeed=7\nVersion=1200\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.connectionSpeed, 7);
          EXPECT_EQ(s.version, 1200);
       },
       {{{"Settings", "ConnectionSpeed"}, "7"}, {{"Settings", "Version"}, "4537"}}},
      {"volumes", "[Sounds]\nEffectsVolume=7\nMusicVolume=-3\nVoiceChatVolume=25\n[Host]\nAlertsVolume=15\n",
       [](const IniSettings &s) {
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
          EXPECT_EQ(s.sfxSet, SFX_SET_MODERN);
          EXPECT_TRUE(s.useUpdater);
          EXPECT_FALSE(s.starsInDistance);
       },
       {{{"Sounds", "SFXSet"}, "Modern"}, {{"Updater", "UseUpdater"}, "Yes"}, {{"Effects", "StarsInDistance"}, "No"}}},
      {"classic set and updater off", "[Sounds]\nSFXSet=CLASSIC\n[Updater]\nUseUpdater=NO\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.sfxSet, SFX_SET_CLASSIC);
          EXPECT_FALSE(s.useUpdater);
       },
       {{{"Sounds", "SFXSet"}, "Classic"}, {{"Updater", "UseUpdater"}, "No"}}},
      {"testing section", "[Testing]\nBurstGraphics=-4\nWallFillColor=0.1,0.2,0.3\nWallOutlineColor=bad\nClientPortNumber=65537\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.burstGraphics, 0);
          EXPECT_EQ(s.wallFillColor, Color(0.1f, 0.2f, 0.3f));
          EXPECT_EQ(s.wallOutlineColor, Color(0, 0, 1));
          EXPECT_EQ(s.clientPortNumber, 1);
       },
       {{{"Testing", "BurstGraphics"}, "0"}, {{"Testing", "WallFillColor"}, "0.1 0.2 0.3"},
        {{"Testing", "WallOutlineColor"}, "0 0 1"}, {{"Testing", "ClientPortNumber"}, "1"}}},
      {"numbers that do not parse read as 0", "[Host]\nVoteLength=soon\nMaxPlayers=16 players\n[Settings]\nWindowScalingFactor=big\n",
       [](const IniSettings &s) {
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
          EXPECT_TRUE(s.logUdp);
          EXPECT_FALSE(s.logError);
          EXPECT_TRUE(s.serverFilter);
       },
       {{{"Diagnostics", "LogUDP"}, "Yes"}, {{"Diagnostics", "LogError"}, "No"}}},
      {"no connections section: the local network", "",
       [](const IniSettings &s) {
          EXPECT_EQ(s.alwaysPingList, std::vector<std::string>{"IP:Broadcast:28000"});
       },
       {{{"Connections", "AlwaysPingList"}, "IP:Broadcast:28000"}}},
      {"levels sorted by key ignoring case",
       "[Levels]\nLevel2=two.level\nlevel10=ten.level\nLevel1=one.level\nEmpty=\n",
       [](const IniSettings &s) {
          EXPECT_EQ(s.levelList, (std::vector<std::string>{"one.level", "ten.level", "two.level"}));
       },
       {{{"Levels", "Level2"}, "two.level"}}},
      {"editor plug-ins",
       "[EditorPlugins]\nPlugin1=  Ctrl+;|draw_arcs.lua|Make curves!  \nP2=Alt+A|| s.lua |help|more\nP3=Ctrl+B|only.lua\n",
       [](const IniSettings &s) {
          ASSERT_EQ(s.editorPlugins.size(), 2u);
          EXPECT_EQ(s.editorPlugins[0], EditorPluginEntry("Ctrl+;", "draw_arcs.lua", "Make curves!"));
          EXPECT_EQ(s.editorPlugins[1], EditorPluginEntry("Alt+A", " s.lua ", "help more"));
       },
       {{{"EditorPlugins", "P3"}, "Ctrl+B|only.lua"}}},
      {"recent servers: a shorter list leaves later keys", "[RecentForeignServers]\nServer0=a\nServer1=b\nServer2=c\n",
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
      for(const auto &[where, text] : c.writtenBack)
         EXPECT_EQ(file.getValue(where.first, where.second, "<missing>"), text) << where.first << "/" << where.second;
      EXPECT_EQ(file.getValue("Settings", "Nickname", "<missing>"), "<missing>");
      EXPECT_EQ(file.getValue("Settings", "Password", "<missing>"), "<missing>");
   }
}

TEST_F(SettingsFileTest, ShorterRecentServerListKeepsOldEntries)
{
   writeText(path(), "[RecentForeignServers]\nServer0=a\nServer1=b\nServer2=c\nServer3=d\nServer4=e\n");
   auto settings = startProgram();
   settings->getIniSettings()->recentForeignServers = {"x", "y", "z"};
   writeSettingsFile(settings.get());
   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getKeyCount(file.findSection("RecentForeignServers")), 5);
   EXPECT_EQ(file.getValue("RecentForeignServers", "Server2"), "z");
   EXPECT_EQ(file.getValue("RecentForeignServers", "Server4"), "e");
}

TEST_F(SettingsFileTest, SkipListIsNormalisedAndRenumbered)
{
   writeText(path(), "[LevelSkipList]\nfoo=MyLevel\nbar=Arena.LEVEL.bak\nempty=\n[Host]\nServerName=x\n");
   auto settings = startProgram();
   EXPECT_EQ(settings->getLevelSkipList(), (std::vector<std::string>{"mylevel.level", "arena.level.bak"}));

   IniFile file(path());
   file.readFile();
   S32 index = file.findSection("LevelSkipList");
   EXPECT_EQ(index, file.getSectionCount() - 2);
   ASSERT_EQ(file.getKeyCount(index), 2);
   EXPECT_EQ(file.getKeyName(index, 0), "SkipLevel0");
   EXPECT_EQ(file.getValue("LevelSkipList", "SkipLevel0"), "mylevel.level");
   EXPECT_EQ(file.getValue("LevelSkipList", "SkipLevel1"), "arena.level.bak");
   EXPECT_EQ(file.getSectionCommentCount("LevelSkipList"), 10);

   // The writer never changes the list it is given.
   std::vector<std::string> list = {"UPPER"};
   writeLevelSkipListSection(list);
   EXPECT_EQ(list, std::vector<std::string>{"UPPER"});
   EXPECT_EQ(settingsIniFile.getValue("LevelSkipList", "SkipLevel0"), "upper.level");
}

TEST_F(SettingsFileTest, ServerPasswordsAreKeptAsDigests)
{
   const std::string digest = md5SaltedHash("already");
   writeText(path(), "[Host]\nServerPassword=letmein\nAdminPassword=" + digest +
                        "\nLevelChangePassword=\n");
   auto settings = startProgram();
   const IniSettings &s = *settings->getIniSettings();
   EXPECT_EQ(s.serverPassword, md5SaltedHash("letmein"));
   EXPECT_EQ(s.adminPassword, digest);
   EXPECT_EQ(s.levelChangePassword, "");
   EXPECT_EQ(settings->getServerPassword(), md5SaltedHash("letmein"));

   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getValue("Host", "ServerPassword"), md5SaltedHash("letmein"));
   EXPECT_EQ(file.getValue("Host", "AdminPassword"), digest);
   EXPECT_EQ(file.getValue("Host", "LevelChangePassword", "<missing>"), "");
   EXPECT_EQ(readText(path()).find("letmein"), std::string::npos);

   // An upper-case hex text is not the digest form: it is a clear password.
   writeText(path(), "[Host]\nServerPassword=" + std::string(32, 'A') + "\n");
   settings = startProgram();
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
   const std::string stored = file.getValue("Settings", "LastPassword");
   EXPECT_TRUE(Wexor::SecretStore::isProtected(stored));

   // The next start opens it again, and writes it back unchanged.
   settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "old clear pw");
   EXPECT_EQ(readText(path()), text);

   // A changed password gets a new protected text; an emptied one is stored empty.
   settings->getIniSettings()->lastPassword = "new pw";
   writeSettingsFile(settings.get());
   file.clear();
   file.readFile();
   EXPECT_NE(file.getValue("Settings", "LastPassword"), stored);
   settings = startProgram();
   EXPECT_EQ(settings->getIniSettings()->lastPassword, "new pw");
   settings->getIniSettings()->lastPassword = "";
   writeSettingsFile(settings.get());
   file.clear();
   file.readFile();
   EXPECT_EQ(file.getValue("Settings", "LastPassword", "<missing>"), "");
}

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
   struct Capture : Wexor::LogConsumer {
      std::string text;
      void output(const char *t) override { text += t; }
   };
   const std::string key = mDir + "/keys/secret.key";
   const std::string saved = mDir + "/saved.key";  // the good key, moved aside
   const std::string folder = mDir + "/keys";
   auto moveAside = [&] { ASSERT_EQ(rename(key.c_str(), saved.c_str()), 0); };
   auto putBack = [&] {
      std::system(("rm -rf '" + key + "'").c_str());
      ASSERT_EQ(rename(saved.c_str(), key.c_str()), 0);
   };
   struct Case {
      const char *name;
      std::function<void()> breakKey, mend;
      std::string problem;
   };
   std::vector<Case> cases = {
      {"link",
       [&] {
          moveAside();
          ASSERT_EQ(symlink(saved.c_str(), key.c_str()), 0);
       },
       putBack, key + " is a symbolic link"},
      {"short",
       [&] {
          moveAside();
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
          ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
       },
       putBack, key + " is not a regular file"},
      {"folder others can write", [&] { ASSERT_EQ(chmod(folder.c_str(), 0777), 0); },
       [&] { ASSERT_EQ(chmod(folder.c_str(), 0700), 0); },
       key + " is in a folder that others can write (" + folder + ")"},
   };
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
      ASSERT_NE(before.find("LastPassword=PXENC1:"), std::string::npos);

      c.breakKey();
      Wexor::setUserSecretStorePath(key);
      {
         Capture log;
         auto settings = startProgram();   // reads, and writes the file back
         EXPECT_EQ(settings->getIniSettings()->lastPassword, "");
         writeSettingsFile(settings.get());
         EXPECT_EQ(readText(path()), before);
         EXPECT_NE(log.text.find("The saved password in the settings file is kept but not used: " + c.problem),
                   std::string::npos)
            << log.text;
      }

      c.mend();
      Wexor::setUserSecretStorePath(key);
      EXPECT_EQ(startProgram()->getIniSettings()->lastPassword, "my password");
   }
}

TEST_F(SettingsFileTest, OutsideTextCannotBreakTheFile)
{
   GameSettings settings;
   IniSettings &s = *settings.getIniSettings();
   s.hostName = "Evil\n[Settings]\nLastPassword=x";
   s.hostDescription = "line one\r\nline two";
   writeSettingsFile(&settings);

   IniFile file(path());
   file.readFile();
   EXPECT_EQ(file.getValue("Host", "ServerName"), "Evil[Settings]LastPassword=x");
   EXPECT_EQ(file.getValue("Host", "ServerDescription"), "line oneline two");
   EXPECT_EQ(file.getValue("Settings", "LastPassword", "<missing>"), "");
   EXPECT_EQ(file.findSection("Settings"), 7);   // no section was started by the name
}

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
   EXPECT_EQ(file.getSectionCommentCount("ServerBanList"), 22);
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFileAndMemory)
{
   GameSettings settings;
   settingsIniFile.setPath(mDir + "/missing/folder/plaxor.ini");
   writeSettingsFile(&settings);   // logged, not fatal
   EXPECT_FALSE(std::ifstream(mDir + "/missing/folder/plaxor.ini").good());
   EXPECT_EQ(settingsIniFile.getValue("Settings", "Version"), "4537");
}

TEST(SettingsTextForms, Conversions)
{
   EXPECT_EQ(displayModeFromString("fullscreen-STRETCH"), DISPLAY_MODE_FULL_SCREEN_STRETCHED);
   EXPECT_EQ(displayModeFromString("Fullscreen"), DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
   EXPECT_EQ(displayModeFromString(""), DISPLAY_MODE_WINDOWED);
   EXPECT_EQ(displayModeToString(1), "Fullscreen-Stretch");
   EXPECT_EQ(displayModeToString(2), "Fullscreen");
   EXPECT_EQ(displayModeToString(3), "Window");
   EXPECT_EQ(displayModeToString(-1), "Window");
   EXPECT_EQ(sfxSetFromString("Classic"), SFX_SET_CLASSIC);
   EXPECT_EQ(sfxSetFromString("classic "), SFX_SET_MODERN);
   EXPECT_FLOAT_EQ(clampToUnit(-0.5f), 0.0f);
   EXPECT_FLOAT_EQ(clampToUnit(0.25f), 0.25f);
   EXPECT_FLOAT_EQ(clampToUnit(7.0f), 1.0f);
}
