/*
 * Moves settings between the INI file object settingsIniFile and the GameSettings in memory, in
 * both directions. Plain key=value sections are described by tables whose rows pair a key with a
 * conversion kind and an IniSettings member; readRow and writeRow do the converting, while lists,
 * bindings, presets and plugins have functions of their own. readSettingsFile loads the file,
 * fills memory, upgrades old settings and then saves at once through writeSettingsFile, so that
 * missing sections and help texts appear in the file. The write functions change only the file
 * object; the writeFile call that ends writeSettingsFile puts it on disk. Two variables below
 * carry the protected login password from reading to writing.
 */
#include "config/SettingsFile.h"

#include "config/QuickChatEntry.h"
#include "config/SecretStore.h"
#include "config/SettingsUpgrades.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "core/LoadoutTextForm.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Orv {

using namespace Wexor;

// Tests the shape only: exactly 32 characters, each 0-9 or a-f. Capital hex digits do not count,
// so a text with "A" in it is treated as a clear password by readHostPassword and digested.
bool isPasswordDigest(const std::string &text)
{
   if(text.size() != 32)
      return false;
   for(char c : text)
      if(!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
         return false;
   return true;
}

namespace {

const char *const HELP_LINE = "----------------";

// The example addresses shown in the help texts.
const char *const MASTER_ADDRESS_EXAMPLE = "IP:127.0.0.1:25955,IP:localhost:25955";
const char *const HOST_ADDRESS_EXAMPLES =
   "IP:localhost:1234 or IP:192.0.2.15:8000 or IP:plaxor.example.net:8888";
const char *const BAN_SAMPLE_ADDRESS = "203.0.113.44";
const char *const BAN_SAMPLE_NICKNAME = "Vararoid";

// The protected LastPassword text last read or written, with its clear value, so that an
// unchanged password is written back exactly as it stands instead of being encrypted afresh.
std::pair<std::string, std::string> gLastPasswordCache;
// A protected LastPassword that could not be opened because this user's key file is unusable:
// written back as it stands, so that it opens again once the key file is mended.
std::string gUnopenedLastPassword;

// Changes only the 26 ASCII capitals, whatever the locale; other bytes, such as those of UTF-8
// letters, pass through unchanged. Display modes, level keys and skip-list names are compared in
// this form.
std::string asciiLowercase(const std::string &text)
{
   std::string out = text;
   for(char &c : out)
      if(c >= 'A' && c <= 'Z')
         c = char(c - 'A' + 'a');
   return out;
}

// Rounds to the nearest step, halves away from zero: 0.75 in memory becomes 7.5 and is written as
// 8, which reads back as 0.8.
S32 volumeToInt(F32 volume)
{
   return S32(std::lround(volume * 10.0f));
}

// The current value serves as default and goes through the same whole-number step, so a missing
// key can still round memory to a tenth. The result is not limited here: a 15 in the file gives
// 1.5, and readRow clamps it.
F32 readVolume(const char *section, const char *key, F32 current)
{
   return F32(settingsIniFile.getIntValue(section, key, volumeToInt(current))) * 0.1f;
}

// An empty text stays empty instead of being digested, since a blank password has a meaning of its
// own (see the help of [Host]). A digest passes through untouched, otherwise each start would
// digest the digest again. After a clear password is read, the save that ends readSettingsFile
// replaces it in the file by its digest.
std::string readHostPassword(const char *key, const std::string &current)
{
   std::string value = settingsIniFile.getValue("Host", key, current);
   if(value.empty() || isPasswordDigest(value))
      return value;
   return digestPassword(value);   // a password in clear, from an older file or typed by hand
}

// Tells apart five cases: no key, an empty value, clear text, a protected text that opens, and one
// that does not. The last splits again by whether the key file is unusable, when the text is kept
// for later, or the text simply does not fit, when it is dropped.
std::string readLastPassword(const std::string &current)
{
   // The control character stands for "key not present". An empty default would not do, because an
   // empty value in the file means that there is no password and must replace the one in memory.
   const std::string value = settingsIniFile.getValue("Settings", "LastPassword", "\x01");
   if(value == "\x01")
      return current;   // no key: memory stays as it is
   // The file has a value, so a text held back by an earlier read no longer counts; left in place,
   // protectLastPassword would write it over the newer value.
   gUnopenedLastPassword.clear();
   if(value.empty())
      return "";
   if(!SecretStore::isProtected(value))
      return value;     // clear text from an older file; protected at the next write

   std::string clear;
   SecretStore &store = userSecretStore();
   // hasKey has to come before getKeyProblem, because trying to read the key file is what sets the
   // problem text. A missing key file leaves that text empty, so a password saved with a lost key
   // falls through to the dropping branch.
   if(!store.unprotect(value, clear)) {
      // A key file that is there but unusable may be mended: the saved text is kept as it is.
      if(!store.hasKey() && !store.getKeyProblem().empty()) {
         logMessage(LogError, "The saved password in the settings file is kept but not used: %s",
                    store.getKeyProblem().c_str());
         // The caller sees an empty password, but the next save writes this text back:
         // protectLastPassword("") returns it. Without it, the save that readSettingsFile makes
         // straight after reading would blank the key.
         gUnopenedLastPassword = value;
         return "";
      }
      logMessage(LogError, "The saved password in the settings file could not be opened with this "
                           "user's key; it is dropped");
      // With nothing held back, protectLastPassword later returns an empty text for this empty
      // password, and so the save clears the unusable value from the file.
      return "";
   }
   gUnopenedLastPassword.clear();
   // Remembers the pair in the order clear, protected. SecretStore::protect draws a new nonce for
   // each call, so encrypting the same password again would give a different text and change the
   // file at each save.
   gLastPasswordCache = {clear, value};
   return clear;
}

// Returns the text to store under LastPassword. It can be the cached text, a freshly protected
// one, a text held back by readLastPassword, or empty; the clear password itself is not returned,
// even when protecting fails.
std::string protectLastPassword(const std::string &clear)
{
   // An empty password either means that there is none, and the result is empty, or that
   // readLastPassword could not open the saved text, and then that text goes back into the file.
   if(clear.empty())
      return gUnopenedLastPassword;
   // An unchanged password keeps its protected text, so that rewriting the file changes nothing;
   // the text is reused only while this user's key still opens it.
   std::string reopened;
   // The cached text must open again to the same password before it is reused. If the process-wide
   // store was replaced by one with another key, the check fails and the password is protected
   // afresh with the present key.
   if(gLastPasswordCache.first == clear && !gLastPasswordCache.second.empty() &&
      userSecretStore().unprotect(gLastPasswordCache.second, reopened) && reopened == clear)
      return gLastPasswordCache.second;
   std::string protectedText;
   if(!userSecretStore().protect(clear, protectedText)) {
      logMessage(LogError, "The password could not be protected; it is not saved in the settings file");
      // With an unusable key file nothing new can be protected, so the held-back text, if there is
      // one, stays in the file; otherwise the key is written empty.
      return gUnopenedLastPassword;
   }
   // A newer password now has its own protected text, so the held-back one is given up. Kept, it
   // would return to the file as soon as the password in memory became empty.
   gUnopenedLastPassword.clear();
   gLastPasswordCache = {clear, protectedText};
   return protectedText;
}

}  // namespace

// Creates the section when it is missing, so the writers can call this first and then rely on the
// section being there. One comment line of any kind is enough to suppress the block: a player's
// own comments stay, and a changed help text reaches only files whose section has no comments.
void addHelpBlock(const std::string &section, const std::vector<std::string> &lines)
{
   IniFile &ini = settingsIniFile;
   if(ini.findSection(section) < 0)
      ini.addSection(section);
   if(ini.getSectionCommentCount(section) != 0)
      return;
   ini.addSectionComment(section, HELP_LINE);
   for(const std::string &line : lines)
      ini.addSectionComment(section, line);
   ini.addSectionComment(section, HELP_LINE);
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::string inputCodeToSettingText(InputCode code)
{
   // Only a name that leads back to the same code is written, because reading goes through
   // findInputCodeByName and a shared or unknown name would come back as another key. The name
   // that KeyF13 has is refused as well. In these cases the setting text is empty.
   const std::string &name = getInputCodeName(code);
   if(name.empty() || findInputCodeByName(name) != code || name == getInputCodeName(KeyF13))
      return "";
   return name;
}

// Letter case does not matter, and a text that matches neither full-screen form, an empty or
// misspelt one included, gives windowed mode.
S32 displayModeFromString(const std::string &text)
{
   const std::string lower = asciiLowercase(text);
   if(lower == "fullscreen-stretch")
      return DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   if(lower == "fullscreen")
      return DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   return DISPLAY_MODE_WINDOWED;
}

// The inverse of displayModeFromString for the three modes; a number outside them is written as
// "Window", the same fallback that reading uses.
std::string displayModeToString(S32 mode)
{
   if(mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED)
      return "Fullscreen-Stretch";
   if(mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
      return "Fullscreen";
   return "Window";
}

// "Classic" in any letter case selects the classic set; every other text, also an empty one,
// selects the modern set.
S32 sfxSetFromString(const std::string &text)
{
   return asciiLowercase(text) == "classic" ? SFX_SET_CLASSIC : SFX_SET_MODERN;
}

// Limits a volume to 0 to 1 after reading: -3 in the file arrives as about -0.3 and becomes 0, 15
// arrives as 1.5 and becomes 1.
F32 clampToUnit(F32 value)
{
   if(!(value > 0))   // also catches NaN
      return 0;
   return value > 1 ? 1 : value;
}

// ---------------------------------------------------------------------------------------------
// Header

static void writeHeaderComment()
{
   // Like the section help, the header is written only when the file has no header comment at all,
   // so repeated saves do not stack copies and a header changed by hand survives.
   IniFile &ini = settingsIniFile;
   if(ini.getHeaderCommentCount() != 0)
      return;
   ini.addHeaderComment("Plaxor configuration file");
   ini.addHeaderComment("=============================");
   ini.addHeaderComment(" This file is intended to be user-editable, but some settings here may be "
                        "overwritten by the game.");
   ini.addHeaderComment(" If you specify any cmd line parameters that conflict with these settings, "
                        "the cmd line options will be used.");
   ini.addHeaderComment(" First, some basic terminology:");
   ini.addHeaderComment(" [section]");
   ini.addHeaderComment(" key=value");
   ini.addHeaderComment("");
}

// ---------------------------------------------------------------------------------------------
// The value sections: one table each

namespace {

// How a key's text and its member convert. Most are plain; the rest carry the rule their key
// has always had.
enum class SettingKind {
   Text,           // the text as it stands
   YesNo,          // "Yes" in any case is true
   Int,            // atoi's reading
   NonNegative,    // an integer, negative values read as 0
   AtLeastOne,     // an integer taken only when it is 1 or more
   Real,           // a real as atof reads it
   Volume,         // 0 to 10 in the file, 0 to 1 in memory
   DisplayMode,    // "Window", "Fullscreen-Stretch" or "Fullscreen"
   ControlMode,    // "Relative" or "Absolute"
   SfxSet,         // "Classic" or "Modern"
   UseUpdater,     // anything but "No" in any case is true; written Yes/No
   Color,          // "r g b"
   Port,           // a 16-bit port number
   HostPassword,   // a salted digest; a clear password from an older file is digested
   LastPassword,   // kept only protected by the user's secret key
   Version,        // read as it is, written as this build's settings version
   LineWidth,      // read with the default 2, written only when between 0.5 and 5
   ReadOnly,       // text read but never written
};

using SettingMember = std::variant<std::string IniSettings::*, bool IniSettings::*, S32 IniSettings::*,
                                   F32 IniSettings::*, U16 IniSettings::*, Color IniSettings::*>;

// The kind decides which member type readRow and writeRow ask for, so both must agree: Text,
// ReadOnly and the password kinds need a string; YesNo, ControlMode and UseUpdater a bool; Real,
// Volume and LineWidth an F32; Port a U16; Color a Color; the remaining kinds an S32. The compiler
// accepts a wrong pair, which then fails at run time in field().
struct SettingRow {
   const char *key;
   SettingKind kind;
   SettingMember member;
};

// A section: its help block (written once, when the section has no comments yet) and its keys in
// the order the file holds them.
struct SettingsSectionTable {
   // Keys need to be unique only within their section: MaxFPS stands in both [Settings] and [Host]
   // and leads to maxFps in one and maxDedicatedFps in the other.
   const char *name;
   std::vector<std::string> help;
   std::vector<SettingRow> rows;
};

// Picks the member pointer by its type and applies it to s, giving a reference that can be read or
// assigned. std::get throws std::bad_variant_access when the row holds a pointer to another type,
// so a mismatched table row shows up the first time it is read or written.
template <class T>
T &field(IniSettings &s, const SettingMember &member)
{
   return s.*std::get<T IniSettings::*>(member);
}

// Passes the member's present value as the default for nearly every kind, so a key missing from
// the file leaves memory as it was, apart from rounding of volumes. The defaults therefore have to
// be in IniSettings before reading starts.
void readRow(IniSettings &s, const char *section, const SettingRow &row)
{
   IniFile &ini = settingsIniFile;
   const char *key = row.key;
   // There is no default case: a kind added to the enum needs a case here and in writeRow,
   // otherwise its keys are skipped without any message.
   switch(row.kind) {
   case SettingKind::Text:
   case SettingKind::ReadOnly: {
      std::string &value = field<std::string>(s, row.member);
      value = ini.getValue(section, key, value);
      break;
   }
   case SettingKind::YesNo: {
      bool &value = field<bool>(s, row.member);
      value = ini.getYesNoValue(section, key, value);
      break;
   }
   case SettingKind::Int:
   case SettingKind::Version: {
      S32 &value = field<S32>(s, row.member);
      // For Version this is the number the file was saved with. writeRow does not write it back
      // but puts SETTINGS_FILE_VERSION in the file, so the member still tells which build wrote
      // the file after the save.
      value = ini.getIntValue(section, key, value);
      break;
   }
   case SettingKind::NonNegative: {
      S32 &value = field<S32>(s, row.member);
      // A window position of -20 in the file becomes 0 rather than being refused, so the value in
      // memory is replaced even by a bad number.
      value = std::max(0, ini.getIntValue(section, key, value));
      break;
   }
   case SettingKind::AtLeastOne: {
      S32 &value = field<S32>(s, row.member);
      S32 read = ini.getIntValue(section, key, value);
      // A 0 or negative number is ignored and the earlier value stays: with 100 in memory,
      // MaxFPS=0 leaves 100, and the next save writes 100 over the 0.
      if(read >= 1)
         value = read;
      break;
   }
   case SettingKind::Real: {
      F32 &value = field<F32>(s, row.member);
      value = F32(ini.getFloatValue(section, key, value));
      break;
   }
   // Unlike the other kinds, a missing key gives 2 and not the value in memory. This goes with
   // writeRow, which leaves widths outside its range unwritten.
   case SettingKind::LineWidth: field<F32>(s, row.member) = F32(ini.getFloatValue(section, key, 2.0)); break;
   case SettingKind::Volume: {
      F32 &value = field<F32>(s, row.member);
      // The clamp comes after the conversion to 0 to 1, so numbers beyond 10 in the file end at
      // full volume and the next save writes them as 10.
      value = clampToUnit(readVolume(section, key, value));
      break;
   }
   case SettingKind::DisplayMode: {
      S32 &value = field<S32>(s, row.member);
      value = displayModeFromString(ini.getValue(section, key, displayModeToString(value)));
      // Makes the previous mode equal to the mode just read, so that the two do not differ after
      // loading.
      s.oldDisplayMode = value;
      break;
   }
   case SettingKind::ControlMode: {
      bool &relative = field<bool>(s, row.member);
      // The member is true for relative control. Any text other than "relative", compared without
      // letter case, reads as absolute, also a misspelt one.
      relative = asciiLowercase(ini.getValue(section, key, relative ? "Relative" : "Absolute")) == "relative";
      break;
   }
   case SettingKind::SfxSet: {
      S32 &value = field<S32>(s, row.member);
      value = sfxSetFromString(ini.getValue(section, key, value == SFX_SET_CLASSIC ? "Classic" : "Modern"));
      break;
   }
   case SettingKind::UseUpdater: {
      bool &value = field<bool>(s, row.member);
      // Tests for "no" instead of "yes", so an unclear text such as "maybe" leaves the updater on;
      // the next save then writes it as Yes.
      value = asciiLowercase(ini.getValue(section, key, value ? "Yes" : "No")) != "no";
      break;
   }
   case SettingKind::Color: {
      Color &value = field<Color>(s, row.member);
      // The present colour is turned into text to serve as the default, so a missing key and a
      // written one go through the same parsing.
      value.set(ini.getValue(section, key, value.toRGBString()));
      break;
   }
   case SettingKind::Port: {
      U16 &value = field<U16>(s, row.member);
      value = U16(ini.getIntValue(section, key, value));
      break;
   }
   case SettingKind::HostPassword: {
      std::string &value = field<std::string>(s, row.member);
      value = readHostPassword(key, value);
      break;
   }
   case SettingKind::LastPassword: {
      std::string &value = field<std::string>(s, row.member);
      value = readLastPassword(value);
      break;
   }
   }
}

// Puts one member into the file object in the form readRow understands. It does not reach the
// disk; that takes a later writeFile.
void writeRow(IniSettings &s, const char *section, const SettingRow &row)
{
   IniFile &ini = settingsIniFile;
   const char *key = row.key;
   switch(row.kind) {
   // Leaving the key alone keeps what the player typed for Nickname and Password, and does not add
   // these keys to a file that lacks them.
   case SettingKind::ReadOnly: break;
   case SettingKind::Text:
   case SettingKind::HostPassword: ini.setValue(section, key, field<std::string>(s, row.member)); break;
   case SettingKind::YesNo:
   case SettingKind::UseUpdater: ini.setYesNoValue(section, key, field<bool>(s, row.member)); break;
   case SettingKind::Int:
   case SettingKind::NonNegative:
   case SettingKind::AtLeastOne: ini.setIntValue(section, key, field<S32>(s, row.member)); break;
   case SettingKind::Version: ini.setIntValue(section, key, SETTINGS_FILE_VERSION); break;
   case SettingKind::Real: ini.setFloatValue(section, key, field<F32>(s, row.member)); break;
   case SettingKind::LineWidth: {
      F32 width = field<F32>(s, row.member);
      // A width of 8 is not written: the key keeps its earlier text, or stays missing and reads as
      // 2 at the next start. The limits themselves, 0.5 and 5, are written.
      if(width >= 0.5f && width <= 5.0f)
         ini.setFloatValue(section, key, width);
      break;
   }
   case SettingKind::Volume: ini.setIntValue(section, key, volumeToInt(field<F32>(s, row.member))); break;
   case SettingKind::DisplayMode:
      ini.setValue(section, key, displayModeToString(field<S32>(s, row.member)));
      break;
   case SettingKind::ControlMode:
      ini.setValue(section, key, field<bool>(s, row.member) ? "Relative" : "Absolute");
      break;
   case SettingKind::SfxSet:
      ini.setValue(section, key, field<S32>(s, row.member) == SFX_SET_CLASSIC ? "Classic" : "Modern");
      break;
   case SettingKind::Color: ini.setValue(section, key, field<Color>(s, row.member).toRGBString()); break;
   case SettingKind::Port: ini.setIntValue(section, key, field<U16>(s, row.member)); break;
   case SettingKind::LastPassword:
      ini.setValue(section, key, protectLastPassword(field<std::string>(s, row.member)));
      break;
   }
}

// Reads by key name, so the order of keys in the file has no influence, and keys that no row names
// are left unread.
void readSection(const SettingsSectionTable &table, IniSettings &s)
{
   for(const SettingRow &row : table.rows)
      readRow(s, table.name, row);
}

// The help block comes first because it also creates the section. In a new section the rows then
// add their keys in table order.
void writeSection(const SettingsSectionTable &table, IniSettings &s)
{
   addHelpBlock(table.name, table.help);
   for(const SettingRow &row : table.rows)
      writeRow(s, table.name, row);
}

using K = SettingKind;
using S = IniSettings;

// WindowMode has to remain the first row, because writeWindowModeSetting takes rows[0] without
// checking its key. Help lines and rows are not linked by code: a new key needs its row, and its
// help line is added by hand. Nickname and Password are ReadOnly while LastName and LastPassword
// are written, so the game's own record does not overwrite the player's entries.
const SettingsSectionTable SETTINGS_SECTION = {
   "Settings",
   {
      " Settings entries contain a number of different options",
      " WindowMode - Fullscreen, Fullscreen-Stretch or Window",
      " WindowXPos, WindowYPos - Position of window in window mode (will overwritten if you move your window)",
      " WindowScalingFactor - Used to set size of window.  1.0 = 800x600. Best to let the program manage this setting.",
      " UseFakeFullscreen - Faster fullscreen switching; however, may not cover the taskbar",
      " VoiceEcho - Play echo when recording a voice message? Yes/No",
      " ControlMode - Use Relative or Absolute controls (Relative means left is ship's left, Absolute means left is screen left)",
      " LoadoutIndicators - Display indicators showing current weapon?  Yes/No",
      " VerboseHelpMessages - Display additional on-screen messages while learning the game?  Yes/No",
      " ShowKeyboardKeysInStickMode - If you are using a joystick, also show keyboard shortcuts in Loadout and QuickChat menus",
      " JoystickType - Type of joystick to use if auto-detect doesn't recognize your controller",
      " JoystickLinuxUseOldDeviceSystem - Force SDL to add the older /dev/input/js0 device to the enumerated joystick list.  No effect on Windows/Mac systems",
      " AlwaysStartInKeyboardMode - Change to 'Yes' to always start the game in keyboard mode (don't auto-select the joystick)",
      std::string(" MasterServerAddressList - Comma seperated list of Address of master server, in form: ") +
         MASTER_ADDRESS_EXAMPLE + " (tries all listed, only connects to one at a time)",
      " DefaultName - Name that will be used if user hits <enter> on name entry screen without entering one",
      " Nickname - Specify your nickname to bypass the name entry screen altogether",
      " Password - Password to use if your nickname has been reserved in the forums",
      " EnableExperimentalAimMode - Use experimental aiming system (works only with controller) Yes/No",
      " LastName - Name user entered when game last run (may be overwritten if you enter a different name on startup screen)",
      " LastPassword - Password user entered when game last run (may be overwritten if you enter a different pw on startup screen)",
      " LastEditorName - Last edited file name",
      " MaxFPS - Maximum FPS the client will run at.  Higher values use more CPU, lower may increase lag (default = 100)",
      " LineWidth - Width of a \"standard line\" in pixels (default 2); can set with /linewidth in game ",
      " Version - Version of game last time it was run.  Don't monkey with this value; nothing good can come of it!",
   },
   {
      {"WindowMode", K::DisplayMode, &S::displayMode},
      {"WindowXPos", K::NonNegative, &S::windowXPos},
      {"WindowYPos", K::NonNegative, &S::windowYPos},
      {"UseFakeFullscreen", K::YesNo, &S::useFakeFullscreen},
      {"WindowScalingFactor", K::Real, &S::windowScalingFactor},
      {"VoiceEcho", K::YesNo, &S::voiceEcho},
      {"ControlMode", K::ControlMode, &S::controlsRelative},
      {"LoadoutIndicators", K::YesNo, &S::loadoutIndicators},
      {"VerboseHelpMessages", K::YesNo, &S::verboseHelpMessages},
      {"ShowKeyboardKeysInStickMode", K::YesNo, &S::showKeyboardKeysInStickMode},
      {"JoystickType", K::Text, &S::joystickType},
      {"JoystickLinuxUseOldDeviceSystem", K::YesNo, &S::joystickLinuxUseOldDeviceSystem},
      {"AlwaysStartInKeyboardMode", K::YesNo, &S::alwaysStartInKeyboardMode},
      {"MasterServerAddressList", K::Text, &S::masterServerAddressList},
      {"Nickname", K::ReadOnly, &S::nickname},
      {"Password", K::ReadOnly, &S::password},
      {"DefaultName", K::Text, &S::defaultName},
      {"LastName", K::Text, &S::lastName},
      {"LastPassword", K::LastPassword, &S::lastPassword},
      {"LastEditorName", K::Text, &S::lastEditorName},
      {"EnableExperimentalAimMode", K::YesNo, &S::enableExperimentalAimMode},
      {"MaxFPS", K::AtLeastOne, &S::maxFps},
      {"ConnectionSpeed", K::Int, &S::connectionSpeed},
      {"Version", K::Version, &S::version},
      {"LineWidth", K::LineWidth, &S::lineWidth},
   },
};

// The three passwords use the HostPassword kind, so a password typed in clear is accepted and
// later found in the file as a digest. The vote strengths are plain Int rows, which lets negative
// numbers through; NonNegative would turn a "no" strength of -1 into 0 and change the sum that
// decides a vote.
const SettingsSectionTable HOST_SECTION = {
   "Host",
   {
      " The Host section contains entries that configure the game when you are hosting",
      " ServerName - The name others will see when they are browsing for servers (max 20 chars)",
      std::string(" ServerAddress - The address of your server, e.g. ") + HOST_ADDRESS_EXAMPLES +
         " (leave blank to let the system decide)",
      " ServerDescription - A one line description of your server.  Please include nickname and physical location!",
      " ServerPassword - You can require players to use a password to play on your server.  Leave blank to grant access to all.",
      " AdminPassword - Use this password to manage players & change levels on your server.",
      " LevelChangePassword - Use this password to change levels on your server.  Leave blank to grant access to all.",
      " LevelDir - Specify where level files are stored; can be overridden on command line with -leveldir param.",
      " MaxPlayers - The max number of players that can play on your server.",
      " MaxBots - The max number of bots allowed on this server.",
      " AlertsVolume - Volume of audio alerts when players join or leave game from 0 (mute) to 10 (full bore).",
      " MaxFPS - Maximum FPS the dedicaetd server will run at.  Higher values use more CPU, lower may increase lag (default = 100).",
      " AllowGetMap - When getmap is allowed, anyone can download the current level using the /getmap command.",
      " AllowDataConnections - When data connections are allowed, anyone with the admin password can upload or download levels, bots, or",
      "                        levelGen scripts.  This feature is probably insecure, and should be DISABLED unless you require the functionality.",
      " LogStats - Save game stats locally to built-in sqlite database (saves the same stats as are sent to the master)",
      " DefaultRobotScript - If user adds a robot, this script is used if none is specified",
      " MySqlStatsDatabaseCredentials - If MySql integration has been compiled in (which it probably hasn't been), you can specify the",
      "                                 database server, database name, login, and password as a comma delimeted list",
      " VoteLength - number of seconds the voting will last, zero will disable voting.",
      " VoteRetryLength - When vote fail, the vote caller is unable to vote until after this number of seconds.",
      " Vote Strengths - Vote will pass when sum of all vote strengths is bigger then zero.",
   },
   {
      {"ServerName", K::Text, &S::hostName},
      {"ServerAddress", K::Text, &S::hostAddress},
      {"ServerDescription", K::Text, &S::hostDescription},
      {"ServerPassword", K::HostPassword, &S::serverPassword},
      {"AdminPassword", K::HostPassword, &S::adminPassword},
      {"LevelChangePassword", K::HostPassword, &S::levelChangePassword},
      {"LevelDir", K::Text, &S::levelDir},
      {"MaxPlayers", K::Int, &S::maxPlayers},
      {"MaxBots", K::Int, &S::maxBots},
      {"AlertsVolume", K::Volume, &S::alertsVolume},
      {"AllowGetMap", K::YesNo, &S::allowGetMap},
      {"AllowDataConnections", K::YesNo, &S::allowDataConnections},
      {"MaxFPS", K::AtLeastOne, &S::maxDedicatedFps},
      {"LogStats", K::YesNo, &S::logStats},
      {"AllowMapUpload", K::YesNo, &S::allowMapUpload},
      {"AllowAdminMapUpload", K::YesNo, &S::allowAdminMapUpload},
      {"VoteEnable", K::YesNo, &S::voteEnable},
      {"VoteLength", K::Int, &S::voteLength},
      {"VoteLengthToChangeTeam", K::Int, &S::voteLengthToChangeTeam},
      {"VoteRetryLength", K::Int, &S::voteRetryLength},
      {"VoteYesStrength", K::Int, &S::voteYesStrength},
      {"VoteNoStrength", K::Int, &S::voteNoStrength},
      {"VoteNothingStrength", K::Int, &S::voteNothingStrength},
      {"DefaultRobotScript", K::Text, &S::defaultRobotScript},
      {"GlobalLevelScript", K::Text, &S::globalLevelScript},
   },
};

// The inner braces of the last line matter: rows is a list, here with a single row, and a further
// effect is added as another row inside the outer pair.
const SettingsSectionTable EFFECTS_SECTION = {
   "Effects",
   {
      " Various visual effects",
      " StarsInDistance - Yes gives the game a floating, 3-D effect.  No gives the flat 'classic orv' mode.",
   },
   {{"StarsInDistance", K::YesNo, &S::starsInDistance}},
};

// The file holds volumes as whole numbers from 0 to 10 and memory as 0 to 1: EffectsVolume=7 is
// read as about 0.7 and written as 7 again.
const SettingsSectionTable SOUNDS_SECTION = {
   "Sounds",
   {
      " Sound settings",
      " EffectsVolume - Volume of sound effects from 0 (mute) to 10 (full bore)",
      " MusicVolume - Volume of sound effects from 0 (mute) to 10 (full bore)",
      " VoiceChatVolume - Volume of incoming voice chat messages from 0 (mute) to 10 (full bore)",
      " SFXSet - Select which set of sounds you want: Classic or Modern",
   },
   {
      {"EffectsVolume", K::Volume, &S::effectsVolume},
      {"MusicVolume", K::Volume, &S::musicVolume},
      {"VoiceChatVolume", K::Volume, &S::voiceChatVolume},
      {"SFXSet", K::SfxSet, &S::sfxSet},
   },
};

// Uses the UseUpdater kind rather than YesNo because the two treat unclear texts differently when
// reading; in writing they are the same.
const SettingsSectionTable UPDATER_SECTION = {
   "Updater",
   {
      " The Updater section contains entries that control how game updates are handled",
      " UseUpdater - Enable or disable process that installs updates (WINDOWS ONLY)",
   },
   {{"UseUpdater", K::UseUpdater, &S::useUpdater}},
};

// Each row is a plain yes/no switch stored in a member of its own. Reading the table only sets
// these members.
const SettingsSectionTable DIAGNOSTICS_SECTION = {
   "Diagnostics",
   {
      " Diagnostic entries can be used to enable or disable particular actions for debugging purposes.",
      " You probably can't use any of these settings to enhance your gameplay experience!",
      " DumpKeys - Enable this to dump raw input to the screen (Yes/No)",
      " LogConnectionProtocol - Log ConnectionProtocol events (Yes/No)",
      " LogNetConnection - Log NetConnectionEvents (Yes/No)",
      " LogEventConnection - Log EventConnection events (Yes/No)",
      " LogGhostConnection - Log GhostConnection events (Yes/No)",
      " LogNetInterface - Log NetInterface events (Yes/No)",
      " LogPlatform - Log Platform events (Yes/No)",
      " LogNetBase - Log NetBase events (Yes/No)",
      " LogUDP - Log UDP events (Yes/No)",
      " LogFatalError - Log fatal errors; should be left on (Yes/No)",
      " LogError - Log serious errors; should be left on (Yes/No)",
      " LogWarning - Log less serious errors (Yes/No)",
      " LogConfigurationError - Log problems with configuration (Yes/No)",
      " LogConnection - High level logging connections with remote machines (Yes/No)",
      " LogLevelLoaded - Write a log entry when a level is loaded (Yes/No)",
      " LogLevelError - Log errors and warnings about levels loaded (Yes/No)",
      " LogLuaObjectLifecycle - Creation and destruciton of lua objects (Yes/No)",
      " LuaLevelGenerator - Messages from the LuaLevelGenerator (Yes/No)",
      " LuaBotMessage - Message from a bot (Yes/No)",
      " ServerFilter - For logging messages specific to hosting games (Yes/No)",
      "                (Note: these messages will go to plaxor_server.log regardless of this setting) ",
   },
   {
      {"DumpKeys", K::YesNo, &S::dumpKeys},
      {"LogConnectionProtocol", K::YesNo, &S::logConnectionProtocol},
      {"LogNetConnection", K::YesNo, &S::logNetConnection},
      {"LogEventConnection", K::YesNo, &S::logEventConnection},
      {"LogGhostConnection", K::YesNo, &S::logGhostConnection},
      {"LogNetInterface", K::YesNo, &S::logNetInterface},
      {"LogPlatform", K::YesNo, &S::logPlatform},
      {"LogNetBase", K::YesNo, &S::logNetBase},
      {"LogUDP", K::YesNo, &S::logUdp},
      {"LogFatalError", K::YesNo, &S::logFatalError},
      {"LogError", K::YesNo, &S::logError},
      {"LogWarning", K::YesNo, &S::logWarning},
      {"LogConfigurationError", K::YesNo, &S::logConfigurationError},
      {"LogConnection", K::YesNo, &S::logConnection},
      {"LogLevelLoaded", K::YesNo, &S::logLevelLoaded},
      {"LogLevelError", K::YesNo, &S::logLevelError},
      {"LogLuaObjectLifecycle", K::YesNo, &S::logLuaObjectLifecycle},
      {"LuaLevelGenerator", K::YesNo, &S::luaLevelGenerator},
      {"LuaBotMessage", K::YesNo, &S::luaBotMessage},
      {"ServerFilter", K::YesNo, &S::serverFilter},
   },
};

// ClientPortNumber is the one row of kind Port, whose member is a U16 and not an S32, and the wall
// colours are the rows of kind Color; changing a kind here means changing the member's type too.
const SettingsSectionTable TESTING_SECTION = {
   "Testing",
   {
      " These settings are here to enable/disable certain items for testing.  They are by their nature",
      " short lived, and may well be removed in the next version of Plaxor.",
      " BurstGraphics - Select which graphic to use for bursts (1-5)",
      " NeverConnectDirect - Never connect to pingable internet server directly; forces arranged connections via master",
      " WallOutlineColor - Color used locally for rendering wall outlines (r,g,b), (values between 0 and 1)",
      " WallFillColor - Color used locally for rendering wall fill (r,g,b), (values between 0 and 1)",
      " ClientPortNumber - Only helps when punching through firewall when using router's port forwarded for client port number",
   },
   {
      {"BurstGraphics", K::NonNegative, &S::burstGraphics},
      {"NeverConnectDirect", K::YesNo, &S::neverConnectDirect},
      {"WallFillColor", K::Color, &S::wallFillColor},
      {"WallOutlineColor", K::Color, &S::wallOutlineColor},
      {"OldGoalFlash", K::YesNo, &S::oldGoalFlash},
      {"ClientPortNumber", K::Port, &S::clientPortNumber},
   },
};

}  // namespace

// Updates the one key in the file object through the table row, so the text has the same form as
// in a full save. Nothing is written to disk here.
void writeWindowModeSetting(IniSettings &iniSettings)
{
   writeRow(iniSettings, SETTINGS_SECTION.name, SETTINGS_SECTION.rows[0]);
}

// Sets the position in the file object only; IniSettings is not touched. The next
// writeSettingsFile writes windowXPos and windowYPos from IniSettings over these values, so the
// caller has to keep both the same. A negative position is stored as given but reads back as 0.
void writeWindowPosSetting(S32 x, S32 y)
{
   settingsIniFile.setIntValue("Settings", "WindowXPos", x);
   settingsIniFile.setIntValue("Settings", "WindowYPos", y);
}

// ---------------------------------------------------------------------------------------------
// [Connections], [RecentForeignServers], [Levels], [LevelSkipList], [ServerBanList], saved passwords

static void readConnectionsSections(IniSettings &s)
{
   // The default address applies when the key is missing. The text is cut at commas, and
   // writeConnectionsSection joins the list again for the same key.
   splitString(settingsIniFile.getValue("Connections", "AlwaysPingList", DEFAULT_ALWAYS_PING_ADDRESS),
               s.alwaysPingList, ',');
   // Emptied before filling, so that servers already in memory do not mix with those of the file.
   s.recentForeignServers.clear();
   settingsIniFile.getAllValues("RecentForeignServers", s.recentForeignServers);
}

static void writeConnectionsSection(IniSettings &s)
{
   addHelpBlock("Connections", {
      " AlwaysPingList - Always try to contact these servers (comma separated list); Format: IP:IPAddress:Port",
      "                  Include 'IP:Broadcast:28000' to search LAN for local servers on default port",
   });
   settingsIniFile.setValue("Connections", "AlwaysPingList", joinCommaList(s.alwaysPingList));
}

static void writeRecentForeignServersSection(IniSettings &s)
{
   addHelpBlock("RecentForeignServers", {
      " This section contains a list of the most recent servers seen; used as a fallback if we can't reach the master",
      " Please be aware that this section will be automatically regenerated, and any changes you make will be overwritten",
   });
   // The section holds the master's last answer only: keys left over from a longer earlier list
   // would bring back servers the master no longer names.
   std::vector<std::string> keys;
   // The help block above has already made sure that the section exists, so the lookup finds it.
   // The names are gathered before the first deletion, as deleting while walking the section would
   // shift the keys still to be visited.
   settingsIniFile.getAllKeys(settingsIniFile.findSection("RecentForeignServers"), keys);
   for(const std::string &key : keys)
      settingsIniFile.deleteValue("RecentForeignServers", key);
   settingsIniFile.setAllValues("RecentForeignServers", "Server", s.recentForeignServers);
}

// Builds the level list in the order of the key names, not of the lines in the file. Keys with an
// empty value are left out, so a level can be switched off by blanking its value.
static void readLevelsSection(IniSettings &s)
{
   IniFile &ini = settingsIniFile;
   S32 section = ini.findSection("Levels");
   std::vector<std::pair<std::string, std::string>> levels;
   for(S32 i = 0; i < ini.getKeyCount(section); i++) {
      std::string key = ini.getKeyName(section, i);
      std::string value = ini.getValueAt(section, key);
      if(!value.empty())
         levels.emplace_back(asciiLowercase(key), value);
   }
   // Keys are compared as text, digit by digit: Level1, Level10, Level2 is the resulting order, so
   // numbered keys need leading zeros to sort by number. Keys that compare equal keep their order
   // from the file.
   std::stable_sort(levels.begin(), levels.end(),
                    [](const auto &a, const auto &b) { return a.first < b.first; });
   for(const auto &level : levels)
      s.levelList.push_back(level.second);
}

// Adds only the help text. The level keys belong to the player and stay in the file object as they
// were read.
static void writeLevelsSection()
{
   addHelpBlock("Levels", {
      " All levels in this section will be loaded when you host a game in Server mode.",
      " You can call the level keys anything you want (within reason), and the levels will be sorted",
      " by key name and will appear in that order, regardless of the order the items are listed in.",
      " Example:",
      " Level1=ctf.level",
      " Level2=zonecontrol.level",
      " ... etc ...",
      "This list can be overidden on the command line with the -leveldir, -rootdatadir, or -levels parameters.",
   });
}

// A skip-list name as the level list compares it: lower case, ".level" added when missing.
static std::string normalizeSkipListName(const std::string &name)
{
   // "CTF" becomes "ctf.level" and "Ctf.LEVEL" becomes "ctf.level" too; lowering first is what
   // lets the search find the ending in any case. A normalized name comes back unchanged, so it
   // does no harm that both reading and writing apply this.
   std::string lower = asciiLowercase(name);
   if(lower.find(".level") == std::string::npos)
      lower += ".level";
   return lower;
}

// Replaces the whole list with the values of the section; the key names play no part.
static void readLevelSkipList(std::vector<std::string> &skipList)
{
   std::vector<std::string> values;
   settingsIniFile.getAllValues("LevelSkipList", values);
   skipList.clear();
   for(const std::string &value : values)
      skipList.push_back(normalizeSkipListName(value));
}

void writeLevelSkipListSection(const std::vector<std::string> &levelSkipList)
{
   // Deleting the section removes entries that are no longer in the list, and adding it again
   // places it at the end. Its help has to be written anew each time, and comments a player added
   // there are lost. The list in memory must therefore be complete before this runs.
   settingsIniFile.deleteSection("LevelSkipList");
   settingsIniFile.addSection("LevelSkipList");
   addHelpBlock("LevelSkipList", {
      " Levels listed here will be skipped and will NOT be loaded, even when they are specified in",
      " on the command line.  You can edit this section, but it is really intended for remote",
      " server management.  You will experience slightly better load times if you clean this section",
      " out from time to time.  The names of the keys are not important, and may be changed.",
      " Example:",
      " SkipLevel1=skip_me.level",
      " SkipLevel2=dont_load_me_either.level",
      " ... etc ...",
   });
   std::vector<std::string> names;
   for(const std::string &name : levelSkipList)
      names.push_back(normalizeSkipListName(name));
   settingsIniFile.setAllValues("LevelSkipList", "SkipLevel", names);
}

// Rebuilds the section from the ban lines exactly as given. The delimiter d and the wildcard w
// shape only the examples in the help, so they have to match the form the lines already have; they
// do not convert anything. With "|" and "*", the second sample value starts with "*|".
void writeBanListSection(const std::vector<std::string> &bans, const std::string &d, const std::string &w)
{
   settingsIniFile.deleteSection("ServerBanList");
   settingsIniFile.addSection("ServerBanList");
   const std::string ip = BAN_SAMPLE_ADDRESS;
   const std::string nick = BAN_SAMPLE_NICKNAME;
   addHelpBlock("ServerBanList", {
      " This section contains a list of bans that this dedicated server has enacted",
      " ",
      " Bans are in the following format:",
      "   IP Address " + d + " nickname " + d + " Start time (ISO time format) " + d + " Duration in minutes ",
      " ",
      " Examples:",
      "   BanItem0=" + ip + d + nick + d + "20110131T123000" + d + "30",
      "   BanItem1=" + w + d + nick + d + "20110131T123000" + d + "120",
      "   BanItem2=" + ip + d + w + d + "20110131T123000" + d + "30",
      " ",
      " Note: Wildcards (" + w + ") may be used for IP address and nickname",
      " ",
      " Note: ISO time format is in the following format: YYYYMMDDTHH24MISS",
      "   YYYY = four digit year, (e.g. 2011)",
      "     MM = month (01 - 12), (e.g. 01)",
      "     DD = day of the month, (e.g. 31)",
      "      T = Just a one character divider between date and time, (will always be T)",
      "   HH24 = hour of the day (0-23), (e.g. 12)",
      "     MI = minute of the hour, (e.g. 30)",
      "     SS = seconds of the minute, (e.g. 00) (we don't really care about these... yet)",
   });
   settingsIniFile.setAllValues("ServerBanList", "BanItem", bans);
}

// Makes sure that the section exists and is explained; passwords stored in it are neither read nor
// changed here.
void writeSavedPasswordsSection(const std::string &sectionName)
{
   addHelpBlock(sectionName, {" This section holds passwords you've entered to gain access to various servers."});
}

// ---------------------------------------------------------------------------------------------
// [LoadoutPresets], [EditorPlugins]

static void readEditorPluginsSection(IniSettings &s)
{
   std::vector<std::string> values;
   settingsIniFile.getAllValues("EditorPlugins", values);
   s.editorPlugins.clear();
   for(const std::string &value : values) {
      std::vector<std::string> pieces;
      // Splits "Key1|ScriptName.lua|Help" into key combination, script and help text. Everything
      // from the third piece on goes to the help text, so a further "|" in it does not make the
      // line invalid.
      splitString(trim(value), pieces, '|');
      // A line with fewer than three pieces is logged and passed over, and the remaining plugins
      // are still read. The line itself stays in the file, since saving does not rewrite plugin
      // entries.
      if(pieces.size() < 3) {
         logMessage(LogError, "Error parsing EditorPlugin defnition in INI: too few values (read: %s)",
                    value.c_str());
         continue;
      }
      s.editorPlugins.emplace_back(pieces[0], pieces[1], joinWords(pieces, 2));
   }
}

static void writeEditorPluginsSection()
{
   addHelpBlock("EditorPlugins", {
      " Editor plugins are lua scripts that can add extra functionality to the editor.  You can specify",
      " here using the following format:",
      " Plugin1=Key1|ScriptName.lua|Script help string",
      " ... etc ...",
      " The names of the presets are not important, and can be changed. Key combos follow the general form of",
      " Ctrl+Alt+Shift+Meta+Super+key (omit unneeded modifiers, you can get correct Input Strings from the ",
      " diagnostics screen).  Scripts should be stored in the plugins folder  in the install directory. Please",
      " see the Plaxor wiki for details.",
   });
}

// Presets count from 0 in memory and from 1 in the file: index 0 is Preset1, index 2 is Preset3.
// Reading and writing both take the key from here.
static std::string loadoutPresetKey(S32 index)
{
   return "Preset" + std::to_string(index + 1);
}

static void readLoadoutPresetsSection(GameSettings &settings)
{
   for(S32 i = 0; i < 3; i++) {
      std::vector<U8> loadout;
      // A text that does not parse (the form logs why) leaves the preset as it was.
      if(LoadoutTextForm::get().parse(settingsIniFile.getValue("LoadoutPresets", loadoutPresetKey(i)), loadout))
         settings.setLoadoutPreset(i, loadout);
   }
}

static void writeLoadoutPresetsSection(GameSettings &settings)
{
   addHelpBlock("LoadoutPresets", {
      " Loadout presets are stored here.  You can manage these manually if you like, but it is usually easier",
      " to let the game do it for you.  Pressing Ctrl-1 will copy your current loadout into the first preset, etc.",
      " If you do choose to modify these, it is important to note that the modules come first, then the weapons.",
      " The order is the same as you would enter them when defining a loadout in-game.",
   });
   // An empty preset writes nothing, so a text the player put there (even one that does not
   // parse) stays in the file.
   for(S32 i = 0; i < 3; i++) {
      std::vector<U8> loadout;
      // getLoadoutPreset reports false for a preset that is not set, and its key is then left
      // alone.
      if(!settings.getLoadoutPreset(i, loadout))
         continue;
      const std::string text = LoadoutTextForm::get().format(loadout);
      // An empty text from the formatter is not written either, as it would wipe out what the file
      // holds for this preset.
      if(!text.empty())
         settingsIniFile.setValue("LoadoutPresets", loadoutPresetKey(i), text);
   }
}

// ---------------------------------------------------------------------------------------------
// [KeyboardKeyBindings], [JoystickKeyBindings]

static const char *keyBindingsSectionName(S32 inputMode)
{
   // Any mode other than keyboard gives the joystick section, so callers should pass only the two
   // modes that are stored.
   return inputMode == InputModeKeyboard ? "KeyboardKeyBindings" : "JoystickKeyBindings";
}

static InputCode readKeyBinding(const std::string &section, const std::string &actionName, InputCode defaultCode)
{
   // The default goes in by name and takes the same way back through findInputCodeByName as a text
   // from the file, so both cases end in one lookup.
   return findInputCodeByName(settingsIniFile.getValue(section, actionName, getInputCodeName(defaultCode)));
}

static void readKeyBindingsSections(KeyBindings &keyBindings)
{
   // Sets a binding for every stored action in both modes, from the file or from the default, so
   // bindings held in memory before do not survive a read. Actions from StoredActionCount on are
   // not touched.
   for(S32 mode : {InputModeKeyboard, InputModeJoystick})
      for(S32 action = 0; action < StoredActionCount; action++)
         keyBindings.setBinding(mode, action,
                                readKeyBinding(keyBindingsSectionName(mode), getActionSettingName(action),
                                               getDefaultBinding(mode, action)));
}

static void writeKeyBindingsSection(S32 inputMode, KeyBindings &keyBindings, const std::string &section)
{
   // Keys are found in any letter case, but written in the actions' own spelling: when one was
   // spelled otherwise (fire=...), every action's key is written afresh, in the actions' order.
   const S32 sectionIndex = settingsIniFile.findSection(section);
   // findKey ignores letter case while the comparison of names does not, so this becomes true when
   // a key is there but spelled differently. A missing key, or a missing section, does not set it.
   bool respell = false;
   for(S32 action = 0; action < StoredActionCount && sectionIndex >= 0; action++) {
      const S32 key = settingsIniFile.findKey(sectionIndex, getActionSettingName(action));
      respell = respell || (key >= 0 && settingsIniFile.getKeyName(sectionIndex, key) != getActionSettingName(action));
   }
   // All action keys are removed, not only the misspelt one: a key deleted and set again lands
   // behind the others, and only rewriting the whole set brings back the actions' order. The
   // bindings are safe in keyBindings, from which the next loop writes them.
   if(respell)
      for(S32 action = 0; action < StoredActionCount; action++)
         settingsIniFile.deleteValue(section, getActionSettingName(action));
   // A binding whose code has no usable name is written as an empty text, so the action still has
   // its line in the file.
   for(S32 action = 0; action < StoredActionCount; action++)
      settingsIniFile.setValue(section, getActionSettingName(action),
                               inputCodeToSettingText(keyBindings.getSet(inputMode).getBinding(action)));
}

static void writeKeyBindingsSections(KeyBindings &keyBindings)
{
   for(S32 mode : {InputModeKeyboard, InputModeJoystick})
      writeKeyBindingsSection(mode, keyBindings, keyBindingsSectionName(mode));
}

// ---------------------------------------------------------------------------------------------
// The whole file

void readSettingsFile(GameSettings *settings)
{
   // A reference into the caller's settings, not a copy: the read functions fill the object in
   // place, on top of the values it already has.
   IniSettings &s = *settings->getIniSettings();

   // Has to come first, as all the readers below take their values from the file object and not
   // from the disk.
   settingsIniFile.readFile();

   readSection(SOUNDS_SECTION, s);
   readSection(EFFECTS_SECTION, s);
   readSection(SETTINGS_SECTION, s);
   readLoadoutPresetsSection(*settings);
   readEditorPluginsSection(s);
   readSection(HOST_SECTION, s);
   readSection(UPDATER_SECTION, s);
   readSection(DIAGNOSTICS_SECTION, s);
   readSection(TESTING_SECTION, s);
   readKeyBindingsSections(*settings->getKeyBindings());
   readConnectionsSections(s);
   readLevelsSection(s);
   // The skip list and the ban list must be read before the save further down, which deletes both
   // sections and rebuilds them from memory; an unread list would vanish from the file.
   readLevelSkipList(settings->getLevelSkipList());
   std::vector<std::string> &bans = settings->getBanListLines();
   bans.clear();
   settingsIniFile.getAllValues("ServerBanList", bans);

   // Files of older builds are corrected before the new version reaches the disk.
   upgradeOldSettings(settings);

   // Saves at once, so a new file gets its sections, help and defaults, and converted values such
   // as digested passwords replace the older forms.
   writeSettingsFile(settings);

   // The quick-chat list is built from what the save left in the file object, so that a first
   // start (or a file whose quick-chat sections were deleted) has the default messages at once.
   readQuickChatSections();

   // Comes after the save, so whatever it changes is not part of the file just written.
   settings->resolveSettings();
}

// Brings every section of the file object up to date, then writes it in one go. For sections the
// file does not have yet, the order of the calls decides where they stand, so moving a call
// changes the layout of new files. Settings left at their defaults are written as well.
void writeSettingsFile(GameSettings *settings)
{
   IniSettings &s = *settings->getIniSettings();

   writeHeaderComment();
   writeSection(HOST_SECTION, s);
   writeRecentForeignServersSection(s);
   writeLoadoutPresetsSection(*settings);
   writeEditorPluginsSection();
   writeConnectionsSection(s);
   writeSection(EFFECTS_SECTION, s);
   writeSection(SOUNDS_SECTION, s);
   writeSection(SETTINGS_SECTION, s);
   writeSection(DIAGNOSTICS_SECTION, s);
   writeLevelsSection();
   writeSection(UPDATER_SECTION, s);
   writeSection(TESTING_SECTION, s);
   writeSavedPasswordsSection("SavedLevelChangePasswords");
   writeSavedPasswordsSection("SavedAdminPasswords");
   writeSavedPasswordsSection("SavedServerPasswords");
   // Uses the bindings in memory, which readSettingsFile has filled by now; saving before reading
   // would put the defaults or older bindings over the player's keys.
   writeKeyBindingsSections(*settings->getKeyBindings());
   writeDefaultQuickChatSections();
   // The skip list and the ban list are rebuilt last, so that they always close the file in this
   // order, a new file included, and a file read and written again stays exactly as it was.
   writeLevelSkipListSection(settings->getLevelSkipList());
   // "|" and "*" are the delimiter and wildcard shown in the section's help; the ban lines are
   // passed on as they are.
   writeBanListSection(settings->getBanListLines(), "|", "*");

   settingsIniFile.writeFile();   // logs its own failure; the values in memory stay as they are
}

}  // namespace Orv
