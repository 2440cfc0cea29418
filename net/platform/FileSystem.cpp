/*
 * Reads, replaces, lists and creates files through POSIX calls, reporting failure by the return
 * value and in many cases a message. Where links must be refused, a name is classified with lstat
 * first, and a file opened by name is checked again through its descriptor, as the name can change
 * between the two calls. New contents go to a temporary file in the same folder, which then takes
 * the final name by rename or link. Opens by name use O_NONBLOCK so that a pipe cannot hang them.
 * Cleanup paths save errno first, since close and unlink may overwrite it.
 */
#include "net/platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wexor {

namespace {

// SymbolicLink can come out only for a mode from lstat; stat and fstat report what a link leads
// to.
FileKind kindOf(mode_t mode)
{
   if(S_ISREG(mode))
      return FileKind::Regular;
   if(S_ISLNK(mode))
      return FileKind::SymbolicLink;
   if(S_ISDIR(mode))
      return FileKind::Folder;
   if(S_ISCHR(mode))
      return FileKind::CharacterDevice;
   return FileKind::Other;
}

void setError(std::string *error, const std::string &text)
{
   if(error)
      *error = text;
}

// "WHAT (PATH): REASON", the form of every system failure below.
bool fail(std::string *error, const char *what, const std::string &path, int err)
{
   setError(error, std::string(what) + " (" + path + "): " + std::strerror(err));
   return false;
}

// The reason an open failed: a link at the name (O_NOFOLLOW answers ELOOP) is named as one.
std::string openFailure(const char *what, const std::string &path, int err)
{
   if(err == ELOOP)
      return path + " is a symbolic link";
   if(err == ENXIO)  // a pipe without a reader, opened without blocking
      return path + " is not a regular file";
   return std::string(what) + " (" + path + "): " + std::strerror(err);
}

bool writeAll(int fd, const std::string &data)
{
   // write may accept fewer bytes than asked: if it takes 4 of 10, done becomes 4 and the next
   // call offers the remaining 6.
   std::size_t done = 0;
   while(done < data.size()) {
      ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if(n < 0 && errno == EINTR)
         continue;
      if(n <= 0) {
         // A zero result sets no errno, so one is supplied for the caller's message.
         if(n == 0)
            errno = EIO;
         return false;
      }
      done += std::size_t(n);
   }
   return true;
}

// Clears O_NONBLOCK on a descriptor opened without blocking, so that later writes wait as usual.
void makeBlocking(int fd)
{
   int flags = fcntl(fd, F_GETFL);
   if(flags >= 0)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A new file beside the path with a unique name, mode set to permissions. -1 with errno set.
int createTemporaryBeside(const std::string &path, unsigned permissions, std::string &tempPath)
{
   // The same folder keeps the later rename or link within one file system. mkstemp overwrites the
   // six X characters in place, which is why it gets a writable copy.
   std::string templ = path + ".XXXXXX";
   int fd = mkstemp(templ.data());
   if(fd < 0)
      return -1;
   tempPath = templ;
   // fchmod sets the exact mode, unaffected by the umask that applies to a mode passed to open.
   if(fchmod(fd, mode_t(permissions)) != 0) {
      int err = errno;
      ::close(fd);
      unlink(tempPath.c_str());
      errno = err;
      return -1;
   }
   return fd;
}

// Works on the text alone: "a/b/key" gives "a/b", "key" gives "." and "/key" gives "/".
std::string parentFolderOf(const std::string &path)
{
   std::size_t slash = path.find_last_of('/');
   if(slash == std::string::npos)
      return ".";
   if(slash == 0)
      return "/";
   return path.substr(0, slash);
}

}  // namespace

// Looks at the name itself, so a dangling link is SymbolicLink here while pathExists, which
// follows links, says false. Any lstat failure, not just an absent name, counts as Missing.
FileKind getFileKind(const std::string &path)
{
   struct stat st {};
   if(path.empty() || lstat(path.c_str(), &st) != 0)
      return FileKind::Missing;
   return kindOf(st.st_mode);
}

bool pathExists(const std::string &path)
{
   struct stat st {};
   return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string &path)
{
   struct stat st {};
   return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string describeUnusableFile(const std::string &path, FileKind kind, bool deviceAllowed)
{
   switch(kind) {
   // Missing gets the same answer as Regular, because the writing functions go on to create the
   // file.
   case FileKind::Missing:
   case FileKind::Regular: return "";
   case FileKind::SymbolicLink: return path + " is a symbolic link";
   case FileKind::CharacterDevice:
      if(deviceAllowed)
         return "";
      break;
   case FileKind::Folder:
   case FileKind::Other: break;
   }
   return path + " is not a regular file";
}

// Opens for reading without blocking and checks that a regular file was opened; -1 when not,
// with *error set (left empty for a missing file).
static int openRegularForReading(const std::string &path, std::string *error, bool followLinks)
{
   setError(error, "");
   int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
   int fd = ::open(path.c_str(), flags);
   if(fd < 0) {
      if(errno != ENOENT)
         setError(error, openFailure("Could not open the file", path, errno));
      return -1;
   }
   struct stat st {};
   // The check is on the descriptor, so it holds for the file that will be read whatever happens
   // to the name.
   if(fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      setError(error, path + " is not a regular file");
      return -1;
   }
   makeBlocking(fd);
   return fd;
}

bool readFileContents(const std::string &path, std::string &contents, std::string *error,
                      bool followLinks)
{
   contents.clear();
   int fd = openRegularForReading(path, error, followLinks);
   if(fd < 0)
      return false;
   char buffer[65536];
   // Reads until end of file instead of relying on a size taken beforehand. A file of 150000 bytes
   // needs at least three reads, for instance 65536, 65536 and 18928.
   for(;;) {
      ssize_t n = ::read(fd, buffer, sizeof(buffer));
      if(n < 0 && errno == EINTR)
         continue;
      if(n < 0) {
         int err = errno;
         ::close(fd);
         // Drops the part already read, so a failure never hands back truncated contents.
         contents.clear();
         return fail(error, "Could not read the file", path, err);
      }
      if(n == 0)
         break;
      contents.append(buffer, std::size_t(n));
   }
   ::close(fd);
   return true;
}

std::FILE *openFileForReading(const std::string &path, std::string *error)
{
   int fd = openRegularForReading(path, error, true);
   if(fd < 0)
      return nullptr;
   // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
   // to close.
   std::FILE *file = fdopen(fd, "rb");
   if(!file) {
      fail(error, "Could not open the file", path, errno);
      ::close(fd);
   }
   return file;
}

bool replaceFile(const std::string &path, const std::string &contents, unsigned permissions,
                 std::string *error)
{
   std::string refused = describeUnusableFile(path, getFileKind(path));
   if(!refused.empty()) {
      setError(error, refused);
      return false;
   }
   std::string temp;
   int fd = createTemporaryBeside(path, permissions, temp);
   if(fd < 0)
      return fail(error, "Could not create a temporary file", path, errno);
   // Stays null while all goes well; the first step to fail names itself here, and the later steps
   // keep that name and its errno. The flush comes before the rename, so the name does not switch
   // to data that has yet to reach the disk.
   const char *stage = nullptr;
   if(!writeAll(fd, contents))
      stage = "Could not write the file";
   else if(fsync(fd) != 0)
      stage = "Could not flush the file";
   int err = errno;
   if(::close(fd) != 0 && !stage) {
      stage = "Could not close the file";
      err = errno;
   }
   // rename replaces whatever stands at the name itself, a link included, never its target.
   if(!stage && rename(temp.c_str(), path.c_str()) != 0) {
      stage = "Could not replace the file";
      err = errno;
   }
   if(stage) {
      // Only the temporary file is removed; whatever stood at the path is left as it was.
      unlink(temp.c_str());
      return fail(error, stage, path, err);
   }
   return true;
}

std::FILE *openFileForWriting(const std::string &path, bool append, bool deviceAllowed,
                              unsigned permissions, std::string *error)
{
   setError(error, "");
   FileKind kind = getFileKind(path);
   std::string refused = describeUnusableFile(path, kind, deviceAllowed);
   if(!refused.empty()) {
      setError(error, refused);
      return nullptr;
   }

   int fd;
   // Appending and devices need the existing object, so it is opened in place. A device that is
   // not allowed was already refused above. Only append may create the file; a device opened
   // without it must exist.
   if(kind == FileKind::CharacterDevice || append) {
      int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
      if(append)
         flags |= O_APPEND | O_CREAT;
      fd = ::open(path.c_str(), flags, mode_t(permissions));
      if(fd < 0) {
         setError(error, openFailure("Could not open the file", path, errno));
         return nullptr;
      }
      // What was opened is checked again: the name may have changed since it was looked at.
      struct stat st {};
      FileKind opened = fstat(fd, &st) == 0 ? kindOf(st.st_mode) : FileKind::Other;
      refused = describeUnusableFile(path, opened, deviceAllowed);
      if(!refused.empty()) {
         ::close(fd);
         setError(error, refused);
         return nullptr;
      }
      makeBlocking(fd);
   } else {
      std::string temp;
      fd = createTemporaryBeside(path, permissions, temp);
      if(fd < 0) {
         fail(error, "Could not create a temporary file", path, errno);
         return nullptr;
      }
      // The new, still empty file takes the name before anything is written, so readers see it
      // grow. The descriptor stays with the file across the rename, and a process holding the old
      // file open keeps the old contents.
      if(rename(temp.c_str(), path.c_str()) != 0) {
         int err = errno;
         ::close(fd);
         unlink(temp.c_str());
         fail(error, "Could not replace the file", path, err);
         return nullptr;
      }
   }
   std::FILE *file = fdopen(fd, append ? "a" : "w");
   if(!file) {
      fail(error, "Could not open the file", path, errno);
      ::close(fd);
   }
   return file;
}

// Adds to names without clearing it, in the order the system returns the entries, which is not
// sorted.
bool listFolder(const std::string &folder, std::vector<std::string> &names)
{
   DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
   if(!dir)
      return false;
   while(dirent *entry = readdir(dir)) {
      if(std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
         continue;
      names.push_back(entry->d_name);
   }
   closedir(dir);
   return true;
}

bool makeParentFolders(const std::string &path, unsigned permissions)
{
   // The search starts at 1 to skip a leading slash. "/a/b/c.txt" makes "/a", then "/a/b"; the
   // part after the last slash is never created.
   for(std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
      std::string folder = path.substr(0, pos);
      if(mkdir(folder.c_str(), mode_t(permissions)) != 0 && errno != EEXIST)
         return false;
   }
   return true;
}

// Compares device and inode after following links, so two hard links, or a link and its target,
// are the same file. False when either cannot be examined.
bool isSameFile(const std::string &a, const std::string &b)
{
   struct stat sa {}, sb {};
   return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool readPrivateFile(const std::string &path, unsigned char *buffer, unsigned long size,
                     PrivateFileCheck &check)
{
   check = PrivateFileCheck();
   struct stat st {};
   if(lstat(path.c_str(), &st) != 0) {
      if(errno != ENOENT) {
         // Only an absent name leaves exists false; a name that could not be examined must not
         // look like one free to create.
         check.exists = true;
         check.problem = openFailure("Could not look at the file", path, errno);
      }
      return false;
   }
   check.exists = true;
   std::string refused = describeUnusableFile(path, kindOf(st.st_mode));
   if(!refused.empty()) {
      check.problem = refused;
      return false;
   }
   int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
   if(fd < 0) {
      check.problem = openFailure("Could not open the file", path, errno);
      return false;
   }
   // Closes the descriptor on each of the returns below.
   struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
   } closer{fd};

   // The descriptor is what counts from here on: the name may have changed since lstat.
   if(fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      check.problem = path + " is not a regular file";
      return false;
   }
   if(st.st_uid != geteuid()) {
      check.problem = path + " belongs to another user";
      return false;
   }
   if(st.st_size != off_t(size)) {
      check.problem = path + " is " + std::to_string(static_cast<long long>(st.st_size)) +
                      " bytes, expected " + std::to_string(size);
      return false;
   }
   struct stat folder {};
   std::string parent = parentFolderOf(path);
   // Anyone with write access to the folder could swap the file by name, whatever its own mode. A
   // folder of mode 0755 passes, 0775 is refused.
   if(stat(parent.c_str(), &folder) != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      check.problem = path + " is in a folder that others can write (" + parent + ")";
      return false;
   }
   // Any group or other bit counts: 0644 & 077 is 044, so the mode becomes 0600 and restricted
   // tells the caller; 0600 gives 0 and is left alone.
   if((st.st_mode & 077) != 0) {
      if(fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
         check.problem = openFailure("Could not restrict the file to its owner", path, errno);
         return false;
      }
      check.restricted = true;
   }
   unsigned long done = 0;
   while(done < size) {
      ssize_t n = ::read(fd, buffer + done, size - done);
      if(n < 0 && errno == EINTR)
         continue;
      // Zero means the file ended early, having shrunk since its size was checked; buffer may then
      // be partly filled.
      if(n <= 0) {
         check.problem = n < 0 ? openFailure("Could not read the file", path, errno)
                               : path + " is shorter than expected";
         return false;
      }
      done += static_cast<unsigned long>(n);
   }
   check.usable = true;
   return true;
}

// True means that a file stands at the path, not that it holds these bytes: when another process
// created it first, its contents stay. A caller that needs the actual contents has to read them
// back.
bool createPrivateFile(const std::string &path, const unsigned char *bytes, unsigned long size)
{
   if(!makeParentFolders(path, 0700))
      return false;
   std::string temp;
   int fd = createTemporaryBeside(path, S_IRUSR | S_IWUSR, temp);
   if(fd < 0)
      return false;
   std::string data(reinterpret_cast<const char *>(bytes), size);
   bool ok = writeAll(fd, data) && fsync(fd) == 0;
   std::fill(data.begin(), data.end(), '\0');
   // close stands first in the condition so that it runs even after a failed write.
   ok = ::close(fd) == 0 && ok;
   // link never replaces an existing file: a second process racing this one either wins (its
   // file stays) or loses; nobody ever sees a half-written file.
   if(ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
      ok = false;
   // After a successful link the file has two names, and this removes just the temporary one;
   // after a failure it removes the leftover.
   unlink(temp.c_str());
   return ok && getFileKind(path) != FileKind::Missing;
}

}  // namespace Wexor
