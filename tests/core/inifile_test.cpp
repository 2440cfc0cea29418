/*
 * Tests IniFile against real files and in memory. The read tests write text to a folder of their
 * own, read it with readFile and look at the sections, keys and comments that were kept. The write
 * tests compare toText and the bytes left by writeFile with exact expected text, often reading the
 * result back to show that nothing changed on the way. The edit tests work mostly on objects built
 * in memory, and check that names and values are cleaned so that they cannot add lines to the
 * file. Expected strings here fix the file format, so a change to the reader must be matched in
 * the writer and in both sets of tests.
 */
#include "core/IniFile.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Orv;

namespace {

// Gives a test its own folder, whose contents go with it when the object leaves scope. Keep it
// alive until the last file check, and pass it by reference: a copy would hold the same path and
// remove the folder when the copy is destroyed.
class TempDir {
public:
   TempDir()
   {
      // mkdtemp replaces the six X characters in place, so this has to be a writable array and not
      // a pointer to a literal.
      char templ[] = "/tmp/plaxor_inifile_XXXXXX";
      char *made = mkdtemp(templ);
      EXPECT_NE(made, nullptr);
      mPath = made ? made : "/tmp";
   }
   ~TempDir() { std::system(("rm -rf '" + mPath + "'").c_str()); }
   std::string file(const std::string &name) const { return mPath + "/" + name; }
   const std::string &path() const { return mPath; }

private:
   std::string mPath;
};

// Replaces whatever the file held, which lets the read cases share one file name. The stream
// closes on return, so the text is in the file before an IniFile opens it. Binary mode keeps
// carriage returns and line feeds as given.
void writeText(const std::string &path, const std::string &text)
{
   std::ofstream out(path, std::ios::binary);
   out << text;
}

// Returns the whole file unchanged. A file that cannot be opened gives an empty string, so a
// comparison with expected text fails instead of passing by accident.
std::string readText(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream ss;
   ss << in.rdbuf();
   return ss.str();
}

// One row of the read table. fileText is a plain C string and ends at its first zero byte, so a
// case cannot contain one. check gets a const IniFile and can use just the const getters.
struct ReadCase {
   const char *name;
   const char *fileText;
   std::function<void(const IniFile &)> check;
};

}  // namespace

