// Button glyphs through the recording drawing back end: what each shape, symbol and label draws,
// where, and in which colour; codes that are no buttons as bracketed names; the direction pad.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "core/IniFile.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

namespace {

// Makes the program's presets one preset with these button keys (then the generic one).
void usePreset(const std::vector<std::pair<std::string, std::string>> &buttons)
{
   IniFile file("");
   file.addSection("Pad");
   for(const auto &b : buttons)
      file.setValue("Pad", b.first, b.second);
   getControllerInput().buildPresets(file);
}

// What the drawing layer emits for the body, as placed vertices with their modes and colours.
std::vector<RecordedPrimitive> record(const std::function<void()> &body)
{
   RecordingDrawBackend rec;
   body();
   EXPECT_EQ(rec.unbalanced, 0);
   EXPECT_TRUE(rec.matrixStack.empty());
   return rec.primitives;
}

void expectSameDrawing(const std::vector<RecordedPrimitive> &a, const std::vector<RecordedPrimitive> &b)
{
   ASSERT_EQ(a.size(), b.size());
   for(size_t i = 0; i < a.size(); i++) {
      EXPECT_EQ(a[i].mode, b[i].mode) << i;
      ASSERT_EQ(a[i].placed.size(), b[i].placed.size()) << i;
      for(size_t k = 0; k < a[i].placed.size(); k++) {
         EXPECT_NEAR(a[i].placed[k].x, b[i].placed[k].x, 1e-3) << i << "/" << k;
         EXPECT_NEAR(a[i].placed[k].y, b[i].placed[k].y, 1e-3) << i << "/" << k;
      }
   }
}

// Every placed vertex of the primitive lies at this distance from the centre.
bool allAtDistance(const RecordedPrimitive &p, Point c, F32 r)
{
   for(const Point &v : p.placed)
      if(std::fabs(std::hypot(v.x - c.x, v.y - c.y) - r) > 1e-3)
         return false;
   return !p.placed.empty();
}

std::vector<RecordedPrimitive> text(F32 x, F32 y, F32 size, const std::string &s, const Color &color)
{
   return record([&] {
      setColor(color);
      drawStrokeString(x, y, size, s);
   });
}

std::vector<RecordedPrimitive> tail(const std::vector<RecordedPrimitive> &p, size_t from)
{
   return std::vector<RecordedPrimitive>(p.begin() + std::min(from, p.size()), p.end());
}

}  // namespace

TEST(ControllerGlyphs, CodesThatAreNoButtonsAreTheirNamesInBrackets)
{
   usePreset({{"Button1", "Raw:0"}});
   for(InputCode code :
       {KeyA, KeyEnter, MouseLeft, ButtonDPadUp, ButtonDPadRight, Stick1Left, Stick2Down, KeyUnknown}) {
      SCOPED_TRACE(code);
      const std::string name = "[" + getInputCodeName(code) + "]";
      expectSameDrawing(record([&] { ControllerGlyphs::drawButton(code, 100, 50, 0, false); }),
                        text(90, 50, 15, name, Color(1, 1, 1)));
      EXPECT_FLOAT_EQ(ControllerGlyphs::getButtonWidth(code, 0), getStrokeStringWidth(15, name));
   }
}

