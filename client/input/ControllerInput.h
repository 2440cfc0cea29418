// The game controller: the presets that describe known controllers (which axes steer and aim,
// which SDL button is which logical button, how each button is drawn), the choice of preset for
// the controller in use, and the start of the controller. One controller is used at a time.
//
// The presets file (joystick_presets.ini) has the settings file's syntax; each section is one
// preset named by the section name:
//
//   [XBoxController]
//   Name=XBox Controller                  display name
//   SearchString=Microsoft X-Box          compared with the name the system gives the controller
//   SearchStringIsSubstring=Yes           "yes" in any case: a substring search ignoring case;
//                                         anything else: the whole name, exactly
//   MoveAxisLeftRight=0                   axis numbers (leading decimal digits; else 0)
//   MoveAxisUpDown=1
//   ShootAxisLeftRight=3
//   ShootAxisUpDown=4
//   Button1=Raw:0;Label:A;Color:Green;Shape:Round
//
// Button keys are Button1..Button12, ButtonStart, ButtonBack and ButtonDPadUp/Down/Left/Right;
// other keys that begin with "Button" are ignored. A button value is a ';'-separated list of
// Sub-key:value entries (sub-keys exact): Raw (the SDL button number; missing or empty: the
// controller has no such button), Label (drawn text; PSCIRCLE, PSCROSS, PSSQUARE, PSTRIANGLE,
// SMALLLEFTTRIANGLE and SMALLRIGHTTRIANGLE draw symbols instead), Color (white, green, blue,
// yellow, cyan, magenta, black, red, paleRed, paleBlue, palePurple, paleGreen in any case; else
// white) and Shape (Round, Rect, SmallRect, RoundedRect, SmallRoundedRect, HorizEllipse,
// RightTriangle, exact; else Round). A button the section does not list does not exist on that
// controller. After the file's presets comes the built-in "GenericJoystick", always last.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"

#include <array>
#include <string>
#include <vector>

namespace Orv {

class GameSettings;
class IniFile;

enum class ButtonShape : S32 {
   Round = 0,
   Rect = 1,
   SmallRect = 2,
   RoundedRect = 3,
   SmallRoundedRect = 4,
   HorizEllipse = 5,
   RightTriangle = 6,
};

enum class ButtonSymbol : S32 {
   None = 0,  ///< the label is drawn
   PsCircle = 1,
   PsCross = 2,
   PsSquare = 3,
   PsTriangle = 4,
   SmallRightTriangle = 5,
   SmallLeftTriangle = 6,
};

struct ControllerButtonInfo {
   static constexpr S32 Absent = -2;  ///< raw number of a button the controller does not have

   S32 button = 0;          ///< logical button 0..17
   S32 rawButton = Absent;  ///< SDL button number
   std::string label;
   Color color = Color(1, 1, 1);
   ButtonShape shape = ButtonShape::Round;
   ButtonSymbol symbol = ButtonSymbol::None;
};

struct ControllerPreset {
   std::string name;         ///< section name; "GenericJoystick" for the built-in preset
   std::string displayName;  ///< "Name"
   std::string searchString;
   bool searchStringIsSubstring = false;
   S32 moveAxisLeftRight = 0;
   S32 moveAxisUpDown = 1;
   S32 shootAxisLeftRight = 2;
   S32 shootAxisUpDown = 3;
   std::array<ControllerButtonInfo, 18> buttons;
};

/// The system's joysticks as ControllerInput::start uses them; the program's is SDL's
/// (client/platform/SdlJoystickDriver), tests give their own.
class JoystickDriver {
public:
   virtual ~JoystickDriver() = default;
   virtual bool isSubsystemRunning() = 0;
   virtual void quitSubsystem() = 0;
   /// False when the joystick subsystem cannot start.
   virtual bool initSubsystem() = 0;
   virtual S32 getJoystickCount() = 0;
   /// The name the system gives joystick index (0-based).
   virtual std::string getJoystickName(S32 index) = 0;
   /// Joystick events go to the event queue.
   virtual void enableEvents() = 0;
   /// Opens joystick index; false on failure.
   virtual bool open(S32 index) = 0;
   virtual bool isOpen() = 0;
   virtual void close() = 0;
};

class ControllerInput {
public:
   static constexpr const char *GenericPresetName = "GenericJoystick";
   static constexpr const char *NoJoystick = "NoJoystick";

   /// Holds only the built-in generic preset, which is current.
   ControllerInput();

   /// The built-in preset: "Generic Joystick", axes 0..3, SDL button n as logical button n,
   /// labels "0".."7" on buttons 0..7, "10" on Start and "9" on Back.
   static ControllerPreset makeGenericPreset();

   /// Where the presets file is: the first joystick_presets.ini in the working folder, beside
   /// the program (an installed game, or the build folder, which the build fills) and in data/
   /// of the working folder (the source tree); "joystick_presets.ini" when there is none.
   static std::string findPresetsFile(const std::string &programFolder);

   /// Reads the file (a missing file is no error) and builds the list: every section as a
   /// preset, in section order, then the generic preset. The current preset stays the one of
   /// that name when the new list has it, else it becomes the generic preset.
   void readPresetsFile(IniFile &file);
   /// The list from what the file object already holds.
   void buildPresets(const IniFile &file);

   /// Closes the open controller, (re)starts the joystick subsystem, lists the controllers and
   /// opens the selected one; on success picks its preset (only when no controller was open
   /// before: then also the settings' JoystickType) and the input mode. False, with the reason
   /// logged, when no controller could be opened: the input mode is then left alone.
   bool start(JoystickDriver &driver, GameSettings *settings);

   /// The preset name for the selected controller: "NoJoystick" when none was detected; else the
   /// first preset that matches its name exactly (presets with the substring flag off), else the
   /// first whose search string occurs in it ignoring case (flag on), else the preset named by
   /// the settings' JoystickType when it exists, else "GenericJoystick".
   std::string autodetectPreset(const std::string &joystickType) const;

   /// The first preset of that name (exact); the generic preset (the last) when none.
   S32 findPresetIndexByName(const std::string &name) const;

   /// The logical button of an SDL button number in the current preset: the first button whose
   /// raw number it is; ControllerButtonNone when none.
   S32 rawButtonToLogical(S32 sdlButton) const;

   const std::vector<ControllerPreset> &getPresets() const { return mPresets; }
   const ControllerPreset &getPreset(S32 index) const;
   const ControllerPreset &getCurrentPreset() const { return mPresets[mCurrentPreset]; }
   S32 getCurrentPresetIndex() const { return mCurrentPreset; }
   /// Any index outside the list selects the generic preset.
   void setCurrentPresetIndex(S32 index);

   /// The controller to use, 0-based (the command line and the options menu choose it).
   S32 getSelectedController() const { return mSelectedController; }
   void setSelectedController(S32 index) { mSelectedController = index; }

   /// The controllers' names as the system gave them at the last start.
   const std::vector<std::string> &getDetectedNames() const { return mDetectedNames; }

private:
   std::vector<ControllerPreset> mPresets;
   S32 mCurrentPreset = 0;
   S32 mSelectedController = 0;
   std::vector<std::string> mDetectedNames;
};

/// The program's controller state.
ControllerInput &getControllerInput();

}  // namespace Orv