// Each case writes a real file, reads it with a fresh IniFile and checks what was kept.
TEST(IniFileRead, Cases)
{
   const std::vector<ReadCase> cases = {
      {"blanks around equals and a comment", "[Host]\nMaxPlayers = 16 \n; a comment\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getValue("Host", "MaxPlayers"), "16");
          EXPECT_EQ(ini.getSectionCommentCount("Host"), 1);
          // The blank after the semicolon is kept, unlike the blanks around a key or value. The
          // writer puts the semicolon back directly before the text, so the line comes out as it
          // went in.
          EXPECT_EQ(ini.getSectionComment("Host", 0), " a comment");
          EXPECT_EQ(ini.getKeyCount(ini.findSection("Host")), 1);
       }},
      {"value keeps later equals signs", "[S]\nkey=a=b=c\n",
       [](const IniFile &ini) { EXPECT_EQ(ini.getValue("S", "key"), "a=b=c"); }},
      {"blanks inside brackets are part of the name", "[ Host ]\nA=1\n[Host]\nA=2\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getSectionCount(), 2);
          EXPECT_EQ(ini.getSectionName(0), " Host ");
          EXPECT_EQ(ini.getValue(" Host ", "A"), "1");
          EXPECT_EQ(ini.getValue("Host", "A"), "2");
       }},
      {"a two-character line is dropped even with an equals sign", "[S]\na=\nbb=1\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.findKey(ini.findSection("S"), "a"), -1);
          EXPECT_EQ(ini.getValue("S", "bb"), "1");
          // The file has three lines, but the dropped "a=" is not counted: "[S]" and "bb=1" make
          // two.
          EXPECT_EQ(ini.getLineCount(), 2);
       }},
      {"comments before the first section are header comments", ";one\n#two\n[S]\n;three\nk=v\n",
       [](const IniFile &ini) {
          // ASSERT, because the next two lines index the list and would run past its end if it
          // were shorter. A failure leaves the lambda, not the whole test, so the remaining cases
          // still run.
          ASSERT_EQ(ini.getHeaderCommentCount(), 2);
          EXPECT_EQ(ini.getHeaderComments()[0], "one");
          EXPECT_EQ(ini.getHeaderComments()[1], "two");
          EXPECT_EQ(ini.getSectionCommentCount("S"), 1);
       }},
      {"yes in any case is true; 1 and true are false", "[B]\na=YeS\nb=1\nc=true\nd=yes\n",
       [](const IniFile &ini) {
          EXPECT_TRUE(ini.getYesNoValue("B", "a", false));
          // The default is true here to show that it plays no part once the key exists: any text
          // other than yes gives false. The default counts when the key is missing, as the last
          // two checks show.
          EXPECT_FALSE(ini.getYesNoValue("B", "b", true));
          EXPECT_FALSE(ini.getYesNoValue("B", "c", true));
          EXPECT_TRUE(ini.getYesNoValue("B", "d", false));
          EXPECT_TRUE(ini.getYesNoValue("B", "missing", true));
          EXPECT_FALSE(ini.getYesNoValue("B", "missing", false));
       }},
      {"integers read as atoi does", "[N]\na=12abc\nb=abc\nc=  -7\nd=99999999999\ne=+3\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getIntValue("N", "a", 5), 12);
          // A key that is present but holds no number gives 0, not the default 5. The default is
          // for a missing key or section.
          EXPECT_EQ(ini.getIntValue("N", "b", 5), 0);
          EXPECT_EQ(ini.getIntValue("N", "c", 5), -7);
          // 99999999999 does not fit in 32 bits, so the expected result is the largest signed
          // value, 2147483647, and not a wrapped number.
          EXPECT_EQ(ini.getIntValue("N", "d", 5), 2147483647);
          EXPECT_EQ(ini.getIntValue("N", "e", 5), 3);
          EXPECT_EQ(ini.getIntValue("N", "missing", -42), -42);
          EXPECT_EQ(ini.getIntValue("Nope", "a", 8), 8);
       }},
      {"reals read as atof does", "[F]\na=1.5x\nb=junk\nc=-0.25\n",
       [](const IniFile &ini) {
          EXPECT_DOUBLE_EQ(ini.getFloatValue("F", "a", 9), 1.5);
          EXPECT_DOUBLE_EQ(ini.getFloatValue("F", "b", 9), 0.0);
          EXPECT_DOUBLE_EQ(ini.getFloatValue("F", "c", 9), -0.25);
          EXPECT_DOUBLE_EQ(ini.getFloatValue("F", "missing", 2.5), 2.5);
       }},
      {"keys differing in case are one key; last value, first spelling", "[S]\nMyKey=1\nMYKEY=2\n",
       [](const IniFile &ini) {
          S32 s = ini.findSection("s");
          EXPECT_EQ(ini.getKeyCount(s), 1);
          // The second line replaces the value but not the stored name, so writing this section
          // back would give "MyKey=2".
          EXPECT_EQ(ini.getKeyName(s, 0), "MyKey");
          EXPECT_EQ(ini.getValue("S", "mykey"), "2");
       }},
      {"first special character decides", "[S]\nnote; a=b\nkey=[x] and ; and #\n",
       [](const IniFile &ini) {
          // In "note; a=b" the semicolon comes before the equals sign, so the line is a comment:
          // "note" is lost and " a=b" is kept. In the other line the equals sign comes first, so
          // the bracket, semicolon and hash after it are plain value text.
          EXPECT_EQ(ini.getKeyCount(ini.findSection("S")), 1);
          EXPECT_EQ(ini.getValue("S", "key"), "[x] and ; and #");
          ASSERT_EQ(ini.getSectionCommentCount("S"), 1);
          EXPECT_EQ(ini.getSectionComment("S", 0), " a=b");
       }},
      {"carriage returns before line ends are dropped", "[S]\r\nk=v\r\n;c\r\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getSectionName(0), "S");
          EXPECT_EQ(ini.getValue("S", "k"), "v");
          EXPECT_EQ(ini.getSectionComment("S", 0), "c");
       }},
      {"a lone carriage return ends a line", "[S]\rk=v\r;c\r\rlast=1\r",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getSectionCount(), 1);
          EXPECT_EQ(ini.getSectionName(0), "S");
          EXPECT_EQ(ini.getValue("S", "k"), "v");
          // The two carriage returns before this key make an empty line between them, which is
          // skipped without disturbing the current section.
          EXPECT_EQ(ini.getValue("S", "last"), "1");
          ASSERT_EQ(ini.getSectionCommentCount("S"), 1);
          EXPECT_EQ(ini.getSectionComment("S", 0), "c");
          EXPECT_EQ(ini.getHeaderCommentCount(), 0);
       }},
      {"line ends mixed in one file", "[S]\r\na=1\rb=2\nc=3\r\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getValue("S", "a"), "1");
          EXPECT_EQ(ini.getValue("S", "b"), "2");
          EXPECT_EQ(ini.getValue("S", "c"), "3");
          EXPECT_EQ(ini.getKeyCount(0), 3);
       }},
      {"key lines before any section go to the unnamed section", "k=v\n[S]\nk=w\n",
       [](const IniFile &ini) {
          // The unnamed section is created by the first key line, before "[S]" is seen, so it has
          // index 0. The same key name in both sections holds separate values.
          EXPECT_EQ(ini.getSectionName(0), "");
          EXPECT_EQ(ini.getValue("", "k"), "v");
          EXPECT_EQ(ini.getValue("S", "k"), "w");
       }},
      {"a repeated header continues its section; header without ] ignored",
       "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n[C\nw=4\n",
       [](const IniFile &ini) {
          EXPECT_EQ(ini.getSectionCount(), 2);
          // "[a]" matches "[A]" without regard to case and adds to it, so z lands in the first
          // section and the first spelling of the name stays.
          EXPECT_EQ(ini.getSectionName(0), "A");
          EXPECT_EQ(ini.getValue("A", "z"), "3");
          EXPECT_EQ(ini.getValue("A", "w"), "4");   // current section is still [a]
       }},
      {"section name runs to the last ]", "[a]b] trailing\nk=1\n",
       [](const IniFile &ini) { EXPECT_EQ(ini.getSectionName(0), "a]b"); }},
      {"lines without special characters are ignored", "[S]\njust words\nk=v\n",
       [](const IniFile &ini) { EXPECT_EQ(ini.getKeyCount(0), 1); }},
      {"last line without a line end is read", "[S]\nk=v",
       [](const IniFile &ini) { EXPECT_EQ(ini.getValue("S", "k"), "v"); }},
      {"tabs are not trimmed, blanks are", "[S]\n\tk\t = \tv\t \n",
       [](const IniFile &ini) { EXPECT_EQ(ini.getValue("S", "\tk\t"), "\tv\t"); }},
   };

   TempDir dir;
   for(const ReadCase &c : cases) {
      // The checks sit in lambdas far from this loop, so the trace adds the case name to a failure
      // message.
      SCOPED_TRACE(c.name);
      const std::string path = dir.file("case.ini");
      writeText(path, c.fileText);
      IniFile ini(path);
      ini.readFile();
      c.check(ini);
   }
}

