// The editor side of every object that can be placed in a level: selection and highlight state,
// dock samples, names and help text, vertex editing notices and the level-line writer; and the
// three partial implementations shared by most level objects: single points (items, spawns),
// polygons (zones, polygon walls) and two-point lines (speed zones, teleporters, text items).
//
// Drawing is the client's business: the drawing operations here are the hooks the editor screen
// calls, and do nothing in the game logic.
#pragma once

#include "core/Color.h"
#include "core/EditorAttributes.h"
#include "core/GameObject.h"
#include "core/PxObject.h"

#include <string>

namespace Orv {

class Game;

class EditorObject : public virtual PxObject {
public:
   EditorObject();
   /// Member by member, with a new serial id.
   EditorObject(const EditorObject &other);
   EditorObject &operator=(const EditorObject &) = delete;
   ~EditorObject() override;

   // ---- virtual operations, in slot order -----------------------------------------------------
   /// A copy of the object; every concrete class answers (the base has none).
   virtual EditorObject *clone() const;
   /// Stores the game, marks the object as a dock item, unselects every vertex, stores the team.
   virtual void prepareForDock(Game *game, const Point &pos, S32 team);
   virtual Point getInitialPlacementOffset(F32 gridSize);
   virtual Point getEditorSelectionOffset(F32 scale);
   virtual void renderItemText(const char *text, S32 offset, F32 scale);
   virtual void renderEditor(F32 scale);
   /// A game object draws itself as in the game.
   virtual void renderEditorPreview(F32 scale);
   virtual std::string getAttributeString();
   /// New serial id, extent updated, dock mark cleared, game forgotten.
   virtual void newObjectFromDock(F32 gridSize);
   virtual S32 getDockRadius();
   /// The radius of mouse hits and vertex circles.
   virtual F32 getEditorRadius(F32 scale);
   virtual std::string getVertLabel(S32 index);
   /// The object's level line; every concrete class answers (the base gives the empty text).
   virtual std::string toLevelCode(F32 gridSize) const;
   virtual void renderDockIcon();
   virtual void labelDockItem();
   /// A lit-up template: a white square of half-size getDockRadius around vertex 0.
   virtual void highlightDockItem();
   /// While vertices are dragged: a polygon first runs onGeomChanged; then onPointsChanged.
   virtual void onGeomChanging();
   virtual void onGeomChanged();
   virtual void onDraggedAsWhole();
   virtual void onAttributesEdited();
   virtual void setSelected(bool selected);
   virtual void unselectVerts();
   virtual bool allowsNeutralTeam();
   virtual bool allowsHostileTeam();
   virtual bool usesTeam();
   virtual const char *getEditorHelpString();
   virtual const char *getPrettyNamePlural();
   virtual const char *getOnDockName();
   virtual const char *getOnScreenName();
   /// An extra instruction line shown for a selected object.
   virtual const char *getInstructionMsg();
   /// The attribute menu's entries (labels, limits, help), or false when the object has none
   /// (core/EditorAttributes.h).
   virtual bool createAttributeMenu(EditorAttributeList &items);
   /// The object's values into the entries createAttributeMenu listed.
   virtual void startEditingAttrs(EditorAttributeList &items);
   /// The entries' values back into the object.
   virtual void doneEditingAttrs(const EditorAttributeList &items);

   // ---- non-virtual ---------------------------------------------------------------------------
   /// clone with the same serial id (the editor's undo copies and clipboard: redo finds the
   /// selected object again by it); its vertices unselected, selected flag, team and game kept.
   EditorObject *copy() const;
   /// clone, then the copy's vertices and selection cleared, its game forgotten, a new serial id.
   EditorObject *newCopy() const;
   /// PxObject::addToGame with the editor's game and database, then onGeomChanged.
   void addToEditor(Game *game, GridDatabase *database);
   /// Not selected, no highlighted vertex, not lit up, no vertex selected.
   void unselect();
   /// Moves the whole object so that vertex 0 lands on the point.
   void moveTo(const Point &pos);
   /// Adds d to every vertex (no extent update).
   void offset(const Point &d);
   Color getTeamColor(S32 teamIndex) const;

   /// What faint objects (the results of the level's script) are drawn at.
   static constexpr F32 DimmedAlpha = 0.6f;
   static constexpr F32 DockLabelSize = 9;

