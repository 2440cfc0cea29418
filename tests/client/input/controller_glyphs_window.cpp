// The glyphs of the game's own controller presets drawn in the real window: each preset's
// buttons in a row (some lit), keys as bracketed names, and direction pads. The picture lands in
// build/test-output/controller_glyphs.png.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "core/IniFile.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;
using namespace TestSupport;

TEST(ControllerGlyphsWindow, TheBundledPresetsGlyphs)
{
   VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();

   IniFile file(std::string(PLAXOR_SOURCE_DIR) + "/data/joystick_presets.ini");
   ControllerInput &controller = getControllerInput();
   controller.readPresetsFile(file);
   const S32 xbox = controller.findPresetIndexByName("XBoxController");
   const S32 ps4 = controller.findPresetIndexByName("PS4Controller");
   const S32 ps3 = controller.findPresetIndexByName("PS3Controller");
   const S32 dualAction = controller.findPresetIndexByName("LogitechDualAction");
   const S32 generic = controller.findPresetIndexByName("GenericJoystick");
   ASSERT_NE(xbox, generic);
   ASSERT_NE(ps4, generic);
   ASSERT_NE(ps3, generic);
   ASSERT_NE(dualAction, generic);

   window.clear();
   const InputCode row[] = {Button1, Button2, Button3, Button4,  Button5,    Button6,
                            Button7, Button8, Button9, Button10, ButtonBack, ButtonStart};
   const S32 presets[] = {xbox, ps4, ps3, dualAction, generic};
   for(S32 r = 0; r < 5; r++) {
      F32 x = 60;
      for(InputCode code : row) {
         const F32 w = ControllerGlyphs::getButtonWidth(code, presets[r]);
         ControllerGlyphs::drawButton(code, x + w / 2, 40 + 60 * r, presets[r], code == Button2);
         x += w + 14;
      }
   }
   setColor(Colors::white);
   ControllerGlyphs::drawButton(KeyEnter, 80, 340, xbox, false);
   ControllerGlyphs::drawButton(MouseLeft, 220, 340, xbox, false);
   ControllerGlyphs::drawDPad(true, false, false, false, "Menu", "choose", 120, 460);
   ControllerGlyphs::drawDPad(false, true, true, true, "Ship", "", 300, 460);

   CanvasImage image = CanvasImage::read();
   image.save("controller_glyphs");

   // Xbox's A (green label in a white circle) and its lit B (red outline) on the first row; the
   // PS4's cross (pale blue) on the second.
   const F32 aWidth = ControllerGlyphs::getButtonWidth(Button1, xbox);
   const int ax = int(60 + aWidth / 2);
   EXPECT_FALSE(image.boxOfColor(Colors::green, 40, PixelBox{ax - 9, 40, ax + 9, 58}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::white, 40, PixelBox{ax - 10, 39, ax + 10, 59}).empty());
   const int bx = int(60 + aWidth + 14 + ControllerGlyphs::getButtonWidth(Button2, xbox) / 2);
   EXPECT_FALSE(image.boxOfColor(Colors::red, 40, PixelBox{bx - 10, 39, bx + 10, 59}).empty());
   const int crossX = int(60 + ControllerGlyphs::getButtonWidth(Button1, ps4) / 2);
   PixelBox cross = image.boxOfColor(Color(0.5f, 0.5f, 1), 40, PixelBox{crossX - 9, 100, crossX + 9, 118});
   ASSERT_FALSE(cross.empty());
   EXPECT_NEAR(cross.left, crossX - 5, 1);
   EXPECT_NEAR(cross.right, crossX + 5, 1);
   // The key names in brackets, in white.
   EXPECT_FALSE(image.isBlank(PixelBox{60, 338, 160, 358}));
   // The direction pads: the lit up arrow in red, the others white.
   EXPECT_FALSE(image.boxOfColor(Colors::red, 40, PixelBox{110, 430, 130, 452}).empty());
   EXPECT_TRUE(image.boxOfColor(Colors::red, 40, PixelBox{110, 468, 130, 490}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::white, 40, PixelBox{110, 468, 130, 490}).empty());
   window.swap();
}
