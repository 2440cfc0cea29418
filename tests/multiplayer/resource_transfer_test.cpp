// `plaxor sendres` and `plaxor getres` against a dedicated server in its own process on 127.0.0.1:
// files copied both ways and arriving identical, the refusals with the texts the client prints and
// its exit status, and a refused download leaving the local file as it was.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

bool fileExists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

/// A dedicated server with its own data folder (levels, robots, plaxor.ini).
class DedicatedServer {
public:
   DedicatedServer(const std::string &root, bool allowDataConnections, const std::string &adminPassword)
   {
      mkdir(root.c_str(), 0755);
      mkdir((root + "/levels").c_str(), 0755);
      mkdir((root + "/robots").c_str(), 0755);
      writeFile(root + "/levels/one.level", "GameType 10 8\nLevelName One\nTeam Blue 0 0 1\nSpawn 0 1 1\n");
      writeFile(root + "/plaxor.ini",
                std::string("[Host]\nAllowDataConnections=") + (allowDataConnections ? "Yes" : "No") + "\n");
      std::vector<std::string> args = {"-dedicated", "-rootdatadir",   root, "-hostaddr", "IP:127.0.0.1:0",
                                       "-master",    mMaster.address()};
      if(!adminPassword.empty())
         args.insert(args.end(), {"-adminpassword", adminPassword});
      mChild.reset(new Child(plaxorExecutable(), args, root));
      const std::string mark = "Server listening on ";
      EXPECT_TRUE(mChild->waitUntil([&] {
         const std::string out = mChild->currentOut();
         size_t at = out.find(mark);
         if(at == std::string::npos || out.find(',', at) == std::string::npos)
            return false;
         mAddress = out.substr(at + mark.size(), out.find(',', at) - at - mark.size());
         return true;
      })) << mChild->currentOut();
   }
   ~DedicatedServer()
   {
      mChild->signal(SIGTERM);
      mChild->wait();
   }
   const std::string &address() const { return mAddress; }

private:
   LoopbackUdpPort mMaster;
   std::unique_ptr<Child> mChild;
   std::string mAddress;
};

/// Runs `plaxor -rootdatadir CLIENT COMMAND ADDRESS PASSWORD NAME TYPE` in the client's folder.
ChildResult transfer(const std::string &client, const std::string &command, const std::string &address,
                     const std::string &password, const std::string &name, const std::string &type)
{
   return runChild(plaxorExecutable(), {"-rootdatadir", client, command, address, password, name, type}, client);
}

/// A server allowing data connections with the admin password "pw", and a client folder beside it.
struct Transfers {
   TempDir dir;
   std::string serverRoot = dir.file("server");
   std::string client = dir.file("client");
   std::unique_ptr<DedicatedServer> server;
   Transfers()
   {
      server.reset(new DedicatedServer(serverRoot, true, "pw"));
      mkdir(client.c_str(), 0755);
      mkdir((client + "/levels").c_str(), 0755);
      mkdir((client + "/robots").c_str(), 0755);
   }
   ChildResult run(const std::string &command, const std::string &name, const std::string &type,
                   const std::string &password = "pw")
   {
      return transfer(client, command, server->address(), password, name, type);
   }
};

std::string textOfSize(size_t size)
{
   std::string text;
   while(text.size() < size)
      text += "-- line " + std::to_string(text.size()) + "\n";
   text.resize(size);
   return text;
}

}  // namespace

// A level and a robot go to the server and come back identical; the type word takes any case.
TEST(ResourceTransfer, SendAndGetBack)
{
   Transfers t;
   const std::string level = "GameType 10 8\nLevelName Foo\n" + textOfSize(5000);
   writeFile(t.client + "/levels/foo.level", level);
   ChildResult sent = t.run("-sendres", "foo.level", "LEVEL");
   EXPECT_EQ(sent.exitCode, 0) << sent.out;
   EXPECT_EQ(readFile(t.serverRoot + "/levels/foo.level"), level);

   unlink((t.client + "/levels/foo.level").c_str());
   ChildResult got = t.run("-getres", "foo.level", "level");
   EXPECT_EQ(got.exitCode, 0) << got.out;
   EXPECT_NE(got.out.find("Saved " + t.client + "/levels/foo.level\n"), std::string::npos) << got.out;
   EXPECT_EQ(readFile(t.client + "/levels/foo.level"), level);

   // A file given with a folder is read from there; the server gets its bare name.
   writeFile(t.dir.file("x.level"), "GameType 10 8\nLevelName Outside\n");
   ChildResult relative = t.run("-sendres", "../x.level", "LEVEL");
   EXPECT_EQ(relative.exitCode, 0) << relative.out;
   EXPECT_EQ(readFile(t.serverRoot + "/levels/x.level"), "GameType 10 8\nLevelName Outside\n");
   writeFile(t.dir.file("y.level"), "GameType 10 8\nLevelName Absolute\n");
   ChildResult absolute = t.run("-sendres", t.dir.file("y.level"), "LEVEL");
   EXPECT_EQ(absolute.exitCode, 0) << absolute.out;
   EXPECT_EQ(readFile(t.serverRoot + "/levels/y.level"), "GameType 10 8\nLevelName Absolute\n");

   const std::string robot = textOfSize(700);
   writeFile(t.client + "/robots/r.bot", robot);
   ChildResult bot = t.run("-sendres", "r.bot", "Bot");
   EXPECT_EQ(bot.exitCode, 0) << bot.out;
   EXPECT_EQ(readFile(t.serverRoot + "/robots/r.bot"), robot);
}

