#include "core/IniFile.h"

#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

IniFile settingsIniFile("dummy");
IniFile joystickPresetsIniFile("dummy");

namespace {

char asciiLower(char c)
{
   return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string asciiLowercase(const std::string &text)
{
   std::string out = text;
   for(char &c : out)
      c = asciiLower(c);
   return out;
}

// Blanks only, as the file format trims (tabs stay).
std::string trimBlanks(const std::string &text)
{
   size_t first = text.find_first_not_of(' ');
   if(first == std::string::npos)
      return "";
   size_t last = text.find_last_not_of(' ');
   return text.substr(first, last - first + 1);
}

std::string formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char *format, ...)
{
   va_list args;
   va_start(args, format);
   va_list copy;
   va_copy(copy, args);
   int length = vsnprintf(nullptr, 0, format, copy);
   va_end(copy);
   std::string out;
   if(length > 0) {
      out.resize(size_t(length) + 1);
      vsnprintf(out.data(), out.size(), format, args);
      out.resize(size_t(length));
   }
   va_end(args);
   return out;
}

// atoi's reading (leading white space, optional sign, digits), saturating instead of overflowing.
S32 leadingInteger(const std::string &text)
{
   const char *p = text.c_str();
   while(*p == ' ' || (*p >= '\t' && *p <= '\r'))
      p++;
   bool negative = false;
   if(*p == '+' || *p == '-')
      negative = (*p++ == '-');
   long long value = 0;
   while(*p >= '0' && *p <= '9') {
      if(value <= (long long)INT_MAX + 1)
         value = value * 10 + (*p - '0');
      p++;
   }
   if(negative)
      value = -value;
   if(value > INT_MAX)
      return INT_MAX;
   if(value < INT_MIN)
      return INT_MIN;
   return S32(value);
}

}  // namespace

IniFile::IniFile(const std::string &path) : mPath(path)
{
}

void IniFile::clear()
{
   mSections.clear();
   mSectionNames.clear();
   mHeaderComments.clear();
   mCurrentSection.clear();
   mLineCount = 0;
}

std::string IniFile::cleanText(const std::string &text)
{
   std::string out;
   out.reserve(text.size());
   for(char c : text) {
      unsigned char u = (unsigned char)c;
      if((u < 0x20 && c != '\t') || u == 0x7f)
         continue;
      out += c;
   }
   return out;
}

std::string IniFile::cleanKey(const std::string &key)
{
   // The reader decides a line's kind by its first ';', '#', '[' or '=': a key holding any of
   // them, wherever it stands, would be read back as a comment, a section header or a shorter key.
   std::string out;
   for(char c : cleanText(key))
      if(c != '=' && c != '[' && c != ';' && c != '#')
         out += c;
   // Blanks at the ends go (the reader trims them anyway).
   return trimBlanks(out);
}

bool IniFile::namesEqual(const std::string &a, const std::string &b) const
{
   if(a.size() != b.size())
      return false;
   if(!mCaseInsensitive)
      return a == b;
   for(size_t i = 0; i < a.size(); i++)
      if(asciiLower(a[i]) != asciiLower(b[i]))
         return false;
   return true;
}

void IniFile::readFile()
{
   // The file is never read through a link at its name (it is written back there) and never
   // opened as a pipe: either would hang or mislead the program.
   std::string contents, error;
   if(!readFileContents(mPath, contents, &error, false)) {
      if(!error.empty())
         logMessage(LogError, "Could not read file %s: %s", mPath.c_str(), error.c_str());
      return;
   }

   // A line ends at a line feed, or at a carriage return that no line feed follows (files with
   // CR-only line ends); in a CR LF pair the CR stays on the line, as before, and is dropped below.
   std::vector<std::string> lines;
   std::string line;
   bool pending = false;
   for(size_t i = 0; i < contents.size(); i++) {
      char c = contents[i];
      bool loneReturn = c == '\r' && (i + 1 == contents.size() || contents[i + 1] != '\n');
      if(c == '\n' || loneReturn) {
         lines.push_back(line);
         line.clear();
         pending = false;
      }
      else {
         line += c;
         pending = true;
      }
   }
   if(pending)
      lines.push_back(line);

   mLineCount = 0;
   mCurrentSection.clear();

   for(std::string &text : lines) {
      // Lines of two characters or fewer carry nothing, except a short comment such as the
      // bare ";" that the writer itself produces for an empty comment line.
      if(text.size() <= 2 && !(text.size() > 0 && (text[0] == ';' || text[0] == '#')))
         continue;
      mLineCount++;

      if(!text.empty() && text.back() == '\r')
         text.pop_back();

      size_t pos = text.find_first_of(";#[=");
      if(pos == std::string::npos)
         continue;

      char mark = text[pos];
      if(mark == ';' || mark == '#') {
         std::string comment = text.substr(pos + 1);
         if(!mSectionNames.empty())
            addSectionComment(mCurrentSection, comment, true);
         else
            addHeaderComment(comment);
      }
      else if(mark == '=') {
         std::string key = trimBlanks(text.substr(0, pos));
         std::string value = trimBlanks(text.substr(pos + 1));
         setValue(mCurrentSection, key, value, true);
      }
      else {   // '['
         size_t close = text.rfind(']');
         if(close == std::string::npos || close < pos)
            continue;
         mCurrentSection = cleanText(text.substr(pos + 1, close - pos - 1));
         if(findSection(mCurrentSection) < 0)
            addSection(mCurrentSection);
      }
   }
}

