// A text that a level lays along a line on the map, for one team or for everybody. It collides
// with nothing. The game draws it from the line's start toward its second point at its own size;
// in the editor the line is also the size handle: the size is fitted to the line's length when
// the item comes from the dock, when a vertex of the line is dragged and when the text is edited,
// and kept when the item is moved, copied or transformed as a whole. Its extent (for the grid
// database and scoping) is the box of the drawn text, measured with the stroke font's metrics.
#pragma once

#include "core/EditorObject.h"

#include <string>

namespace Orv {

class TextItem : public SimpleLine {
   typedef SimpleLine Parent;

public:
   static constexpr F32 MinTextSize = 10;
   static constexpr F32 MaxTextSize = 255;
   static constexpr F32 DefaultTextSize = 20;
   enum {
      MaxTextLength = 255,   ///< what the wire carries (an 8-bit length)
   };

   TextItem();
   TextItem(const TextItem &other);
   EditorObject *clone() const override;

   /// Team index, start x y, direction point x y (grid units), size (clamped into 10..255), then
   /// the text: every remaining word, joined with single blanks and cut to 255 characters. At
   /// least 7 words, else false.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// "TextItem", the team index, the two points, the size (at most three decimals) and the text
   /// as one word, quoted when needed.
   std::string toLevelCode(F32 gridSize) const override;

   /// Size from the line's length and the text's width, clamped into 10..255.
   void fitSize();
   /// What fitSize would make the size (the size itself for a text without width).
   F32 getFittedSize() const;
   /// The box of the drawn text's rectangle, stretched to hold the line's second point.
   void updateExtent();

   F32 getSize() const { return mSize; }
   /// Clamped into 10..255.
   void setSize(F32 size);
   const std::string &getText() const { return mText; }
   /// Cut to 255 characters.
   void setText(const std::string &text);

   /// Both points (raw floats), the size (an integer 0..255), the team (4 bits), the text.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;

   void onAddedToGame(Game *game) override;
   using GameObject::render;
   void render() override;
   /// A vertex dragged: the size is fitted to the line.
   void onGeomChanging() override;
   /// The size stays; the extent follows the points.
   void onGeomChanged() override;

   Color getEditorRenderColor() override;
   void renderEditorItem() override;
   const char *getEditorHelpString() override;
   const char *getPrettyNamePlural() override;
   const char *getOnDockName() override;
   const char *getOnScreenName() override;
   const char *getInstructionMsg() override;
   bool createAttributeMenu(EditorAttributeList &items) override;
   void startEditingAttrs(EditorAttributeList &items) override;
   void doneEditingAttrs(const EditorAttributeList &items) override;
   void newObjectFromDock(F32 gridSize) override;

   WEXOR_DECLARE_CLASS(TextItem)

private:
   F32 mSize = DefaultTextSize;
   std::string mText;
};

}  // namespace Orv
