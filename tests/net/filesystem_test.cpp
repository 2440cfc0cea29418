// The platform's file layer against what may stand at a name: plain files, symbolic links, FIFOs,
// folders and devices in a temporary folder. A FIFO must never hang a call (no reader or writer is
// ever attached here), and a link or FIFO is left exactly as it was.
#include "net/platform/FileSystem.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Wexor;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

// A new value here also needs an entry in everyStanding, the matching entry in the expected kinds
// of KindsAtTheName, and a case in place and standingName; refusal treats a value it does not list
// as writable.
enum class Standing { Missing, Regular, LinkToFile, DanglingLink, Fifo, Folder };

const char *standingName(Standing s)
{
   switch(s) {
   case Standing::Missing: return "missing";
   case Standing::Regular: return "regular";
   case Standing::LinkToFile: return "link to a file";
   case Standing::DanglingLink: return "dangling link";
   case Standing::Fifo: return "fifo";
   case Standing::Folder: return "folder";
   }
   // Reached only by a value outside the enumerators, since each of them returns above.
   return "?";
}

/// Puts the thing at dir/name; a link points at dir/target, which holds "target text".
std::string place(const TempDir &dir, Standing s, const std::string &name = "file")
{
   std::string path = dir.file(name);
   std::string target = dir.file("target");
   switch(s) {
   case Standing::Missing: break;
   case Standing::Regular: writeFile(path, "old text"); break;
   case Standing::LinkToFile:
      writeFile(target, "target text");
      // EXPECT and not ASSERT: the ASSERT macros return without a value on failure, which does not
      // compile in a function that returns a string.
      EXPECT_EQ(symlink(target.c_str(), path.c_str()), 0);
      break;
   // The target is not created, so the link itself exists but leads nowhere. A call that wrote
   // through it would make the target appear.
   case Standing::DanglingLink: EXPECT_EQ(symlink(target.c_str(), path.c_str()), 0); break;
   case Standing::Fifo: EXPECT_EQ(mkfifo(path.c_str(), 0600), 0); break;
   case Standing::Folder: EXPECT_EQ(mkdir(path.c_str(), 0700), 0); break;
   }
   return path;
}

std::vector<std::string> namesIn(const std::string &folder)
{
   std::vector<std::string> names;
   EXPECT_TRUE(listFolder(folder, names));
   // Folder entries come in no fixed order, so they are sorted to compare equal to a list written
   // in alphabetical order.
   std::sort(names.begin(), names.end());
   return names;
}

/// The expected refusal text for a thing that may not be written ("" = allowed).
std::string refusal(Standing s, const std::string &path)
{
   // This holds for writers only. Readers follow a link to a regular file, so
   // ReadersTakeOnlyRegularFiles keeps its own expectations.
   switch(s) {
   case Standing::LinkToFile:
   case Standing::DanglingLink: return path + " is a symbolic link";
   case Standing::Fifo:
   case Standing::Folder: return path + " is not a regular file";
   default: return "";
   }
}

// KindsAtTheName pairs this array with its expected kinds by index, so the order here must not
// change alone.
const Standing everyStanding[] = {Standing::Missing, Standing::Regular, Standing::LinkToFile,
                                  Standing::DanglingLink, Standing::Fifo, Standing::Folder};

}  // namespace

TEST(FileSystem, KindsAtTheName)
{
   // Entry i belongs to everyStanding[i]. Both kinds of link give SymbolicLink, so the kind is
   // that of the name itself and not of what a link leads to.
   const FileKind expected[] = {FileKind::Missing,      FileKind::Regular, FileKind::SymbolicLink,
                                FileKind::SymbolicLink, FileKind::Other,   FileKind::Folder};
   for(std::size_t i = 0; i < std::size(everyStanding); i++) {
      SCOPED_TRACE(standingName(everyStanding[i]));
      TempDir dir;
      std::string path = place(dir, everyStanding[i]);
      EXPECT_EQ(getFileKind(path), expected[i]);
   }
   EXPECT_EQ(getFileKind("/dev/null"), FileKind::CharacterDevice);
   EXPECT_TRUE(isFolder("/tmp"));
   EXPECT_FALSE(isFolder("/dev/null"));
   EXPECT_TRUE(pathExists("/dev/null"));
   // An empty path counts as nothing there.
   EXPECT_FALSE(pathExists(""));
}

