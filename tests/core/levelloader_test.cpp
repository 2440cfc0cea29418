/*
 * Checks how level text is cut into lines and words and handed, line by line, to the virtual
 * processLevelLoadLine. A recording subclass stores what arrives, and the tests compare it with
 * expected lines after feeding text through parseLevelLines or a real file through
 * loadLevelFromFile. One table of token cases serves both routes, with either kind of line ending.
 * Error messages are collected by a log consumer that has to exist before the load it watches. The
 * later tests pin the size limits, the reading in chunks, and handlers that throw or parse again.
 */
#include "core/GridDatabase.h"
#include "core/LevelLoader.h"
#include "net/Log.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

// One handled line, held by value so that it can be compared after the parse. An id of 0 also
// stands for a line that gave none.
struct Line {
   std::vector<std::string> words;
   S32 id = 0;

   bool operator==(const Line &o) const { return words == o.words && id == o.id; }
};

// Lets a failed comparison print its lines. The brackets make blanks and empty words visible, as
// in "{id 12: [Spawn] [0]}".
std::ostream &operator<<(std::ostream &out, const Line &line)
{
   out << "{id " << line.id << ":";
   for(const std::string &w : line.words)
      out << " [" << w << "]";
   return out << "}";
}

Line L(std::vector<std::string> words, S32 id = 0)
{
   return Line{std::move(words), id};
}

/// Records every handled line, and what came with it.
class RecordingLoader : public LevelLoader {
public:
   // This vector and the next three gain one entry per recorded line, so the same index in each
   // belongs to the same line. The word lengths instead run on through all words of all lines.
   std::vector<Line> lines;
   std::vector<GridDatabase *> databases;
   std::vector<bool> editorFlags;
   std::vector<std::string> fileNames;
   std::vector<U32> wordLengths;  ///< strlen of every word handed over
   std::string throwOn;           ///< a keyword whose line makes the handler throw

   void processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                             const std::string &levelFileName) override
   {
      // The throw comes before anything is recorded, so such a line leaves no trace in the
      // vectors. The test for an empty throwOn is needed because a line like "!7 a" has an empty
      // first word, which would otherwise equal it.
      if(!throwOn.empty() && throwOn == argv[0])
         throw std::runtime_error("bad arguments");
      Line line;
      line.id = id;
      for(U32 i = 0; i < argc; i++) {
         // The word is copied, so nothing here depends on argv after the call returns.
         line.words.push_back(argv[i]);
         wordLengths.push_back(U32(std::strlen(argv[i])));
      }
      lines.push_back(line);
      databases.push_back(database);
      editorFlags.push_back(inEditor);
      fileNames.push_back(levelFileName);
   }
   void setGameTime(F32) override {}
};

/// Collects the level-error lines logged while it lives.
class CapturedLog : public LogConsumer {
public:
   // Only errors are let in, so an empty list means that no error was logged, not that the log was
   // silent.
   CapturedLog() { setTypeMask(LogLevelError); }
   void output(const char *text) override { lines.push_back(text); }
   std::vector<std::string> lines;
};

// Puts a carriage return before each line feed and leaves the rest alone. A text without a final
// line feed therefore gets none at its end.
std::string withCrLf(const std::string &text)
{
   std::string out;
   for(char c : text) {
      if(c == '\n')
         out += '\r';
      out += c;
   }
   return out;
}

struct TokenCase {
   const char *name;
   std::string text;
   std::vector<Line> expected;
};

