// SDL events, built by hand as SDL would deliver them, through the event pump and the real
// dispatcher to a screen that records what reaches it: keys, the two combinations the dispatcher
// keeps, mouse and wheel, controller sticks, hat and buttons, and window resizes.
#include "client/input/ControllerInput.h"
#include "client/input/InputDispatcher.h"
#include "client/input/InputHost.h"
#include "client/input/InputReceiver.h"
#include "client/input/KeyState.h"
#include "client/platform/EventPump.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Orv;

namespace {

using Trace = std::vector<std::string>;

// The callbacks write to a trace that is owned elsewhere and shared with the host below, so a
// single list shows the order between what the host is asked to do and what the screen hears.
// Characters are written as numbers: 'q' appears as 113, and a key without a character as 0.
struct RecordingScreen : InputReceiver {
   Trace *trace;
   bool editor = false;
   explicit RecordingScreen(Trace *t) : trace(t) {}
   bool onKeyDown(InputCode code, char ascii) override
   {
      trace->push_back("down " + std::to_string(code) + " " + std::to_string(int(ascii)));
      return true;
   }
   void onKeyUp(InputCode code) override { trace->push_back("up " + std::to_string(code)); }
   void onMouseMoved() override { trace->push_back("moved"); }
   bool usesEditorScreenMode() const override { return editor; }
};

struct RecordingHost : InputHost {
   Trace *trace;
   // While this is null no screen is current, and the dispatcher has nobody to hand keys or mouse
   // moves to.
   InputReceiver *screen = nullptr;
   explicit RecordingHost(Trace *t) : trace(t) {}
   InputReceiver *getCurrentScreen() override { return screen; }
   void toggleDisplayMode() override { trace->push_back("toggle display mode"); }
   void takeScreenshot() override { trace->push_back("screenshot"); }
   void setMousePosition(S32 x, S32 y, S32 mode) override
   {
      trace->push_back("mouse " + std::to_string(x) + "," + std::to_string(y) + " mode " + std::to_string(mode));
   }
   void restoreMousePosition(S32 mode) override { trace->push_back("restore mouse mode " + std::to_string(mode)); }
   void setWindowSize(S32 w, S32 h) override
   {
      trace->push_back("window " + std::to_string(w) + "x" + std::to_string(h));
   }
};

// The dispatcher with its own key table and controller, a recording screen current.
struct Dispatch : testing::Test {
   // The order of these members matters. Screen and host keep the trace's address, and the
   // dispatcher is built from host, settings, keys and controller, so it is declared last and
   // destroyed first.
   Trace trace;
   RecordingScreen screen{&trace};
   RecordingHost host{&trace};
   GameSettings settings;
   KeyState keys;
   ControllerInput controller;
   InputDispatcher dispatcher{host, &settings, keys, controller};

   Dispatch() { host.screen = &screen; }

   // Handing the event straight to the handler bypasses SDL's queue, so a test that sends this way
   // needs no SDL_Init.
   void send(const SDL_Event &e) { handleSdlEvent(dispatcher, e); }
   void key(bool down, SDLKey sym, U16 unicode = 0, SDLMod mod = KMOD_NONE)
   {
      // The braces zero the event before the fields are filled in, so one that is not set here,
      // such as the scancode, reads as 0 and not as leftover stack data.
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = sym;
      e.key.keysym.unicode = unicode;
      e.key.keysym.mod = mod;
      send(e);
   }
   void mouseButton(bool down, U8 button, U16 x, U16 y)
   {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
      send(e);
   }
   void axis(U8 number, S16 value)
   {
      SDL_Event e{};
      e.type = SDL_JOYAXISMOTION;
      e.jaxis.axis = number;
      e.jaxis.value = value;
      send(e);
   }
   void hat(U8 value)
   {
      SDL_Event e{};
      e.type = SDL_JOYHATMOTION;
      e.jhat.value = value;
      send(e);
   }
   void joyButton(bool down, U8 button)
   {
      SDL_Event e{};
      e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
      e.jbutton.button = button;
      send(e);
   }
   // Index n goes with input code 250 + n: 0 and 1 are the negative and positive way of axis 0,
   // and 5 is the positive way of axis 2, whose code is 255.
   F32 stick(S32 i) const { return dispatcher.getStickDirections()[i].value; }
   // Emptying the trace makes each expectation cover just what happened since the last take. A
   // line that an earlier check left behind shows up in the next one and fails it.
   Trace take()
   {
      Trace t = trace;
      trace.clear();
      return t;
   }
};

}  // namespace

