// Level download ("getmap") and upload between a hosting server game and clients over UDP on
// 127.0.0.1: the parts of an upload, where an uploaded level lands, the switches of the settings,
// downloads written whole, and two downloads at once.
#include "support/HostedLevels.h"

#include "core/FolderManager.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

/// A level file of the given size: a header, then comment lines.
std::string levelOfSize(const std::string &name, size_t size)
{
   std::string text = "GameType 10 8\nLevelName " + name + "\nTeam Blue 0 0 1\nSpawn 0 1 1\n";
   while(text.size() < size)
      text += "# " + std::to_string(text.size()) + " of the filler lines\n";
   text.resize(size);
   text.back() = '\n';
   return text;
}

/// A connection that records the parts an upload would send instead of sending them.
class PartRecorder : public GameConnection {
public:
   NetEvent *s2rSendDataParts_makeEvent(U8 part, ByteBufferPtr data) override
   {
      parts.emplace_back(data ? data->getBufferSize() : 0, part);
      return nullptr;
   }
   std::vector<std::pair<U32, U8>> parts;  ///< size, part code
};

bool showsError(HostedLevels &host, TestClient *client, const std::string &text)
{
   return host.games->pump([&] {
      for(const std::string &e : client->services.errors)
         if(e == text)
            return true;
      return false;
   });
}

/// A client whose level folder is its own temporary folder.
struct DownloadingClient {
   TempDir dir;
   TestClient *client;
   DownloadingClient(HostedLevels &host, const std::string &name)
   {
      client = host.games->addClient(name, {"-leveldir", dir.path()});
      EXPECT_TRUE(host.games->join(client));
   }
   std::string downloaded() const { return dir.file("downloaded.level"); }
};

}  // namespace

// Parts of 512 bytes, the last one marked 1; a size that is a multiple of 512 ends with an empty
// last part.
TEST(LevelTransfer, UploadParts)
{
   TempDir dir;
   struct Case {
      size_t size;
      std::vector<std::pair<U32, U8>> parts;
   } cases[] = {
      {1024, {{512, 0}, {512, 0}, {0, 1}}},
      {1000, {{512, 0}, {488, 1}}},
      {0, {{0, 1}}},
      {100, {{100, 1}}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.size);
      writeFile(dir.file("up.level"), std::string(c.size, 'x'));
      RefPtr<PartRecorder> connection = new PartRecorder;
      EXPECT_TRUE(connection->uploadLevel(dir.file("up.level")));
      EXPECT_EQ(connection->parts, c.parts);
   }
   RefPtr<PartRecorder> connection = new PartRecorder;
   EXPECT_FALSE(connection->uploadLevel(dir.file("missing.level")));
   EXPECT_TRUE(connection->parts.empty());
}

// An uploaded level lands as upload_<level name>.level in the level folder, joins the list and is
// played at once by a lone player; the uploader is logged.
TEST(LevelTransfer, UploadBecomesALevel)
{
   HostedLevels host;
   host.games->settings.getIniSettings()->allowMapUpload = true;
   LogLines log(ServerFilter);
   TestClient *bob = host.join("Bob");
   ASSERT_TRUE(host.sees(bob, "Welcome to the game!"));

   const std::string text = levelOfSize("Fresh Air!", 1024);
   writeFile(host.dir.file("mine.level"), text);
   ASSERT_TRUE(bob->connection()->uploadLevel(host.dir.file("mine.level")));
   const std::string landed = host.dir.file("levels/upload_Fresh_Air_.level");
   ASSERT_TRUE(host.games->pump([&] { return host.games->server->getLevelCount() == 3; }));
   EXPECT_EQ(readFile(landed), text);
   EXPECT_STREQ(host.games->server->getLevelInfo(2).levelName.getString(), "Fresh Air!");
   EXPECT_TRUE(host.sees(bob, "Bob changed the level to Fresh Air!."));
   EXPECT_EQ(host.games->server->getCurrentLevelIndex(), 2);
   EXPECT_TRUE(log.hasPrefix(host.server(bob)->getAddressForLog() + " Bob Uploaded upload_Fresh_Air_.level"));

   // The same level again reuses its entry.
   ASSERT_TRUE(bob->connection()->uploadLevel(host.dir.file("mine.level")));
   host.games->run(50);
   EXPECT_EQ(host.games->server->getLevelCount(), 3);
}

