// Controller presets from the presets file, the choice of preset for a controller, the SDL
// button mapping, and the controller's start (through a stand-in for the system's joysticks, and
// through SDL on a machine without any).
#include "FakeJoysticks.h"
#include "client/input/ControllerInput.h"
#include "client/platform/SdlJoystickDriver.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "net/NetTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::TempDir;

namespace {

// The presets read from a file of this text.
ControllerInput readPresets(const std::string &text)
{
   // dir is declared first, so it is destroyed last, after the IniFile that was given a path
   // inside it.
   TempDir dir;
   // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
   // file. With a named stream the text could still sit in its buffer when the IniFile below reads
   // the path.
   std::ofstream(dir.file("joystick_presets.ini")) << text;
   IniFile file(dir.file("joystick_presets.ini"));
   ControllerInput input;
   input.readPresetsFile(file);
   // Returned by value: callers look at the presets after the IniFile and the directory object are
   // gone.
   return input;
}

// The order of the sections matters to Autodetection. "Wireless GamePad" contains both "pad" and
// "GAMEPAD" once case is ignored, so the section that comes first decides. "pad" is the exact
// string of the last section and also a substring match for the second. PlainPad leaves the
// substring flag out, which makes it exact.
const char *const TwoPads = "[ExactPad]\n"
                            "Name=Exact Pad\n"
                            "SearchString=USB GamePad\n"
                            "[AnyPad]\n"
                            "Name=Any Pad\n"
                            "SearchString=pad\n"
                            "SearchStringIsSubstring=YES\n"
                            "[AnyGamepad]\n"
                            "SearchString=GAMEPAD\n"
                            "SearchStringIsSubstring=yes\n"
                            "[PlainPad]\n"
                            "SearchString=pad\n";

}  // namespace

// Pins the built-in preset field by field, since the other tests fall back on it when nothing in a
// file fits.
TEST(ControllerInput, WithoutAFileOnlyTheGenericPresetExists)
{
   TempDir dir;
   // Nothing is written to this path, so the IniFile has no sections to offer.
   IniFile missing(dir.file("joystick_presets.ini"));
   ControllerInput input;
   input.readPresetsFile(missing);
   ASSERT_EQ(input.getPresets().size(), 1u);
   const ControllerPreset &p = input.getCurrentPreset();
   EXPECT_EQ(p.name, "GenericJoystick");
   EXPECT_EQ(p.displayName, "Generic Joystick");
   EXPECT_EQ(p.searchString, "");
   EXPECT_FALSE(p.searchStringIsSubstring);
   EXPECT_EQ(p.moveAxisLeftRight, 0);
   EXPECT_EQ(p.moveAxisUpDown, 1);
   EXPECT_EQ(p.shootAxisLeftRight, 2);
   EXPECT_EQ(p.shootAxisUpDown, 3);
   // Labels by logical button. Slots 12 and 13 carry "10" and "9", in that crossed order, and the
   // slots with an empty label still map to a button in the loop below.
   const char *labels[18] = {"0", "1", "2", "3", "4", "5", "6", "7", "", "", "", "", "10", "9", "", "", "", ""};
   for(S32 i = 0; i < 18; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p.buttons[i].button, i);
      EXPECT_EQ(p.buttons[i].label, labels[i]);
      EXPECT_EQ(p.buttons[i].color, Color(1, 1, 1));
      EXPECT_EQ(p.buttons[i].shape, ButtonShape::Round);
      EXPECT_EQ(p.buttons[i].symbol, ButtonSymbol::None);
      EXPECT_EQ(input.rawButtonToLogical(i), i);  // SDL button n is logical button n
   }
   // The logical buttons run from 0 to 17, so 18 is the first number past them and maps to no
   // button.
   EXPECT_EQ(input.rawButtonToLogical(18), ControllerButtonNone);
   EXPECT_EQ(input.findPresetIndexByName("GenericJoystick"), 0);
   // An unknown name gives an index too, not an error value; with a single preset that index can
   // only be 0.
   EXPECT_EQ(input.findPresetIndexByName("Nothing"), 0);
}

