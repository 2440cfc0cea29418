// A text that a level lays along a line on the map, for one team or for everybody. It collides
// with nothing; its size follows the line's length in the editor, and its extent (for the grid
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
   /// The box of the drawn text's rectangle.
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