// The code comes from the key symbol and the character from the unicode field: SDLK_a with 'A'
// gives code 10 and character 65, so Shift needs no handling of its own. Characters 9, 13, 127 and
// 200 arrive as 0, and both Shift keys share code 80.
TEST_F(Dispatch, KeysReachTheScreenWithTheirCharacters)
{
   const struct {
      SDLKey sym;
      U16 unicode;
      const char *expected;
   } cases[] = {
      {SDLK_q, 'q', "down 26 113"},          {SDLK_a, 'A', "down 10 65"},       {SDLK_SPACE, ' ', "down 76 32"},
      {SDLK_BACKQUOTE, '~', "down 103 126"}, {SDLK_TAB, 9, "down 73 0"},  // control characters are not typed text
      {SDLK_WORLD_8, 200, "down 122 0"},                                  // nor is anything beyond plain ASCII
      {SDLK_DELETE, 127, "down 56 0"},       {SDLK_KP_ENTER, 13, "down 225 0"}, {SDLK_LSHIFT, 0, "down 80 0"},
      {SDLK_RSHIFT, 0, "down 80 0"},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.expected);
      key(true, c.sym, c.unicode);
      EXPECT_EQ(take(), Trace{c.expected});
   }
   // The key table has to follow the same events as the screen, so it is checked on both sides of
   // the release.
   EXPECT_TRUE(keys.isKeyDown(KeyQ));
   key(false, SDLK_q);
   EXPECT_EQ(take(), Trace{"up 26"});
   EXPECT_FALSE(keys.isKeyDown(KeyQ));
}

TEST_F(Dispatch, UnknownKeysAndButtonsReachTheScreenButNotTheTable)
{
   // SDL gives no key the number 297. It arrives as code 268, while a button outside the preset
   // arrives as 270.
   key(true, SDLKey(297));
   joyButton(true, 30);  // the generic preset knows buttons 0..17
   EXPECT_EQ(take(), (Trace{"down 268 0", "down 270 0"}));
   // The whole table is scanned because a stray write could land on any entry, not just on one
   // near the unknown codes.
   for(InputCode code = 0; code < KeyState::TableSize; code++)
      ASSERT_FALSE(keys.isKeyDown(code)) << code;
   joyButton(false, 30);
   EXPECT_EQ(take(), Trace{"up 270"});
}

TEST_F(Dispatch, AltEnterSwitchesTheDisplayModeWithoutReachingTheScreen)
{
   // The number in the restore call is the display mode, here 1 for stretched full screen. The
   // recording host's toggle leaves the setting alone, so the second switch below reports 1 again.
   settings.getIniSettings()->displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   key(true, SDLK_LALT, 0, KMOD_LALT);
   EXPECT_EQ(take(), Trace{"down 82 0"});
   key(true, SDLK_RETURN, 13, KMOD_LALT);
   EXPECT_EQ(take(), (Trace{"toggle display mode", "restore mouse mode 1"}));
   EXPECT_FALSE(keys.isKeyDown(KeyEnter));
   // The screen thus gets an up for a key whose down it was not told about.
   key(false, SDLK_RETURN, 0, KMOD_LALT);  // the release still goes through
   EXPECT_EQ(take(), Trace{"up 74"});

   key(true, SDLK_RETURN, 13, KMOD_RALT);
   EXPECT_EQ(take(), (Trace{"toggle display mode", "restore mouse mode 1"}));
   key(true, SDLK_RETURN, 13, KMOD_LCTRL);  // not with other modifiers
   EXPECT_EQ(take(), Trace{"down 74 0"});
}

TEST_F(Dispatch, CtrlQTakesAScreenshot)
{
   key(true, SDLK_LCTRL, 0, KMOD_LCTRL);
   // With Ctrl held the unicode field carries a control character, 17 for the letter Q, so the
   // combination has to be recognised by key symbol and modifier.
   key(true, SDLK_q, 17, KMOD_LCTRL);
   EXPECT_EQ(take(), (Trace{"down 81 0", "screenshot"}));
   EXPECT_FALSE(keys.isKeyDown(KeyQ));
   key(false, SDLK_LCTRL);
   // Once Ctrl is up the same key is ordinary again and brings its character along.
   key(true, SDLK_q, 'q');
   EXPECT_EQ(take(), (Trace{"up 81", "down 26 113"}));
}

