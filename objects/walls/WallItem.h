// The editable form of a line wall ("BarrierMaker" in level files): a polyline with a width. In
// the level editor the wall-segment manager of the editor's database keeps its solid shape; in a
// game it becomes a wall record and Barriers (objects/walls/Barrier.h).
#pragma once

#include "objects/items/LineItem.h"

#include <vector>

namespace Orv {

class WallItem : public LineItem {
   typedef LineItem Parent;

public:
   enum {
      DefaultWidth = 50,
      MinWallWidth = 1,
      MaxWallWidth = 2500,
   };

   WallItem();
   WallItem(const WallItem &other);
   EditorObject *clone() const override;

   /// The words of the line including the keyword: "BarrierMaker" width x1 y1 x2 y2 ...; fewer
   /// than 6 words is false.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "BarrierMaker", the width and the points.
   std::string toLevelCode(F32 gridSize) const override;
   /// Stores the width limited to 1..2500.
   void setWidth(S32 width) override;

   /// The ends of every segment pushed out to meet their neighbours (two points per segment).
   void computeExtendedEndPoints();
   const std::vector<Point> &getExtendedEndPoints() const { return mExtendedEndPoints; }

   /// The extent already stored (the wall-segment manager sets it).
   Rect calcExtents() const override;
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;

   /// Recomputes the end points, has the database's wall-segment manager rebuild this wall's
   /// segments, then updates the extent.
   void onGeomChanged() override;
   /// Stores the flag and tells the wall-segment manager.
   void setSelected(bool selected) override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
   const char *getInstructionMsg() override;
   std::string getAttributeString() override;
   F32 getEditorRadius(F32 scale) override;

private:
   std::vector<Point> mExtendedEndPoints;
};

}  // namespace Orv
