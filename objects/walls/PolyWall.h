// The editable form of a polygon wall ("PolyWall" in level files; the older "BarrierMakerS" is
// still read). In a game it becomes a solid wall record and one Barrier.
#pragma once

#include "core/EditorObject.h"

#include <string>

namespace Orv {

class PolyWall : public EditorPolygon {
   typedef EditorPolygon Parent;

public:
   PolyWall();
   PolyWall(const PolyWall &other);
   EditorObject *clone() const override;

   /// The words of the line including the keyword: "PolyWall" x1 y1 x2 y2 x3 y3 ...; fewer than 7
   /// words is false. After the keyword "BarrierMakerS" (any letter case) a width word comes
   /// before the points: it is skipped, and the deprecation is logged.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "PolyWall" and the vertices.
   std::string toLevelCode(F32 gridSize) const override;

   S32 getDrawOrder() override;
   /// Like a line wall: the database's wall-segment manager rebuilds this wall's segments; then
   /// the polygon's fill and extent follow the points.
   void onGeomChanged() override;
   void setSelected(bool selected) override;
   void renderDockIcon() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
   F32 getEditorRadius(F32 scale) override;

   WEXOR_DECLARE_CLASS(PolyWall)
};

}  // namespace Orv