TEST_F(Dispatch, Mouse)
{
   SDL_Event motion{};
   motion.type = SDL_MOUSEMOTION;
   motion.motion.x = 120;
   motion.motion.y = 45;
   // The host gets the position before the screen is told of the move, so a screen that asks for
   // the position in its callback finds the new one.
   send(motion);
   EXPECT_EQ(take(), (Trace{"mouse 120,45 mode 0", "moved"}));

   // Each click has its own coordinates, which shows that the position is taken from the button
   // event and not from the last motion.
   mouseButton(true, SDL_BUTTON_LEFT, 10, 20);
   mouseButton(true, SDL_BUTTON_MIDDLE, 11, 21);
   mouseButton(true, SDL_BUTTON_RIGHT, 12, 22);
   EXPECT_EQ(take(),
             (Trace{"mouse 10,20 mode 0", "down 227 0", "mouse 11,21 mode 0", "down 228 0", "mouse 12,22 mode 0",
                    "down 229 0"}));
   EXPECT_TRUE(keys.isKeyDown(MouseRight));
   mouseButton(false, SDL_BUTTON_RIGHT, 13, 23);
   EXPECT_EQ(take(), (Trace{"mouse 13,23 mode 0", "up 229"}));

   // A wheel step is a press and a release, with no position.
   mouseButton(true, SDL_BUTTON_WHEELUP, 1, 1);
   mouseButton(false, SDL_BUTTON_WHEELUP, 1, 1);
   mouseButton(true, SDL_BUTTON_WHEELDOWN, 1, 1);
   EXPECT_EQ(take(), (Trace{"down 230 0", "up 230", "down 231 0", "up 231"}));
   // After a wheel step nothing may stay held in the table, or the wheel would count as a key kept
   // down.
   EXPECT_FALSE(keys.isKeyDown(MouseWheelUp));
   EXPECT_FALSE(keys.isKeyDown(MouseWheelDown));
   // Buttons beyond the wheel are dropped entirely: not even their position reaches the host.
   mouseButton(true, 6, 1, 1);
   mouseButton(false, 7, 1, 1);
   EXPECT_EQ(take(), Trace{});

   // The editor's canvas is the whole monitor in both full-screen modes.
   settings.getIniSettings()->displayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   // The same motion is sent three times. Unstretched full screen reports mode 2, the editor turns
   // that into 1, and in a window the editor changes nothing, so the mode is 0.
   send(motion);
   screen.editor = true;
   send(motion);
   settings.getIniSettings()->displayMode = DISPLAY_MODE_WINDOWED;
   send(motion);
   EXPECT_EQ(take(),
             (Trace{"mouse 120,45 mode 2", "moved", "mouse 120,45 mode 1", "moved", "mouse 120,45 mode 0", "moved"}));
}

TEST_F(Dispatch, WithoutACurrentScreenOnlyTheTableChanges)
{
   // A click still moves the host's mouse position, and the table still records the press; just
   // the calls to the screen are left out.
   host.screen = nullptr;
   key(true, SDLK_b, 'b');
   mouseButton(true, SDL_BUTTON_LEFT, 5, 5);
   EXPECT_TRUE(keys.isKeyDown(KeyB));
   EXPECT_TRUE(keys.isKeyDown(MouseLeft));
   EXPECT_EQ(take(), Trace{"mouse 5,5 mode 0"});
}

// The steps build on each other, since a key is sent when a direction crosses one half and not on
// every event. A value becomes (|v| - 4900) / 25100, held within 0 and 1: 17450 gives 12550 /
// 25100 = 0.5, which is not enough, while 30001 is cut to 1 and presses 251. At 20000 the result
// is about 0.6, so nothing is sent. Crossing to -20000 releases 251 before it presses 250.
TEST_F(Dispatch, MovementStickHasADeadZone)
{
   const struct {
      S16 value;
      F32 left, right;
      Trace sent;
   } steps[] = {
      {4899, 0, 0, {}},
      {4900, 0, 0, {}},
      {17450, 0, 0.5f, {}},  // half way is not above half
      {30001, 0, 1, {"down 251 0"}},
      {32767, 0, 1, {}},
      {20000, 0, (20000 - 4900) / 25100.0f, {}},
      {-20000, (20000 - 4900) / 25100.0f, 0, {"up 251", "down 250 0"}},
      {-32768, 1, 0, {}},
      {-4000, 0, 0, {"up 250"}},
      {0, 0, 0, {}},
   };
   for(const auto &s : steps) {
      SCOPED_TRACE(s.value);
      axis(0, s.value);
      EXPECT_FLOAT_EQ(stick(0), s.left);
      EXPECT_FLOAT_EQ(stick(1), s.right);
      EXPECT_EQ(take(), s.sent);
      // The raw value has neither dead zone nor limit: -32768 comes out slightly below -1.
      EXPECT_FLOAT_EQ(dispatcher.getRawAxis(0), s.value / 32767.0f);
   }
   axis(1, -31000);
   EXPECT_EQ(take(), Trace{"down 252 0"});
   // A direction's bit is its code minus 250: 252 sets bit 2, which is 0x04, and 253 sets bit 3,
   // which is 0x08. Axis 0 was left centred, so it adds no bit.
   EXPECT_EQ(dispatcher.getDirectionBits(), 0x04);
   EXPECT_TRUE(keys.isKeyDown(Stick1Up));
   axis(1, 31000);
   EXPECT_EQ(take(), (Trace{"up 252", "down 253 0"}));
   EXPECT_EQ(dispatcher.getDirectionBits(), 0x08);
}

