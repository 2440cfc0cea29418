// MD5 digests (RFC 1321 test suite), files, and the salted password digest.
#include "core/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;

TEST(Md5Test, Rfc1321Vectors)
{
   struct Case {
      const char *text;
      const char *digest;
   } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
   };
   for(const Case &c : cases)
      EXPECT_EQ(Md5::getHashFromString(c.text), c.digest) << c.text;
}

TEST(Md5Test, PaddingBoundariesMatchOneCallAndManyCalls)
{
   // Lengths around the 56- and 64-byte boundaries, fed whole and one byte at a time.
   for(size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
      std::string text(length, 'm');
      Md5::Context context;
      Md5::init(context);
      for(char c : text)
         Md5::update(context, &c, 1);
      uint8_t digest[16];
      Md5::final(context, digest);
      EXPECT_EQ(Md5::digestToHex(digest), Md5::getHashFromString(text)) << length;
      // final clears the whole context
      Md5::Context zero;
      std::memset(&zero, 0, sizeof(zero));
      EXPECT_EQ(std::memcmp(&context, &zero, sizeof(zero)), 0);
   }
   EXPECT_EQ(Md5::getHashFromString(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5Test, Files)
{
   std::string dir = std::string(PLAXOR_BINARY_DIR) + "/md5_test_" + std::to_string(getpid());
   std::string missing = dir + "_missing";
   EXPECT_EQ(Md5::getHashFromFile(missing), "-1");
   // A pipe or a folder is no file to hash, and never hangs the call.
   std::string fifo = dir + "_fifo";
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
   EXPECT_EQ(Md5::getHashFromFile(fifo), "-1");
   unlink(fifo.c_str());
   EXPECT_EQ(Md5::getHashFromFile(PLAXOR_BINARY_DIR), "-1");

   std::string empty = dir + "_empty";
   FILE *f = std::fopen(empty.c_str(), "wb");
   ASSERT_NE(f, nullptr);
   std::fclose(f);
   EXPECT_EQ(Md5::getHashFromFile(empty), "d41d8cd98f00b204e9800998ecf8427e");

   // 1025 bytes: one full block of 1024 and one byte more, with binary bytes.
   std::string bytes;
   for(int i = 0; i < 1025; i++)
      bytes += char(i * 31 + 7);
   std::string full = dir + "_1025";
   f = std::fopen(full.c_str(), "wb");
   ASSERT_NE(f, nullptr);
   std::fwrite(bytes.data(), 1, bytes.size(), f);
   std::fclose(f);
   EXPECT_EQ(Md5::getHashFromFile(full), Md5::getHashFromString(bytes));
   std::remove(empty.c_str());
   std::remove(full.c_str());
}

TEST(Md5Test, SaltedPasswordDigest)
{
   ASSERT_EQ(std::strlen(PasswordSalt), 50u);
   for(const char *p = PasswordSalt; *p; p++)
      EXPECT_TRUE(isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_') << *p;

   EXPECT_EQ(md5SaltedHash("Secret"), md5SaltedHash("SECRET"));
   EXPECT_EQ(md5SaltedHash("Secret"), Md5::getHashFromString(std::string("secret") + PasswordSalt));
   EXPECT_NE(md5SaltedHash("Secret"), md5SaltedHash("Secret2"));
   EXPECT_EQ(md5SaltedHash(static_cast<const char *>(nullptr)), md5SaltedHash(""));
   EXPECT_EQ(md5SaltedHash(""), Md5::getHashFromString(PasswordSalt));
   EXPECT_EQ(md5SaltedHash("x").size(), 32u);
   // The salt is fixed: a known password always gives this text on every build.
   EXPECT_EQ(md5SaltedHash("password"), Md5::getHashFromString(std::string("password") + PasswordSalt));
   EXPECT_EQ(lowercase("MiXeD 123"), "mixed 123");
}