std::string IniFile::toText() const
{
   std::string out;
   for(const std::string &comment : mHeaderComments)
      out += ";" + comment + "\n";
   if(!mHeaderComments.empty())
      out += "\n";

   // Keys before any section (the unnamed section) have no header line that reads back ("[]"
   // is too short to be read): they come first, after the header comments. The reader takes a
   // comment for a header comment until the first key, so the first key goes before the
   // section's comments.
   for(size_t i = 0; i < mSections.size(); i++) {
      if(!mSectionNames[i].empty())
         continue;
      const Section &section = mSections[i];
      if(!section.keys.empty())
         out += section.keys[0] + "=" + section.values[0] + "\n";
      for(const std::string &comment : section.comments)
         out += ";" + comment + "\n";
      for(size_t k = 1; k < section.keys.size(); k++)
         out += section.keys[k] + "=" + section.values[k] + "\n";
      out += "\n";
   }

   for(size_t i = 0; i < mSections.size(); i++) {
      if(mSectionNames[i].empty())
         continue;
      out += "[" + mSectionNames[i] + "]\n";
      const Section &section = mSections[i];
      for(const std::string &comment : section.comments)
         out += ";" + comment + "\n";
      for(size_t k = 0; k < section.keys.size(); k++)
         out += section.keys[k] + "=" + section.values[k] + "\n";
      out += "\n";
   }
   return out;
}

bool IniFile::writeFile()
{
   // Written beside the old file and renamed over it, so that a failed or interrupted write never
   // leaves a cut file behind; mode 0600, for the file holds passwords. A link or pipe at the name
   // is refused and left as it is.
   std::string error;
   if(!replaceFile(mPath, toText(), 0600, &error)) {
      logMessage(LogError, "Could not write file %s: %s", mPath.c_str(), error.c_str());
      return false;
   }
   return true;
}

S32 IniFile::findSection(const std::string &name) const
{
   const std::string clean = cleanText(name);
   for(size_t i = 0; i < mSectionNames.size(); i++)
      if(namesEqual(mSectionNames[i], clean))
         return S32(i);
   return -1;
}

S32 IniFile::findKey(S32 sectionIndex, const std::string &key) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return -1;
   const std::string clean = cleanKey(key);
   const Section &section = mSections[size_t(sectionIndex)];
   for(size_t i = 0; i < section.keys.size(); i++)
      if(namesEqual(section.keys[i], clean))
         return S32(i);
   return -1;
}

S32 IniFile::addSection(const std::string &name)
{
   const std::string clean = cleanText(name);
   if(findSection(clean) >= 0)
      return -1;
   mSectionNames.push_back(clean);
   mSections.emplace_back();
   return S32(mSections.size() - 1);
}

std::string IniFile::getSectionName(S32 sectionIndex) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return "";
   return mSectionNames[size_t(sectionIndex)];
}

std::string IniFile::getKeyName(S32 sectionIndex, S32 keyIndex) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return "";
   const Section &section = mSections[size_t(sectionIndex)];
   if(keyIndex < 0 || keyIndex >= S32(section.keys.size()))
      return "";
   return section.keys[size_t(keyIndex)];
}

std::string IniFile::getKeyName(const std::string &section, S32 keyIndex) const
{
   return getKeyName(findSection(section), keyIndex);
}

S32 IniFile::getKeyCount(S32 sectionIndex) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return 0;
   return S32(mSections[size_t(sectionIndex)].keys.size());
}

S32 IniFile::getKeyCount(const std::string &section) const
{
   return getKeyCount(findSection(section));
}

bool IniFile::setValue(const std::string &section, const std::string &key, const std::string &value,
                       bool create)
{
   // A key made only of characters that cleaning drops would be stored as an empty key, whose
   // line (starting with '=') is lost at the next read: such a key is refused.
   if(!key.empty() && cleanKey(key).empty())
      return false;
   S32 sectionIndex = findSection(section);
   if(sectionIndex < 0) {
      if(!create)
         return false;
      sectionIndex = addSection(section);
   }
   S32 keyIndex = findKey(sectionIndex, key);
   Section &rec = mSections[size_t(sectionIndex)];
   if(keyIndex < 0) {
      if(!create)
         return false;

      rec.keys.push_back(cleanKey(key));
      rec.values.push_back(cleanText(value));
      return true;
   }
   rec.values[size_t(keyIndex)] = cleanText(value);
   return true;
}

