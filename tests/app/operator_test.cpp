// What an operator meets first, with the real executable as a child process: where a dedicated
// server listens, a second server on a taken address, host addresses that do not read, a client
// started without a display (or with one that cannot be opened), links and pipes standing where
// the program writes its files; where downloads go and which level folder is remembered, a root
// data folder without robots or scripts, servers with nothing to host, -maxplayers, and refused
// joins in the logs.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"
#include "support/RunningServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::LoopbackUdpPort;
using TestSupport::RunningServer;
using TestSupport::iniValue;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

bool contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

/// The address in the server's "Server listening on ADDRESS, ..." line, "" when none.
std::string listeningAddress(const std::string &out)
{
   const std::string mark = "Server listening on ";
   std::size_t at = out.find(mark);
   if(at == std::string::npos)
      return "";
   at += mark.size();
   std::size_t end = out.find(',', at);
   return end == std::string::npos ? "" : out.substr(at, end - at);
}

/// The build folder, which holds the game's own levels beside the program.
std::string binaryFolder()
{
   if(const char *dir = std::getenv("PLAXOR_BINARY_DIR"))
      return dir;
   return PLAXOR_BINARY_DIR;
}

void makeLevelFolder(const TempDir &dir)
{
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
}

}  // namespace

// One line says where the server listens and which folder it hosts; a second server on the same
// address does not run on without a socket: it names the address and the system's reason and
// exits 1.
TEST(Operator, SecondServerOnTheSameAddressExitsWithTheReason)
{
   TempDir first, second;
   makeLevelFolder(first);
   makeLevelFolder(second);
   LoopbackUdpPort master;
   Child server(TestSupport::plaxorExecutable(),
                {"-dedicated", "-rootdatadir", first.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                first.path());
   ASSERT_TRUE(server.waitUntil([&] { return !listeningAddress(server.currentOut()).empty(); }))
      << server.currentOut();
   const std::string out = server.currentOut();
   const std::string address = listeningAddress(out);
   EXPECT_EQ(address.rfind("IP:127.0.0.1:", 0), 0u) << address;
   EXPECT_NE(address, "IP:127.0.0.1:0");
   EXPECT_TRUE(contains(out, "Server listening on " + address + ", hosting levels from folder " +
                                first.file("levels") + "\n"))
      << out;

   ChildResult r = TestSupport::runChild(
      TestSupport::plaxorExecutable(),
      {"-dedicated", "-rootdatadir", second.path(), "-hostaddr", address, "-master", master.address()},
      second.path());
   EXPECT_EQ(r.exitCode, 1) << r.out;
   EXPECT_TRUE(contains(r.out, "Could not listen on " + address + ": Address already in use\n")) << r.out;
   EXPECT_FALSE(contains(r.out, "Server listening on"));
   EXPECT_TRUE(contains(readFile(second.file("plaxor_server.log")), "Could not listen on " + address));

   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
}

TEST(Operator, HostAddressesThatDoNotReadAreRefused)
{
   LoopbackUdpPort master;
   for(const char *text : {"IP:127.0.0.1:99999", "IP:127.0.0.1:65536", "IP:127.0.0.1:port", "IP:Any:28000:1"}) {
      SCOPED_TRACE(text);
      TempDir dir;
      makeLevelFolder(dir);
      for(bool dedicated : {true, false}) {
         std::vector<std::string> args = {"-rootdatadir", dir.path(), "-hostaddr", text, "-master", master.address()};
         if(dedicated)
            args.insert(args.begin(), "-dedicated");
         ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), args, dir.path(), {"DISPLAY="});
         EXPECT_EQ(r.exitCode, 1) << r.out;
         EXPECT_TRUE(contains(r.out, std::string("Invalid host address \"") + text + "\": give an address and port"))
            << r.out;
         EXPECT_FALSE(contains(r.out, "Server listening on"));
      }
   }
}

// A pipe named like a level in the level folder is skipped; it never hangs the server.
TEST(Operator, APipeInTheLevelFolderIsSkipped)
{
   TempDir dir;
   makeLevelFolder(dir);
   ASSERT_EQ(mkfifo(dir.file("levels/pipe.level").c_str(), 0600), 0);
   LoopbackUdpPort master;
   Child server(TestSupport::plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path());
   ASSERT_TRUE(
      server.waitUntil([&] { return contains(readFile(dir.file("plaxor_server.log")), "\tOne [one.level]\n"); }))
      << server.currentOut() << readFile(dir.file("plaxor_server.log"));
   EXPECT_TRUE(contains(readFile(dir.file("plaxor.log")),
                        "Could not load level pipe.level [" + dir.file("levels/pipe.level") + "].  Skipping..."));
   EXPECT_FALSE(contains(readFile(dir.file("plaxor_server.log")), "[pipe.level]\n"));
   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
}