// The shared table of tokenizer rules. Expected lines leave out blank and comment lines, since
// these do not reach the handler, and they hold for both line endings because a carriage return is
// dropped. That is also why the quotes in "x"\r"y" become neighbours and read as one doubled
// quote, giving x"y.
std::vector<TokenCase> tokenCases()
{
   using S = std::string;
   // After the ! of an id, everything up to the blank belongs to it: in !1x#2"q the digits give
   // 12, and neither # nor the quote has its usual meaning. Of 12345678901 the first ten digits
   // count, giving 1234567890, while 9999999999 is clamped to 2147483647. In the row with
   // non-printable bytes the literals are split because a hex escape takes in every hex digit that
   // follows, so \x01B would be a different character.
   return {
      {"id glued to the first word", "Spawn!12 0 0\n", {L({"Spawn", "0", "0"}, 12)}},
      {"! in a later word is ordinary", "Spawn 0 0!3\n", {L({"Spawn", "0", "0!3"})}},
      {"! without digits gives id 0", "Spawn! 1\n", {L({"Spawn", "1"})}},
      {"non-digits after ! are ignored", "Spawn!1x#2\"q 5\n", {L({"Spawn", "5"}, 12)}},
      {"at most ten id digits", "Item!12345678901 1\n", {L({"Item", "1"}, 1234567890)}},
      {"an id beyond the range is clamped", "Item!9999999999\n", {L({"Item"}, 2147483647)}},
      {"a bare id makes an empty first word", "!7 a\n", {L({"", "a"}, 7)}},
      {"! after a quoted first word is ordinary", "\"Spawn\"!12 1\n", {L({"Spawn", "!12", "1"})}},
      {"quoted word keeps blanks",
       "TextItem 0 1 \"hello  world\" x\n",
       {L({"TextItem", "0", "1", "hello  world", "x"})}},
      {"doubled quotes and # inside quotes",
       "LevelName \"say \"\"hi\"\" # now\"\n",
       {L({"LevelName", "say \"hi\" # now"})}},
      {"closing quote followed by letters", "A \"ab\"cd\n", {L({"A", "ab", "cd"})}},
      {"a quote ends a plain word", "A ab\"cd ef\"gh\n", {L({"A", "ab", "cd ef", "gh"})}},
      {"empty quotes give an empty word", "A \"\" B\n", {L({"A", "", "B"})}},
      {"a quote written as four quotes", "A \"\"\"\"\n", {L({"A", "\""})}},
      {"a quoted word that opens with a doubled quote", "A \"\"\"x\"\n", {L({"A", "\"x"})}},
      {"unterminated quote ends at the line end", "A \"open words\nB 1\n", {L({"A", "open words"}), L({"B", "1"})}},
      {"unterminated quote at the end of the text", "A \"open", {L({"A", "open"})}},
      {"comment line", "# a comment\n", {}},
      {"blank lines", "   \t  \n\n\n", {}},
      {"empty text", "", {}},
      {"comment after words", "A b # c d\n", {L({"A", "b"})}},
      {"# inside a word", "A b#c d\n", {L({"A", "b#c", "d"})}},
      {"# at word start ends the line", "A #b c\nD\n", {L({"A"}), L({"D"})}},
      {"# inside a quoted word", "A \"#x\"\n", {L({"A", "#x"})}},
      {"tabs separate", "\tA\tb\t\tc \t\n", {L({"A", "b", "c"})}},
      {"non-printable bytes dropped",
       S("A\x01"
         "B\x7f"
         "c\xff"
         "d e\n"),
       {L({"ABcd", "e"})}},
      {"tab inside quotes dropped", "A \"x\ty\"\n", {L({"A", "xy"})}},
      {"no final line feed", "A 1\nB 2", {L({"A", "1"}), L({"B", "2"})}},
      {"carriage return is invisible", "A\rB 1\r\n\r\n", {L({"AB", "1"})}},
      {"carriage returns between quotes", "A \"x\"\r\"y\"\n", {L({"A", "x\"y"})}},
      {"many lines keep their order",
       "GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n",
       {L({"GameType", "10", "8"}), L({"Team", "Blue", "0", "0", "1"}), L({"Spawn", "0", "0", "0"})}},
   };
}

TEST(LevelLoader, TokenizerTableOnText)
{
   for(const TokenCase &tc : tokenCases()) {
      SCOPED_TRACE(tc.name);
      // Both endings are held against the same expected lines, so a carriage return that leaked
      // into a last word would show up here.
      for(bool crlf : {false, true}) {
         SCOPED_TRACE(crlf ? "CRLF" : "LF");
         std::string text = crlf ? withCrLf(tc.text) : tc.text;

         RecordingLoader fromCString;
         fromCString.parseLevelLines(text.c_str(), nullptr, false, "gen");
         EXPECT_EQ(fromCString.lines, tc.expected);

         // A second loader is needed because the recorded lines pile up over the life of the
         // object.
         RecordingLoader fromString;
         fromString.parseLevelLines(text, nullptr, false, "gen");
         EXPECT_EQ(fromString.lines, tc.expected);
      }
   }
}