TEST(IniFileRead, MissingFileAddsNothing)
{
   IniFile ini("/nonexistent/folder/plaxor.ini");
   ini.readFile();
   EXPECT_EQ(ini.getSectionCount(), 0);
   EXPECT_EQ(ini.getHeaderCommentCount(), 0);
   EXPECT_EQ(ini.getValue("Host", "MaxPlayers", "dflt"), "dflt");
}

TEST(IniFileRead, ReadingAddsToWhatIsHeld)
{
   TempDir dir;
   writeText(dir.file("a.ini"), "[S]\nk=file\n");
   IniFile ini(dir.file("a.ini"));
   // "own" is not in the file and must survive the read. "k" is in both places, and there the
   // file's value replaces the one set in memory.
   ini.setValue("S", "own", "mine");
   ini.setValue("S", "k", "memory");
   ini.readFile();
   EXPECT_EQ(ini.getValue("S", "own"), "mine");
   EXPECT_EQ(ini.getValue("S", "k"), "file");
}

TEST(IniFileWrite, FormatAndRoundTrip)
{
   TempDir dir;
   // This text is already in the writer's own layout: header comments, an empty line, then for
   // each section its header, comments, keys and a closing empty line. Input laid out in another
   // way would still be read, but would not compare equal below. "cc=" has three characters, so it
   // escapes the rule that drops two-character lines such as "a=".
   const std::string text =
      ";header one\n"
      ";\n"
      "\n"
      "[First]\n"
      ";comment\n"
      "; \n"
      "a=1\n"
      "b=x=y\n"
      "\n"
      "[Second]\n"
      "cc=\n"
      "\n";
   writeText(dir.file("in.ini"), text);
   IniFile ini(dir.file("in.ini"));
   ini.readFile();
   EXPECT_EQ(ini.getHeaderCommentCount(), 2);   // the bare ";" line is an empty comment
   // "; " is just two characters long but still counts, as a comment holding one blank. The length
   // rule that drops "a=" does not apply to comments.
   EXPECT_EQ(ini.getSectionCommentCount("First"), 2);
   EXPECT_EQ(ini.toText(), text);

   // Changing the path sends the output to a new file, so the comparison below cannot pass by
   // reading the untouched input.
   ini.setPath(dir.file("out.ini"));
   ASSERT_TRUE(ini.writeFile());
   EXPECT_EQ(readText(dir.file("out.ini")), text);
}

