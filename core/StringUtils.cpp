/*
 * Text helpers that mostly build and return new strings, working byte by byte with no knowledge of
 * multi-byte characters. Number formatting and writeToFile share one printf-style routine,
 * formatV; the number helpers turn a formatting failure into empty text, while writeToFile throws.
 * The splitters skip empty pieces, and quoting, joining and name cleaning are built from the
 * smaller trim and replace functions. File existence, folder listing and file replacement are
 * handed to the platform layer.
 */
#include "core/StringUtils.h"

#include "net/platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Orv {

namespace {

// Formats into a stack buffer first and goes to the heap only when the result is too long. Sets ok
// to false, with empty text, when vsnprintf reports an error.
std::string formatV(const char *format, va_list args, bool *ok)
{
   // The first vsnprintf uses up the list it is given, so it works on a copy and leaves args fresh
   // for a second pass.
   va_list copy;
   va_copy(copy, args);
   char small[256];
   int n = vsnprintf(small, sizeof(small), format, copy);
   va_end(copy);
   if(n < 0) {
      *ok = false;
      return std::string();
   }
   *ok = true;
   // The returned length leaves out the terminating zero: 255 characters still fit in the buffer,
   // while 256 need the second pass.
   if(std::size_t(n) < sizeof(small))
      return std::string(small, std::size_t(n));
   // One byte more than the text, for the zero vsnprintf writes at the end; the resize below drops
   // it again.
   std::string out(std::size_t(n) + 1, '\0');
   vsnprintf(out.data(), out.size(), format, args);
   out.resize(std::size_t(n));
   return out;
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
   va_list args;
   va_start(args, fmt);
   bool ok;
   std::string s = formatV(fmt, args, &ok);
   va_end(args);
   return s;
}

// Removes trailing zeros, then a trailing '.', when the text holds a decimal point.
std::string trimFraction(std::string s)
{
   // Without this check the zeros of a whole number would go too, turning "100" into "1".
   if(s.find('.') == std::string::npos)
      return s;
   while(!s.empty() && s.back() == '0')
      s.pop_back();
   if(!s.empty() && s.back() == '.')
      s.pop_back();
   return s;
}

char lowerChar(char c)
{
   // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
   // negative, hence the cast.
   return char(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::string intToString(S32 value)
{
   return format("%d", int(value));
}

std::string intToString(U32 value)
{
   return format("%u", unsigned(value));
}

std::string intToString(U64 value)
{
   return format("%llu", static_cast<unsigned long long>(value));
}

std::string floatToString(F32 x, S32 decimals)
{
   if(decimals < 0)
      decimals = 0;
   // With 2 decimals, 2.5 is formatted as "2.50" and trimmed to "2.5", and 3 goes from "3.00" to
   // "3".
   return trimFraction(format("%2.*f", int(decimals), double(x)));
}

std::string floatToString(F32 x)
{
   return trimFraction(format("%f", double(x)));
}

S32 stringToInt(const std::string &text)
{
   errno = 0;
   long v = std::strtol(text.c_str(), nullptr, 10);
   // Matters where long is wider than 32 bits; where it is not, strtol has already limited the
   // value itself.
   if(v > INT_MAX)
      return INT_MAX;
   if(v < INT_MIN)
      return INT_MIN;
   return S32(v);
}

std::string charToString(char c)
{
   if(c == 0)
      return std::string();
   return std::string(1, c);
}

void splitString(const std::string &text, std::vector<std::string> &out, char separator)
{
   const std::size_t MaxPiece = 126;
   out.clear();
   std::size_t start = 0;
   // For "a,,b" start takes the values 0, 2 and 3, the empty piece at 2 is skipped, and start 5
   // ends the loop. The text end counts as a last separator.
   while(start <= text.size()) {
      std::size_t end = text.find(separator, start);
      if(end == std::string::npos)
         end = text.size();
      // Characters beyond the limit are dropped, not carried into another piece, because start
      // moves on from the separator.
      if(end > start)
         out.push_back(text.substr(start, std::min(end - start, MaxPiece)));
      start = end + 1;
   }
}

void splitString(const char *text, std::vector<std::string> &out, char separator)
{
   splitString(std::string(text ? text : ""), out, separator);
}

std::vector<std::string> parseQuotedWords(const std::string &line)
{
   std::vector<std::size_t> wordEnds;
   return parseQuotedWords(line, wordEnds);
}

// For the line say "a b"c the words are say, a b and c, with end offsets 3, 9 and 10. Both lists
// have the same length, and wordEnds is emptied first.
std::vector<std::string> parseQuotedWords(const std::string &line, std::vector<std::size_t> &wordEnds)
{
   std::vector<std::string> words;
   wordEnds.clear();
   auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
   std::size_t i = 0;
   const std::size_t n = line.size();
   while(i < n) {
      while(i < n && isSpace(line[i]))
         i++;
      if(i >= n)
         break;
      std::size_t start = i;
      while(i < n && !isSpace(line[i]))
         i++;
      // A word that opens with a quote and does not close with one runs on up to and including
      // the next quote, blanks and all; what follows that quote starts the next word.
      bool opens = line[start] == '"';
      // Needing two characters keeps a lone quote from counting as both the opening and the
      // closing one.
      bool closes = i - start >= 2 && line[i - 1] == '"';
      if(opens && !closes) {
         std::size_t q = line.find('"', start + 1);
         // This can also move i backwards: in "ab"c the blank scan ran past c, and the word is cut
         // after the second quote so that c becomes its own word. With no further quote the word
         // takes the rest of the line.
         i = q == std::string::npos ? n : q + 1;
      }
      // A word of just two quotes becomes empty text and is still added, so empty arguments keep
      // their place.
      words.push_back(trim(line.substr(start, i - start), "\""));
      wordEnds.push_back(i);
   }
   return words;
}

void parseKeyValuePairs(const std::string &text, const std::string &pairSeparators,
                        const std::string &keySeparators, std::map<std::string, std::string> &out)
{
   auto splitAny = [](const std::string &s, const std::string &seps) {
      std::vector<std::string> parts;
      std::size_t start = 0;
      while(start <= s.size()) {
         std::size_t end = s.find_first_of(seps, start);
         if(end == std::string::npos)
            end = s.size();
         if(end > start)
            parts.push_back(s.substr(start, end - start));
         start = end + 1;
      }
      return parts;
   };
   // With ';' and '=', the text a=1;b;a=2 gives a the value 1 and b an empty one. The map is not
   // emptied first, so entries the caller put there also win over the text.
   for(const std::string &piece : splitAny(text, pairSeparators)) {
      std::vector<std::string> kv = splitAny(piece, keySeparators);
      // A piece made only of key separators has no key and is skipped.
      if(kv.empty())
         continue;
      std::string value = kv.size() > 1 ? kv[1] : std::string();
      out.emplace(kv[0], value);   // an existing key keeps its first value
   }
}

std::string joinWords(const std::vector<std::string> &words, S32 start)
{
   std::string out;
   if(start < 0)
      start = 0;
   // A start at or past the end gives empty text.
   for(std::size_t i = std::size_t(start); i < words.size(); i++) {
      if(i > std::size_t(start))
         out += ' ';
      out += words[i];
   }
   return out;
}

std::string joinCommaList(const std::vector<std::string> &words)
{
   std::string out;
   for(std::size_t i = 0; i < words.size(); i++) {
      if(i)
         out += ',';
      out += words[i];
   }
   return out;
}

std::string trimLeft(const std::string &text, const std::string &set)
{
   std::size_t b = text.find_first_not_of(set);
   return b == std::string::npos ? std::string() : text.substr(b);
}

std::string trimRight(const std::string &text, const std::string &set)
{
   std::size_t e = text.find_last_not_of(set);
   return e == std::string::npos ? std::string() : text.substr(0, e + 1);
}

std::string trim(const std::string &text, const std::string &set)
{
   return trimRight(trimLeft(text, set), set);
}

bool caseInsensitiveEquals(const std::string &a, const std::string &b)
{
   if(a.size() != b.size())
      return false;
   for(std::size_t i = 0; i < a.size(); i++)
      if(lowerChar(a[i]) != lowerChar(b[i]))
         return false;
   return true;
}

std::string replaceAll(const std::string &text, const std::string &find, const std::string &replacement)
{
   // An empty search text matches at every position, so the loop below would never end.
   if(find.empty())
      return text;
   std::string out = text;
   std::size_t pos = 0;
   while((pos = out.find(find, pos)) != std::string::npos) {
      out.replace(pos, find.size(), replacement);
      // Stepping over the inserted text keeps it from being searched again; escapeQuotes, whose
      // replacement contains the search text, would otherwise loop forever.
      pos += replacement.size();
   }
   return out;
}

std::string escapeQuotes(const std::string &text)
{
   return replaceAll(text, "\"", "\"\"");
}

std::string quoteIfNeeded(const std::string &text)
{
   // Empty text is quoted too, so that parseQuotedWords reads it back as an empty word instead of
   // missing it.
   if(!text.empty() && text.find_first_of(" \"#") == std::string::npos)
      return text;
   return "\"" + escapeQuotes(text) + "\"";
}

std::string makeFilenameFromString(const std::string &text)
{
   // Different texts can give the same name: "a b" and "a-b" both become "a_b".
   std::string out = text.substr(0, 128);
   for(char &c : out) {
      bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if(!keep)
         c = '_';
   }
   return out;
}

std::string stripExtension(const std::string &name)
{
   std::size_t dot = name.rfind('.');
   return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string folderOfPath(const std::string &path)
{
   std::size_t sep = path.find_last_of("/\\");
   // The separator is kept, so joinDirectory can append a name without adding another.
   return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string joinDirectory(const std::string &folder, const std::string &name)
{
   if(folder.empty())
      return name;
   char last = folder.back();
   if(last == '\\' || last == '/')
      return folder + name;
   return folder + "/" + name;
}

std::string joinDirectory(const std::string &a, const std::string &b, const std::string &name)
{
   // An empty b drops out, leaving a joined directly with the name.
   return joinDirectory(a, joinDirectory(b, name));
}

bool fileExists(const std::string &path)
{
   return Wexor::pathExists(path);
}

std::string cleanPlayerName(const std::string &name)
{
   // The cut comes before the trimming, so leading blanks use up part of the 32 characters, and a
   // name whose first 32 are all blanks comes back empty.
   std::string cleaned = name.substr(0, 32);
   size_t first = cleaned.find_first_not_of(' ');
   if(first == std::string::npos)
      return std::string();
   cleaned = cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
   for(char &c : cleaned) {
      unsigned char u = (unsigned char)c;
      // Each byte is replaced on its own, so a two-byte UTF-8 letter becomes "XX".
      if(u < 32 || u > 126 || c == '"')
         c = 'X';
   }
   return cleaned;
}

// Two dots in a row are refused anywhere, so "a..b" fails as well. The U8 cast keeps bytes above
// 127 from comparing as negative and being taken for control characters.
bool isBareFileName(const std::string &name)
{
   if(name.empty() || name == "." || name.find_first_of("/\\:") != std::string::npos ||
      name.find("..") != std::string::npos)
      return false;
   // Control characters (a line feed in a resource name made a file "a\nb.level") name no file.
   for(char c : name)
      if(U8(c) < 32)
         return false;
   return true;
}

bool getFilesFromFolder(const std::string &folder, std::vector<std::string> &out,
                        const std::string &extension, bool ignoreCase)
{
   std::vector<std::string> names;
   // On failure out is left untouched; on success, names are added after whatever it already
   // holds.
   if(!Wexor::listFolder(folder, names))
      return false;
   for(const std::string &name : names) {
      if(extension.empty()) {
         // Leaves out the "." and ".." entries, along with any other name of one or two
         // characters.
         if(name.size() > 2)
            out.push_back(name);
         continue;
      }
      // Also keeps the subtraction below from wrapping. For ".level" a name needs 8 characters, so
      // "ab.level" passes and "a.level" does not.
      if(name.size() < extension.size() + 2)
         continue;
      std::string tail = name.substr(name.size() - extension.size());
      if(ignoreCase ? caseInsensitiveEquals(tail, extension) : tail == extension)
         out.push_back(name);
   }
   return true;
}

void writeToFile(FILE *file, const char *format, ...)
{
   va_list args;
   va_start(args, format);
   bool ok;
   std::string text = formatV(format, args, &ok);
   va_end(args);
   // The null check comes first, before the file is used. ferror also reports an error left by an
   // earlier write. Output may still sit in the stream's buffer, so a disk error can first show
   // when the caller flushes or closes the file.
   if(!file || !ok || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::ferror(file))
      throw SaveException("Error writing to file");
}

bool replaceFileContents(const std::string &path, const std::string &contents, unsigned permissions,
                         std::string *errorOut)
{
   return Wexor::replaceFile(path, contents, permissions, errorOut);
}

}  // namespace Orv