TEST_F(Dispatch, AimingStickHasNoDeadZone)
{
   // 16384 / 32767 is about 0.50002, the first axis value above one half, so this is the smallest
   // push that presses the key.
   axis(2, 16384);
   EXPECT_GT(stick(5), 0.5f);
   EXPECT_FLOAT_EQ(stick(5), 16384 / 32767.0f);
   EXPECT_EQ(take(), Trace{"down 255 0"});
   axis(2, 100);
   EXPECT_FLOAT_EQ(stick(5), 100 / 32767.0f);
   EXPECT_EQ(take(), Trace{"up 255"});
   axis(3, -16384);
   EXPECT_EQ(take(), Trace{"down 256 0"});
   EXPECT_EQ(dispatcher.getDirectionBits(), 0x40);
   // An axis without a stick sends no keys, yet its raw value is stored and can be read back.
   axis(7, -32768);  // no stick of this preset
   EXPECT_EQ(take(), Trace{});
   EXPECT_FLOAT_EQ(dispatcher.getRawAxis(7), -32768 / 32767.0f);
   axis(40, 30000);  // beyond the stored axes
   EXPECT_EQ(dispatcher.getRawAxis(40), 0);
}

TEST_F(Dispatch, OneAxisCanFeedTwoSticks)
{
   IniFile file("");
   file.setValue("Shared", "MoveAxisLeftRight", "0");
   file.setValue("Shared", "MoveAxisUpDown", "1");
   file.setValue("Shared", "ShootAxisLeftRight", "0");
   file.setValue("Shared", "ShootAxisUpDown", "3");
   controller.buildPresets(file);
   controller.setCurrentPresetIndex(0);
   // Both sticks pass one half, the first at about 0.60 after its dead zone and the second at
   // about 0.61 without one. The movement key goes out before the aiming key.
   axis(0, 20000);
   EXPECT_EQ(take(), (Trace{"down 251 0", "down 255 0"}));
   axis(1, 20000);
   EXPECT_EQ(take(), Trace{"down 253 0"});
}

TEST_F(Dispatch, HatIsTheDirectionPad)
{
   // The four positions form one sequence. Going from up to right-up keeps 246 held and adds 249;
   // going on to left-down releases both old directions before pressing the two new ones.
   hat(SDL_HAT_UP);
   hat(SDL_HAT_RIGHTUP);
   hat(SDL_HAT_LEFTDOWN);
   hat(SDL_HAT_CENTERED);
   EXPECT_EQ(take(),
             (Trace{"down 246 0", "down 249 0", "up 246", "up 249", "down 247 0", "down 248 0", "up 247", "up 248"}));
   EXPECT_EQ(dispatcher.getHatBits(), 0);
}

