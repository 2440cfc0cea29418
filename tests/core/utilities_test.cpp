/*
 * Pins down the countdown timer and the helpers for text, paths and files through small pairs of
 * input and expected output. The file tests each work in a temporary folder of their own and read
 * back what was written, or list the folder to see what is there. Listings of several names are
 * sorted or counted, because directory order is not fixed. Failure is reported in two ways:
 * writeToFile throws a SaveException, while replaceFileContents returns false and fills in an
 * error text.
 */
#include "core/StringUtils.h"
#include "core/Timer.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

using namespace Orv;

// update returns true only on the call that brings the remaining time to 0. After that the timer
// is stopped, and further updates, even by 0, return false until the next reset.
TEST(Timer, ExpiresOnceAndStaysStopped)
{
   Timer t;
   EXPECT_FALSE(t.update(10));   // constructed stopped
   EXPECT_EQ(t.getFraction(), 0.0f);
   t.reset(30);
   EXPECT_FALSE(t.update(29));
   EXPECT_EQ(t.getCurrent(), 1u);
   EXPECT_TRUE(t.update(1));
   EXPECT_EQ(t.getCurrent(), 0u);
   EXPECT_FALSE(t.update(0));
   EXPECT_FALSE(t.update(100));

   t.reset(30);
   EXPECT_TRUE(t.update(30));
   EXPECT_FALSE(t.update(30));

   t.reset(200);
   t.update(50);
   // The fraction is the part still remaining: (200 - 50) / 200 = 0.75.
   EXPECT_FLOAT_EQ(t.getFraction(), 0.75f);
   // A period of 0 leaves the timer stopped: its fraction is 0 and no expiry is reported.
   t.reset(0);
   EXPECT_EQ(t.getFraction(), 0.0f);
   EXPECT_FALSE(t.update(1));
}

TEST(StringUtils, NumbersToText)
{
   // The number of decimals is an upper limit, as trailing zeros and a bare point are dropped: 2.0
   // with three becomes "2", while the zeros of 100 stay. 0.25 lies exactly between two one-digit
   // results and comes out as 0.2.
   struct Case {
      F32 x;
      S32 decimals;
      const char *expected;
   } cases[] = {
      {1.5f, 3, "1.5"}, {2.0f, 3, "2"}, {7.0f, 0, " 7"}, {0.0f, 3, "0"}, {100.0f, 2, "100"},
      {-0.5f, 3, "-0.5"}, {123456.0f, 1, "123456"}, {0.25f, 1, "0.2"},
   };
   for(const Case &c : cases)
      EXPECT_EQ(floatToString(c.x, c.decimals), c.expected) << c.x << " with " << c.decimals;
   EXPECT_EQ(floatToString(2.5f), "2.5");
   EXPECT_EQ(floatToString(3.0f), "3");
   // A value far larger than any fixed buffer is written whole.
   EXPECT_EQ(floatToString(1e30f).size(), 31u);

   EXPECT_EQ(intToString(S32(-5)), "-5");
   // Above the largest S32, so this value would turn negative if it passed through the signed
   // overload.
   EXPECT_EQ(intToString(U32(4000000000u)), "4000000000");
   EXPECT_EQ(intToString(U64(4294967296ull)), "4294967296");
   EXPECT_EQ(intToString(U64(18446744073709551615ull)), "18446744073709551615");

   EXPECT_EQ(stringToInt("42abc"), 42);
   EXPECT_EQ(stringToInt("  -7"), -7);
   EXPECT_EQ(stringToInt("abc"), 0);
   // Numbers beyond the 32-bit range stop at its limits instead of wrapping.
   EXPECT_EQ(stringToInt("99999999999"), 2147483647);
   // The lowest value is written as a subtraction because 2147483648 on its own does not fit an
   // int.
   EXPECT_EQ(stringToInt("-99999999999"), -2147483647 - 1);
   EXPECT_EQ(charToString('x'), "x");
   EXPECT_EQ(charToString('\0'), "");
}