// Keys before any section are written where they read back as they were: first, with no header
// line, their comments where the reader puts them back in their section.
TEST(IniFileWrite, KeysBeforeAnySectionReadBackAsTheyWere)
{
   TempDir dir;
   writeText(dir.file("in.ini"), ";intro\nTop=1\n;about the second\nSecond=2\n[S]\nk=v\n");
   IniFile ini(dir.file("in.ini"));
   ini.readFile();
   // The unnamed section has no header line, so its comment must follow its first key. Written
   // before "Top=1", ";about the second" would be read back as a second header comment, because a
   // comment joins this section once a key line has created it. Named sections have their header
   // line for that and put comments ahead of all keys.
   const std::string written = ";intro\n\nTop=1\n;about the second\nSecond=2\n\n[S]\nk=v\n\n";
   EXPECT_EQ(ini.toText(), written);
   ini.setPath(dir.file("out.ini"));
   ASSERT_TRUE(ini.writeFile());

   IniFile again(dir.file("out.ini"));
   again.readFile();
   // The written text has to be a fixed point: reading and writing it again gives the same bytes,
   // so repeated saves do not shift comments or add empty lines.
   EXPECT_EQ(again.toText(), written);
   ASSERT_EQ(again.getHeaderCommentCount(), 1);
   EXPECT_EQ(again.getHeaderComments()[0], "intro");
   ASSERT_EQ(again.getSectionCommentCount(""), 1);
   EXPECT_EQ(again.getSectionComment("", 0), "about the second");
   EXPECT_EQ(again.getValue("", "Top"), "1");
   EXPECT_EQ(again.getValue("", "Second"), "2");
   EXPECT_EQ(again.getValue("S", "k"), "v");

   // Set in memory after the named sections, they are still written first.
   IniFile late("unused");
   late.setValue("S", "k", "v");
   late.setValue("", "Top", "1");
   // The unnamed section was added second, yet has to come first: after "[S]", the line "Top=1"
   // would be read back as a key of S.
   EXPECT_EQ(late.toText(), "Top=1\n\n[S]\nk=v\n\n");
}

TEST(IniFileWrite, NoHeaderMeansNoLeadingEmptyLine)
{
   IniFile ini("unused");
   ini.setValue("S", "k", "v");
   // The empty line that separates header comments from the sections is written when there are
   // such comments. Without them the text starts directly with the section.
   EXPECT_EQ(ini.toText(), "[S]\nk=v\n\n");
}