TEST(ControllerGlyphs, ShapesAndTheirWidths)
{
   usePreset({{"Button1", "Raw:0;Shape:Round"},
              {"Button2", "Raw:1;Shape:Rect"},
              {"Button3", "Raw:2;Shape:SmallRect"},
              {"Button4", "Raw:3;Shape:RoundedRect"},
              {"Button5", "Raw:4;Shape:SmallRoundedRect"},
              {"Button6", "Raw:5;Shape:HorizEllipse;Color:cyan"},
              {"Button7", "Raw:6;Shape:RightTriangle"},
              {"Button8", "Raw:7;Shape:rect"},  // not a shape name: round
              {"ButtonStart", "Raw:8;Shape:Rect"}});
   const struct {
      InputCode code;
      F32 width;
   } widths[] = {{Button1, 18}, {Button2, 24}, {Button3, 19}, {Button4, 24},    {Button5, 19},
                 {Button6, 28}, {Button7, 24}, {Button8, 18}, {ButtonStart, 24}};
   for(const auto &w : widths)
      EXPECT_FLOAT_EQ(ControllerGlyphs::getButtonWidth(w.code, 0), w.width) << w.code;

   const Point c(200, 109);  // the centre: 9 below the top edge
   // Round, and "rect" falls back to it: a circle of radius 9 about the centre, nothing else.
   for(InputCode code : {Button1, Button8}) {
      auto p = record([&] { ControllerGlyphs::drawButton(code, 200, 100, 0, false); });
      ASSERT_EQ(p.size(), 1u);
      EXPECT_EQ(p[0].mode, PrimitiveMode::LineLoop);
      EXPECT_TRUE(allAtDistance(p[0], c, 9));
   }
   // The rounded rectangles: their sizes and corners.
   const struct {
      InputCode code;
      F32 w, h, r;
   } rects[] = {{Button2, 24, 18, 3}, {Button3, 19, 15, 3}, {Button4, 24, 18, 5}, {Button5, 19, 15, 5}};
   for(const auto &r : rects) {
      SCOPED_TRACE(r.code);
      expectSameDrawing(record([&] { ControllerGlyphs::drawButton(r.code, 200, 100, 0, false); }),
                        record([&] { drawRoundedRect(c, r.w, r.h, r.r); }));
   }
   // The ellipse is filled in the button's colour, then outlined.
   auto ellipse = record([&] { ControllerGlyphs::drawButton(Button6, 200, 100, 0, false); });
   ASSERT_EQ(ellipse.size(), 2u);
   EXPECT_EQ(ellipse[0].mode, PrimitiveMode::Polygon);
   EXPECT_EQ(ellipse[0].color, Color(0, 1, 1));
   EXPECT_EQ(ellipse[1].mode, PrimitiveMode::LineLoop);
   EXPECT_EQ(ellipse[1].color, Color(1, 1, 1));
   auto [lo, hi] = [&] {
      RecordingDrawBackend rec;
      ControllerGlyphs::drawButton(Button6, 200, 100, 0, false);
      return rec.placedBounds();
   }();
   EXPECT_NEAR(lo.x, 186, 0.1);
   EXPECT_NEAR(hi.x, 214, 0.1);
   EXPECT_NEAR(lo.y, 101, 0.1);
   EXPECT_NEAR(hi.y, 117, 0.1);
   // The triangle.
   auto triangle = record([&] { ControllerGlyphs::drawButton(Button7, 200, 100, 0, false); });
   ASSERT_EQ(triangle.size(), 1u);
   EXPECT_EQ(triangle[0].mode, PrimitiveMode::LineLoop);
   EXPECT_EQ(triangle[0].placed, (std::vector<Point>{Point(185, 100), Point(185, 119), Point(212, 109)}));
}

TEST(ControllerGlyphs, LitButtonsAreOutlinedInRed)
{
   usePreset({{"Button1", "Raw:0;Shape:RoundedRect;Color:green"}, {"Button6", "Raw:5;Shape:HorizEllipse;Color:blue"}});
   for(bool lit : {false, true}) {
      SCOPED_TRACE(lit);
      const Color outline = lit ? Color(1, 0, 0) : Color(1, 1, 1);
      auto rect = record([&] { ControllerGlyphs::drawButton(Button1, 50, 50, 0, lit); });
      for(const RecordedPrimitive &p : rect)
         EXPECT_EQ(p.color, outline);
      auto ellipse = record([&] { ControllerGlyphs::drawButton(Button6, 50, 50, 0, lit); });
      ASSERT_EQ(ellipse.size(), 2u);
      EXPECT_EQ(ellipse[0].color, Color(0, 0, 1));
      EXPECT_EQ(ellipse[1].color, outline);
   }
}