// SDL would otherwise fall back on a text-mode driver and fill the terminal with escape codes.
TEST(Operator, ClientWithoutADisplaySaysSoAndExits)
{
   TempDir dir;
   ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), {"-rootdatadir", dir.path()}, dir.path(),
                                         {"DISPLAY=", "SDL_VIDEODRIVER="});
   EXPECT_EQ(r.exitCode, 1);
   EXPECT_TRUE(contains(r.out, "No display: the game needs a window (DISPLAY is not set). A dedicated server "
                               "runs without one: plaxor -dedicated\n"))
      << r.out;
   EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
   EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

// A FIFO where the settings file or a log belongs would hang the program for good, even for
// -help; a link would be followed or replaced. Each is refused with the file's name, and left as
// it stands.
TEST(Operator, PipesAndLinksWhereTheProgramWritesAreRefused)
{
   const char *names[] = {"plaxor.ini", "plaxor.log", "plaxor_server.log"};
   for(const char *name : names)
      for(bool fifo : {true, false}) {
         SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " as a link"));
         TempDir dir;
         const std::string path = dir.file(name);
         const std::string target = dir.file("elsewhere.txt");
         writeFile(target, "keep me\n");
         if(fifo)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         else
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

         Child child(TestSupport::plaxorExecutable(), {"-rootdatadir", dir.path(), "-help"}, dir.path());
         ChildResult r = child.wait(30);
         EXPECT_EQ(r.signal, 0) << "killed: the program hung";
         EXPECT_EQ(r.exitCode, 0) << r.out;
         std::string problem = path + (fifo ? " is not a regular file" : " is a symbolic link");
         EXPECT_TRUE(contains(r.out, problem)) << r.out;

         struct stat st {};
         ASSERT_EQ(lstat(path.c_str(), &st), 0);
         EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
         EXPECT_EQ(readFile(target), "keep me\n");
      }
}

// Passwords given on the command line are blanked in the program's own arguments once read, since
// every local user can read /proc/PID/cmdline; the other arguments stay.
TEST(Operator, PasswordsLeaveTheCommandLine)
{
   auto argumentsOf = [](pid_t pid) {
      std::string raw = readFile("/proc/" + std::to_string(pid) + "/cmdline");
      for(char &c : raw)
         if(c == '\0')
            c = ' ';
      return raw;
   };
   TempDir dir;
   makeLevelFolder(dir);
   LoopbackUdpPort master;
   Child server(TestSupport::plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address(),
                 "-serverpassword", "Sesame1", "-adminpassword", "Sesame2", "-levelchangepassword", "Sesame3"},
                dir.path());
   ASSERT_TRUE(server.waitUntil([&] { return !listeningAddress(server.currentOut()).empty(); })) << server.currentOut();
   std::string arguments = argumentsOf(server.pid());
   for(const char *secret : {"Sesame1", "Sesame2", "Sesame3"})
      EXPECT_FALSE(contains(arguments, secret)) << arguments;
   EXPECT_TRUE(contains(arguments, "-dedicated")) << arguments;
   EXPECT_TRUE(contains(arguments, "-serverpassword")) << arguments;
   server.signal(SIGTERM);
   server.wait();

   // The one-shot resource commands: the password is their second word. Nothing answers at the
   // address, so the command waits long enough to be looked at.
   Child getres(TestSupport::plaxorExecutable(),
                {"-rootdatadir", dir.path(), "-getres", master.address(), "Sesame4", "one.level", "LEVEL"}, dir.path());
   std::string getresArguments;
   EXPECT_TRUE(getres.waitUntil([&] {
      getresArguments = argumentsOf(getres.pid());
      return contains(getresArguments, "one.level") && !contains(getresArguments, "Sesame4");
   })) << getresArguments << getres.currentOut();
   getres.signal(SIGTERM);
   getres.wait();
}