TEST(IniFileWrite, CommentsOfASectionComeBeforeItsKeys)
{
   TempDir dir;
   writeText(dir.file("in.ini"), "[S]\nk=v\n;late comment\n");
   IniFile ini(dir.file("in.ini"));
   ini.readFile();
   // Where a comment stood among the keys is not remembered, so one that followed "k=v" moves up
   // under the section header.
   EXPECT_EQ(ini.toText(), "[S]\n;late comment\nk=v\n\n");
}

TEST(IniFileWrite, FileModeIsOwnerOnlyAndReplacesOldFile)
{
   TempDir dir;
   const std::string path = dir.file("plaxor.ini");
   writeText(path, "old");
   // The old file starts with wider permissions, so the 0600 expected below shows that its mode is
   // not carried over to the new one.
   chmod(path.c_str(), 0644);
   IniFile ini(path);
   ini.setValue("S", "k", "v");
   ASSERT_TRUE(ini.writeFile());
   struct stat info;
   ASSERT_EQ(stat(path.c_str(), &info), 0);
   // The mask keeps the permission bits and removes the file type, which st_mode also holds.
   EXPECT_EQ(info.st_mode & 0777, 0600u);
   EXPECT_EQ(readText(path), "[S]\nk=v\n\n");
   // No temporary file is left behind.
   std::vector<std::string> leftovers;
   // The -A option lists names that start with a dot but leaves out the folder's own two entries,
   // so a hidden temporary file would be counted too.
   FILE *ls = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
   char line[256];
   while(fgets(line, sizeof(line), ls))
      leftovers.push_back(line);
   pclose(ls);
   EXPECT_EQ(leftovers.size(), 1u);
}

TEST(IniFileWrite, FailureIsReportedAndOldFileKept)
{
   TempDir dir;
   IniFile missingFolder(dir.file("no/such/folder/plaxor.ini"));
   missingFolder.setValue("S", "k", "v");
   // None of the parent folders exist. The call returns false and does not create them, which the
   // entry count further down also confirms.
   EXPECT_FALSE(missingFolder.writeFile());

   // The path names a folder: the rename fails, the folder stays, no temporary file is left.
   const std::string folder = dir.file("taken");
   mkdir(folder.c_str(), 0700);
   IniFile onFolder(folder);
   onFolder.setValue("S", "k", "v");
   EXPECT_FALSE(onFolder.writeFile());
   struct stat info;
   ASSERT_EQ(stat(folder.c_str(), &info), 0);
   EXPECT_TRUE(S_ISDIR(info.st_mode));
   FILE *ls = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
   char line[256];
   int entries = 0;
   while(fgets(line, sizeof(line), ls))
      entries++;
   pclose(ls);
   // The one entry is the folder "taken". A temporary file, or a folder "no" made by the first
   // attempt, would raise the count.
   EXPECT_EQ(entries, 1);

   // Permission bits do not stop root, so the write below would succeed. The skip returns from the
   // test here, after the checks above have already run.
   if(geteuid() == 0)
      GTEST_SKIP() << "root may write into a read-only folder";
   const std::string sub = dir.file("ro");
   mkdir(sub.c_str(), 0700);
   writeText(sub + "/plaxor.ini", "[Old]\nk=1\n");
   // Without write permission on the folder no file can be created in it or renamed into it, even
   // though the old file itself could be opened for writing.
   chmod(sub.c_str(), 0500);
   IniFile ini(sub + "/plaxor.ini");
   ini.setValue("New", "k", "2");
   EXPECT_FALSE(ini.writeFile());
   EXPECT_EQ(readText(sub + "/plaxor.ini"), "[Old]\nk=1\n");
   // Gives the write permission back, as the folder's contents could not be removed at the end of
   // the test without it. The checks before it use EXPECT so that a failure still reaches this
   // line.
   chmod(sub.c_str(), 0700);
}

TEST(IniFileWrite, LongLinesAreWrittenWhole)
{
   TempDir dir;
   // Far longer than a typical fixed line buffer. The value and the comment are compared in full
   // after a round trip, so a cut or a split in either the writer or the reader shows up.
   const std::string longValue(100000, 'x');
   IniFile ini(dir.file("long.ini"));
   ini.setValue("S", "k", longValue);
   ini.addSectionComment("S", std::string(5000, 'c'));
   ASSERT_TRUE(ini.writeFile());
   IniFile back(dir.file("long.ini"));
   back.readFile();
   EXPECT_EQ(back.getValue("S", "k"), longValue);
   EXPECT_EQ(back.getSectionComment("S", 0), std::string(5000, 'c'));
}