TEST(StringUtils, Words)
{
   // The old entry shows that splitString replaces the contents of its output instead of
   // appending.
   std::vector<std::string> out = {"stale"};
   splitString(",a,,b,", out, ',');
   EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
   // A piece is cut to 126 characters and its remaining 74 are dropped; they do not become a word
   // of their own.
   splitString(std::string(200, 'x') + ",y", out, ',');
   ASSERT_EQ(out.size(), 2u);
   EXPECT_EQ(out[0], std::string(126, 'x'));
   EXPECT_EQ(out[1], "y");
   splitString("", out, ',');
   EXPECT_TRUE(out.empty());

   // An empty pair of quotes yields one empty word, whereas blanks alone yield none, and an
   // unclosed quote runs to the end of the line.
   struct Case {
      const char *line;
      std::vector<std::string> words;
   } cases[] = {
      {"Team \"Blue Team\" 0 0 1", {"Team", "Blue Team", "0", "0", "1"}},
      {"  a\tb  ", {"a", "b"}},
      {"\"one\" \"two words\"", {"one", "two words"}},
      {"x \"unclosed words here", {"x", "unclosed words here"}},
      // The quoted run ends at its closing quote: what follows starts the next word.
      {"\"Blue Team\"x y", {"Blue Team", "x", "y"}},
      {"\"\"", {""}},
      {"", {}},
   };
   for(const Case &c : cases)
      EXPECT_EQ(parseQuotedWords(c.line), c.words) << c.line;

   std::map<std::string, std::string> pairs;
   // The first value of a repeated key stays, so a remains 1. The empty piece between the two
   // semicolons is skipped, and a key without a separator gets an empty value.
   parseKeyValuePairs("a=1;b=2;;a=3;c", ";", "=", pairs);
   EXPECT_EQ(pairs, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", ""}}));

   std::vector<std::string> words = {"a", "b", "c"};
   // The second argument is the index of the first word to join; an index past the end gives an
   // empty text.
   EXPECT_EQ(joinWords(words, 1), "b c");
   EXPECT_EQ(joinWords(words, 5), "");
   EXPECT_EQ(joinCommaList(words), "a,b,c");

   EXPECT_EQ(trim("  x y  "), "x y");
   EXPECT_EQ(trim("\"q\"", "\""), "q");
   // Only the listed characters are trimmed, so the tabs stop the trimming before it reaches the
   // spaces.
   EXPECT_EQ(trim("\t x \t", " "), "\t x \t");
   EXPECT_EQ(trim("   "), "");
   EXPECT_EQ(trimLeft("  x  "), "x  ");
   EXPECT_EQ(trimRight("  x  "), "  x");

   EXPECT_TRUE(caseInsensitiveEquals("LeVeL", "level"));
   EXPECT_FALSE(caseInsensitiveEquals("level", "levels"));
   // The replacement contains the searched text, so the search must go on behind what it inserted,
   // or it would never finish.
   EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
   // An empty search text would match everywhere; the input comes back unchanged.
   EXPECT_EQ(replaceAll("x", "", "y"), "x");
   EXPECT_EQ(escapeQuotes("a\"b"), "a\"\"b");

   EXPECT_EQ(quoteIfNeeded(""), "\"\"");
   EXPECT_EQ(quoteIfNeeded("plain"), "plain");
   EXPECT_EQ(quoteIfNeeded("a\"b"), "\"a\"\"b\"");
   EXPECT_EQ(quoteIfNeeded("two words"), "\"two words\"");
   EXPECT_EQ(quoteIfNeeded("#tag"), "\"#tag\"");

   EXPECT_EQ(makeFilenameFromString("my level!"), "my_level_");
   EXPECT_EQ(makeFilenameFromString(std::string(300, 'a')).size(), 128u);
}

TEST(StringUtils, Paths)
{
   EXPECT_EQ(stripExtension("a.b.level"), "a.b");
   EXPECT_EQ(stripExtension("noext"), "noext");
   EXPECT_EQ(folderOfPath("C:\\games\\plaxor.exe"), "C:\\games\\");
   EXPECT_EQ(folderOfPath("/usr/bin/plaxor"), "/usr/bin/");
   EXPECT_EQ(folderOfPath("plaxor"), "");
   EXPECT_EQ(joinDirectory("", "x.level"), "x.level");
   EXPECT_EQ(joinDirectory("a/", "x"), "a/x");
   EXPECT_EQ(joinDirectory("a", "x"), "a/x");
   // A backslash at the end already counts as a separator, so no slash is added.
   EXPECT_EQ(joinDirectory("a\\", "x"), "a\\x");
   EXPECT_EQ(joinDirectory("r", "levels", "t"), "r/levels/t");
   EXPECT_EQ(joinDirectory("", "", "t"), "t");

   // Refused are the empty name, a single dot, two dots in a row anywhere, both slashes, the colon
   // and control characters.
   for(const char *bad : {"", ".", "../x", "a/b", "a\\b", "c:x", "..", "a..b", "a\nb.level", "\tx", "x\x1f", "\r"})
      EXPECT_FALSE(isBareFileName(bad)) << bad;
   for(const char *good : {"a.level", "x", "s_bot.bot"})
      EXPECT_TRUE(isBareFileName(good)) << good;
}

TEST(StringUtils, FolderListingAndExistence)
{
   TestSupport::TempDir dir;
   for(const char *name : {"A.level", "b.level", "C.LEVEL", "xlevel", "xxlevel", "e.levelx", "ab"})
      TestSupport::writeFile(dir.file(name), "x");
   mkdir(dir.file("sub.level").c_str(), 0755);

   EXPECT_TRUE(fileExists(dir.path()));
   EXPECT_TRUE(fileExists(dir.file("A.level")));
   EXPECT_FALSE(fileExists(dir.file("missing")));
   EXPECT_FALSE(fileExists(""));

   std::vector<std::string> out;
   // The ending is compared without a dot, so "xxlevel" matches, and folders are listed like
   // files. Case counts unless the fourth argument is true, which is why "C.LEVEL" appears only in
   // the second listing.
   ASSERT_TRUE(getFilesFromFolder(dir.path(), out, "level"));
   std::sort(out.begin(), out.end());
   EXPECT_EQ(out, (std::vector<std::string>{"A.level", "b.level", "sub.level", "xxlevel"}));   // xlevel: too short

   out.clear();
   ASSERT_TRUE(getFilesFromFolder(dir.path(), out, "level", true));
   std::sort(out.begin(), out.end());
   EXPECT_EQ(out, (std::vector<std::string>{"A.level", "C.LEVEL", "b.level", "sub.level", "xxlevel"}));

   out.clear();
   ASSERT_TRUE(getFilesFromFolder(dir.path(), out, ""));
   EXPECT_EQ(std::count(out.begin(), out.end(), std::string(".")), 0);
   EXPECT_EQ(std::count(out.begin(), out.end(), std::string("..")), 0);
   EXPECT_EQ(std::count(out.begin(), out.end(), std::string("ab")), 0);   // two characters
   // Seven files and one folder were created; without the two-character name, seven entries
   // remain.
   EXPECT_EQ(out.size(), 7u);

   out.clear();
   EXPECT_FALSE(getFilesFromFolder(dir.file("nothere"), out, "level"));
   EXPECT_TRUE(out.empty());
}

TEST(StringUtils, WriteToFileWritesLongLinesWholeAndReportsFailure)
{
   TestSupport::TempDir dir;
   std::string path = dir.file("out.txt");
   FILE *f = std::fopen(path.c_str(), "w");
   ASSERT_TRUE(f);
   std::string longLine(10000, 'L');
   writeToFile(f, "%s\n", longLine.c_str());
   writeToFile(f, "%d %s\n", 5, "end");
   // Closing flushes the buffered text, so it has to happen before the file is read back.
   std::fclose(f);
   EXPECT_EQ(TestSupport::readFile(path), longLine + "\n5 end\n");

   // On Linux this device refuses every write as if the disk were full. Where it cannot be opened,
   // this part is skipped.
   FILE *full = std::fopen("/dev/full", "w");
   if(full) {
      // Without a buffer the write fails at once; buffered, a short text would wait in memory and
      // the error would surface only at a flush or close. The mode has to be set before the first
      // write.
      std::setvbuf(full, nullptr, _IONBF, 0);
      EXPECT_THROW(writeToFile(full, "%s", "text"), SaveException);
      try {
         writeToFile(full, "%s", "text");
      } catch(const SaveException &e) {
         EXPECT_STREQ(e.what(), "Error writing to file");
      }
      std::fclose(full);
   }
   EXPECT_THROW(writeToFile(nullptr, "x"), SaveException);
}

TEST(StringUtils, ReplaceFileContentsIsAtomicAndPrivate)
{
   TestSupport::TempDir dir;
   std::string path = dir.file("settings.ini");
   std::string error;
   ASSERT_TRUE(replaceFileContents(path, "first\n", 0600, &error)) << error;
   // The second call meets an existing file, so this covers replacement as well as creation.
   ASSERT_TRUE(replaceFileContents(path, std::string(100000, 'z'), 0600, &error)) << error;
   EXPECT_EQ(TestSupport::readFile(path), std::string(100000, 'z'));
   struct stat st;
   ASSERT_EQ(stat(path.c_str(), &st), 0);
   // The mask removes the file type bits and leaves the permissions: read and write for the owner
   // only.
   EXPECT_EQ(st.st_mode & 0777, 0600u);

   std::vector<std::string> entries;
   getFilesFromFolder(dir.path(), entries, "");
   EXPECT_EQ(entries, (std::vector<std::string>{"settings.ini"}));   // no temporary left

   EXPECT_FALSE(replaceFileContents(dir.file("no/such/folder/x"), "x", 0600, &error));
   EXPECT_FALSE(error.empty());
}