// A download with no folder named goes to "levels" in the working folder, made for it, and the
// program says where it wrote it; the game's own levels beside the program stay as they are,
// even for a download named like one of them.
TEST(Operator, ADownloadGoesToTheWorkingFoldersLevelsAndSaysWhere)
{
   TempDir server, empty;
   mkdir(server.file("levels").c_str(), 0755);
   const std::string theirs = "GameType 10 8\nLevelName Their Crossfire\n";
   writeFile(server.file("levels/crossfire.level"), theirs);
   writeFile(server.file("plaxor.ini"), "[Host]\nAllowDataConnections=Yes\n");
   RunningServer host(server.path(), {"-rootdatadir", server.path(), "-adminpassword", "pw"});
   const std::string bundled = binaryFolder() + "/levels/crossfire.level";
   const std::string before = readFile(bundled);
   ASSERT_FALSE(before.empty());

   ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(),
                                         {"-getres", host.address(), "pw", "crossfire.level", "LEVEL"}, empty.path());
   EXPECT_EQ(r.exitCode, 0) << r.out;
   EXPECT_TRUE(contains(r.out, "Saved levels/crossfire.level\n")) << r.out;
   EXPECT_EQ(readFile(empty.file("levels/crossfire.level")), theirs);
   EXPECT_EQ(readFile(bundled), before) << "the game's own level is never written";
}

// The first start with no level folder of the operator's hosts the game's own levels without
// remembering them as [Host] LevelDir: a "levels" folder made later is hosted. A LevelDir that an
// earlier start remembered as the game's own folder is forgotten the same way.
TEST(Operator, OnlyTheOperatorsOwnLevelFolderIsRemembered)
{
   TempDir dir;
   {
      RunningServer first(dir.path(), {});
      EXPECT_EQ(first.levelFolder(), binaryFolder() + "/levels");
   }
   EXPECT_EQ(iniValue(readFile(dir.file("plaxor.ini")), "LevelDir"), "");

   makeLevelFolder(dir);
   {
      RunningServer second(dir.path(), {});
      EXPECT_EQ(second.levelFolder(), "levels");
   }
   EXPECT_EQ(iniValue(readFile(dir.file("plaxor.ini")), "LevelDir"), "levels");

   TempDir old;
   makeLevelFolder(old);
   writeFile(old.file("plaxor.ini"), "[Host]\nLevelDir=" + binaryFolder() + "/levels\n");
   {
      RunningServer upgraded(old.path(), {});
      EXPECT_EQ(upgraded.levelFolder(), "levels");
   }
   EXPECT_EQ(iniValue(readFile(old.file("plaxor.ini")), "LevelDir"), "levels");
}

// A root data folder with levels only: its robots and the helper scripts come from the game's own.
TEST(Operator, ARootDataFolderWithoutRobotsOrScriptsUsesTheGamesOwn)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"),
             "GameType 10 8\nLevelName One\nTeam Blue 0 0 1\nSpawn 0 1 1\nRobot 0 s_bot\n");
   TempDir cwd;
   {
      RunningServer server(cwd.path(), {"-rootdatadir", dir.path()});
      ASSERT_FALSE(server.address().empty());
      ChildResult probe = TestSupport::runChild(TestSupport::builtProgram("tools/probe/plaxor-probe"),
                                                {server.address(), "--name", "Ann", "--seconds", "2"}, cwd.path());
      EXPECT_TRUE(contains(probe.out, "joined S_Bot\n")) << probe.out;
   }
   const std::string log = readFile(dir.file("plaxor.log"));
   EXPECT_FALSE(contains(log, "Could not find bot file")) << log;
   EXPECT_FALSE(contains(log, "cannot open")) << log;
}

// What a dedicated server does when it has nothing it can host: it says so and exits with 1 (a
// service manager takes 0 for a clean stop). "Loaded N levels:" counts the levels it read.
TEST(Operator, AServerWithNothingToHostExitsWithOne)
{
   TempDir dir;
   makeLevelFolder(dir);
   mkdir(dir.file("empty").c_str(), 0755);
   mkdir(dir.file("broken").c_str(), 0755);
   mkdir(dir.file("bare").c_str(), 0755);
   ASSERT_EQ(mkfifo(dir.file("broken/pipe.level").c_str(), 0600), 0);
   LoopbackUdpPort master;
   struct Case {
      const char *name;
      const char *cwd;   ///< a folder of dir ("" for dir itself)
      std::vector<std::string> args;
      const char *says;
      const char *loaded;   ///< what the server log says, when it has one
   } cases[] = {
      {"a -leveldir that is not there", "", {"-leveldir", "nothere"}, "Level folder nothere not found\n", nullptr},
      {"an empty level folder", "", {"-leveldir", "empty"}, "No levels found in folder empty.  Cannot host a game.\n",
       "Loaded 0 levels:\n"},
      {"only levels that cannot be read", "", {"-leveldir", "broken"},
       "No levels found in folder broken.  Cannot host a game.\n", "Loaded 0 levels:\n"},
      {"-levels naming none that load", "", {"-levels", "missing.level", "other.level"},
       "No levels found in folder levels.  Cannot host a game.\n", "Loaded 0 levels:\n"},
      {"a root data folder that is not there", "bare", {"-rootdatadir", "nowhere"}, "Cannot host a game.\n", nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), {"-dedicated", "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()});
      const std::string cwd = c.cwd[0] ? dir.file(c.cwd) : dir.path();
      ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), args, cwd);
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_TRUE(contains(r.out, c.says)) << r.out;
      if(c.loaded) {
         EXPECT_TRUE(contains(readFile(dir.file("plaxor_server.log")), c.loaded));
      }
   }
   // One level of two loads: one is counted.
   RunningServer server(dir.path(), {"-levels", "one.level", "missing.level"});
   EXPECT_TRUE(server.child().waitUntil(
      [&] { return contains(readFile(dir.file("plaxor_server.log")), "Loaded 1 levels:\n\tOne [one.level]\n"); }))
      << readFile(dir.file("plaxor_server.log"));
}