TEST(IniFileEdit, SectionsAndKeys)
{
   IniFile ini("unused");
   // addSection returns the index of the new section, or -1 when the name is already held in any
   // case.
   EXPECT_EQ(ini.addSection("Host"), 0);
   EXPECT_EQ(ini.addSection("host"), -1);   // exists already: nothing changes
   EXPECT_EQ(ini.getSectionCount(), 1);
   EXPECT_EQ(ini.getSectionName(0), "Host");
   EXPECT_EQ(ini.getSectionName(1), "");
   EXPECT_EQ(ini.getSectionName(-1), "");

   // The last argument says whether a missing key or section may be created. With false the call
   // fails and leaves nothing behind, which the key count and findSection confirm.
   EXPECT_FALSE(ini.setValue("Host", "Missing", "1", false));
   EXPECT_FALSE(ini.setValue("NoSection", "Missing", "1", false));
   EXPECT_EQ(ini.getKeyCount(0), 0);
   EXPECT_EQ(ini.findSection("NoSection"), -1);

   EXPECT_TRUE(ini.setValue("Host", "Name", "a", true));
   // Creation is not allowed here either, but "HOST" and "name" match what exists, so the value
   // changes while the key keeps its first spelling.
   EXPECT_TRUE(ini.setValue("HOST", "name", "b", false));
   EXPECT_EQ(ini.getValue("Host", "Name"), "b");
   EXPECT_EQ(ini.getKeyName("Host", 0), "Name");
   // An index out of range is an ordinary answer, not an error: names come back empty, counts as 0
   // and searches as -1.
   EXPECT_EQ(ini.getKeyName(0, 1), "");
   EXPECT_EQ(ini.getKeyName(5, 0), "");
   EXPECT_EQ(ini.getKeyCount(7), 0);
   EXPECT_EQ(ini.findKey(3, "Name"), -1);

   EXPECT_TRUE(ini.setIntValue("Host", "Int", -12));
   EXPECT_TRUE(ini.setFloatValue("Host", "Real", 0.5));
   EXPECT_TRUE(ini.setYesNoValue("Host", "Flag", true));
   EXPECT_EQ(ini.getValue("Host", "Int"), "-12");
   // Reals are stored with six decimals, so 0.5 becomes "0.500000".
   EXPECT_EQ(ini.getValue("Host", "Real"), "0.500000");
   EXPECT_EQ(ini.getValue("Host", "Flag"), "Yes");
   EXPECT_EQ(ini.getValueAt(0, "Flag"), "Yes");
   EXPECT_EQ(ini.getValueAt(9, "Flag", "d"), "d");

   EXPECT_TRUE(ini.deleteValue("host", "INT"));
   EXPECT_FALSE(ini.deleteValue("host", "INT"));
   EXPECT_FALSE(ini.deleteValue("nope", "Name"));
   EXPECT_EQ(ini.getValue("Host", "Int", "gone"), "gone");

   EXPECT_TRUE(ini.deleteSection("HOST"));
   EXPECT_FALSE(ini.deleteSection("Host"));
   EXPECT_EQ(ini.getSectionCount(), 0);
}

