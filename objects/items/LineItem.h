// A polyline that a level draws on the map for one team or for everybody. It collides with
// nothing. Its width is stored and written back; the wall item of objects/walls/ derives from it
// and reuses width, reader and writer.
#pragma once

#include "core/EditorObject.h"
#include "core/GameObject.h"

#include <string>

namespace Orv {

class LineItem : public GameObject, public EditorObject {
   typedef GameObject Parent;

public:
   enum {
      MinLineWidth = 1,
      MaxLineWidth = 255,
   };

   LineItem();
   LineItem(const LineItem &other);

   /// Team index, width, then the points from the third word on (grid units); at least 6 words
   /// and two points, else false.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "LineItem", the team index, the width and the points.
   std::string toLevelCode(F32 gridSize) const override;
   EditorObject *clone() const override;

   /// Stores the width limited to 1..255 (the wall item has its own limits).
   virtual void setWidth(S32 width);
   S32 getWidth() const { return mWidth; }

   /// The team (4 bits) then the polyline; no mask bits.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;

   /// Counts the object in its game and, on the server, puts it on the always-in-scope list.
   void onAddedToGame(Game *game) override;
   using GameObject::render;
   void render() override;
   void renderEditor(F32 scale) override;
   void onGeomChanged() override;

   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;

   WEXOR_DECLARE_CLASS(LineItem)

protected:
   S32 mWidth = MinLineWidth;
};

/// Whether a level decoration of the team is drawn on this client: when the client controls a
/// ship of the team, or the team is -1. Without a connection to a server a line is drawn and a
/// text is not; a text also waits for the game type.
bool isDecorationVisible(Game *game, S32 team, bool isText);

}  // namespace Orv