   /// The editor screen's drawing entry: in the state colour (yellow selected, else white lit
   /// up, else grey 0.75), everything at DimmedAlpha of its alpha when dimmed; a dock template
   /// as its dock icon and label, in preview the in-game picture, else the editor picture.
   void renderInEditor(F32 scale, bool dimmed, bool preview);
   /// A square of half-size getEditorRadius(scale) / scale around each selected or highlighted
   /// vertex, and around a point object's vertex while the object is selected or lit up (moved by
   /// getEditorSelectionOffset); yellow for a selected vertex or a selected object none of whose
   /// vertices is selected, else white.
   void renderVertexHighlights(F32 scale);
   void renderLinePolyVertices(F32 scale);

   bool isSelected() const { return mSelected; }
   bool isLitUp() const { return mLitUp; }
   void setLitUp(bool litUp) { mLitUp = litUp; }
   bool isDockItem() const { return mDockItem; }
   void setDockItem(bool dockItem) { mDockItem = dockItem; }
   S32 getHighlightedVert() const { return mHighlightedVert; }
   void setHighlightedVert(S32 index) { mHighlightedVert = index; }
   bool isBeingEdited() const { return mIsBeingEdited; }
   void setIsBeingEdited(bool editing) { mIsBeingEdited = editing; }
   S32 getSerialId() const { return mSerialId; }
   void assignNewSerialId();
   /// The number a level maker gives the object in the editor (0: none), kept on copies and
   /// written glued to the first word of its level line ("Spawn!12 ..."). Not an item's
   /// network id.
   S32 getUserItemId() const { return mUserItemId; }
   void setUserItemId(S32 id) { mUserItemId = id; }

   bool vertSelected(S32 index) const { return mGeometry && mGeometry->vertSelected(index); }
   void selectVert(S32 index)
   {
      if(mGeometry)
         mGeometry->selectVert(index);
   }
   bool anyVertsSelected() const { return mGeometry && mGeometry->anyVertsSelected(); }

protected:
   /// The dock name centred on top.x, its top at top.y, in the dock's label size.
   void renderDockLabel(const Point &top);

   S32 mHighlightedVert = -1;
   bool mSelected = false;
   bool mLitUp = false;
   bool mDockItem = false;
   bool mIsBeingEdited = false;  ///< the further flag kept for the editor
   S32 mSerialId;
   S32 mUserItemId = 0;
};

/// A single-point editor object.
class EditorPointObject : public EditorObject {
public:
   EditorPointObject();
   EditorPointObject(const EditorPointObject &other) = default;
   /// Moves to the dock position first.
   void prepareForDock(Game *game, const Point &pos, S32 team) override;
};

/// The editor side of an item.
class EditorItem : public EditorPointObject {
public:
   EditorItem() = default;
   EditorItem(const EditorItem &other) = default;
};

/// A polygon editor object (zones, polygon walls).
class EditorPolygon : public GameObject, public EditorObject {
public:
   EditorPolygon();
   EditorPolygon(const EditorPolygon &other);

   /// The rectangle (x - 20, y) .. (x + 20, y + 16) around the dock position.
   void prepareForDock(Game *game, const Point &pos, S32 team) override;
   /// The rectangle +-0.45 g by +-0.15 g.
   void newObjectFromDock(F32 gridSize) override;
   Point getInitialPlacementOffset(F32 gridSize) override;
   void renderEditor(F32 scale) override;
   void renderDockIcon() override;
   /// The outline at the thick width in white.
   void highlightDockItem() override;
   void labelDockItem() override;
   void onGeomChanged() override;
   void onDraggedAsWhole() override;
};

/// A two-point editor object: vertex 0 "from", vertex 1 "to".
class SimpleLine : public EditorObject, public GameObject {
public:
   SimpleLine();
   SimpleLine(const SimpleLine &other);

   virtual Color getEditorRenderColor() = 0;
   virtual void renderEditorItem() = 0;

   void prepareForDock(Game *game, const Point &pos, S32 team) override;
   /// From (0, 0) to (g, 0).
   void newObjectFromDock(F32 gridSize) override;
   Point getInitialPlacementOffset(F32 gridSize) override;
   /// 7 at any scale.
   F32 getEditorRadius(F32 scale) override;
   /// A filled square of half-size 5 at vertex 0 in the editor colour.
   void renderDockIcon() override;
   void labelDockItem() override;
   void renderEditor(F32 scale) override;
};

}  // namespace Orv