TEST(ControllerGlyphs, LabelsAndSymbols)
{
   usePreset({{"Button1", "Raw:0;Label:A;Color:green"},
              {"Button2", "Raw:1;Label:PSCROSS;Color:green"},
              {"Button3", "Raw:2;Label:pscross;Color:yellow"},
              {"Button4", "Raw:3;Label:PSCIRCLE"},
              {"Button5", "Raw:4;Label:PSSQUARE"},
              {"Button6", "Raw:5;Label:PSTRIANGLE"},
              {"Button7", "Raw:6;Label:SMALLRIGHTTRIANGLE;Color:magenta"},
              {"Button8", "Raw:7;Label:SMALLLEFTTRIANGLE"},
              {"Button9", "Raw:8;Label:Go;Shape:RightTriangle;Color:red"},
              {"Button10", "Label:Gone"}});
   const Point c(300, 209);

   // A label is drawn at size 12 in the button's colour, centred on x, its top 2 below the top
   // edge; after the outline.
   auto a = record([&] { ControllerGlyphs::drawButton(Button1, 300, 200, 0, false); });
   expectSameDrawing(tail(a, 1), text(300 - getStrokeStringWidth(12, "A") / 2, 202, 12, "A", Color(0, 1, 0)));
   for(size_t i = 1; i < a.size(); i++)
      EXPECT_EQ(a[i].color, Color(0, 1, 0));

   // PSCROSS: the two diagonals of the square c +- 5 in pale blue, and no text.
   auto cross = record([&] { ControllerGlyphs::drawButton(Button2, 300, 200, 0, false); });
   ASSERT_EQ(cross.size(), 2u);
   EXPECT_EQ(cross[1].mode, PrimitiveMode::Lines);
   EXPECT_EQ(cross[1].color, Color(0.5f, 0.5f, 1));
   EXPECT_EQ(cross[1].placed, (std::vector<Point>{Point(295, 204), Point(305, 214), Point(295, 214), Point(305, 204)}));

   // A symbol's name in another case is a plain label: drawn as text.
   auto lower = record([&] { ControllerGlyphs::drawButton(Button3, 300, 200, 0, false); });
   expectSameDrawing(tail(lower, 1),
                     text(300 - getStrokeStringWidth(12, "pscross") / 2, 202, 12, "pscross", Color(1, 1, 0)));

   auto circle = record([&] { ControllerGlyphs::drawButton(Button4, 300, 200, 0, false); });
   ASSERT_EQ(circle.size(), 2u);
   EXPECT_EQ(circle[1].color, Color(1, 0.5f, 0.5f));
   EXPECT_TRUE(allAtDistance(circle[1], c, 6));

   auto square = record([&] { ControllerGlyphs::drawButton(Button5, 300, 200, 0, false); });
   ASSERT_EQ(square.size(), 2u);
   EXPECT_EQ(square[1].color, Color(1, 0.5f, 1));
   expectSameDrawing(tail(square, 1), record([&] { drawSquare(c, 5, false); }));

   auto tri = record([&] { ControllerGlyphs::drawButton(Button6, 300, 200, 0, false); });
   ASSERT_EQ(tri.size(), 2u);
   EXPECT_EQ(tri[1].color, Color(0.5f, 1, 0.5f));
   EXPECT_EQ(tri[1].placed, (std::vector<Point>{Point(300, 202), Point(306, 214), Point(294, 214)}));

   auto right = record([&] { ControllerGlyphs::drawButton(Button7, 300, 200, 0, false); });
   ASSERT_EQ(right.size(), 2u);
   EXPECT_EQ(right[1].color, Color(1, 0, 1));  // in the button's colour
   EXPECT_EQ(right[1].placed, (std::vector<Point>{Point(296, 209), Point(303, 214), Point(303, 204)}));
   auto left = record([&] { ControllerGlyphs::drawButton(Button8, 300, 200, 0, false); });
   ASSERT_EQ(left.size(), 2u);
   EXPECT_EQ(left[1].placed, (std::vector<Point>{Point(304, 209), Point(297, 214), Point(297, 204)}));

   // On the triangle shape the label moves 7 to the left.
   auto go = record([&] { ControllerGlyphs::drawButton(Button9, 300, 200, 0, false); });
   expectSameDrawing(tail(go, 1), text(293 - getStrokeStringWidth(12, "Go") / 2, 202, 12, "Go", Color(1, 0, 0)));

   // A button without a raw number is not on this controller: nothing at all.
   EXPECT_TRUE(record([&] { ControllerGlyphs::drawButton(Button10, 300, 200, 0, false); }).empty());
   EXPECT_TRUE(record([&] { ControllerGlyphs::drawButton(Button11, 300, 200, 0, true); }).empty());
}

