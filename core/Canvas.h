// What the game logic draws on. A game draws through the canvas installed on it (Game::setCanvas):
// the client installs its drawing canvas on the game it shows, and a game without one (a
// dedicated server, a test) draws on the base, which draws nothing.
//
// The canvas has two halves. The primitives draw lines, shapes and stroke text in the current
// colour and transform, in the units the caller has set up (world units in the game view, canvas
// units with the origin at the top left and y down on the HUD). paint draws the looks of an
// object kind: each object family describes its looks in plain records beside its own code (a
// ship's ShipDrawing, a mine's MineDrawing), and the client draws each kind of record with the
// painter registered for it (PainterRegistry), so the game logic never names how a thing is drawn
// and the canvas never names the things.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Orv {

/// How a point list is joined.
enum class DrawMode {
   Lines,
   LineLoop,
   LineStrip,
   Triangles,
   Polygon,
};

class Canvas {
public:
   /// The size of the canvas the game view and the HUD are laid out on.
   static constexpr Wexor::F32 DefaultWidth = 800;
   static constexpr Wexor::F32 DefaultHeight = 600;

   virtual ~Canvas() = default;

   // ---- the canvas --------------------------------------------------------------------------
   /// The canvas size in canvas units as the client has set it up (800 x 600 in play).
   virtual Wexor::F32 getWidth() const { return DefaultWidth; }
   virtual Wexor::F32 getHeight() const { return DefaultHeight; }

   // ---- drawing state -----------------------------------------------------------------------
   virtual void setColor(const Color &color, Wexor::F32 alpha = 1) { (void)color, (void)alpha; }
   /// The standard line width (the client's "LineWidth" setting, never below 0.125).
   virtual Wexor::F32 getDefaultLineWidth() const { return 2; }
   virtual void setLineWidth(Wexor::F32 width) { (void)width; }
   /// Saves and restores the transform; every push has its pop.
   virtual void pushTransform() {}
   virtual void popTransform() {}
   virtual void translate(const Point &offset) { (void)offset; }
   /// Turns what follows by the angle in radians (from +x towards +y).
   virtual void rotate(Wexor::F32 radians) { (void)radians; }
   virtual void scale(Wexor::F32 factor) { (void)factor; }

   // ---- primitives --------------------------------------------------------------------------
   /// An empty list draws nothing.
   virtual void drawPointVector(const std::vector<Point> &points, DrawMode mode) { (void)points, (void)mode; }
   virtual void drawOffsetPointVector(const Point &offset, const std::vector<Point> &points, DrawMode mode)
   {
      (void)offset, (void)points, (void)mode;
   }
   virtual void drawSquare(const Point &centre, Wexor::F32 halfSize, bool filled)
   {
      (void)centre, (void)halfSize, (void)filled;
   }
   /// A line loop in steps of 0.2 radians.
   virtual void drawCircle(const Point &centre, Wexor::F32 radius) { (void)centre, (void)radius; }
   virtual void drawFilledCircle(const Point &centre, Wexor::F32 radius) { (void)centre, (void)radius; }
   virtual void drawFilledPolygon(const std::vector<Point> &points) { (void)points; }
   /// Text in the stroke font with its top at y, size in units.
   virtual void drawString(Wexor::F32 x, Wexor::F32 y, Wexor::F32 size, const std::string &text)
   {
      (void)x, (void)y, (void)size, (void)text;
   }
   /// The same centred on x.
   virtual void drawCenteredString(Wexor::F32 x, Wexor::F32 y, Wexor::F32 size, const std::string &text)
   {
      (void)x, (void)y, (void)size, (void)text;
   }
   /// Width of the text at that size (stroke width x size / 120); 0 on a canvas without a font.
   virtual Wexor::F32 getStringWidth(Wexor::F32 size, const std::string &text) const
   {
      (void)size, (void)text;
      return 0;
   }

   // ---- looks -------------------------------------------------------------------------------
   /// Draws the looks with the painter registered for their kind (the record's type); nothing
   /// when none is registered.
   template <class Kind> void paint(const Kind &drawing) { paintKind(std::type_index(typeid(Kind)), &drawing); }

   /// What paint does with the record of that kind: the base runs its painter. A canvas that
   /// records or filters looks overrides it and may still run the painter (runPainter).
   virtual void paintKind(std::type_index kind, const void *drawing);

protected:
   /// Runs the painter of the kind on this canvas; false when there is none.
   bool runPainter(std::type_index kind, const void *drawing);
};

/// The painters of the process, one per kind of looks record. A painter is code, not state: the
/// client's painters register themselves when the program starts (PainterRegistration), and
/// every canvas of the process draws with them. A kind without a painter is not drawn.
class PainterRegistry {
public:
   typedef std::function<void(Canvas &canvas, const void *drawing)> Painter;

   /// Registers the painter of a kind (a later one replaces an earlier one).
   static void add(std::type_index kind, Painter painter);
   static void remove(std::type_index kind);
   /// The painter of the kind, or null.
   static const Painter *find(std::type_index kind);
};

/// Registers a painter for one kind of looks while the object lives (a static object in the
/// painter's own file):
///    static PainterRegistration<MineDrawing> registration(&paintMine);
template <class Kind> class PainterRegistration {
public:
   explicit PainterRegistration(void (*paint)(Canvas &canvas, const Kind &drawing))
   {
      PainterRegistry::add(std::type_index(typeid(Kind)), [paint](Canvas &canvas, const void *drawing) {
         paint(canvas, *static_cast<const Kind *>(drawing));
      });
   }
   ~PainterRegistration() { PainterRegistry::remove(std::type_index(typeid(Kind))); }
   PainterRegistration(const PainterRegistration &) = delete;
   PainterRegistration &operator=(const PainterRegistration &) = delete;
};

/// The canvas that draws nothing: what a game without a client draws on.
Canvas *getSilentCanvas();

}  // namespace Orv
