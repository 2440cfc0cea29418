// The drawing layer every client drawing calls: colour, vertices, transforms, blending, and the
// outline and filled shapes built from line loops, line strips and polygons. Canvas units, origin
// at the top left, y growing downward (the display mode sets the projection). Everything goes to
// the current DrawBackend; no call allocates.
//
// Angles are radians. Curves step the angle by 0.2 (about 32 segments a circle).
#pragma once

#include "client/gfx/DrawBackend.h"
#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

constexpr F32 FloatTau = 6.2831855f;
constexpr F32 FloatPi = 3.14159265f;
constexpr F32 FloatHalfPi = 1.57079633f;
/// The angle step of every curve.
constexpr F32 CurveStep = 0.2f;

// ---- drawing state -----------------------------------------------------------------------------
void setColor(const Color &color, F32 alpha = 1);
void setColor(F32 r, F32 g, F32 b, F32 alpha = 1);
/// Every colour set from now on is drawn at its alpha times the factor (1, as at the start: as
/// given). The level editor draws the results of its scripts faint with it.
void setAlphaFactor(F32 factor);
F32 getAlphaFactor();
/// One vertex inside a begin/end pair.
void emitVertex(const Point &p);
void emitVertex(F32 x, F32 y);
/// One vertex at (0, y).
void emitVertexY(S32 y);
void translateBy(const Point &p);
/// Scales the current matrix by (f, f, 1).
void scaleUniform(F32 factor);
/// Blend function source alpha, one minus source alpha.
void setAlphaBlending();

/// The standard line width: the client's "LineWidth" setting, never below 0.125 (default 2).
F32 getDefaultLineWidth();
void setDefaultLineWidth(F32 width);

// ---- vertex lists ------------------------------------------------------------------------------
/// The points as one vertex array (nothing for an empty list).
void drawPointVector(const std::vector<Point> &points, PrimitiveMode mode);
/// The points one by one, each shifted by the offset.
void drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, PrimitiveMode mode);
/// A line loop from count 16-bit x, y pairs.
void drawShortLineLoop(const S16 *xy, S32 count);
/// count float x, y pairs as a vertex array.
void drawFloatVertexArray(const F32 *xy, S32 count, PrimitiveMode mode);
void drawHorizontalLine(S32 x1, S32 x2, S32 y);
void drawVerticalLine(S32 x, S32 y1, S32 y2);

// ---- curves and shapes -------------------------------------------------------------------------
/// A line strip through the circle points from start in steps of 0.2 while below end, then the
/// exact end point.
void drawArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle);
/// The arc's points, then the centre, as one polygon.
void drawFilledSector(const Point &center, F32 radius, F32 startAngle, F32 endAngle);
/// A line loop through the angles 0, 0.2, ... below 2 pi.
void drawCircle(const Point &center, F32 radius);
void drawCircle(F32 x, F32 y, F32 radius);
void drawFilledCircle(const Point &center, F32 radius);
/// The points (c.x + rx cos a, c.y + ry sin a), a = 0, 0.2, ... below 2 pi, in the mode (Polygon
/// filled, LineLoop outlined).
void drawEllipse(const Point &center, F32 radiusX, F32 radiusY, PrimitiveMode mode);
/// A line loop of the regular polygon: angles start + k 2 pi / n for k = 0 .. n - 1 (nothing
/// for fewer than one side).
void drawPolygon(const Point &center, S32 sides, F32 radius, F32 startAngle);
/// Eight arcs: arc k runs from start + k 2 pi / 8 to start + (k + 1) 2 pi / 8 - gap.
void drawDashedCircle(const Point &center, F32 radius, F32 gapAngle, F32 startAngle);
/// The square center +- halfSize, a polygon or a line loop.
void drawSquare(const Point &center, F32 halfSize, bool filled);
/// Four sides shortened by the corner radius at both ends and four quarter arcs about the
/// corners inset by the radius.
void drawRoundedRect(const Point &center, F32 width, F32 height, F32 radius);
void drawRoundedRect(const Point &center, S32 width, S32 height, S32 radius);
/// Filled with fillColor (four quarter sectors and two bands), then outlined in outlineColor.
void drawFilledRoundedRect(const Color &fillColor, const Point &center, F32 width, F32 height,
                           const Color &outlineColor, F32 radius);
/// One character at size 15 centred on the point (its top 8 above it, 10 for a lower-case
/// letter).
void drawCenteredLetter(const Point &center, char letter, const Color &color);
/// A filled square of half size 8 with the letter centred on it (dock and editor icons).
void renderLetterSquare(const Color &fillColor, const Point &center, const Color &letterColor, char letter);
/// An editor vertex at small scale: a filled square of half size clamp(zoom, 1, 2) / zoom,
/// magenta when highlighted, red otherwise.
void renderTinyVertex(F32 zoom, const Point &center, bool highlighted);
/// An editor vertex marker of a style (0 magenta, 1 white, 2 yellow, 3 red outlined squares of
/// half size 5 / zoom; any other style a filled red square) with its number (-1 for none) in
/// white at size 6 / zoom.
void renderVertex(S32 style, const Point &center, S32 number, F32 zoom);

}  // namespace Orv