TEST(IniFileEdit, ListsAndComments)
{
   IniFile ini("unused");
   ini.setValue("L", "Other", "kept");
   // Stores the values under the name with a number added, counting from 0. The empty second value
   // still takes its number, so "c" becomes Server2 and not Server1.
   EXPECT_TRUE(ini.setAllValues("L", "Server", {"a", "", "c"}));
   EXPECT_EQ(ini.getValue("L", "Server0"), "a");
   EXPECT_EQ(ini.getValue("L", "Server2"), "c");

   std::vector<std::string> values;
   ini.getAllValues("l", values);
   // Values come in the order the keys were added, starting with the unrelated "Other". Server1 is
   // left out here because it is empty, yet getAllKeys below still lists it.
   EXPECT_EQ(values, (std::vector<std::string>{"kept", "a", "c"}));   // empty values skipped
   values.clear();
   ini.getAllValues("missing", values);
   // An unknown name and an index out of range add nothing to the list.
   ini.getAllValues(42, values);
   EXPECT_TRUE(values.empty());

   std::vector<std::string> keys;
   ini.getAllKeys(0, keys);
   EXPECT_EQ(keys, (std::vector<std::string>{"Other", "Server0", "Server1", "Server2"}));

   EXPECT_FALSE(ini.addSectionComment("New", "x", false));
   EXPECT_EQ(ini.findSection("New"), -1);
   EXPECT_TRUE(ini.addSectionComment("New", "x", true));
   EXPECT_TRUE(ini.addSectionComment("L", "y"));
   EXPECT_EQ(ini.getSectionCommentCount("new"), 1);
   EXPECT_EQ(ini.getSectionCommentCount("missing"), 0);
   EXPECT_FALSE(ini.deleteSectionComments(5));
   // Index 1 is "New", since "L" was created first. "L" keeps its comment until all of them are
   // deleted below.
   EXPECT_TRUE(ini.deleteSectionComments(1));
   EXPECT_EQ(ini.getSectionCommentCount("New"), 0);
   EXPECT_TRUE(ini.deleteAllSectionComments());
   EXPECT_EQ(ini.getSectionCommentCount("L"), 0);

   ini.addHeaderComment("h");
   EXPECT_EQ(ini.getHeaderCommentCount(), 1);
   ini.deleteHeaderComments();
   EXPECT_EQ(ini.getHeaderCommentCount(), 0);
}

TEST(IniFileEdit, CaseSensitiveWhenAsked)
{
   IniFile ini("unused");
   // Set before any key is added, so that "S" and "s" become two sections instead of the second
   // call overwriting the first.
   ini.setCaseInsensitive(false);
   ini.setValue("S", "Key", "1");
   ini.setValue("s", "key", "2");
   EXPECT_EQ(ini.getSectionCount(), 2);
   EXPECT_EQ(ini.getValue("S", "key", "none"), "none");
   EXPECT_EQ(ini.getValue("S", "Key"), "1");
}

// Outside text (server names, descriptions, saved-password keys) can never break a line or start
// a section or comment, whatever it holds.
TEST(IniFileEdit, OutsideTextCannotChangeTheFileStructure)
{
   struct Case {
      const char *key;
      const char *value;
      const char *storedKey;
      const char *storedValue;
   };
   // Keys lose the opening bracket, semicolon, hash and equals sign, then the blanks left at their
   // ends: "  [ ;# key=with=equals" ends as "keywithequals". A closing bracket stays, as it does
   // not decide a line's kind. Values lose line ends and control characters such as \x7f, but keep
   // tabs and the marks, which are harmless after the first equals sign.
   const std::vector<Case> cases = {
      {"[Evil]", "x\n[Settings]\nLastPassword=owned", "Evil]", "x[Settings]LastPassword=owned"},
      {";comment", "v\r\n", "comment", "v"},
      {"#hash", "v", "hash", "v"},
      {"  [ ;# key=with=equals", "v", "keywithequals", "v"},
      {"Plain Server", "tab\tkept\x7f", "Plain Server", "tab\tkept"},
      {"a\nb", "ok", "ab", "ok"},
      // The marks are dropped wherever they stand: the first of them decides a line's kind.
      {"my[Host]", "v", "myHost]", "v"},
      {"Joe;s #1", "v", "Joes 1", "v"},
   };

   TempDir dir;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.key);
      IniFile ini(dir.file("clean.ini"));
      ini.setValue("SavedServerPasswords", c.key, c.value);
      ASSERT_EQ(ini.getKeyCount(0), 1);
      EXPECT_EQ(ini.getKeyName(0, 0), c.storedKey);
      // Lookup cleans the name in the same way as storing does, so callers can keep using the raw
      // name. If the two ever differed, a saved value could no longer be found or deleted by the
      // name it was saved under.
      EXPECT_EQ(ini.getValue("SavedServerPasswords", c.key), c.storedValue);   // same name finds it
      ASSERT_TRUE(ini.writeFile());

      IniFile back(dir.file("clean.ini"));
      back.readFile();
      // A single section and a single key after the round trip show that a value such as
      // "x\n[Settings]\n..." stayed on its own line and opened no section.
      EXPECT_EQ(back.getSectionCount(), 1);
      EXPECT_EQ(back.getKeyCount(0), 1);
      EXPECT_EQ(back.getSectionCommentCount("SavedServerPasswords"), 0);
      EXPECT_EQ(back.getValue("SavedServerPasswords", c.key), c.storedValue);
      EXPECT_TRUE(back.deleteValue("SavedServerPasswords", c.key));
   }

   // A key that cleaning would leave empty is refused, so no line "=value" is ever written.
   for(const char *key : {"\x01\x02", "\n", "\r\n\x7f", "[;#=", " \x03 "}) {
      // These keys hold control characters, and PrintToString shows them as escapes in the failure
      // message.
      SCOPED_TRACE(testing::PrintToString(std::string(key)));
      IniFile ini(dir.file("refused.ini"));
      EXPECT_FALSE(ini.setValue("SavedServerPasswords", key, "pw"));
      // The key is refused before its section is created, so a failed call leaves no empty section
      // either.
      EXPECT_EQ(ini.getSectionCount(), 0);
      EXPECT_EQ(ini.toText().find("="), std::string::npos);
   }

   IniFile ini("unused");
   ini.addHeaderComment("one\ntwo");
   // A comment loses its line ends but may keep brackets, because the semicolon written before it
   // comes first and makes the whole line a comment.
   ini.addSectionComment("S", "three\r\n[four]");
   ini.addSection("Bad\nName");
   EXPECT_EQ(ini.toText(), ";onetwo\n\n[S]\n;three[four]\n\n[BadName]\n\n");
}