TEST(ControllerGlyphs, OnAFilledEllipseTheLabelIsBlack)
{
   usePreset({{"Button1", "Raw:0;Shape:HorizEllipse;Color:yellow;Label:St"},
              {"Button2", "Raw:1;Shape:HorizEllipse;Color:yellow;Label:SMALLRIGHTTRIANGLE"},
              {"Button3", "Raw:2;Shape:HorizEllipse;Color:yellow;Label:PSCROSS"}});
   auto label = record([&] { ControllerGlyphs::drawButton(Button1, 100, 100, 0, false); });
   ASSERT_GT(label.size(), 2u);
   EXPECT_EQ(label[0].color, Color(1, 1, 0));  // the fill
   expectSameDrawing(tail(label, 2), text(100 - getStrokeStringWidth(12, "St") / 2, 102, 12, "St", Color(0, 0, 0)));
   for(size_t i = 2; i < label.size(); i++)
      EXPECT_EQ(label[i].color, Color(0, 0, 0));
   auto triangle = record([&] { ControllerGlyphs::drawButton(Button2, 100, 100, 0, false); });
   ASSERT_EQ(triangle.size(), 3u);
   EXPECT_EQ(triangle[2].color, Color(0, 0, 0));
   // A symbol of its own colour keeps it.
   auto cross = record([&] { ControllerGlyphs::drawButton(Button3, 100, 100, 0, false); });
   ASSERT_EQ(cross.size(), 3u);
   EXPECT_EQ(cross[2].color, Color(0.5f, 0.5f, 1));
}

TEST(ControllerGlyphs, GenericAndMissingPresets)
{
   usePreset({});
   // The generic preset is the last; an index past the list draws with it too.
   for(S32 preset : {1, 7, -1}) {
      SCOPED_TRACE(preset);
      auto p = record([&] { ControllerGlyphs::drawButton(ButtonStart, 100, 100, preset, false); });
      ASSERT_FALSE(p.empty());
      EXPECT_TRUE(allAtDistance(p[0], Point(100, 109), 9));
      expectSameDrawing(tail(p, 1), text(100 - getStrokeStringWidth(12, "10") / 2, 102, 12, "10", Color(1, 1, 1)));
   }
   // Button 9 of the generic preset has no label: its circle alone.
   EXPECT_EQ(record([&] { ControllerGlyphs::drawButton(Button9, 100, 100, 1, false); }).size(), 1u);
}

TEST(ControllerGlyphs, DirectionPad)
{
   const F32 a = 3.575f;
   auto p = record([] { ControllerGlyphs::drawDPad(true, false, false, true, "Move", "(stick)", 400, 300); });
   ASSERT_GE(p.size(), 4u);
   const Color red(1, 0, 0), white(1, 1, 1);
   const Color colors[4] = {red, white, white, red};  // up, down, left, right
   for(int i = 0; i < 4; i++) {
      EXPECT_EQ(p[i].mode, PrimitiveMode::LineLoop) << i;
      EXPECT_EQ(p[i].placed.size(), 7u) << i;
      EXPECT_EQ(p[i].color, colors[i]) << i;
   }
   // The up arrow's point 7a above the centre, the others the same shape turned.
   EXPECT_NEAR(p[0].placed[3].x, 400, 1e-3);
   EXPECT_NEAR(p[0].placed[3].y, 300 - 7 * a, 1e-3);
   EXPECT_NEAR(p[0].placed[0].x, 400 - a, 1e-3);
   EXPECT_NEAR(p[0].placed[0].y, 300 - 2 * a, 1e-3);
   EXPECT_NEAR(p[1].placed[3].y, 300 + 7 * a, 1e-3);
   EXPECT_NEAR(p[2].placed[3].x, 400 - 7 * a, 1e-3);
   EXPECT_NEAR(p[2].placed[3].y, 300, 1e-3);
   EXPECT_NEAR(p[3].placed[3].x, 400 + 7 * a, 1e-3);
   // The labels in white, centred below.
   std::vector<RecordedPrimitive> labels = text(400 - getStrokeStringWidth(12, "Move") / 2, 327, 12, "Move", white);
   std::vector<RecordedPrimitive> second =
      text(400 - getStrokeStringWidth(10, "(stick)") / 2, 342, 10, "(stick)", white);
   labels.insert(labels.end(), second.begin(), second.end());
   expectSameDrawing(tail(p, 4), labels);
   for(size_t i = 4; i < p.size(); i++)
      EXPECT_EQ(p[i].color, white);

   // Empty labels are left out.
   EXPECT_EQ(record([] { ControllerGlyphs::drawDPad(false, false, false, false, "", "", 0, 0); }).size(), 4u);
}
