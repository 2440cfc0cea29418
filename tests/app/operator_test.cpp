// What an operator meets first, with the real executable as a child process: where a dedicated
// server listens, a second server on a taken address, host addresses that do not read, a client
// started without a display, and links and pipes standing where the program writes its files.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::LoopbackUdpPort;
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
