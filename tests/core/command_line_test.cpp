// The command line: option parsing, values in effect, the level list, and the real executable's
// answers to -help, unknown words and missing arguments.
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "core/StringUtils.h"
#include "net/Log.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace Orv;
using TestSupport::TempDir;

namespace {

// Gathers log output while it is in scope. Nothing here registers it by hand, so declaring one is
// enough. Text piles up across messages until a test clears it.
struct Capture : Wexor::LogConsumer {
   std::string text;
   void output(const char *t) override { text += t; }
};

// The names found in a folder. The executable's tests expect none after a failed start, so a file
// left behind by the child shows up here.
std::vector<std::string> entries(const std::string &dir)
{
   std::vector<std::string> out;
   getFilesFromFolder(dir, out, "");
   return out;
}

}  // namespace

TEST(CommandLine, ParsesOptionsByKind)
{
   // A word that begins with a dash is not taken as a value, so the -5 in "-winpos 10 -5" counts
   // as a missing argument. Option names match by exact case, which is why -Name is unknown.
   struct Case {
      std::vector<std::string> words;
      bool ok;
      std::string message;
   } cases[] = {
      {{"-levels", "a", "b", "-dedicated"}, true, ""},
      {{"-winpos", "10"}, false, "You must specify the x and y position of the window with the -winpos option\n"},
      {{"-winpos", "10", "-5"}, false, "You must specify the x and y position of the window with the -winpos option\n"},
      {{"-Name", "x"}, false, "Unknown cmd line parameter found: -Name\n"},
      {{"bare"}, false, "Unknown cmd line parameter found: bare\n"},
      {{"-name"}, false, "You must enter a nickname with the -name option\n"},
      {{"-name", "-dedicated"}, false, "You must enter a nickname with the -name option\n"},
      {{"-levels"}, false, "You must specify one or more levels to load with the -levels option\n"},
      {{"-levels", "-x"}, false, "You must specify one or more levels to load with the -levels option\n"},
      {{"-getres", "a", "b", "c"}, false,
       "Usage: plaxor getres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>\n"},
      {{"-name", "a", "-name", "b", "-window", "-winpos", "1", "2"}, true, ""},
      {{}, true, ""},
   };
   // Each case parses into fresh settings because values add up in the object: a second -name is
   // appended to the first.
   for(const Case &c : cases) {
      GameSettings settings;
      CmdLineResult r = settings.parseCmdLineParams(c.words);
      EXPECT_EQ(r.ok, c.ok) << joinWords(c.words, 0);
      EXPECT_EQ(r.message, c.message) << joinWords(c.words, 0);
   }

   GameSettings s;
   ASSERT_TRUE(s.parseCmdLineParams({"-levels", "a", "b", "-dedicated"}).ok);
   // -levels takes the rest of the line, so "-dedicated" becomes a level name here and the option
   // itself stays unset. Just the first word after -levels is refused when it starts with a dash.
   EXPECT_EQ(s.getParamValues(ParamLevels), (std::vector<std::string>{"a", "b", "-dedicated"}));
   EXPECT_FALSE(s.isParamSpecified(ParamDedicated));

   GameSettings t;
   ASSERT_TRUE(t.parseCmdLineParams({"-name", "a", "-name", "b", "-window", "-winpos", "1", "2"}).ok);
   EXPECT_EQ(t.getParamValues(ParamName), (std::vector<std::string>{"a", "b"}));
   // The single-value getters read the first value: "a" of the two names, and 1 of the window
   // position 1, 2.
   EXPECT_EQ(t.getParamString(ParamName), "a");
   // An option without arguments stores the word "true" as its value, which marks it as given.
   EXPECT_EQ(t.getParamValues(ParamWindow), (std::vector<std::string>{"true"}));
   EXPECT_EQ(t.getParamValues(ParamWinPos), (std::vector<std::string>{"1", "2"}));
   EXPECT_EQ(t.getParamInt(ParamWinPos), 1);
   // An option that was not given reads as 0 or as empty text, so a caller that must tell 0 from
   // absent has to ask isParamSpecified.
   EXPECT_EQ(t.getParamInt(ParamMaxPlayers), 0);
   EXPECT_EQ(t.getParamString(ParamHostName), "");
}