// Every way of writing a file, against everything that can stand at its name: a plain file or
// none is written; a link, FIFO or folder is refused with the file's name and stays as it was.
TEST(FileSystem, WritersRefuseLinksPipesAndFolders)
{
   struct Writer {
      const char *name;
      std::function<bool(const std::string &, std::string *)> write;
      // Null means that the result depends on what stood there before, as it does for appending.
      const char *expectedText;  // what the file holds afterwards when the write went through
   };
   const Writer writers[] = {
      {"replace",
       [](const std::string &p, std::string *e) { return replaceFile(p, "new text", 0600, e); },
       "new text"},
      {"fresh stream",
       [](const std::string &p, std::string *e) {
          // The arguments after the path are append, whether a device is allowed, and the
          // permissions of a new file. Devices are allowed here, yet FIFOs and folders must still
          // be refused.
          std::FILE *f = openFileForWriting(p, false, true, 0644, e);
          if(!f)
             return false;
          std::fputs("new text", f);
          // The text may sit in the stream's buffer until the close, so a failed write can first
          // show in the result of fclose.
          return std::fclose(f) == 0;
       },
       "new text"},
      {"append stream",
       [](const std::string &p, std::string *e) {
          std::FILE *f = openFileForWriting(p, true, true, 0644, e);
          if(!f)
             return false;
          std::fputs("+more", f);
          return std::fclose(f) == 0;
       },
       nullptr},
   };
   for(const Writer &w : writers)
      for(Standing s : everyStanding) {
         SCOPED_TRACE(std::string(w.name) + " over " + standingName(s));
         // Each pair of writer and standing gets an empty folder of its own, so the exact list of
         // names below can show up leftovers.
         TempDir dir;
         std::string path = place(dir, s);
         // A preset text, so that a refusal which leaves the message unset fails the comparison
         // below.
         std::string error = "unchanged";
         bool ok = w.write(path, &error);
         std::string refused = refusal(s, path);
         if(refused.empty()) {
            EXPECT_TRUE(ok) << error;
            // Appending to the regular file gives "old text+more", and with nothing there just
            // "+more". The other two writers leave "new text" in both cases, with nothing of "old
            // text" kept.
            std::string want = w.expectedText ? w.expectedText
                                              : (s == Standing::Regular ? "old text+more" : "+more");
            EXPECT_EQ(readFile(path), want);
            EXPECT_EQ(getFileKind(path), FileKind::Regular);
            // No temporary file is left beside it.
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"file"});
         } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, refused);
            if(s == Standing::LinkToFile || s == Standing::DanglingLink) {
               // A writer that renamed a new file over the link would leave a regular file here;
               // one that wrote through the link would change or create the target, which the next
               // checks catch.
               EXPECT_EQ(getFileKind(path), FileKind::SymbolicLink);
               EXPECT_EQ(getFileKind(dir.file("target")),
                         s == Standing::LinkToFile ? FileKind::Regular : FileKind::Missing);
               if(s == Standing::LinkToFile) {
                  EXPECT_EQ(readFile(dir.file("target")), "target text");
               }
            }
            if(s == Standing::Fifo) {
               EXPECT_EQ(getFileKind(path), FileKind::Other);
            }
            // The names are in sorted order, as namesIn returns them. A dangling link adds no
            // "target", because that file must still not exist.
            std::vector<std::string> expectedNames{"file"};
            if(s == Standing::LinkToFile)
               expectedNames.push_back("target");
            EXPECT_EQ(namesIn(dir.path()), expectedNames);
         }
      }
}

TEST(FileSystem, ReplacedFileHasItsPermissionsAndAFailureKeepsTheOldOne)
{
   TempDir dir;
   std::string path = dir.file("plaxor.ini");
   ASSERT_TRUE(replaceFile(path, "a=1\n", 0600));
   struct stat st {};
   ASSERT_EQ(stat(path.c_str(), &st), 0);
   // st_mode also holds the file type, so the mask keeps just the permission bits.
   EXPECT_EQ(st.st_mode & 0777, 0600u);
   EXPECT_EQ(readFile(path), "a=1\n");

   std::string error;
   EXPECT_FALSE(replaceFile(dir.file("no/such/folder/file"), "x", 0600, &error));
   // rfind with position 0 can match only at the start, so this tests for a prefix. What follows
   // the colon is left open and is printed if the check fails.
   EXPECT_EQ(error.rfind("Could not create a temporary file (" + dir.file("no/such/folder/file") + "): ", 0),
             0u)
      << error;
   EXPECT_EQ(readFile(path), "a=1\n");
}