// Refusals: each prints why and exits with 1; nothing lands on the server, and a refused download
// leaves the local file as it was.
TEST(ResourceTransfer, RefusalsPrintWhyAndExitWithOne)
{
   Transfers t;
   writeFile(t.client + "/levels/big.level", textOfSize(262141));
   writeFile(t.client + "/levels/keep.level", "my own level\n");
   writeFile(t.dir.file("x.level"), "outside\n");  // what ../x.level names from the client's folder
   writeFile(t.client + "/levels/a\nb.level", "a line feed in its name\n");
   ASSERT_EQ(symlink(t.dir.file("x.level").c_str(), (t.client + "/levels/one.level").c_str()), 0);
   struct Case {
      const char *command;
      const char *name;
      const char *password;
      const char *output;
   } cases[] = {
      {"-sendres", "big.level", "pw", "File big.level is too big to send"},
      {"-sendres", "missing.level", "pw", "Could not open file missing.level"},
      {"-sendres", "nowhere/x.level", "pw", "Could not open file nowhere/x.level"},
      {"-sendres", "a\nb.level", "pw", "Invalid resource name a\nb.level: the file's own name must be a plain file name"},
      {"-getres", "keep.level", "wrong", "Incorrect pasword"},
      {"-getres", "keep.level", "pw", "Error sending file: Could not find file keep.level"},
      {"-getres", "../one.level", "pw", "Invalid resource name ../one.level"},
      {"-getres", "one.level", "pw", "Problem opening file "},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.command) + " " + c.name);
      ChildResult r = t.run(c.command, c.name, "LEVEL", c.password);
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
   }
   EXPECT_FALSE(fileExists(t.serverRoot + "/levels/big.level"));
   EXPECT_FALSE(fileExists(t.serverRoot + "/x.level"));
   EXPECT_FALSE(fileExists(t.serverRoot + "/levels/a\nb.level"));
   EXPECT_EQ(readFile(t.client + "/levels/keep.level"), "my own level\n");
   EXPECT_EQ(readFile(t.dir.file("x.level")), "outside\n");
}

// Wrong passwords are counted by host over its connections: after the third, the right one is
// refused too, for a while, and the server logs the hold.
TEST(ResourceTransfer, WrongPasswordsAreHeldAcrossConnections)
{
   Transfers t;
   writeFile(t.serverRoot + "/levels/keep.level", "kept\n");
   for(int i = 0; i < 3; i++) {
      ChildResult r = t.run("-getres", "keep.level", "LEVEL", "guess" + std::to_string(i));
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_NE(r.out.find("Incorrect pasword"), std::string::npos) << r.out;
   }
   ChildResult held = t.run("-getres", "keep.level", "LEVEL", "pw");
   EXPECT_EQ(held.exitCode, 1) << held.out;
   EXPECT_NE(held.out.find("Too many wrong passwords from your address; try again later"), std::string::npos)
      << held.out;
   EXPECT_FALSE(fileExists(t.client + "/levels/keep.level"));
   EXPECT_NE(readFile(t.serverRoot + "/plaxor_server.log")
                .find("127.0.0.1 - 3 wrong passwords (the last one the admin password of a data connection): its "
                      "password attempts are refused for 5 seconds"),
             std::string::npos);
}

// A server without data connections, or without an admin password, refuses every request.
TEST(ResourceTransfer, ServersThatRefuse)
{
   TempDir dir;
   const std::string client = dir.file("client");
   mkdir(client.c_str(), 0755);
   mkdir((client + "/levels").c_str(), 0755);
   DedicatedServer closed(dir.file("closed"), false, "pw");
   DedicatedServer noAdmin(dir.file("noadmin"), true, "");
   struct Case {
      const DedicatedServer *server;
      const char *password;
      const char *output;
   } cases[] = {
      {&closed, "pw", "Data connections are disallowed on this server!"},
      {&noAdmin, "", "Incorrect pasword"},
      {&noAdmin, "anything", "Incorrect pasword"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.output);
      ChildResult r = transfer(client, "-getres", c.server->address(), c.password, "one.level", "LEVEL");
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
      EXPECT_FALSE(fileExists(client + "/levels/one.level"));
   }
}