// Reads one well-filled and one sparse section, then checks the raw-to-logical mapping that
// follows from the first. The odd lines in the text are deliberate: trailing words after a number,
// a word in place of a number, a missing axis, an unknown button name and keys in the wrong case.
TEST(ControllerInput, PresetsFromTheFile)
{
   ControllerInput input = readPresets("; comment\n"
                                       "[Pad A]\n"
                                       "Name=First Pad\n"
                                       "SearchString=Logitech Dual Action\n"
                                       "SearchStringIsSubstring=no\n"
                                       "MoveAxisLeftRight=4\n"
                                       "MoveAxisUpDown=5 (the left stick)\n"
                                       "ShootAxisLeftRight=two\n"
                                       "Button1=Raw:3;Label:A;Color:green;Shape:RoundedRect\n"
                                       "ButtonStart=Raw:9;Label:PSCROSS\n"
                                       "ButtonDPadLeft=Label:L\n"
                                       "ButtonNothing=Raw:5\n"
                                       "[Pad B]\n"
                                       "button2=raw:1;Raw:7\n");
   // Two sections from the text plus the generic preset, which is placed after them. The ASSERT
   // stops the test before the indexed reads below if the list is shorter.
   ASSERT_EQ(input.getPresets().size(), 3u);
   const ControllerPreset &a = input.getPreset(0);
   EXPECT_EQ(a.name, "Pad A");
   EXPECT_EQ(a.displayName, "First Pad");
   EXPECT_EQ(a.searchString, "Logitech Dual Action");
   EXPECT_FALSE(a.searchStringIsSubstring);
   EXPECT_EQ(a.moveAxisLeftRight, 4);
   // The number is taken from the leading digits, so "5 (the left stick)" reads as 5.
   EXPECT_EQ(a.moveAxisUpDown, 5);
   EXPECT_EQ(a.shootAxisLeftRight, 0);  // not a number
   EXPECT_EQ(a.shootAxisUpDown, 0);     // missing
   // Button names in the file count from 1 and the array from 0, so Button1 fills slot 0.
   EXPECT_EQ(a.buttons[0].rawButton, 3);
   EXPECT_EQ(a.buttons[0].label, "A");
   EXPECT_EQ(a.buttons[0].color, Color(0, 1, 0));
   EXPECT_EQ(a.buttons[0].shape, ButtonShape::RoundedRect);
   // ButtonStart fills slot 12, the slot that ControllerButtonStart refers to in the mapping
   // checks below.
   EXPECT_EQ(a.buttons[12].rawButton, 9);
   EXPECT_EQ(a.buttons[12].symbol, ButtonSymbol::PsCross);
   // A symbol label brings no colour of its own; without a Color entry the button stays white.
   EXPECT_EQ(a.buttons[12].color, Color(1, 1, 1));
   EXPECT_EQ(a.buttons[16].rawButton, ControllerButtonInfo::Absent);  // no Raw entry
   EXPECT_EQ(a.buttons[16].label, "L");
   // Also shows that ButtonNothing=Raw:5 went nowhere: an unknown button name is dropped and does
   // not land in one of these slots.
   for(S32 i : {1, 2, 11, 13, 14, 15, 17}) {
      SCOPED_TRACE(i);  // not listed: the controller has no such button
      EXPECT_EQ(a.buttons[i].button, i);
      EXPECT_EQ(a.buttons[i].rawButton, ControllerButtonInfo::Absent);
      EXPECT_EQ(a.buttons[i].label, "");
   }
   const ControllerPreset &b = input.getPreset(1);
   EXPECT_EQ(b.name, "Pad B");
   // The key button2 is accepted in lower case, but its sub-key "raw:1" is passed over, so the 7
   // from "Raw:7" is the value that counts.
   EXPECT_EQ(b.buttons[1].rawButton, 7);  // sub-keys are exact: "raw" is not "Raw"
   EXPECT_EQ(b.moveAxisUpDown, 0);
   EXPECT_EQ(input.getPreset(2).name, "GenericJoystick");
   // Reading a file does not select one of its presets; the generic one stays current until a
   // start or a call to setCurrentPresetIndex.
   EXPECT_EQ(input.getCurrentPreset().name, "GenericJoystick");

   // The mapping of the current preset; a button without a Raw entry is never produced.
   input.setCurrentPresetIndex(0);
   // The lookup runs backwards through the preset: raw button 3 was given to Button1, which is
   // logical button 0.
   EXPECT_EQ(input.rawButtonToLogical(3), 0);
   EXPECT_EQ(input.rawButtonToLogical(9), ControllerButtonStart);
   // Raw 5 appears in the text only under the unknown ButtonNothing, so no logical button claims
   // it.
   EXPECT_EQ(input.rawButtonToLogical(5), ControllerButtonNone);
   for(S32 raw = 0; raw < 40; raw++)
      EXPECT_NE(input.rawButtonToLogical(raw), ControllerButtonDPadLeft) << raw;
   // A negative raw number finds no button either, although many slots of this preset have no raw
   // button at all.
   EXPECT_EQ(input.rawButtonToLogical(-2), ControllerButtonNone);
   // Index 17 is past the three presets. Preset 0 was current until now, so the generic name below
   // shows that a bad index falls back and does not leave the old choice in place.
   input.setCurrentPresetIndex(17);
   EXPECT_EQ(input.getCurrentPreset().name, "GenericJoystick");
}