TEST(FileSystem, DevicesAreWrittenAsTheyStandOnlyWhenAllowed)
{
   std::string error;
   for(bool append : {false, true}) {
      SCOPED_TRACE(append ? "append" : "fresh");
      std::FILE *f = openFileForWriting("/dev/null", append, true, 0644, &error);
      ASSERT_NE(f, nullptr) << error;
      EXPECT_GT(std::fputs("into nothing", f), 0);
      EXPECT_EQ(std::fclose(f), 0);
      // Replacing the name with a new file, as may be done for a regular one, would turn the
      // device into a plain file. It has to be written in place.
      EXPECT_EQ(getFileKind("/dev/null"), FileKind::CharacterDevice);
      // The same call with devices not allowed: no stream, and the message a FIFO or folder gets.
      EXPECT_EQ(openFileForWriting("/dev/null", append, false, 0644, &error), nullptr);
      EXPECT_EQ(error, "/dev/null is not a regular file");
   }
   // replaceFile takes no argument to allow devices and refuses them.
   EXPECT_FALSE(replaceFile("/dev/null", "x", 0600, &error));
   EXPECT_EQ(error, "/dev/null is not a regular file");
}

TEST(FileSystem, ReadersTakeOnlyRegularFiles)
{
   for(Standing s : everyStanding) {
      SCOPED_TRACE(standingName(s));
      TempDir dir;
      std::string path = place(dir, s);
      // Both start with a stale text to show that the call resets them: the error is empty after a
      // success or when nothing is there, and the contents are empty after any failure.
      std::string contents = "stale", error = "stale";
      bool ok = readFileContents(path, contents, &error);
      std::FILE *file = openFileForReading(path);
      bool opened = file != nullptr;
      if(file)
         std::fclose(file);
      switch(s) {
      case Standing::Regular:
      case Standing::LinkToFile:
         EXPECT_TRUE(ok);
         EXPECT_TRUE(opened);
         EXPECT_EQ(contents, s == Standing::Regular ? "old text" : "target text");
         EXPECT_EQ(error, "");
         break;
      case Standing::Missing:
      case Standing::DanglingLink:
         EXPECT_FALSE(ok);
         EXPECT_FALSE(opened);
         EXPECT_EQ(error, "");  // nothing there: no complaint
         break;
      case Standing::Fifo:
      case Standing::Folder:
         EXPECT_FALSE(ok);
         EXPECT_FALSE(opened);
         EXPECT_EQ(error, path + " is not a regular file");
         break;
      }
      EXPECT_TRUE(ok || contents.empty());
   }
   // Reading a file the program writes without following a link at its name.
   TempDir dir;
   std::string path = place(dir, Standing::LinkToFile);
   std::string contents, error;
   // The last argument turns off following links. The same kind of link was read without complaint
   // in the loop above, where it was left at its default.
   EXPECT_FALSE(readFileContents(path, contents, &error, false));
   EXPECT_EQ(error, path + " is a symbolic link");
}

TEST(FileSystem, ListFolderAndParentFolders)
{
   TempDir dir;
   std::vector<std::string> names;
   EXPECT_TRUE(listFolder(dir.path(), names));
   EXPECT_TRUE(names.empty());
   writeFile(dir.file("a.level"), "");
   ASSERT_TRUE(makeParentFolders(dir.file("x/y/z.key"), 0700));
   EXPECT_TRUE(isFolder(dir.file("x/y")));
   // Only the folders above the last part of the path are made; z.key itself is not.
   EXPECT_FALSE(pathExists(dir.file("x/y/z.key")));
   // The listing is not recursive: x appears, but not the y inside it.
   EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.level", "x"}));
   EXPECT_FALSE(listFolder(dir.file("none"), names));
   EXPECT_FALSE(listFolder(dir.file("a.level"), names));
}

