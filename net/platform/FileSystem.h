// The file system as the program uses it: reading whole files, replacing a file safely, opening a
// log, listing a folder and checking a private file, all in one place.
//
// Every file the program writes is opened without following a link at its name and without
// blocking on a pipe: a symbolic link, a FIFO, a socket or a folder standing at the name is refused
// with a message that names the file ("NAME is a symbolic link", "NAME is not a regular file").
// Only where a caller asks for it may a character device (such as /dev/null for a log) be written
// as it stands. Reading never blocks on a pipe either: only regular files are read.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Wexor {

/// What stands at a name, without following a link there.
enum class FileKind { Missing, Regular, SymbolicLink, Folder, CharacterDevice, Other };

/// What stands at the name (a link is reported as a link, not as what it points to).
FileKind getFileKind(const std::string &path);
/// True when something exists at the path (following links).
bool pathExists(const std::string &path);
/// True when the path names a folder (following links).
bool isFolder(const std::string &path);

/// "NAME is a symbolic link" or "NAME is not a regular file" for a kind that may not be written or
/// read as a file; "" for a regular file or a missing one.
std::string describeUnusableFile(const std::string &path, FileKind kind, bool deviceAllowed = false);

/// Reads the whole of a regular file (links at the name are followed unless followLinks is false).
/// False when it is missing (*error left empty), not a regular file, or cannot be read (*error
/// names the file and the reason).
bool readFileContents(const std::string &path, std::string &contents, std::string *error = nullptr,
                      bool followLinks = true);

/// Opens a regular file for reading in binary mode, never blocking on a pipe; null when it is
/// missing or is not a regular file (*error says why, empty when missing).
std::FILE *openFileForReading(const std::string &path, std::string *error = nullptr);

/// Replaces the file with the contents: written to a temporary file beside it with the given
/// permissions, flushed to disk and renamed over the old one, so that a failure never leaves a cut
/// file. A link, pipe, folder or device at the name is refused and left as it is. False with
/// *error naming the file and the reason.
bool replaceFile(const std::string &path, const std::string &contents, unsigned permissions,
                 std::string *error = nullptr);

/// Opens a file to write a stream of lines, such as a log. With append the lines go to the end of
/// the file (created when missing); without it the file is created afresh under a temporary name
/// and renamed over the old one. A link, pipe or folder at the name is refused; a character
/// device is written as it stands when deviceAllowed. Null with *error set when refused.
std::FILE *openFileForWriting(const std::string &path, bool append, bool deviceAllowed,
                              unsigned permissions, std::string *error = nullptr);

/// The names in a folder ("." and ".." left out), in the order the system gives them. False
/// when the folder cannot be opened ("" means the working folder).
bool listFolder(const std::string &folder, std::vector<std::string> &names);

/// Creates each missing folder of the path up to (not including) its last part, with the given
/// permissions. False when one cannot be made.
bool makeParentFolders(const std::string &path, unsigned permissions);

/// Both paths exist and name the same file or folder (links followed).
bool isSameFile(const std::string &a, const std::string &b);

/// What reading a private file found. A private file is a regular file (no link) of the expected
/// size, owned by this user, in a folder that nobody else can write; one that others may read is
/// restricted to its owner and then used.
struct PrivateFileCheck {
   bool exists = false;      // something stands at the name
   bool usable = false;      // every condition holds and the bytes were read
   bool restricted = false;  // others could read it: its permissions were narrowed to its owner
   std::string problem;      // why not: "NAME is a symbolic link", "NAME is 31 bytes, expected 32",
                             // "NAME belongs to another user", ...
};

/// Reads exactly size bytes of a private file, never following a link and never blocking. False
/// when nothing is there (check.exists false) or it is unusable (check.problem says why).
bool readPrivateFile(const std::string &path, unsigned char *buffer, unsigned long size,
                     PrivateFileCheck &check);

/// Writes a new private file of mode 0600 under a temporary name and links it into place, so that
/// no reader sees it half-written and an existing file is never replaced. True when the file is
/// there afterwards (written by this call or by a racing one).
bool createPrivateFile(const std::string &path, const unsigned char *bytes, unsigned long size);

}  // namespace Wexor