TEST_F(Dispatch, ControllerButtonsThroughThePreset)
{
   IniFile file("");
   file.setValue("Pad", "Button1", "Raw:2");
   file.setValue("Pad", "ButtonStart", "Raw:7");
   file.setValue("Pad", "ButtonBack", "Label:no raw");
   controller.buildPresets(file);
   controller.setCurrentPresetIndex(0);

   joyButton(true, 2);
   joyButton(true, 7);
   // No entry claims raw button 0. It arrives as the unknown code 270, which shows that the Back
   // entry, having no raw number, is not taken for button 0.
   joyButton(true, 0);
   EXPECT_EQ(take(), (Trace{"down 232 0", "down 245 0", "down 270 0"}));
   // Raw bits follow the hardware numbers, mapped or not: buttons 2, 7 and 0 give 4 + 128 + 1 =
   // 0x85.
   EXPECT_EQ(dispatcher.getRawButtonsDown(), 0x85u);
   joyButton(false, 7);
   EXPECT_EQ(take(), Trace{"up 245"});
   EXPECT_EQ(dispatcher.getRawButtonsDown(), 0x05u);

   // Button 40 lands on bit 40 - 32 = 8, which adds 0x100.
   joyButton(true, 40);  // bits wrap at 32
   EXPECT_EQ(dispatcher.getRawButtonsDown(), 0x105u);
   joyButton(false, 40);
   EXPECT_EQ(dispatcher.getRawButtonsDown(), 0x05u);
}

// The scale is the smaller of w / 800 and h / 600, but at least 0.15. For 1000x700 that is the
// smaller of 1.25 and 1.1667, and 800 * 1.1667 is cut to 933. For 50x40 the limit applies and
// gives 120x90.
TEST_F(Dispatch, ResizeKeepsTheCanvasShape)
{
   const struct {
      U16 w, h;
      F32 scale;
      const char *window;
   } cases[] = {
      {1000, 700, 700 / 600.0f, "window 933x700"},
      {50, 40, 0.15f, "window 120x90"},
      {800, 600, 1, "window 800x600"},
      {1600, 600, 1, "window 800x600"},
      {640, 1024, 0.8f, "window 640x480"},
      {1920, 1080, 1.8f, "window 1440x1080"},
   };
   // This ini file is a global, so it is cleared before the cases to drop old values and
   // afterwards to leave none for later tests.
   settingsIniFile.clear();
   for(const auto &c : cases) {
      SCOPED_TRACE(c.window);
      SDL_Event e{};
      e.type = SDL_VIDEORESIZE;
      e.resize.w = c.w;
      e.resize.h = c.h;
      send(e);
      EXPECT_EQ(take(), Trace{c.window});
      EXPECT_FLOAT_EQ(settings.getIniSettings()->windowScalingFactor, c.scale);
      EXPECT_NEAR(settingsIniFile.getFloatValue("Settings", "WindowScalingFactor"), c.scale, 1e-6);
   }
   settingsIniFile.clear();
}

TEST_F(Dispatch, OtherEventsAreIgnored)
{
   // SDL_QUIT belongs here because the handler does nothing with it; the pump reports it through
   // its return value.
   for(Uint8 type : {Uint8(SDL_ACTIVEEVENT), Uint8(SDL_JOYBALLMOTION), Uint8(SDL_SYSWMEVENT), Uint8(SDL_VIDEOEXPOSE),
                     Uint8(SDL_USEREVENT), Uint8(SDL_QUIT)}) {
      SDL_Event e{};
      e.type = type;
      send(e);
   }
   EXPECT_EQ(take(), Trace{});
}

TEST_F(Dispatch, PumpDrainsSdlsQueue)
{
   // SDL's real queue, with the display-less video driver.
   setenv("SDL_VIDEODRIVER", "dummy", 1);
   ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
   // Starting video may queue events of its own. They are drained first so that the trace holds
   // just the keys pushed below.
   SDL_PumpEvents();
   SDL_Event ignored;
   while(SDL_PollEvent(&ignored)) {
   }

   SDL_Event e{};
   e.type = SDL_KEYDOWN;
   e.key.keysym.sym = SDLK_x;
   e.key.keysym.unicode = 'x';
   ASSERT_EQ(SDL_PushEvent(&e), 0);
   // The event is reused with its key symbol, so press and release are for the same key.
   e.type = SDL_KEYUP;
   ASSERT_EQ(SDL_PushEvent(&e), 0);
   EXPECT_FALSE(pumpSdlEvents(dispatcher));
   EXPECT_EQ(take(), (Trace{"down 33 120", "up 33"}));

   SDL_Event quit{};
   quit.type = SDL_QUIT;
   ASSERT_EQ(SDL_PushEvent(&quit), 0);
   // This key is queued behind the quit and must still be delivered by the same pump call, which
   // goes on to the end of the queue before it returns true.
   e.type = SDL_KEYDOWN;
   ASSERT_EQ(SDL_PushEvent(&e), 0);
   EXPECT_TRUE(pumpSdlEvents(dispatcher));
   EXPECT_EQ(take(), Trace{"down 33 120"});  // the quit is the caller's
   SDL_Quit();
}