// The words the program blanks in its own arguments: exactly the passwords, wherever they stand,
// and never a word that another option took as its own (a level named like an option).
TEST(CommandLine, FindsThePasswordWords)
{
   struct Case {
      std::vector<std::string> words;
      // Zero-based positions in words, in rising order. For -getres and -sendres the password is
      // the second argument, so "-getres" at 0 puts it at 2, and "-name n -sendres" puts it at 4.
      std::vector<std::size_t> passwords;
   } cases[] = {
      {{"-dedicated", "-serverpassword", "s", "-name", "n"}, {2}},
      {{"-adminpassword", "a", "-levelchangepassword", "l", "-serverpassword", "s"}, {1, 3, 5}},
      {{"-serverpassword", "a", "-serverpassword", "b"}, {1, 3}},
      {{"-getres", "IP:127.0.0.1:9", "secret", "x.level", "LEVEL"}, {2}},
      {{"-name", "n", "-sendres", "IP:127.0.0.1:9", "secret", "x.level", "LEVEL"}, {4}},
      {{"-noadminpassword", "-nolevelchangepassword", "-name", "serverpassword"}, {}},
      {{"-levels", "a", "-serverpassword", "s"}, {}},
      {{"-winpos", "1", "2", "-adminpassword", "a", "-levels", "x"}, {4}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(joinWords(c.words, 0));
      GameSettings settings;
      CmdLineResult r = settings.parseCmdLineParams(c.words);
      // Stops the test here on a parse error, since the positions are worth comparing only after a
      // good parse.
      ASSERT_TRUE(r.ok) << r.message;
      EXPECT_EQ(r.passwordWords, c.passwords);
   }
}

TEST(CommandLine, TablesAreComplete)
{
   // Options and instructions share one range of ids, so one table of flags serves both loops.
   // Each loop checks the flag before it sets it, which catches an id used twice in either list or
   // once in both.
   std::vector<bool> seen(ParamCount, false);
   for(const CmdLineOption &o : getCmdLineOptions()) {
      EXPECT_FALSE(seen[o.paramId]) << o.name;
      seen[o.paramId] = true;
      // The message for missing arguments must be present exactly when the option takes arguments,
      // as the parser has nothing else to report for it.
      EXPECT_EQ(o.argKind == NoArgument, std::string(o.missingArgMessage).empty()) << o.name;
   }
   for(const CmdLineInstruction &c : getCmdLineInstructions()) {
      EXPECT_FALSE(seen[c.paramId]) << c.name;
      seen[c.paramId] = true;
      EXPECT_NE(c.handler, nullptr);
   }
   // With duplicates ruled out above, a full count proves that no id lacks an entry. A new id
   // therefore needs a row in one of the two tables.
   EXPECT_EQ(std::count(seen.begin(), seen.end(), true), ParamCount);
}

TEST(GameSettings, ValuesInEffect)
{
   // -maxplayers takes a whole number from 1 to 127, else the option's message; the settings
   // file's value is held to 127.
   struct PlayerLimit {
      // The whole word must be digits: " 5", "+5" and "12x" are refused although atoi would read a
      // number from them. A leading zero is allowed, and "0127" is decimal 127.
      const char *value;
      bool ok;
   } limits[] = {{"1", true}, {"16", true}, {"127", true}, {"0", false},  {"128", false}, {"300", false},
                 {"many", false}, {"12x", false}, {"1.5", false}, {" 5", false}, {"+5", false}, {"0127", true}};
   for(const PlayerLimit &l : limits) {
      SCOPED_TRACE(l.value);
      GameSettings s;
      // A file value of 20, which no accepted case uses, shows that the option overrides the file.
      s.getIniSettings()->maxPlayers = 20;
      CmdLineResult result = s.parseCmdLineParams({"-maxplayers", l.value});
      EXPECT_EQ(result.ok, l.ok);
      // On refusal the message is compared at its start only, through rfind at position 0, so more
      // text may follow the option's own line.
      if(l.ok)
         EXPECT_EQ(s.getMaxPlayers(), U32(std::atoi(l.value)));
      else
         EXPECT_EQ(result.message.rfind("You must specify the max number of players on your server with the "
                                        "-maxplayers option\n",
                                        0),
                   0u)
            << result.message;
   }
   {
      GameSettings s;
      s.getIniSettings()->maxPlayers = 16;
      EXPECT_EQ(s.getMaxPlayers(), 16u);
      GameSettings u;
      u.getIniSettings()->maxPlayers = -1;   // 128 or more as unsigned
      EXPECT_EQ(u.getMaxPlayers(), 127u);
   }
   {
      // The address is worked out at each call without resolveSettings: first the default, then
      // the file's value, then the option, each replacing the one before.
      GameSettings s;
      EXPECT_EQ(s.getHostAddress(), "IP:Any:28000");
      s.getIniSettings()->hostAddress = "IP:1.2.3.4:5";
      EXPECT_EQ(s.getHostAddress(), "IP:1.2.3.4:5");
      ASSERT_TRUE(s.parseCmdLineParams({"-hostaddr", "IP:Any:9"}).ok);
      EXPECT_EQ(s.getHostAddress(), "IP:Any:9");
   }
   {
      GameSettings s;
      ASSERT_TRUE(s.parseCmdLineParams({"-lag", "5000", "-loss", "0.25"}).ok);
      // Lag is capped at 1000, so 5000 reads back as 1000, while the loss of 0.25 passes
      // unchanged.
      EXPECT_EQ(s.getSimulatedLag(), 1000u);
      EXPECT_FLOAT_EQ(s.getSimulatedLoss(), 0.25f);
      GameSettings t;
      EXPECT_EQ(t.getSimulatedLag(), 0u);
      EXPECT_EQ(t.getSimulatedLoss(), 0.0f);
   }
}

TEST(GameSettings, ResolvePrecedenceAndPasswordDigests)
{
   TempDir dir;
   {
      GameSettings s;
      ASSERT_TRUE(s.parseCmdLineParams({"-noadminpassword", "-adminpassword", "Secret", "-serverpassword",
                                        "Join", "-levelchangepassword", "Lvl"})
                     .ok);
      // The file's digest is there to lose: the server password given as an option replaces it.
      s.getIniSettings()->serverPassword = md5SaltedHash("file");
      s.resolveSettings();
      EXPECT_EQ(s.getAdminPassword(), "");   // noadminpassword wins
      // The digest ignores case, so "Join" and "join" give the same one and players may type
      // either.
      EXPECT_EQ(s.getServerPassword(), md5SaltedHash("Join"));
      EXPECT_EQ(s.getServerPassword(), md5SaltedHash("join"));
      EXPECT_EQ(s.getLevelChangePassword(), md5SaltedHash("Lvl"));
   }
   {
      GameSettings s;
      IniSettings *ini = s.getIniSettings();
      ini->serverPassword = md5SaltedHash("fromfile");
      ini->adminPassword = md5SaltedHash("admin");
      ini->levelChangePassword = md5SaltedHash("lc");
      ini->hostName = "File host";
      ini->hostDescription = "File descr";
      // With no nickname in the file and no -name, the name and password fall back to the last
      // ones used, and needsNameEntry stays true so that the player is still asked.
      ini->nickname = "";
      ini->lastName = "Last";
      ini->lastPassword = "lastpw";
      // The doubled and the trailing comma make empty entries, which the list drops: two addresses
      // remain.
      ini->masterServerAddressList = "IP:1.1.1.1:1,,IP:host:2,";
      ASSERT_TRUE(s.parseCmdLineParams({"-nolevelchangepassword", "-hostname", "Cmd host"}).ok);
      s.resolveSettings();
      EXPECT_EQ(s.getServerPassword(), md5SaltedHash("fromfile"));   // held as the digest, not digested again
      EXPECT_EQ(s.getAdminPassword(), md5SaltedHash("admin"));
      // The "no" option clears a password that came from the file, just as it beats one from the
      // command line.
      EXPECT_EQ(s.getLevelChangePassword(), "");
      EXPECT_EQ(s.getHostName(), "Cmd host");
      EXPECT_EQ(s.getHostDescr(), "File descr");
      EXPECT_EQ(s.getPlayerName(), "Last");
      EXPECT_FALSE(s.isPlayerNameSpecifiedOnCmdLine());
      EXPECT_EQ(s.getPlayerPassword(), "lastpw");
      EXPECT_EQ(s.getMasterServerList(), (std::vector<std::string>{"IP:1.1.1.1:1", "IP:host:2"}));
      EXPECT_FALSE(s.isMasterAddressSpecifiedOnCmdLine());
      EXPECT_TRUE(s.needsNameEntry());

      // The setter takes plain text and digests it. True also writes the digest to the file's
      // settings; false, as in the next call, changes just the value in effect. An empty password
      // stays empty and is not digested.
      s.setServerPassword("Typed", true);
      EXPECT_EQ(s.getServerPassword(), md5SaltedHash("typed"));
      EXPECT_EQ(ini->serverPassword, md5SaltedHash("typed"));
      s.setAdminPassword("", false);
      EXPECT_EQ(s.getAdminPassword(), "");
      EXPECT_EQ(ini->adminPassword, md5SaltedHash("admin"));
   }
   {
      GameSettings s;
      IniSettings *ini = s.getIniSettings();
      ini->nickname = "Nick";
      ini->password = "pw";
      ASSERT_TRUE(s.parseCmdLineParams({"-name", "Cmd", "-master", "IP:9.9.9.9:25955", "-window", "-winpos",
                                        "15", "25", "-winwidth", "1600"})
                     .ok);
      // Set after parsing but before resolveSettings. The 0 expected below shows that -window is
      // applied during resolving, over whatever mode the file's settings hold by then.
      ini->displayMode = 2;
      s.resolveSettings();
      EXPECT_EQ(s.getPlayerName(), "Cmd");
      EXPECT_TRUE(s.isPlayerNameSpecifiedOnCmdLine());
      // The name comes from the command line, yet the password still comes from the file, as the
      // two are resolved separately.
      EXPECT_EQ(s.getPlayerPassword(), "pw");
      EXPECT_EQ(s.getMasterServerList(), (std::vector<std::string>{"IP:9.9.9.9:25955"}));
      EXPECT_TRUE(s.isMasterAddressSpecifiedOnCmdLine());
      EXPECT_EQ(ini->displayMode, 0);
      EXPECT_EQ(ini->windowXPos, 15);
      EXPECT_EQ(ini->windowYPos, 25);
      // The factor is the width divided by 800, so 1600 gives 2.
      EXPECT_FLOAT_EQ(ini->windowScalingFactor, 2.0f);
      EXPECT_FALSE(s.needsNameEntry());

      // A name from the command line is not remembered unless forced.
      s.setPlayerName("Other", false);
      EXPECT_EQ(s.getPlayerName(), "Other");
      EXPECT_EQ(ini->lastName, "VararEzavov");
      // Forcing also ends the command-line state of the name, which is why the unforced "Later"
      // below is remembered while "Other" was not.
      s.setPlayerName("Forced", true);
      EXPECT_EQ(ini->lastName, "Forced");
      EXPECT_FALSE(s.isPlayerNameSpecifiedOnCmdLine());
      s.setPlayerName("Later", false);
      EXPECT_EQ(ini->lastName, "Later");
   }
   {
      GameSettings s;
      // A width of 10 would give 10 / 800 = 0.0125, which is raised to the minimum of 0.15.
      ASSERT_TRUE(s.parseCmdLineParams({"-fullscreen-stretch", "-winwidth", "10"}).ok);
      s.resolveSettings();
      EXPECT_EQ(s.getIniSettings()->displayMode, 1);
      EXPECT_FLOAT_EQ(s.getIniSettings()->windowScalingFactor, 0.15f);   // never below the minimum
   }
}

TEST(GameSettings, LoadoutPresets)
{
   GameSettings s;
   // Starts with other content so that the check below shows the preset replaces the vector and is
   // not appended to it.
   std::vector<U8> loadout = {9, 9};
   s.setLoadoutPreset(1, {1, 0, 0, 5, 3});
   EXPECT_TRUE(s.getLoadoutPreset(1, loadout));
   EXPECT_EQ(loadout, (std::vector<U8>{1, 0, 0, 5, 3}));
   loadout = {7};
   // A slot that was never set and a negative index both return false and leave the caller's
   // vector as it was.
   EXPECT_FALSE(s.getLoadoutPreset(3, loadout));
   EXPECT_FALSE(s.getLoadoutPreset(-1, loadout));
   EXPECT_EQ(loadout, (std::vector<U8>{7}));
}

TEST(GameSettings, LevelListSortsSkipsAndAcceptsAnyExtensionCase)
{
   TempDir dir;
   // "xlevel" ends in the right letters but has no dot, so it must not count as a level. The mixed
   // case of the others tests both the extension match and the order, A, b, C.
   for(const char *name : {"b.level", "C.LEVEL", "A.level", "notes.txt", "xlevel"})
      TestSupport::writeFile(dir.file(name), "x");

   Capture capture;
   {
      GameSettings s;
      s.getFolderManager()->levelDir = dir.path();
      EXPECT_EQ(s.getLevelList(), (std::vector<std::string>{"A.level", "b.level", "C.LEVEL"}));
      s.getLevelSkipList().push_back("b.level");
      EXPECT_EQ(s.getLevelList(), (std::vector<std::string>{"A.level", "C.LEVEL"}));
      EXPECT_NE(capture.text.find("Loader skipping level b.level listed in LevelSkipList (see INI file)"),
                std::string::npos);
      // Skip entries match without regard to case: "c.level" removes "C.LEVEL".
      s.getLevelSkipList().push_back("c.level");
      EXPECT_EQ(s.getLevelListFromFolder(dir.path()), (std::vector<std::string>{"A.level"}));
   }
   {
      GameSettings s;
      // Levels named as options keep their given order, unlike a folder's sorted list, and need
      // not exist in the folder, as "z" does not. "B" is skipped by "b.level", so the extension
      // and the case do not matter there.
      ASSERT_TRUE(s.parseCmdLineParams({"-levels", "z", "B", "a.level"}).ok);
      s.getFolderManager()->levelDir = dir.path();
      s.getLevelSkipList().push_back("b.level");
      EXPECT_EQ(s.getLevelList(), (std::vector<std::string>{"z", "a.level"}));
      // An explicit folder ignores the words of -levels.
      EXPECT_EQ(s.getLevelListFromFolder(dir.path()), (std::vector<std::string>{"A.level", "C.LEVEL"}));
   }
   {
      GameSettings s;
      // Drops the messages of the earlier blocks, so the text found below must come from this
      // call.
      capture.text.clear();
      EXPECT_TRUE(s.getLevelListFromFolder(dir.file("missing")).empty());
      EXPECT_NE(capture.text.find("Could not read any levels from the levels folder \"" + dir.file("missing") + "\"."),
                std::string::npos);
   }
}

// The real executable, run as a child process in an empty folder.

TEST(Executable, HelpPrintsTheUsageText)
{
   TempDir dir;
   TestSupport::ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), {"-help"}, dir.path());
   std::string golden = TestSupport::readFile(std::string(PLAXOR_SOURCE_DIR) + "/tests/core/data/help.txt");
   // Stops if the expected text could not be read, so that the failure points at the data file and
   // not at the program's output.
   ASSERT_FALSE(golden.empty());
   EXPECT_EQ(r.exitCode, 0);
   EXPECT_EQ(r.out, "Welcome to Plaxor!\n" + golden);
}

