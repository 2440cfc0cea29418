// Small shared tools: numbers to text and back, splitting, joining, trimming and quoting of words,
// path joining, folder listing, file existence and the checked formatted file write.
#pragma once

#include "core/BasicTypes.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orv {

/// Thrown by writeToFile when a write fails; caught by the level writer and the editor's save.
class SaveException : public std::runtime_error {
public:
   explicit SaveException(const std::string &message) : std::runtime_error(message) {}
};

// Numbers and text

std::string intToString(S32 value);  ///< "%d"
std::string intToString(U32 value);  ///< "%u"
std::string intToString(U64 value);  ///< full unsigned decimal value

/// "%2.<decimals>f", then trailing zeros and a trailing '.' removed when there is a decimal point.
std::string floatToString(F32 x, S32 decimals);
/// "%f", then the same trimming.
std::string floatToString(F32 x);

/// The leading decimal integer, as atoi reads it (0 when there is none); values beyond the S32
/// range are clamped to it.
S32 stringToInt(const std::string &text);

/// The one character as text; the character 0 gives the empty text.
std::string charToString(char c);

// Words

/// Cuts the text at every separator; empty pieces are skipped; each piece keeps at most its first
/// 126 characters. The list is emptied first.
void splitString(const char *text, std::vector<std::string> &out, char separator);
void splitString(const std::string &text, std::vector<std::string> &out, char separator);

/// Words separated by white space; a word that opens with a double quote runs to the next double
/// quote, blanks included; every word loses the double quotes at both of its ends.
std::vector<std::string> parseQuotedWords(const std::string &line);
/// The same, and for each word the offset in the line just past it (its closing quote included).
std::vector<std::string> parseQuotedWords(const std::string &line, std::vector<std::size_t> &wordEnds);

/// Splits the text at any of the pair separators, each piece at any of the key separators into a
/// key and a value (empty when missing); a key already in the map keeps its first value.
void parseKeyValuePairs(const std::string &text, const std::string &pairSeparators, const std::string &keySeparators,
                        std::map<std::string, std::string> &out);

/// The entries from index start joined with single blanks.
std::string joinWords(const std::vector<std::string> &words, S32 start);
/// All entries joined with "," and no blanks.
std::string joinCommaList(const std::vector<std::string> &words);

/// Every character of the set removed from both ends (or one end).
std::string trim(const std::string &text, const std::string &set = " ");
std::string trimLeft(const std::string &text, const std::string &set = " ");
std::string trimRight(const std::string &text, const std::string &set = " ");

/// Same length and equal characters after lower-casing each.
bool caseInsensitiveEquals(const std::string &a, const std::string &b);

/// Every occurrence of find replaced; the search continues after each inserted replacement.
std::string replaceAll(const std::string &text, const std::string &find, const std::string &replacement);

/// Every double quote doubled.
std::string escapeQuotes(const std::string &text);

/// The text unchanged when it is not empty and holds no blank, double quote or '#'; otherwise
/// the text with its quotes doubled between two double quotes.
std::string quoteIfNeeded(const std::string &text);

/// Letters and digits kept, everything else replaced by '_'; at most 128 characters.
std::string makeFilenameFromString(const std::string &text);

// Paths and files

/// The text before the last '.', or the whole name when it has none.
std::string stripExtension(const std::string &name);

/// The text up to and including the last folder separator ('/' or '\'), or "" when there is none.
std::string folderOfPath(const std::string &path);

/// The name alone when the folder is empty; folder + name when the folder ends in '\' or '/';
/// otherwise folder + "/" + name.
std::string joinDirectory(const std::string &folder, const std::string &name);
std::string joinDirectory(const std::string &a, const std::string &b, const std::string &name);

/// A player name from outside as a server keeps it: at most its first 32 characters, without
/// leading and trailing blanks, every character below 32 or above 126 and every double quote
/// replaced with 'X'.
std::string cleanPlayerName(const std::string &name);

/// True when the path names an existing file or folder.
bool fileExists(const std::string &path);

/// True when the name is a bare file name: not empty, not ".", no '/', '\' or ':', no "..", and
/// no control character (a byte below 32). Names that come from level files, peers, scripts or
/// settings must pass this before they become paths.
bool isBareFileName(const std::string &name);

/// Appends the entries of the folder (files and sub-folders alike) in the order the system lists
/// them: with a non-empty extension every name that is at least two characters longer than the
/// extension and ends with it (compared exactly, or ignoring letter case when asked); with an
/// empty extension every name longer than two characters. False when the folder cannot be read.
bool getFilesFromFolder(const std::string &folder, std::vector<std::string> &out, const std::string &extension,
                        bool ignoreCase = false);

/// Formats and writes the whole text to the open file; throws SaveException ("Error writing to
/// file") when the text cannot be formatted or written in full.
void writeToFile(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));

/// Replaces the file at path with the given bytes: writes a temporary file beside it, flushes it
/// to disk and renames it over the old file, so that a failed write leaves the old file whole.
/// A new file gets the given permission bits. A link, pipe, folder or device at the name is
/// refused and left as it is. False (with errorOut set, naming the file) on any failure.
bool replaceFileContents(const std::string &path, const std::string &contents, unsigned permissions,
                         std::string *errorOut = nullptr);

}  // namespace Orv
