/*
 * Protects texts and opens them again with real key files in a temporary folder, then repeats this
 * with wrong, missing, damaged and unusable keys. The fixture makes the folder before a test and
 * removes it afterwards, so no key carries over to another test. Order matters throughout:
 * protecting creates a missing key file, while unprotecting only reads one, so a test calls
 * protect first wherever a store needs a key. The last test leaves the folder aside and works on
 * environment variables, which it must put back for the rest of the process.
 */
#include "config/SecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Wexor;

namespace {

class SecretStoreTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      char templ[] = "/tmp/plaxor_secret_XXXXXX";
      // mkdtemp overwrites the X characters in place, so templ has to be a writable array, and it
      // holds the real name only after this call.
      ASSERT_NE(mkdtemp(templ), nullptr);
      mDir = templ;
   }
   void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

   std::string mDir;
};

}  // namespace

TEST_F(SecretStoreTest, RoundTripCreatesAnOwnerOnlyKey)
{
   // Two folder levels below mDir do not exist yet, so the first protect has to create them as
   // well as the key.
   const std::string keyPath = mDir + "/data/plaxor/secret.key";
   SecretStore store(keyPath);

   for(const std::string &clear : std::vector<std::string>{"hunter2", "", "with blanks, = and ; [x]", std::string(300, 'p')}) {
      SCOPED_TRACE(clear);
      std::string protectedText;
      ASSERT_TRUE(store.protect(clear, protectedText));
      EXPECT_TRUE(SecretStore::isProtected(protectedText));
      // Searching for an empty string would succeed at position 0, so the empty case looks for a
      // control byte that must not occur.
      EXPECT_EQ(protectedText.find(clear.empty() ? "\x01" : clear), std::string::npos);
      // Blanks, control characters and bytes above 0x7e are excluded, so the text fits on one
      // settings line.
      for(char c : protectedText)
         EXPECT_TRUE(c > ' ' && c < 0x7f) << "character " << int(c);

      std::string back;
      ASSERT_TRUE(store.unprotect(protectedText, back));
      EXPECT_EQ(back, clear);

      // A second store on the same key file (the next run of the program) opens it too.
      SecretStore again(keyPath);
      // Emptied so that the result of the first store cannot satisfy the next check.
      back.clear();
      ASSERT_TRUE(again.unprotect(protectedText, back));
      EXPECT_EQ(back, clear);
   }

   struct stat info;
   ASSERT_EQ(stat(keyPath.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 0777, 0600u);
   EXPECT_EQ(info.st_size, 32);
   ASSERT_EQ(stat((mDir + "/data/plaxor").c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(SecretStoreTest, EachProtectionIsFresh)
{
   SecretStore store(mDir + "/k");
   std::string a, b;
   ASSERT_TRUE(store.protect("same", a));
   ASSERT_TRUE(store.protect("same", b));
   EXPECT_NE(a, b);
}

TEST_F(SecretStoreTest, WrongKeyOrDamagedTextIsRefused)
{
   SecretStore mine(mDir + "/mine.key");
   SecretStore other(mDir + "/other.key");
   std::string protectedText;
   ASSERT_TRUE(mine.protect("secret", protectedText));

   std::string out = "unchanged";
   std::string dummy;
   ASSERT_TRUE(other.protect("x", dummy));   // give the other store its own key
   EXPECT_FALSE(other.unprotect(protectedText, out));
   EXPECT_EQ(out, "unchanged");

   // No key file at all: nothing can be opened, and no key is made by trying.
   SecretStore none(mDir + "/none.key");
   EXPECT_FALSE(none.unprotect(protectedText, out));
   EXPECT_NE(access((mDir + "/none.key").c_str(), F_OK), 0);

   // Any changed character breaks it.
   for(size_t i = 7; i < protectedText.size(); i++) {
      for(char replacement : {'A', 'B', 'z', '='}) {
         if(protectedText[i] == replacement)
            continue;
         std::string damaged = protectedText;
         damaged[i] = replacement;
         EXPECT_FALSE(mine.unprotect(damaged, out)) << "position " << i << " " << replacement;
      }
   }
   EXPECT_FALSE(mine.unprotect(protectedText.substr(0, protectedText.size() - 4), out));
   EXPECT_FALSE(mine.unprotect("secret", out));       // not protected at all
   EXPECT_FALSE(mine.unprotect("PXENC1:", out));
   EXPECT_FALSE(mine.unprotect("PXENC1:!!!!", out));
   EXPECT_EQ(out, "unchanged");
}

TEST_F(SecretStoreTest, UnusableKeyFilesAreRefused)
{
   const std::string shortKey = mDir + "/short.key";
   {
      std::ofstream f(shortKey);
      f << "tooshort";
   }
   SecretStore store(shortKey);
   std::string out;
   EXPECT_FALSE(store.protect("x", out));
   EXPECT_FALSE(store.hasKey());
   EXPECT_EQ(store.getKeyProblem(), shortKey + " is 8 bytes, expected 32");
   // An unusable key file is never replaced by a new key: it may be what opens saved secrets.
   std::ifstream in(shortKey);
   std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   EXPECT_EQ(kept, "tooshort");

   const std::string link = mDir + "/link.key";
   SecretStore real(mDir + "/real.key");
   // Creates a good key behind the link, so the refusal below can only come from the link itself.
   ASSERT_TRUE(real.protect("x", out));
   ASSERT_EQ(symlink((mDir + "/real.key").c_str(), link.c_str()), 0);
   SecretStore viaLink(link);
   std::string back;
   EXPECT_FALSE(viaLink.unprotect(out, back));
   EXPECT_EQ(viaLink.getKeyProblem(), link + " is a symbolic link");
   EXPECT_TRUE(real.hasKey());
   EXPECT_EQ(real.getKeyProblem(), "");

   const std::string fifo = mDir + "/fifo.key";
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
   SecretStore viaFifo(fifo);
   // Opening a FIFO for reading normally blocks until a writer appears, so the store must not wait
   // on it.
   EXPECT_FALSE(viaFifo.protect("x", out));  // never hangs
   EXPECT_EQ(viaFifo.getKeyProblem(), fifo + " is not a regular file");
}

TEST_F(SecretStoreTest, OpenKeyFileIsRestricted)
{
   const std::string path = mDir + "/open.key";
   std::string protectedText;
   {
      SecretStore store(path);
      ASSERT_TRUE(store.protect("x", protectedText));
   }
   chmod(path.c_str(), 0644);
   // A new store has to load the key from disk, and that load narrows mode 0644 back to 0600.
   SecretStore store(path);
   std::string back;
   EXPECT_TRUE(store.unprotect(protectedText, back));
   struct stat info;
   ASSERT_EQ(stat(path.c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SecretStoreTest, DefaultPathFollowsTheUsersDataFolder)
{
   const char *oldData = getenv("XDG_DATA_HOME");
   const char *oldHome = getenv("HOME");
   // Copied because later setenv calls may invalidate the pointers from getenv.
   std::string savedData = oldData ? oldData : "";
   std::string savedHome = oldHome ? oldHome : "";

   setenv("XDG_DATA_HOME", "/data/home", 1);
   EXPECT_EQ(SecretStore::defaultKeyFilePath(), "/data/home/plaxor/secret.key");
   // A relative data folder is ignored and HOME is used instead.
   setenv("XDG_DATA_HOME", "relative", 1);
   setenv("HOME", "/home/someone", 1);
   EXPECT_EQ(SecretStore::defaultKeyFilePath(), "/home/someone/.local/share/plaxor/secret.key");
   unsetenv("XDG_DATA_HOME");
   unsetenv("HOME");
   EXPECT_EQ(SecretStore::defaultKeyFilePath(), "");
   std::string out;
   EXPECT_FALSE(SecretStore().protect("x", out));

   if(oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
   if(oldHome) setenv("HOME", savedHome.c_str(), 1);
}