bool IniFile::setIntValue(const std::string &section, const std::string &key, S32 value, bool create)
{
   return setValue(section, key, formatText("%d", value), create);
}

bool IniFile::setFloatValue(const std::string &section, const std::string &key, F64 value, bool create)
{
   return setValue(section, key, formatText("%f", value), create);
}

bool IniFile::setYesNoValue(const std::string &section, const std::string &key, bool value, bool create)
{
   return setValue(section, key, value ? "Yes" : "No", create);
}

bool IniFile::setAllValues(const std::string &section, const std::string &keyPrefix,
                           const std::vector<std::string> &values)
{
   bool all = true;
   for(size_t i = 0; i < values.size(); i++)
      if(!setValue(section, formatText("%s%d", keyPrefix.c_str(), S32(i)), values[i], true))
         all = false;
   return all;
}

std::string IniFile::getValue(const std::string &section, const std::string &key,
                              const std::string &defaultValue) const
{
   return getValueAt(findSection(section), key, defaultValue);
}

std::string IniFile::getValueAt(S32 sectionIndex, const std::string &key,
                                const std::string &defaultValue) const
{
   S32 keyIndex = findKey(sectionIndex, key);
   if(keyIndex < 0)
      return defaultValue;
   return mSections[size_t(sectionIndex)].values[size_t(keyIndex)];
}

S32 IniFile::getIntValue(const std::string &section, const std::string &key, S32 defaultValue) const
{
   return leadingInteger(getValue(section, key, formatText("%d", defaultValue)));
}

F64 IniFile::getFloatValue(const std::string &section, const std::string &key, F64 defaultValue) const
{
   return atof(getValue(section, key, formatText("%f", defaultValue)).c_str());
}

bool IniFile::getYesNoValue(const std::string &section, const std::string &key, bool defaultValue) const
{
   return asciiLowercase(getValue(section, key, defaultValue ? "Yes" : "No")) == "yes";
}

void IniFile::getAllValues(const std::string &section, std::vector<std::string> &values) const
{
   getAllValues(findSection(section), values);
}

void IniFile::getAllValues(S32 sectionIndex, std::vector<std::string> &values) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return;
   for(const std::string &value : mSections[size_t(sectionIndex)].values)
      if(!value.empty())
         values.push_back(value);
}

void IniFile::getAllKeys(S32 sectionIndex, std::vector<std::string> &keys) const
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return;
   for(const std::string &key : mSections[size_t(sectionIndex)].keys)
      keys.push_back(key);
}

bool IniFile::deleteValue(const std::string &section, const std::string &key)
{
   S32 sectionIndex = findSection(section);
   S32 keyIndex = findKey(sectionIndex, key);
   if(keyIndex < 0)
      return false;
   Section &rec = mSections[size_t(sectionIndex)];
   rec.keys.erase(rec.keys.begin() + keyIndex);
   rec.values.erase(rec.values.begin() + keyIndex);
   return true;
}

bool IniFile::deleteSection(const std::string &section)
{
   S32 sectionIndex = findSection(section);
   if(sectionIndex < 0)
      return false;
   mSections.erase(mSections.begin() + sectionIndex);
   mSectionNames.erase(mSectionNames.begin() + sectionIndex);
   return true;
}

void IniFile::addHeaderComment(const std::string &text)
{
   mHeaderComments.push_back(cleanText(text));
}

bool IniFile::addSectionComment(const std::string &section, const std::string &text, bool create)
{
   S32 sectionIndex = findSection(section);
   if(sectionIndex < 0) {
      if(!create)
         return false;
      sectionIndex = addSection(section);
   }
   mSections[size_t(sectionIndex)].comments.push_back(cleanText(text));
   return true;
}

S32 IniFile::getSectionCommentCount(const std::string &section) const
{
   S32 sectionIndex = findSection(section);
   if(sectionIndex < 0)
      return 0;
   return S32(mSections[size_t(sectionIndex)].comments.size());
}

std::string IniFile::getSectionComment(const std::string &section, S32 index) const
{
   S32 sectionIndex = findSection(section);
   if(sectionIndex < 0)
      return "";
   const std::vector<std::string> &comments = mSections[size_t(sectionIndex)].comments;
   if(index < 0 || index >= S32(comments.size()))
      return "";
   return comments[size_t(index)];
}

bool IniFile::deleteSectionComments(S32 sectionIndex)
{
   if(sectionIndex < 0 || sectionIndex >= getSectionCount())
      return false;
   mSections[size_t(sectionIndex)].comments.clear();
   return true;
}

bool IniFile::deleteAllSectionComments()
{
   bool all = true;
   for(S32 i = 0; i < getSectionCount(); i++)
      if(!deleteSectionComments(i))
         all = false;
   return all;
}

}  // namespace Orv