TEST(FileSystem, PrivateFileProblemsAreNamed)
{
   const unsigned char key[32] = {1, 2, 3};
   struct Case {
      const char *name;
      std::function<void(const TempDir &, const std::string &)> setUp;
      // True for whatever stands at the name, even a link, folder or FIFO that is then refused.
      bool exists;
      std::string problem;  // with NAME for the path and FOLDER for its folder; "" = usable
      // Whether the read reports that it had to narrow the file's permissions. That is not a
      // problem: the file is still usable.
      bool restricted;
   };
   const std::vector<Case> cases = {
      {"missing", [](const TempDir &, const std::string &) {}, false, "", false},
      {"good",
       [&](const TempDir &, const std::string &p) { ASSERT_TRUE(createPrivateFile(p, key, 32)); },
       true, "", false},
      {"link",
       [&](const TempDir &d, const std::string &p) {
          // The link leads to a file that would pass by itself, so the refusal can only come from
          // the link.
          ASSERT_TRUE(createPrivateFile(d.file("real.key"), key, 32));
          ASSERT_EQ(symlink(d.file("real.key").c_str(), p.c_str()), 0);
       },
       true, "NAME is a symbolic link", false},
      {"short",
       [&](const TempDir &, const std::string &p) { ASSERT_TRUE(createPrivateFile(p, key, 31)); },
       true, "NAME is 31 bytes, expected 32", false},
      {"folder", [](const TempDir &, const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
       true, "NAME is not a regular file", false},
      {"fifo", [](const TempDir &, const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       true, "NAME is not a regular file", false},
      {"readable by others",
       [&](const TempDir &, const std::string &p) {
          ASSERT_TRUE(createPrivateFile(p, key, 32));
          ASSERT_EQ(chmod(p.c_str(), 0644), 0);
       },
       true, "", true},
      {"folder writable by others",
       [&](const TempDir &d, const std::string &p) {
          ASSERT_TRUE(createPrivateFile(p, key, 32));
          // The key file keeps its own permissions; only its folder is opened up, and that alone
          // must make the key unusable.
          ASSERT_EQ(chmod(d.file("keys").c_str(), 0777), 0);
       },
       true, "NAME is in a folder that others can write (FOLDER)", false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      TempDir dir;
      ASSERT_EQ(mkdir(dir.file("keys").c_str(), 0700), 0);
      std::string path = dir.file("keys/secret.key");
      // An ASSERT that fails inside setUp leaves only that function, so the checks below still run
      // and may fail as well.
      c.setUp(dir, path);
      unsigned char buffer[32] = {};
      PrivateFileCheck check;
      bool ok = readPrivateFile(path, buffer, 32, check);
      std::string problem = c.problem;
      // For the short file, "NAME is 31 bytes, expected 32" becomes the full path of
      // keys/secret.key followed by " is 31 bytes, expected 32".
      if(auto at = problem.find("NAME"); at != std::string::npos)
         problem.replace(at, 4, path);
      if(auto at = problem.find("FOLDER"); at != std::string::npos)
         problem.replace(at, 6, dir.file("keys"));
      EXPECT_EQ(check.exists, c.exists);
      EXPECT_EQ(check.problem, problem);
      EXPECT_EQ(check.restricted, c.restricted);
      // A missing file has no problem text but is not read either, so both conditions are needed.
      EXPECT_EQ(ok, c.exists && problem.empty());
      EXPECT_EQ(check.usable, ok);
      if(ok) {
         // The buffer started as zeros and the key begins 1, 2, 3, so a 3 here shows that the key
         // was copied.
         EXPECT_EQ(buffer[2], 3);
         struct stat st {};
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         // In the case readable by others the file was set to 0644 before the read, so the read
         // itself must have brought it back to 0600.
         EXPECT_EQ(st.st_mode & 0777, 0600u);
      }
   }
}

TEST(FileSystem, PrivateFileOfAnotherUserIsRefused)
{
   if(geteuid() != 0)
      GTEST_SKIP() << "only root can give a file to another user";
   const unsigned char key[32] = {};
   TempDir dir;
   std::string path = dir.file("secret.key");
   ASSERT_TRUE(createPrivateFile(path, key, 32));
   // Ownership is all that sets this file apart from a good one. Root could normally read it
   // anyway, so the refusal has to come from a check of the owner and not from a failed open.
   ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
   unsigned char buffer[32];
   PrivateFileCheck check;
   EXPECT_FALSE(readPrivateFile(path, buffer, 32, check));
   EXPECT_EQ(check.problem, path + " belongs to another user");
}

TEST(FileSystem, CreatingAPrivateFileNeverReplacesOne)
{
   TempDir dir;
   const unsigned char first[4] = {'o', 'n', 'e', '!'};
   const unsigned char second[4] = {'t', 'w', 'o', '!'};
   // Neither a nor a/b exists yet; createPrivateFile has to make both.
   std::string path = dir.file("a/b/secret.key");
   ASSERT_TRUE(createPrivateFile(path, first, 4));
   EXPECT_TRUE(createPrivateFile(path, second, 4));  // it is there: true, but unchanged
   EXPECT_EQ(readFile(path), "one!");
   struct stat st {};
   ASSERT_EQ(stat(dir.file("a").c_str(), &st), 0);
   // The folders it makes are closed to other users too, which matters because readPrivateFile
   // refuses a file in a folder that others can write.
   EXPECT_EQ(st.st_mode & 0777, 0700u);
   EXPECT_EQ(namesIn(dir.file("a/b")), std::vector<std::string>{"secret.key"});
}