TEST(LevelLoader, TokenizerTableOnFiles)
{
   TempDir dir;
   for(const TokenCase &tc : tokenCases()) {
      SCOPED_TRACE(tc.name);
      for(bool crlf : {false, true}) {
         SCOPED_TRACE(crlf ? "CRLF" : "LF");
         std::string path = dir.file("case.level");
         writeFile(path, crlf ? withCrLf(tc.text) : tc.text);
         RecordingLoader loader;
         // The result tells whether the file could be read, not whether it held anything: the
         // cases with empty text or only comments return true as well.
         ASSERT_TRUE(loader.loadLevelFromFile(path.c_str(), false, nullptr));
         EXPECT_EQ(loader.lines, tc.expected);
      }
   }
}

TEST(LevelLoader, NulByteEndsOnlyItsLine)
{
   // The length is given because the constructor would otherwise stop at the first NUL. The four
   // pieces have 4, 4, 5 and 4 bytes, which makes 17.
   const std::string text("A 1\0"
                          "B 2\nC \"x\0"
                          "D 4\n",
                          17);
   // A NUL acts like a line feed: "B 2" starts a new line after it, and the open quote before x is
   // closed by it.
   const std::vector<Line> expected = {L({"A", "1"}), L({"B", "2"}), L({"C", "x"}), L({"D", "4"})};

   RecordingLoader fromString;
   fromString.parseLevelLines(text, nullptr, false, "gen");
   EXPECT_EQ(fromString.lines, expected);

   TempDir dir;
   writeFile(dir.file("nul.level"), text);
   RecordingLoader fromFile;
   ASSERT_TRUE(fromFile.loadLevelFromFile(dir.file("nul.level").c_str(), false, nullptr));
   EXPECT_EQ(fromFile.lines, expected);

   // A C string ends at its NUL.
   RecordingLoader fromCString;
   fromCString.parseLevelLines(text.c_str(), nullptr, false, "gen");
   EXPECT_EQ(fromCString.lines, std::vector<Line>{L({"A", "1"})});
}

TEST(LevelLoader, WordAndLineLimits)
{
   // Words of 150 and 120 characters both exceed the limit of 99, one plain and one quoted, since
   // the two kinds must be cut alike.
   std::string longWord(150, 'w');
   std::string text = "Item " + longWord + " \"" + std::string(120, 'q') + "\"";
   for(int i = 0; i < 140; i++)
      text += " a" + std::to_string(i);
   // Words past the limit are still read as words: the quote and the comment below keep their
   // meaning.
   text += " \"dropped # still quoted\" z # comment\nNext\n";

   RecordingLoader loader;
   loader.parseLevelLines(text, nullptr, false, "gen");
   ASSERT_EQ(loader.lines.size(), 2u);
   const Line &line = loader.lines[0];
   // Three words come before a0, so a124 has index 127 and is the last of the 128 kept; a125 to
   // a139 and what follows are dropped. The size is asserted first because the checks below index
   // up to 127.
   ASSERT_EQ(line.words.size(), 128u);
   EXPECT_EQ(line.words[1], std::string(99, 'w'));
   // The cut-off tail of the long word is thrown away. If it were carried over as a word, it would
   // stand here instead of the quoted one.
   EXPECT_EQ(line.words[2], std::string(99, 'q'));
   EXPECT_EQ(line.words[3], "a0");
   EXPECT_EQ(line.words[127], "a124");
   EXPECT_EQ(loader.lines[1], L({"Next"}));
   for(U32 len : loader.wordLengths)
      EXPECT_LE(len, 99u);
}