// Uploads are ignored without the setting (unless from an admin), and a level whose Script line
// names a generator with a folder, or anything but a level generator, is refused with a message;
// nothing is written.
TEST(LevelTransfer, UploadsRefused)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   writeFile(host.dir.file("mine.level"), levelOfSize("Quiet", 600));
   ASSERT_TRUE(bob->connection()->uploadLevel(host.dir.file("mine.level")));
   host.games->run(50);
   EXPECT_FALSE(fileExists(host.dir.file("levels/upload_Quiet.level")));
   EXPECT_EQ(host.games->server->getLevelCount(), 2);

   host.games->settings.getIniSettings()->allowMapUpload = true;
   writeFile(host.dir.file("gen.level"), "GameType 10 8\nLevelName Gen\nScript ../../etc/evil.levelgen\n");
   ASSERT_TRUE(bob->connection()->uploadLevel(host.dir.file("gen.level")));
   EXPECT_TRUE(showsError(host, bob, "!!! Upload failed -- the level's Script line must name a file without a folder"));
   EXPECT_FALSE(fileExists(host.dir.file("levels/upload_Gen.level")));
   EXPECT_EQ(host.games->server->getLevelCount(), 2);

   // A level naming itself as its generator (it would land as upload_Self.level), or any other
   // file that is no level generator.
   for(const char *script : {"upload_Self.level", "upload_Self", "a.level", "helper.lua"}) {
      SCOPED_TRACE(script);
      bob->services.errors.clear();
      writeFile(host.dir.file("self.level"), std::string("GameType 10 8\nLevelName Self\nScript ") + script + "\n");
      ASSERT_TRUE(bob->connection()->uploadLevel(host.dir.file("self.level")));
      bool refused = std::string(script) != "upload_Self";
      if(refused) {
         EXPECT_TRUE(showsError(host, bob, "!!! Upload failed -- the level's Script line must name a level generator "
                                           "(.levelgen)"));
         EXPECT_FALSE(fileExists(host.dir.file("levels/upload_Self.level")));
      }
      else {
         // A bare name stands for upload_Self.levelgen, which no upload can make: it lands, and
         // its Script line finds nothing to run.
         EXPECT_TRUE(host.games->pump([&] { return fileExists(host.dir.file("levels/upload_Self.level")); }));
         unlink(host.dir.file("levels/upload_Self.level").c_str());
      }
   }
}

// "getmap": refused while the server's setting is off; with it on the running level arrives whole
// as the client's download file, replacing an older one.
TEST(LevelTransfer, Download)
{
   HostedLevels host({}, {{"a.level", levelOfSize("Alpha", 3000)}});
   DownloadingClient ann(host, "Ann");
   ann.client->connection()->c2sRequestCurrentLevel();
   EXPECT_TRUE(showsError(host, ann.client, "!!! Getmap command is disabled on this server"));
   EXPECT_FALSE(fileExists(ann.downloaded()));

   host.games->settings.getIniSettings()->allowGetMap = true;
   writeFile(ann.downloaded(), "an older download");
   ann.client->connection()->c2sRequestCurrentLevel();
   ASSERT_TRUE(host.games->pump([&] { return !ann.client->services.successes.empty(); }));
   EXPECT_EQ(ann.client->services.successes[0], "Level downloaded to downloaded.level");
   EXPECT_EQ(readFile(ann.downloaded()), readFile(host.dir.file("levels/a.level")));
}

// Two players asking at once each get their own file, whole.
TEST(LevelTransfer, TwoDownloadsAtOnce)
{
   HostedLevels host({}, {{"a.level", levelOfSize("Alpha", 5000)}});
   host.games->settings.getIniSettings()->allowGetMap = true;
   DownloadingClient ann(host, "Ann");
   DownloadingClient bob(host, "Bob");
   ann.client->connection()->c2sRequestCurrentLevel();
   bob.client->connection()->c2sRequestCurrentLevel();
   ASSERT_TRUE(host.games->pump(
      [&] { return !ann.client->services.successes.empty() && !bob.client->services.successes.empty(); }, 3000));
   const std::string level = readFile(host.dir.file("levels/a.level"));
   EXPECT_EQ(readFile(ann.downloaded()), level);
   EXPECT_EQ(readFile(bob.downloaded()), level);
}

// A level the server cannot send (gone since it was loaded) is reported as an error and logged on
// the server; the client's older file stays as it was.
TEST(LevelTransfer, DownloadThatCannotStart)
{
   HostedLevels host;
   host.games->settings.getIniSettings()->allowGetMap = true;
   LogLines log(LogError);
   DownloadingClient ann(host, "Ann");
   writeFile(ann.downloaded(), "keep me");
   unlink(host.dir.file("levels/a.level").c_str());
   ann.client->connection()->c2sRequestCurrentLevel();
   EXPECT_TRUE(showsError(host, ann.client, "Error downloading level"));
   EXPECT_TRUE(log.hasPrefix("Could not find file a.level"));
   EXPECT_EQ(readFile(ann.downloaded()), "keep me");
}
