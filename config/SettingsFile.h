// Reading and writing every section of the settings file (plaxor.ini) between the settings
// file object (settingsIniFile) and the settings holder.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <string>
#include <vector>

namespace Orv {

class GameSettings;
struct IniSettings;

/// Loads the whole settings file into the settings holder, writes it back once (so new keys and
/// help comments appear), then lets the holder resolve command line against file values.
void readSettingsFile(GameSettings *settings);

/// Puts every section into the settings file object and writes the file to disk.
/// A file that cannot be written is logged; the values in memory are unaffected.
void writeSettingsFile(GameSettings *settings);

/// [Settings] WindowMode from the record's display mode (also used by the orderly shutdown).
void writeWindowModeSetting(IniSettings &iniSettings);

/// [Settings] WindowXPos and WindowYPos as integers.
void writeWindowPosSetting(S32 x, S32 y);

/// Rebuilds [LevelSkipList] at the end of the file from the given list (names lower-cased,
/// ".level" added where missing; the list itself is not changed). Does not write the file.
void writeLevelSkipListSection(const std::vector<std::string> &levelSkipList);

/// Rebuilds [ServerBanList] at the end of the file from the ban list's text forms, with the help
/// block built from the list's field delimiter and wildcard. Does not write the file.
void writeBanListSection(const std::vector<std::string> &bans, const std::string &delimiter,
                         const std::string &wildcard);

/// Whether a stored password is in the digest form sent to game servers (32 lower-case hexadecimal
/// characters); any other text is a password in clear, from an older version or typed by hand.
bool isPasswordDigest(const std::string &text);

/// Gives one of the saved-password sections its help block (creating it when missing).
void writeSavedPasswordsSection(const std::string &sectionName);

/// Gives a section its help block between two dashed lines (creating the section when missing),
/// only when the section has no comment lines at all.
void addHelpBlock(const std::string &section, const std::vector<std::string> &lines);

/// How a key or button code is written into the settings file: its name when that name reads back
/// as the same code, else an empty text (read back as no usable key). Codes without a name of
/// their own ("Unknown Key") are therefore written empty, never as a name that means another key.
std::string inputCodeToSettingText(InputCode code);

/// Display-mode text forms: "Window" (0), "Fullscreen-Stretch" (1), "Fullscreen" (2).
S32 displayModeFromString(const std::string &text);
std::string displayModeToString(S32 mode);

/// "Classic" gives 0 (ignoring case); anything else the modern set, 1.
S32 sfxSetFromString(const std::string &text);

/// Clamps a real to 0..1.
F32 clampToUnit(F32 value);

}  // namespace Orv