TEST(LevelLoader, PassesDatabaseFlagAndFileName)
{
   TempDir dir;
   std::string path = dir.file("pass.level");
   writeFile(path, "A\nB\n");
   GridDatabase database;

   RecordingLoader loader;
   ASSERT_TRUE(loader.loadLevelFromFile(path.c_str(), true, &database));
   ASSERT_EQ(loader.lines.size(), 2u);
   // Both lines must get the same pointer, flag and path, so the values are passed with each line
   // and not just with the first. The file name is the full path as given to the loader.
   for(size_t i = 0; i < 2; i++) {
      EXPECT_EQ(loader.databases[i], &database);
      EXPECT_TRUE(loader.editorFlags[i]);
      EXPECT_EQ(loader.fileNames[i], path);
   }

   RecordingLoader text;
   // With parseLevelLines the name is passed on as given, and the text comes from the first
   // argument alone.
   text.parseLevelLines("C\n", &database, false, "levelgen.lua");
   ASSERT_EQ(text.lines.size(), 1u);
   EXPECT_EQ(text.databases[0], &database);
   EXPECT_FALSE(text.editorFlags[0]);
   EXPECT_EQ(text.fileNames[0], "levelgen.lua");
}

TEST(LevelLoader, UnopenableFileIsFalseAndSilent)
{
   TempDir dir;
   // Created before the loads, so that a message from any of the three failures would be caught.
   CapturedLog log;
   RecordingLoader loader;
   EXPECT_FALSE(loader.loadLevelFromFile(dir.file("absent.level").c_str(), false, nullptr));
   EXPECT_FALSE(loader.loadLevelFromFile(dir.path().c_str(), false, nullptr));  // a folder
   EXPECT_FALSE(loader.loadLevelFromFile(nullptr, false, nullptr));
   EXPECT_TRUE(loader.lines.empty());
   EXPECT_TRUE(log.lines.empty());
}

// Lines around the 4094-character limit, read from real files through the 4096-byte buffer.
TEST(LevelLoader, LongLinesAndChunkBoundaries)
{
   struct Case {
      const char *name;
      std::string text;
      size_t expectedLines;
      size_t expectedMessages;
   };
   const std::string tooLong = "A " + std::string(4998, 'x');  // 5000 characters
   // A line is cut after 4095 bytes, and each filled buffer gives one message. So 5000 is 4095 +
   // 905: two lines, plus B makes three. 4096 leaves one character as a line of its own. 4095
   // leaves only the line feed, an empty line that is not handled, hence two lines but still a
   // message. 10000 is 4095 + 4095 + 1810, which gives three lines and two messages.
   const std::vector<Case> cases = {
      {"a line of 5000 characters is two lines", tooLong + "\nB\n", 3, 1},
      {"a line of 4094 characters is whole", std::string(4094, 'y') + "\nB\n", 2, 0},
      {"a line of 4095 characters fills the buffer: reported, nothing left over", std::string(4095, 'y') + "\nB\n", 2,
       1},
      {"a line of 4096 characters is split", std::string(4096, 'y') + "\nB\n", 3, 1},
      {"a full-length line after an empty line at a chunk start",
       std::string(4094, 'a') + "\n\n" + std::string(4094, 'b') + "\nC\n", 3, 0},
      {"a line of 10000 characters", std::string(10000, 'z') + "\n", 3, 2},
   };

   TempDir dir;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      std::string path = dir.file("long.level");
      writeFile(path, c.text);
      // Made anew for each case, so the count covers the messages of this file only.
      CapturedLog log;
      RecordingLoader loader;
      ASSERT_TRUE(loader.loadLevelFromFile(path.c_str(), false, nullptr));
      EXPECT_EQ(loader.lines.size(), c.expectedLines);
      ASSERT_EQ(log.lines.size(), c.expectedMessages);
      for(const std::string &m : log.lines)
         EXPECT_EQ(m, "Load level ==> Some lines too long in file " + path + " (max len = 4094)\n");
   }

   // The 5000-character line: its first 4095 bytes and the rest.
   writeFile(dir.file("split.level"), tooLong + "\nB\n");
   RecordingLoader loader;
   ASSERT_TRUE(loader.loadLevelFromFile(dir.file("split.level").c_str(), false, nullptr));
   ASSERT_EQ(loader.lines.size(), 3u);
   // The first piece holds "A " and 4093 of the x characters, cut to a word of 99. The other 905
   // become the first word of the next line, and are cut the same way.
   EXPECT_EQ(loader.lines[0].words, (std::vector<std::string>{"A", std::string(99, 'x')}));
   EXPECT_EQ(loader.lines[1].words, std::vector<std::string>{std::string(99, 'x')});
   EXPECT_EQ(loader.lines[2].words, std::vector<std::string>{"B"});
}