// The settings file is written back where it is read: a link or a pipe at its name is neither read
// nor written (and a pipe never hangs the program); each is refused with the file's name.
TEST(IniFileLinksAndPipes, RefusedWithTheirNameAndLeftAsTheyAre)
{
   // Collects logged text in one string. The checks search it for a part, so other messages around
   // the expected one do not matter.
   struct Capture : Wexor::LogConsumer {
      std::string text;
      void output(const char *t) override { text += t; }
   };
   TempDir dir;
   const std::string target = dir.file("real.ini");
   writeText(target, "[S]\nk=target\n");
   const std::string link = dir.file("plaxor.ini");
   ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
   const std::string fifo = dir.file("fifo.ini");
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

   struct Case {
      std::string path;
      std::string problem;
   };
   for(const Case &c : {Case{link, link + " is a symbolic link"}, Case{fifo, fifo + " is not a regular file"}}) {
      SCOPED_TRACE(c.path);
      Capture log;
      IniFile ini(c.path);
      // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
      // that opened it without checking first would block this test for good.
      ini.readFile();
      EXPECT_EQ(ini.getSectionCount(), 0);
      EXPECT_NE(log.text.find("Could not read file " + c.path + ": " + c.problem), std::string::npos) << log.text;
      // Puts something in memory to write, so that a write through the link would replace the
      // target's text and be caught after the loop.
      ini.setValue("S", "k", "written");
      EXPECT_FALSE(ini.writeFile());
      EXPECT_NE(log.text.find("Could not write file " + c.path + ": " + c.problem), std::string::npos) << log.text;
   }
   EXPECT_EQ(readText(target), "[S]\nk=target\n");
   struct stat st {};
   // lstat looks at the link itself, where stat would follow it to the target. A save that renamed
   // a new file over the link would leave a regular file here.
   ASSERT_EQ(lstat(link.c_str(), &st), 0);
   EXPECT_TRUE(S_ISLNK(st.st_mode));
   ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
   EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(IniFileGlobals, BothInstancesStartWithTheDummyPath)
{
   // Both objects are shared by the whole program, so this holds as long as no other test in the
   // same process changes their path.
   EXPECT_EQ(settingsIniFile.getPath(), "dummy");
   EXPECT_EQ(joystickPresetsIniFile.getPath(), "dummy");
   EXPECT_TRUE(settingsIniFile.isCaseInsensitive());
}