TEST(Executable, CommandLineErrorsExitWithOneAndTouchNothing)
{
   struct Case {
      std::vector<std::string> args;
      std::string out;
   };
   // Output is compared whole, so an error must also come without the welcome line that -help
   // prints.
   std::vector<Case> cases = {
      {{"-bogus"}, "Unknown cmd line parameter found: -bogus\n"},
      {{"-Name", "x"}, "Unknown cmd line parameter found: -Name\n"},
      {{"-dedicated", "oops"}, "Unknown cmd line parameter found: oops\n"},
      {{"-winpos", "10", "-5"}, "You must specify the x and y position of the window with the -winpos option\n"},
      {{"-winpos", "10"}, "You must specify the x and y position of the window with the -winpos option\n"},
   };
   // Every option and command that takes arguments, given none.
   for(const CmdLineOption &o : getCmdLineOptions())
      if(o.argKind != NoArgument)
         cases.push_back({{std::string("-") + o.name}, std::string(o.missingArgMessage) + "\n"});
   // A command is given one word, so each one that takes arguments must need at least two for its
   // message to appear. Reading the tables brings new entries under test with no change here.
   for(const CmdLineInstruction &c : getCmdLineInstructions())
      if(c.argKind != NoArgument)
         cases.push_back({{std::string("-") + c.name, "a"}, std::string(c.missingArgMessage) + "\n"});

   for(const Case &c : cases) {
      // A new folder for each case, so a file left by one run cannot be blamed on the next.
      TempDir dir;
      TestSupport::ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), c.args, dir.path());
      EXPECT_EQ(r.exitCode, 1) << joinWords(c.args, 0);
      EXPECT_EQ(r.out, c.out) << joinWords(c.args, 0);
      EXPECT_TRUE(entries(dir.path()).empty()) << joinWords(c.args, 0);
   }
}