// A file of many chunks: every line arrives once, whole and in order, whatever chunk it falls in.
TEST(LevelLoader, LargeFileAcrossChunks)
{
   std::string text;
   std::vector<Line> expected;
   for(int i = 0; i < 3000; i++) {
      // The padding runs from 0 to 60 blanks, for example 7 for i = 1 and 2 for i = 9, so that
      // chunk boundaries fall at varying places within the lines. Blanks between words do not
      // change the expected result.
      std::string pad(size_t(i * 7 % 61), ' ');
      std::string n = std::to_string(i);
      text += "Item!" + n + pad + " " + n + " \"quoted " + n + "\"" + pad + " # c\n";
      // These extra lines add no expected entry, so a comment cut by a chunk boundary and read as
      // words would break the comparison.
      if(i % 17 == 0)
         text += "# comment line " + n + "\n\n";
      expected.push_back(L({"Item", n, "quoted " + n}, i));
   }
   // Guards the purpose of the test: with a shorter text, few lines would meet the end of a
   // 4096-byte buffer.
   ASSERT_GT(text.size(), 20u * 4096u);

   TempDir dir;
   // The carriage returns add a byte per line, which moves the chunk boundaries to other places
   // than in the first pass.
   for(bool crlf : {false, true}) {
      SCOPED_TRACE(crlf ? "CRLF" : "LF");
      std::string path = dir.file("big.level");
      writeFile(path, crlf ? withCrLf(text) : text);
      CapturedLog log;
      RecordingLoader loader;
      ASSERT_TRUE(loader.loadLevelFromFile(path.c_str(), false, nullptr));
      EXPECT_EQ(loader.lines, expected);
      EXPECT_TRUE(log.lines.empty());
   }
}

// A handler that throws (a malformed line) loses only its own line.
TEST(LevelLoader, ThrowingHandlerLosesOnlyItsLine)
{
   CapturedLog log;
   RecordingLoader loader;
   loader.throwOn = "Bad";
   loader.parseLevelLines("A 1\nBad 2\nC 3\n", nullptr, false, "x.level");
   EXPECT_EQ(loader.lines, (std::vector<Line>{L({"A", "1"}), L({"C", "3"})}));
   // The exception does not reach the caller but is turned into one error message, which must name
   // the source and carry the exception's text.
   ASSERT_EQ(log.lines.size(), 1u);
   EXPECT_NE(log.lines[0].find("x.level"), std::string::npos);
   EXPECT_NE(log.lines[0].find("bad arguments"), std::string::npos);
}

// A handler may parse generated text of its own (a level generator adding lines) while its own
// words are still in use.
TEST(LevelLoader, NestedParseLeavesOuterWordsIntact)
{
   class NestingLoader : public RecordingLoader {
   public:
      std::vector<std::string> outerAfter;
      void processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                                const std::string &levelFileName) override
      {
         if(std::string(argv[0]) == "Generate") {
            // Enters the parser again on the same object, while the outer call still waits for
            // this handler. Words kept in a buffer shared by both calls would be overwritten here.
            // The inner line comes back to this same override and goes on to the base class, as
            // its first word is not "Generate".
            parseLevelLines("Inner x y\n", database, inEditor, levelFileName);
            // Read only after the inner parse, because that is when damage to the outer words
            // would show.
            for(U32 i = 0; i < argc; i++)
               outerAfter.push_back(argv[i]);
            return;
         }
         RecordingLoader::processLevelLoadLine(argc, id, argv, database, inEditor, levelFileName);
      }
   };

   NestingLoader loader;
   loader.parseLevelLines("Generate one two\nAfter\n", nullptr, false, "gen");
   EXPECT_EQ(loader.outerAfter, (std::vector<std::string>{"Generate", "one", "two"}));
   // "Generate" is missing because its branch returns without recording. "After" shows that the
   // outer parse goes on at its own next line.
   EXPECT_EQ(loader.lines, (std::vector<Line>{L({"Inner", "x", "y"}), L({"After"})}));
}

}  // namespace