// -maxplayers takes a whole number from 1 to 127; anything else is refused with the option's
// message before anything starts.
TEST(Operator, MaxPlayersIsAWholeNumberFromOneTo127)
{
   TempDir dir;
   LoopbackUdpPort master;
   for(const char *value : {"0", "abc", "500", "128", "12x", "1.5", "-3"}) {
      SCOPED_TRACE(value);
      ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(),
                                            {"-dedicated", "-master", master.address(), "-maxplayers", value},
                                            dir.path());
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_TRUE(contains(r.out, "You must specify the max number of players on your server with the -maxplayers "
                                  "option\n"))
         << r.out;
      EXPECT_FALSE(contains(r.out, "Server listening on"));
   }
   for(const char *value : {"1", "127"}) {
      SCOPED_TRACE(value);
      ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(), {"-maxplayers", value, "-help"}, dir.path());
      EXPECT_EQ(r.exitCode, 0) << r.out;
   }
}

// A refused join is logged with the name asked for and why, in the server log too.
TEST(Operator, RefusedJoinsAreLoggedWithTheNameAndTheReason)
{
   TempDir dir;
   makeLevelFolder(dir);
   RunningServer server(dir.path(), {"-rootdatadir", dir.path(), "-serverpassword", "secret", "-maxplayers", "1"});
   const std::string probe = TestSupport::builtProgram("tools/probe/plaxor-probe");
   ChildResult wrong = TestSupport::runChild(probe, {server.address(), "--name", "Mallory", "--password", "guess",
                                                     "--seconds", "2"},
                                             dir.path());
   EXPECT_NE(wrong.exitCode, 0);
   Child first(probe, {server.address(), "--name", "Ann", "--password", "secret", "--seconds", "6"}, dir.path());
   ASSERT_TRUE(first.waitUntil([&] { return contains(first.currentOut(), "level One"); })) << first.currentOut();
   ChildResult full = TestSupport::runChild(probe, {server.address(), "--name", "Bob", "--password", "secret",
                                                    "--seconds", "2"},
                                            dir.path());
   EXPECT_NE(full.exitCode, 0);
   first.wait();

   for(const char *log : {"plaxor.log", "plaxor_server.log"}) {
      SCOPED_TRACE(log);
      const std::string text = readFile(dir.file(log));
      EXPECT_TRUE(contains(text, "client \"Mallory\" refused: wrong or missing server password\n")) << text;
      EXPECT_TRUE(contains(text, "client \"Bob\" refused: the server is full\n")) << text;
   }
   EXPECT_FALSE(contains(readFile(dir.file("plaxor.log")), "client \"\" disconnected."));
}

// With DISPLAY naming a display that cannot be opened the client says so and exits with 1: no
// text-mode video, no escape codes in the terminal.
TEST(Operator, AClientWhoseDisplayCannotBeOpenedSaysSo)
{
   TempDir dir;
   LoopbackUdpPort master;
   ChildResult r = TestSupport::runChild(TestSupport::plaxorExecutable(),
                                         {"-rootdatadir", dir.path(), "-master", master.address()}, dir.path(),
                                         {"DISPLAY=:987", "SDL_VIDEODRIVER="});
   EXPECT_EQ(r.exitCode, 1);
   EXPECT_TRUE(contains(r.out, "No display: cannot open display :987\n")) << r.out;
   EXPECT_FALSE(contains(r.out, "OpenGL not available")) << r.out;
   EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
   EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}
