// The level editor's attribute menu: a quick menu over the editor, next to the object edited,
// with one item per attribute the object lists (core/EditorAttributes.h) and "Save and quit".
// "Save and quit" gives the values to the object and to every other selected object of its kind
// (one undo step, taken when the menu opened); Esc closes it without applying.
//
// The editor opens it for Enter with
//   EditorAttributeMenuUI::openForSelection(manager, document)
// which does nothing (false) when nothing is selected or the first selected object has no
// attributes to edit.
#pragma once

#include "client/screen/QuickMenuUI.h"
#include "core/EditorAttributes.h"

#include <string>

namespace Orv {

class EditorDocument;
class EditorObject;

class EditorAttributeMenuUI : public QuickMenuUI {
public:
   explicit EditorAttributeMenuUI(UIManager *manager);

   /// Enter in the editor: the menu of the first selected object, opened over the editor (the
   /// editor screen current), pushing it; false when there is none.
   static bool openForSelection(UIManager *manager, EditorDocument &document);

   /// Remembers the object and its entries, anchors the menu at the centre of the object's
   /// extent on the canvas (the document's scale and offset), has the object put its values in,
   /// and builds the items.
   virtual void startEditingAttrs(EditorObject *object, const EditorAttributeList &items);
   /// The items' values to the object; for the object being edited its flag is cleared and the
   /// document gives the values to the rest of the selection.
   virtual void doneEditingAttrs(EditorObject *object);

   /// "Attributes for " and the object's name, or the number of selected objects, a blank and
   /// the plural name.
   std::string getTitle() const override;
   void applyChanges() override;
   /// Closes without applying (the undo step taken on opening is taken back unless a text was
   /// already typed into the object).
   void onEscape() override;

   void setDocument(EditorDocument *document) { mDocument = document; }
   EditorObject *getObject() const { return mObject; }
   /// The entries with the items' present values.
   EditorAttributeList readValues() const;

private:
   EditorDocument *mDocument = nullptr;
   EditorObject *mObject = nullptr;
   EditorAttributeList mAttributes;
   bool mEditedLive = false;
};

}  // namespace Orv