// Runs one button entry at a time through the file reader and compares the whole parsed result, so
// a sub-key that disturbs another field is caught as well.
TEST(ControllerInput, ButtonEntries)
{
   // The rows fix where case matters. Colour names match in any case, but shape names and symbol
   // labels must match exactly: "Shape:rect" stays Round and "pscross" is plain text with no
   // symbol. An unknown colour such as purple gives white. "Raw:12x" keeps its leading 12, while
   // "Raw:" counts as absent. A symbol label also keeps its text, and the last row shows that
   // sub-keys may come in another order.
   const struct {
      const char *value;
      S32 raw;
      const char *label;
      Color color;
      ButtonShape shape;
      ButtonSymbol symbol;
   } cases[] = {
      {"Raw:0", 0, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:", ControllerButtonInfo::Absent, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"", ControllerButtonInfo::Absent, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:12x", 12, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:PaleRed", 1, "", Color(1, 0.5f, 0.5f), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:paleRed", 1, "", Color(1, 0.5f, 0.5f), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:PALEBLUE", 1, "", Color(0.5f, 0.5f, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:palePurple", 1, "", Color(1, 0.5f, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:paleGreen", 1, "", Color(0.5f, 1, 0.5f), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:Blue", 1, "", Color(0, 0, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:yellow", 1, "", Color(1, 1, 0), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:cyan", 1, "", Color(0, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:magenta", 1, "", Color(1, 0, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:black", 1, "", Color(0, 0, 0), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:RED", 1, "", Color(1, 0, 0), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Color:purple", 1, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Shape:Rect", 1, "", Color(1, 1, 1), ButtonShape::Rect, ButtonSymbol::None},
      {"Raw:1;Shape:rect", 1, "", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Shape:SmallRect", 1, "", Color(1, 1, 1), ButtonShape::SmallRect, ButtonSymbol::None},
      {"Raw:1;Shape:SmallRoundedRect", 1, "", Color(1, 1, 1), ButtonShape::SmallRoundedRect, ButtonSymbol::None},
      {"Raw:1;Shape:HorizEllipse", 1, "", Color(1, 1, 1), ButtonShape::HorizEllipse, ButtonSymbol::None},
      {"Raw:1;Shape:RightTriangle", 1, "", Color(1, 1, 1), ButtonShape::RightTriangle, ButtonSymbol::None},
      {"Raw:1;Label:PSCIRCLE", 1, "PSCIRCLE", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::PsCircle},
      {"Raw:1;Label:PSCROSS", 1, "PSCROSS", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::PsCross},
      {"Raw:1;Label:pscross", 1, "pscross", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::None},
      {"Raw:1;Label:PSSQUARE", 1, "PSSQUARE", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::PsSquare},
      {"Raw:1;Label:PSTRIANGLE", 1, "PSTRIANGLE", Color(1, 1, 1), ButtonShape::Round, ButtonSymbol::PsTriangle},
      {"Raw:1;Label:SMALLRIGHTTRIANGLE", 1, "SMALLRIGHTTRIANGLE", Color(1, 1, 1), ButtonShape::Round,
       ButtonSymbol::SmallRightTriangle},
      {"Raw:1;Label:SMALLLEFTTRIANGLE", 1, "SMALLLEFTTRIANGLE", Color(1, 1, 1), ButtonShape::Round,
       ButtonSymbol::SmallLeftTriangle},
      {"Label:LB;Raw:4;Shape:HorizEllipse;Color:cyan", 4, "LB", Color(0, 1, 1), ButtonShape::HorizEllipse,
       ButtonSymbol::None},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.value);
      // The value is wrapped as Button3 of a one-section file, so the result is found in slot 2 of
      // preset 0.
      ControllerInput input = readPresets(std::string("[P]\nButton3=") + c.value + "\n");
      const ControllerButtonInfo &b = input.getPreset(0).buttons[2];
      // The slot knows its logical button even when the value is empty.
      EXPECT_EQ(b.button, 2);
      EXPECT_EQ(b.rawButton, c.raw);
      EXPECT_EQ(b.label, c.label);
      EXPECT_EQ(b.color, c.color);
      EXPECT_EQ(b.shape, c.shape);
      EXPECT_EQ(b.symbol, c.symbol);
   }
}

// Follows the choice of preset through start(): exact matches over the whole list first, then
// substring matches in file order, then the type kept in the settings, and the generic preset
// last.
TEST(ControllerInput, Autodetection)
{
   // Example: "Wireless GamePad" equals no search string, so the substring sections are tried;
   // AnyPad's "pad" fits with case ignored and comes before AnyGamepad. An empty search string
   // with the substring flag is contained in every name, which is why "Anything" picks P.
   const struct {
      const char *file;
      const char *detected;
      const char *joystickType;
      const char *preset;
   } cases[] = {
      {TwoPads, "USB GamePad", "", "ExactPad"},           // an exact match wins over any substring match
      {TwoPads, "Wireless GamePad", "", "AnyPad"},        // the earlier substring section wins
      {TwoPads, "pad", "", "PlainPad"},                   // an exact match, found before the substrings
      {TwoPads, "Joystick", "AnyGamepad", "AnyGamepad"},  // nothing matches: the settings' type
      {TwoPads, "Joystick", "", "GenericJoystick"},
      {TwoPads, "Joystick", "Vanished", "GenericJoystick"},               // a type no longer in the file
      {"[P]\nSearchString=pad\n", "USB GamePad", "", "GenericJoystick"},  // flag absent: exact only
      {"[P]\nSearchString=pad\n", "pad", "", "P"},
      {"[P]\nSearchString=Pad\n", "pad", "", "GenericJoystick"},  // exact means exact case
      {"[P]\nSearchString=\nSearchStringIsSubstring=Yes\n", "Anything", "", "P"},
      {"", "Anything", "GenericJoystick", "GenericJoystick"},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(std::string(c.detected) + " / " + c.joystickType);
      ControllerInput input = readPresets(c.file);
      FakeJoysticks sticks;
      sticks.names = {c.detected};
      GameSettings settings;
      // Has to be set before start(), which reads it as the fallback and then overwrites it with
      // the preset it chose, as the last check in this loop shows.
      settings.getIniSettings()->joystickType = c.joystickType;
      // autodetectPreset() works on the controller found by start(), so the start must succeed
      // before the direct call below means anything.
      ASSERT_TRUE(input.start(sticks, &settings));
      // The original type is passed again because the one in the settings has already been
      // replaced. The direct call must agree with what start() selected and stored.
      EXPECT_EQ(input.autodetectPreset(c.joystickType), c.preset);
      EXPECT_EQ(input.getCurrentPreset().name, c.preset);
      EXPECT_EQ(settings.getIniSettings()->joystickType, c.preset);
   }

   // This object was never started, so it has no detected controller. The answer is then
   // "NoJoystick", even for a type that names the generic preset.
   ControllerInput none;
   EXPECT_EQ(none.autodetectPreset("GenericJoystick"), "NoJoystick");
}

TEST(ControllerInput, StartOpensTheSelectedController)
{
   ControllerInput input = readPresets(TwoPads);
   // Zero-based, so this picks "USB GamePad". The log counts from 1 and calls the same controller
   // joystick 2.
   input.setSelectedController(1);
   FakeJoysticks sticks;
   sticks.names = {"Keyboard Thing", "USB GamePad"};
   GameSettings settings;
   settings.getKeyBindings()->keypadInUse = true;  // recomputed from the keyboard set
   // Created before start() so that the detection lines written during it are recorded.
   NetTest::LogRecorder log;
   ASSERT_TRUE(input.start(sticks, &settings));
   // The whole call list is compared, so an extra call fails as well: subsystem first, then
   // events, then the one selected controller.
   EXPECT_EQ(sticks.calls, (std::vector<std::string>{"init", "events", "open 1"}));
   EXPECT_EQ(input.getDetectedNames(), (std::vector<std::string>{"Keyboard Thing", "USB GamePad"}));
   EXPECT_TRUE(log.has("2 joystick(s) detected:"));
   EXPECT_TRUE(log.has("1.) Autodetect string = \"Keyboard Thing\""));
   EXPECT_TRUE(log.has("2.) Autodetect string = \"USB GamePad\""));
   EXPECT_TRUE(log.has("Using joystick 2 - USB GamePad"));
   EXPECT_EQ(input.getCurrentPreset().name, "ExactPad");
   EXPECT_EQ(settings.getIniSettings()->joystickType, "ExactPad");
   // A first successful start switches to joystick input. The second start below must not do so
   // again.
   EXPECT_EQ(settings.getKeyBindings()->inputMode, InputModeJoystick);
   EXPECT_FALSE(settings.getKeyBindings()->keypadInUse);

   // The options menu restarts it with another controller picked: the open one is closed,
   // the subsystem restarted, and the input mode and the type stay as they are.
   settings.getKeyBindings()->inputMode = InputModeKeyboard;
   input.setSelectedController(0);
   // Drops the calls of the first start, leaving just those of the restart to compare.
   sticks.calls.clear();
   ASSERT_TRUE(input.start(sticks, &settings));
   // The old controller is closed before the subsystem quits, and the new one is opened only after
   // the subsystem is up again.
   EXPECT_EQ(sticks.calls, (std::vector<std::string>{"close", "quit", "init", "events", "open 0"}));
   EXPECT_EQ(settings.getKeyBindings()->inputMode, InputModeKeyboard);
   // "Keyboard Thing" fits no search string, so the type stored by the first start is used as the
   // fallback and stays.
   EXPECT_EQ(settings.getIniSettings()->joystickType, "ExactPad");
   EXPECT_EQ(input.getCurrentPreset().name, "ExactPad");
}

TEST(ControllerInput, AlwaysStartInKeyboardMode)
{
   ControllerInput input;
   FakeJoysticks sticks;
   sticks.names = {"Stick"};
   GameSettings settings;
   settings.getIniSettings()->alwaysStartInKeyboardMode = true;
   // Begins in joystick mode so that the keyboard mode expected below can only come from start()
   // changing it.
   settings.getKeyBindings()->inputMode = InputModeJoystick;
   ASSERT_TRUE(input.start(sticks, &settings));
   EXPECT_EQ(settings.getKeyBindings()->inputMode, InputModeKeyboard);
   // The setting affects the input mode alone: the controller is still opened and a preset still
   // chosen for it.
   EXPECT_EQ(settings.getIniSettings()->joystickType, "GenericJoystick");
}

// Each way for start() to fail has its own log line, except that having no controller is normal
// and logs nothing.
TEST(ControllerInput, FailedStartsLeaveTheInputModeAlone)
{
   // In the last row one controller exists and index 3 is asked for. There is no name at that
   // index, so the message shows empty brackets.
   const struct {
      const char *what;
      std::vector<std::string> names;
      bool initFails;
      bool openFails;
      S32 selected;
      const char *logged;  // "" for nothing
   } cases[] = {
      {"no controller", {}, false, false, 0, ""},
      {"no subsystem", {"Stick"}, true, false, 0, "Unable to initialize the joystick subsystem"},
      {"open fails", {"Stick"}, false, true, 0, "Error opening joystick 0 [Stick]"},
      {"selected is not there", {"Stick"}, false, false, 3, "Error opening joystick 3 []"},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.what);
      ControllerInput input;
      input.setSelectedController(c.selected);
      FakeJoysticks sticks;
      sticks.names = c.names;
      sticks.initFails = c.initFails;
      sticks.openFails = c.openFails;
      GameSettings settings;
      // Joystick mode is used because a failed start that reset the mode to the keyboard would
      // then show up.
      settings.getKeyBindings()->inputMode = InputModeJoystick;
      NetTest::LogRecorder log;
      EXPECT_FALSE(input.start(sticks, &settings));
      EXPECT_EQ(settings.getKeyBindings()->inputMode, InputModeJoystick);
      EXPECT_EQ(settings.getIniSettings()->joystickType, "NoJoystick");
      // An empty string starts with its terminating zero, so this is false for the row that
      // expects a silent failure. That row demands no log lines at all.
      if(c.logged[0])
         EXPECT_TRUE(log.has(c.logged));
      else
         EXPECT_TRUE(log.lines.empty());
   }
}

TEST(ControllerInput, StartWithSdlOnAMachineWithoutControllers)
{
   // SDL's own joystick code, with no joystick device on this machine: no controller, and the
   // game goes on in the mode it had.
   ControllerInput input;
   GameSettings settings;
   SdlJoystickDriver driver;
   // The result is kept and not checked at once, because whether it should be false depends on the
   // controller count, which is read after the start.
   const bool started = input.start(driver, &settings);
   if(driver.getJoystickCount() > 0)
      GTEST_SKIP() << "this machine has a controller";
   EXPECT_FALSE(started);
   EXPECT_FALSE(driver.isOpen());
   EXPECT_TRUE(input.getDetectedNames().empty());
   // The settings are fresh here, so this is the mode they begin with, left alone by the failed
   // start.
   EXPECT_EQ(settings.getKeyBindings()->inputMode, InputModeKeyboard);
   EXPECT_FALSE(input.start(driver, &settings));  // and again, as the options menu may
   // Ends the subsystem explicitly, after two starts, so that the check below sees the driver's
   // state while it still exists.
   driver.shutdown();
   EXPECT_FALSE(driver.isSubsystemRunning());
}
