/*
 * Reads controller presets from an INI file, opens the selected joystick and works out which
 * preset describes it. Each section passes through parsePreset and parseButton, and the built-in
 * preset follows them as the last entry, which lookups by index or name use as their fallback.
 * Starting the controller fills the detected names, matches the selected one against the presets
 * and writes the outcome to the settings and key bindings. Presets need to be loaded before that
 * start, since detection searches only the list held at that moment.
 */
#include "client/input/ControllerInput.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/InputCode.h"
#include "core/KeyBindings.h"
#include "core/Md5.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include <map>

namespace Orv {

using namespace Wexor;

namespace {

const char *const PresetsFileName = "joystick_presets.ini";

// The button keys of a preset section, by logical button.
const char *const ButtonKeys[ControllerButtonCount] = {
   "Button1",     "Button2",    "Button3",      "Button4",        "Button5",        "Button6",
   "Button7",     "Button8",    "Button9",      "Button10",       "Button11",       "Button12",
   "ButtonStart", "ButtonBack", "ButtonDPadUp", "ButtonDPadDown", "ButtonDPadLeft", "ButtonDPadRight",
};

struct NamedColor {
   const char *name;
   Color color;
};

const NamedColor Colors[] = {
   {"white", Color(1, 1, 1)},          {"green", Color(0, 1, 0)},         {"blue", Color(0, 0, 1)},
   {"yellow", Color(1, 1, 0)},         {"cyan", Color(0, 1, 1)},          {"magenta", Color(1, 0, 1)},
   {"black", Color(0, 0, 0)},          {"red", Color(1, 0, 0)},           {"paleRed", Color(1, 0.5f, 0.5f)},
   {"paleBlue", Color(0.5f, 0.5f, 1)}, {"palePurple", Color(1, 0.5f, 1)}, {"paleGreen", Color(0.5f, 1, 0.5f)},
};

Color colorFromName(const std::string &name)
{
   for(const NamedColor &c : Colors)
      if(caseInsensitiveEquals(c.name, name))
         return c.color;
   return Color(1, 1, 1);
}

// The names stand in the order of the ButtonShape values because the index found is cast to the
// enum: "SmallRect" at index 2 becomes ButtonShape::SmallRect. A new shape needs its name at the
// matching place and a higher loop limit.
ButtonShape shapeFromName(const std::string &name)
{
   const char *const names[] = {"Round",        "Rect",         "SmallRect", "RoundedRect", "SmallRoundedRect",
                                "HorizEllipse", "RightTriangle"};
   for(S32 i = 0; i < 7; i++)
      if(name == names[i])
         return ButtonShape(i);
   return ButtonShape::Round;
}

// Matches the whole label, capitals included. The caller keeps the label text as well, but drawing
// uses it only when the result is None.
ButtonSymbol symbolFromLabel(const std::string &label)
{
   if(label == "PSCIRCLE")
      return ButtonSymbol::PsCircle;
   if(label == "PSCROSS")
      return ButtonSymbol::PsCross;
   if(label == "PSSQUARE")
      return ButtonSymbol::PsSquare;
   if(label == "PSTRIANGLE")
      return ButtonSymbol::PsTriangle;
   if(label == "SMALLRIGHTTRIANGLE")
      return ButtonSymbol::SmallRightTriangle;
   if(label == "SMALLLEFTTRIANGLE")
      return ButtonSymbol::SmallLeftTriangle;
   return ButtonSymbol::None;
}

// One button from its value (Raw:0;Label:A;Color:green;Shape:Round); what the value leaves out
// takes the defaults.
ControllerButtonInfo parseButton(S32 button, const std::string &value)
{
   std::map<std::string, std::string> entries;
   parseKeyValuePairs(value, ";", ":", entries);

   ControllerButtonInfo info;
   info.button = button;
   auto raw = entries.find("Raw");
   // Without the test for an empty value, stringToInt would give 0 and the button would claim SDL
   // button 0 instead of staying Absent.
   if(raw != entries.end() && !raw->second.empty())
      info.rawButton = stringToInt(raw->second);
   auto label = entries.find("Label");
   if(label != entries.end()) {
      info.label = label->second;
      info.symbol = symbolFromLabel(info.label);
   }
   auto color = entries.find("Color");
   if(color != entries.end())
      info.color = colorFromName(color->second);
   auto shape = entries.find("Shape");
   if(shape != entries.end())
      info.shape = shapeFromName(shape->second);
   return info;
}

ControllerPreset parsePreset(const IniFile &file, S32 section)
{
   ControllerPreset preset;
   preset.name = file.getSectionName(section);
   preset.displayName = file.getValueAt(section, "Name");
   preset.searchString = file.getValueAt(section, "SearchString");
   preset.searchStringIsSubstring = lowercase(file.getValueAt(section, "SearchStringIsSubstring")) == "yes";
   // These four results replace the struct's defaults of 0 to 3, so a value without leading digits
   // gives axis 0.
   preset.moveAxisLeftRight = stringToInt(file.getValueAt(section, "MoveAxisLeftRight"));
   preset.moveAxisUpDown = stringToInt(file.getValueAt(section, "MoveAxisUpDown"));
   preset.shootAxisLeftRight = stringToInt(file.getValueAt(section, "ShootAxisLeftRight"));
   preset.shootAxisUpDown = stringToInt(file.getValueAt(section, "ShootAxisUpDown"));
   for(S32 i = 0; i < ControllerButtonCount; i++) {
      // A button the section does not list does not exist on this controller.
      preset.buttons[i] = ControllerButtonInfo();
      // Set here too because an unlisted button never reaches parseButton. rawButtonToLogical
      // returns this field, so it has to equal the array index.
      preset.buttons[i].button = i;
      if(file.findKey(section, ButtonKeys[i]) >= 0)
         preset.buttons[i] = parseButton(i, file.getValueAt(section, ButtonKeys[i]));
   }
   return preset;
}

}  // namespace

// The list gets its fallback entry at once, so index 0 is valid for getCurrentPreset before a file
// is read.
ControllerInput::ControllerInput()
{
   mPresets.push_back(makeGenericPreset());
}

ControllerPreset ControllerInput::makeGenericPreset()
{
   ControllerPreset preset;
   preset.name = GenericPresetName;
   preset.displayName = "Generic Joystick";
   preset.moveAxisLeftRight = 0;
   preset.moveAxisUpDown = 1;
   preset.shootAxisLeftRight = 2;
   preset.shootAxisUpDown = 3;
   for(S32 i = 0; i < ControllerButtonCount; i++) {
      ControllerButtonInfo &b = preset.buttons[i];
      b = ControllerButtonInfo();
      b.button = i;
      b.rawButton = i;
      if(i <= 7)
         b.label = std::to_string(i);
   }
   // These labels come after the loop because the loop resets each entry. The other buttons past 7
   // keep an empty label.
   preset.buttons[ControllerButtonStart].label = "10";
   preset.buttons[ControllerButtonBack].label = "9";
   return preset;
}

std::string ControllerInput::findPresetsFile(const std::string &programFolder)
{
   const std::string found = findDefaultDataFolder(programFolder, PresetsFileName);
   return found.empty() ? std::string(PresetsFileName) : found;
}

void ControllerInput::readPresetsFile(IniFile &file)
{
   file.readFile();
   buildPresets(file);
}

void ControllerInput::buildPresets(const IniFile &file)
{
   // A copy, not a reference: the clear below destroys the preset that owns the name. The name is
   // kept rather than the index because the same preset may sit elsewhere in the new list.
   const std::string current = getCurrentPreset().name;
   mPresets.clear();
   for(S32 i = 0; i < file.getSectionCount(); i++)
      mPresets.push_back(parsePreset(file, i));
   // Has to be added last, since getPreset, setCurrentPresetIndex and findPresetIndexByName take
   // the final entry as the generic preset.
   mPresets.push_back(makeGenericPreset());
   mCurrentPreset = findPresetIndexByName(current);
}

const ControllerPreset &ControllerInput::getPreset(S32 index) const
{
   if(index < 0 || index >= (S32)mPresets.size())
      return mPresets.back();
   return mPresets[index];
}

void ControllerInput::setCurrentPresetIndex(S32 index)
{
   // getCurrentPreset indexes without a check, so an invalid number must not be stored: with five
   // presets, both -1 and 5 become 4.
   mCurrentPreset = (index < 0 || index >= (S32)mPresets.size()) ? (S32)mPresets.size() - 1 : index;
}

// The first of several equal names wins, so a file section called "GenericJoystick" is found
// before the built-in preset.
S32 ControllerInput::findPresetIndexByName(const std::string &name) const
{
   for(S32 i = 0; i < (S32)mPresets.size(); i++)
      if(mPresets[i].name == name)
         return i;
   return (S32)mPresets.size() - 1;
}

// Makes separate passes from the strictest match to the loosest, so an exact name late in the list
// beats a substring match early in it. Within one pass, list order decides.
std::string ControllerInput::autodetectPreset(const std::string &joystickType) const
{
   if(mDetectedNames.empty() || mSelectedController < 0 || mSelectedController >= (S32)mDetectedNames.size())
      return NoJoystick;
   const std::string &detected = mDetectedNames[mSelectedController];

   for(const ControllerPreset &p : mPresets)
      if(!p.searchStringIsSubstring && p.searchString == detected)
         return p.name;

   const std::string lowerDetected = lowercase(detected);
   // Both sides are lowercased, so "Microsoft X-Box" matches a device named "MICROSOFT X-BOX pad".
   // An empty search string occurs in any name, so a substring preset without one takes whatever
   // device gets this far.
   for(const ControllerPreset &p : mPresets)
      if(p.searchStringIsSubstring && lowerDetected.find(lowercase(p.searchString)) != std::string::npos)
         return p.name;

   for(const ControllerPreset &p : mPresets)
      if(p.name == joystickType)
         return p.name;
   return GenericPresetName;
}

S32 ControllerInput::rawButtonToLogical(S32 sdlButton) const
{
   // The Absent test keeps a query for -2 from matching a button the controller lacks.
   for(const ControllerButtonInfo &b : getCurrentPreset().buttons)
      if(b.rawButton != ControllerButtonInfo::Absent && b.rawButton == sdlButton)
         return b.button;
   return ControllerButtonNone;
}

bool ControllerInput::start(JoystickDriver &driver, GameSettings *settings)
{
   mDetectedNames.clear();
   // Noted before the close, because it later separates a first start from a restart, which keeps
   // the preset and input mode already in use.
   const bool wasOpen = driver.isOpen();
   if(wasOpen)
      driver.close();

   // A running subsystem is stopped first, so the count and names below come from a fresh
   // initialization.
   if(driver.isSubsystemRunning())
      driver.quitSubsystem();
   if(!driver.initSubsystem()) {
      logMessage(LogWarning, "Unable to initialize the joystick subsystem");
      return false;
   }

   const S32 count = driver.getJoystickCount();
   if(count <= 0)
      return false;
   logMessage(LogWarning, "%d joystick(s) detected:", count);
   for(S32 i = 0; i < count; i++) {
      std::string name = driver.getJoystickName(i);
      logMessage(LogWarning, "%d.) Autodetect string = \"%s\"", i + 1, name.c_str());
      mDetectedNames.push_back(name);
   }

   driver.enableEvents();
   // The range tests run before open, so the driver is never asked for an index outside its list.
   // With one joystick, a selected index of 1 fails here and the settings stay as they were.
   if(mSelectedController < 0 || mSelectedController >= count || !driver.open(mSelectedController)) {
      std::string name =
         mSelectedController >= 0 && mSelectedController < count ? mDetectedNames[mSelectedController] : std::string();
      logMessage(LogWarning, "Error opening joystick %d [%s]", mSelectedController, name.c_str());
      return false;
   }
   logMessage(LogWarning, "Using joystick %d - %s", mSelectedController + 1,
              mDetectedNames[mSelectedController].c_str());

   IniSettings *ini = settings->getIniSettings();
   // Depends on the names collected above. The settings' old JoystickType serves only as a late
   // fallback and is then overwritten with the preset chosen on a first start.
   const std::string preset = autodetectPreset(ini->joystickType);
   if(!wasOpen && preset != NoJoystick) {
      ini->joystickType = preset;
      mCurrentPreset = findPresetIndexByName(preset);
   }

   KeyBindings *bindings = settings->getKeyBindings();
   // The keyboard setting wins even on a restart. Without it, a restart leaves the mode alone, so
   // a player who had switched to the keyboard stays there.
   if(ini->alwaysStartInKeyboardMode)
      bindings->inputMode = InputModeKeyboard;
   else if(!wasOpen)
      bindings->inputMode = preset != NoJoystick ? InputModeJoystick : InputModeKeyboard;
   bindings->updateKeypadInUse();
   return true;
}

// The object is built on the first call and shared by every caller, so presets loaded through one
// reference are seen through the others.
ControllerInput &getControllerInput()
{
   static ControllerInput input;
   return input;
}

}  // namespace Orv
