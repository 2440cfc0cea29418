// A sectioned key=value text file held in memory: header comments, then sections in order of
// first appearance, each with comment lines and keys in order of first setting. Section and key
// names compare without regard to ASCII letter case.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

class IniFile {
public:
   struct Section {
      std::vector<std::string> keys;
      std::vector<std::string> values;    ///< parallel to keys
      std::vector<std::string> comments;  ///< without their comment character
   };

   explicit IniFile(const std::string &path);

   void setPath(const std::string &path) { mPath = path; }
   const std::string &getPath() const { return mPath; }

   /// Adds what the file holds to what is already held. A file that cannot be opened adds
   /// nothing and is no error.
   void readFile();

   /// Writes the whole file: to a temporary file of mode 0600 in the same folder, which then
   /// replaces the old file. Logs and returns false on any failure; the old file stays intact.
   bool writeFile();

   /// Drops everything held (path and case rule stay).
   void clear();

   S32 findSection(const std::string &name) const;
   S32 findKey(S32 sectionIndex, const std::string &key) const;
   /// The new section's index; -1 when the section already exists.
   S32 addSection(const std::string &name);
   std::string getSectionName(S32 sectionIndex) const;
   S32 getSectionCount() const { return (S32)mSectionNames.size(); }

   std::string getKeyName(S32 sectionIndex, S32 keyIndex) const;
   std::string getKeyName(const std::string &section, S32 keyIndex) const;
   S32 getKeyCount(S32 sectionIndex) const;
   S32 getKeyCount(const std::string &section) const;

   /// Replaces an existing key's value; a missing section or key is added only with create.
   /// Every name and text stored is cleaned first (cleanKey for keys, cleanText otherwise), and
   /// lookups clean their names the same way, so the same outside name always finds its key.
   /// A key that cleaning leaves empty (control characters and marks only) is refused: false.
   bool setValue(const std::string &section, const std::string &key, const std::string &value, bool create = true);
   bool setIntValue(const std::string &section, const std::string &key, S32 value, bool create = true);
   bool setFloatValue(const std::string &section, const std::string &key, F64 value, bool create = true);
   bool setYesNoValue(const std::string &section, const std::string &key, bool value, bool create = true);
   /// Value i goes to the key prefix followed by i ("%s%d", i from 0); true when all were set.
   bool setAllValues(const std::string &section, const std::string &keyPrefix, const std::vector<std::string> &values);

   std::string getValue(const std::string &section, const std::string &key, const std::string &defaultValue = "") const;
   std::string getValueAt(S32 sectionIndex, const std::string &key, const std::string &defaultValue = "") const;
   /// The leading decimal integer of the value as atoi reads it (0 when none; clamped to S32).
   S32 getIntValue(const std::string &section, const std::string &key, S32 defaultValue = 0) const;
   /// The value as atof reads it.
   F64 getFloatValue(const std::string &section, const std::string &key, F64 defaultValue = 0) const;
   /// True exactly when the lower-cased value is "yes".
   bool getYesNoValue(const std::string &section, const std::string &key, bool defaultValue = false) const;

   /// Appends every non-empty value of the section, in key order.
   void getAllValues(const std::string &section, std::vector<std::string> &values) const;
   void getAllValues(S32 sectionIndex, std::vector<std::string> &values) const;
   /// Appends every key name of the section.
   void getAllKeys(S32 sectionIndex, std::vector<std::string> &keys) const;

   bool deleteValue(const std::string &section, const std::string &key);
   bool deleteSection(const std::string &section);

   void addHeaderComment(const std::string &text);
   S32 getHeaderCommentCount() const { return (S32)mHeaderComments.size(); }
   const std::vector<std::string> &getHeaderComments() const { return mHeaderComments; }
   void deleteHeaderComments() { mHeaderComments.clear(); }

   /// Appends a comment line; a missing section is added only with create.
   bool addSectionComment(const std::string &section, const std::string &text, bool create = true);
   S32 getSectionCommentCount(const std::string &section) const;
   std::string getSectionComment(const std::string &section, S32 index) const;
   bool deleteSectionComments(S32 sectionIndex);
   bool deleteAllSectionComments();

   /// Number of lines kept by the last read.
   S32 getLineCount() const { return mLineCount; }

   /// Name comparison rule; on (case-insensitive) from construction.
   void setCaseInsensitive(bool on) { mCaseInsensitive = on; }
   bool isCaseInsensitive() const { return mCaseInsensitive; }

   /// The whole file as it would be written.
   std::string toText() const;

   /// Text made safe to stand in a file line: control characters (all but tab) dropped.
   static std::string cleanText(const std::string &text);
   /// A key name made safe: cleaned, every '=', '[', ';' and '#' dropped and blanks at both ends
   /// removed, so it can never start a section or a comment or end early.
   static std::string cleanKey(const std::string &key);

private:
   bool namesEqual(const std::string &a, const std::string &b) const;

   bool mCaseInsensitive = true;
   std::string mPath;
   std::vector<Section> mSections;  ///< parallel to mSectionNames
   std::vector<std::string> mSectionNames;
   std::vector<std::string> mHeaderComments;
   std::string mCurrentSection;
   S32 mLineCount = 0;
};

/// The settings file (plaxor.ini) and the joystick presets file; start-up sets their paths.
extern IniFile settingsIniFile;
extern IniFile joystickPresetsIniFile;

}  // namespace Orv
