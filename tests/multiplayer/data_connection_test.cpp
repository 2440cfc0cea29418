// The data connection of the resource transfer inside one process over UDP on 127.0.0.1, with
// peers that do what our own sender never does: more lines than any file may have, and a sender
// that goes away before the end mark. The receiving side refuses and writes nothing.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/FolderManager.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "multiplayer/DataConnection.h"
#include "net/NetInterface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// A client connection that, told it may upload, leaves the sending to the test.
class ManualUpload : public DataConnection {
public:
   using DataConnection::DataConnection;
   void s2cOkToSend_receive() override { okToSend = true; }
   bool okToSend = false;
};

/// Runs the client's interface and the other side until the condition holds.
template <class Other> bool pump(NetInterface &client, Other other, const std::function<bool()> &done)
{
   for(int i = 0; i < 20000; i++) {  // a safety bound, never a timing check
      if(done())
         return true;
      client.receivePackets();
      client.serviceConnections();
      other();
      usleep(1000);
   }
   return done();
}

std::string line255(int i)
{
   std::string text = std::to_string(i) + ":";
   text.resize(255, 'x');
   return text;
}

}  // namespace

// An upload longer than any file a sender sends is refused by the server, and nothing is written.
TEST(DataConnection, TheServerRefusesAnUploadOverTheLimit)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   HostedGames games({"-leveldir", dir.file("levels"), "-adminpassword", "pw"});
   games.settings.getIniSettings()->allowDataConnections = true;
   GameSettings clientSettings;
   clientSettings.resolveSettings();

   NetInterface client(Address(IPProtocol, Address::Localhost, 0));
   RefPtr<ManualUpload> upload = new ManualUpload(&clientSettings, DataConnection::Action::SendFile,
                                                  ResourceType::Level, "big.level", md5SaltedHash("pw"));
   upload->connect(&client, games.serverAddress());
   auto server = [&] { games.tickAll(10); };
   ASSERT_TRUE(pump(client, server, [&] { return upload->okToSend; }));

   for(int i = 0; i < 1029; i++)
      upload->s2rSendLine(StringPtr(line255(i)));
   upload->s2rCommandComplete(DataConnection::Status(0));
   ASSERT_TRUE(pump(client, server, [&] { return upload->getConnectionState() == NetConnection::Disconnected; }));
   EXPECT_FALSE(upload->succeeded());
   EXPECT_EQ(upload->getFailure(), "Error sending file: File too big to receive");
   struct stat st;
   EXPECT_NE(stat(dir.file("levels/big.level").c_str(), &st), 0);
}

// A download that is too long, or that ends before its end mark, is refused by the client, and
// the file already there stays as it was.
TEST(DataConnection, TheClientWritesOnlyAWholeFile)
{
   struct Case {
      const char *what;
      int lines;  // full lines of 255 bytes
      bool tail;  // then one byte more
      bool endMark;
      const char *failure;
   } cases[] = {
      {"one byte too long", 1028, true, true, "File too big to receive"},
      {"cut off", 3, false, false, "Remote server shut down"},
      {"the largest file", 1028, false, true, ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      TempDir dir;
      GameSettings settings;
      settings.getFolderManager()->levelDir = dir.path();
      writeFile(dir.file("one.level"), "keep me\n");

      // The peer is a bare interface: its data connection answers nothing by itself.
      NetInterface peer(Address(IPProtocol, Address::Localhost, 0));
      peer.setAllowsConnections(true);
      NetInterface client(Address(IPProtocol, Address::Localhost, 0));
      RefPtr<DataConnection> download = new DataConnection(&settings, DataConnection::Action::RequestFile,
                                                           ResourceType::Level, "one.level", md5SaltedHash("pw"));
      download->connect(&client, peer.getBoundAddress());
      auto other = [&] {
         peer.receivePackets();
         peer.serviceConnections();
      };
      ASSERT_TRUE(pump(client, other, [&] { return download->isEstablished() && !peer.getConnectionList().empty(); }));
      DataConnection *sender = dynamic_cast<DataConnection *>(peer.getConnectionList()[0].getPointer());
      ASSERT_NE(sender, nullptr);

      std::string sent;
      for(int i = 0; i < c.lines; i++) {
         sender->s2rSendLine(StringPtr(line255(i)));
         sent += line255(i);
      }
      if(c.tail)
         sender->s2rSendLine(StringPtr("x"));
      if(c.endMark)
         sender->s2rCommandComplete(DataConnection::Status(0));
      else {
         int passes = 0;  // let the lines arrive first
         pump(client, other, [&] { return ++passes > 300; });
         sender->disconnect(7, "Remote server shut down");
      }
      ASSERT_TRUE(pump(client, other, [&] { return download->getConnectionState() == NetConnection::Disconnected; }));
      EXPECT_EQ(download->getFailure(), c.failure);
      EXPECT_EQ(download->succeeded(), c.failure[0] == 0);
      EXPECT_EQ(readFile(dir.file("one.level")), c.failure[0] ? "keep me\n" : sent);
   }
}

// A download from a hosted server: each tick services the connections before it gives the file
// sender its next line, so the line posted in a tick waits, queued, for the next tick's packet.
TEST(DataConnection, TheServerTickSendsAFileLineAfterServicingItsConnections)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   std::string text;
   for(int i = 0; i < 12; i++)
      text += line255(i);
   writeFile(dir.file("levels/long.level"), text);
   HostedGames games({"-leveldir", dir.file("levels"), "-adminpassword", "pw"});
   games.settings.getIniSettings()->allowDataConnections = true;
   TempDir mine;
   GameSettings clientSettings;
   clientSettings.resolveSettings();
   clientSettings.getFolderManager()->levelDir = mine.path();

   NetInterface client(Address(IPProtocol, Address::Localhost, 0));
   RefPtr<DataConnection> download = new DataConnection(&clientSettings, DataConnection::Action::RequestFile,
                                                        ResourceType::Level, "long.level", md5SaltedHash("pw"));
   download->connect(&client, games.serverAddress());
   auto serverSide = [&]() -> DataConnection * {
      for(const RefPtr<NetConnection> &c : games.server->getNetInterface()->getConnectionList())
         if(DataConnection *d = dynamic_cast<DataConnection *>(c.getPointer()))
            return d;
      return nullptr;
   };
   auto server = [&] { games.tickAll(10); };
   ASSERT_TRUE(pump(client, server, [&] { return serverSide() && !serverSide()->getFileSender().isDone(); }));
   DataConnection *sender = serverSide();
   for(int i = 0; i < 5; i++) {
      SCOPED_TRACE(i);
      games.tickAll(100);   // a packet is due at every tick
      EXPECT_EQ(sender->getPendingEventCount(), 1u);
   }
   ASSERT_TRUE(pump(client, server, [&] { return download->getConnectionState() == NetConnection::Disconnected; }));
   EXPECT_TRUE(download->succeeded());
   EXPECT_EQ(readFile(mine.file("long.level")), text);
}
