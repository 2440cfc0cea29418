/*
 * Turns the attribute list of one selected level object into menu items and carries the edited
 * values back. openForSelection asks the document for the object and its list, hands both to the
 * menu and activates it; from there applyChanges or onEscape ends the edit, and both clear
 * mObject. The entries in mAttributes and the first menu items run in step, index for index, which
 * is how readValues pairs a value with its entry. The document is set before startEditingAttrs
 * because the anchor is computed from its scale and offset.
 */
#include "editor/EditorAttributeMenuUI.h"

#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "editor/EditorDocument.h"

namespace Orv {

using namespace Wexor;

EditorAttributeMenuUI::EditorAttributeMenuUI(UIManager *manager) : QuickMenuUI(manager) {}

bool EditorAttributeMenuUI::openForSelection(UIManager *manager, EditorDocument &document)
{
   EditorAttributeList items;
   // This call also pushes the undo snapshot and sets the object's being-edited flag, so closing
   // the menu has to settle both.
   EditorObject *object = document.editSelectionAttributes(items);
   if(!object)
      return false;
   EditorAttributeMenuUI *menu = manager->getScreen<EditorAttributeMenuUI>();
   menu->setDocument(&document);
   menu->startEditingAttrs(object, items);
   menu->activate(true);
   return true;
}

void EditorAttributeMenuUI::startEditingAttrs(EditorObject *object, const EditorAttributeList &items)
{
   mObject = object;
   mAttributes = items;
   mEditedLive = false;
   if(mDocument && object) {
      const Rect extent = object->getExtent();
      // Level to canvas: a centre at x = 100 with scale 0.5 and offset 20 lands on 100 * 0.5 + 20
      // = 70.
      setAnchor((extent.min.x + extent.max.x) / 2 * mDocument->scale + mDocument->offset.x,
                (extent.min.y + extent.max.y) / 2 * mDocument->scale + mDocument->offset.y);
   }
   // The object is given the member copy, and the items below are built from that copy, so this
   // call has to come first.
   if(object)
      object->startEditingAttrs(mAttributes);

   clearMenuItems();
   for(size_t i = 0; i < mAttributes.size(); i++) {
      const EditorAttribute &a = mAttributes[i];
      switch(a.kind) {
         case EditorAttribute::Kind::Counter:
            addMenuItem(
               new CounterMenuItem(a.label, a.value, a.step, a.minValue, a.maxValue, a.units, a.minText, a.help));
            break;
         case EditorAttribute::Kind::YesNo: addMenuItem(new YesNoMenuItem(a.label, U8(a.value ? 1 : 0), a.help)); break;
         case EditorAttribute::Kind::TextEntry: {
            auto *entry = new TextEntryMenuItem(a.label, a.text, a.emptyText, a.help, a.maxLength);
            if(a.editsLive)
               entry->setTextEditedCallback([this](const std::string &) {
                  // The level shows the text while it is typed.
                  if(mObject) {
                     mObject->doneEditingAttrs(readValues());
                     // Remembered for onEscape: the object has taken a value, so the snapshot from
                     // opening now differs from the level and has to stay.
                     mEditedLive = true;
                  }
               });
            addMenuItem(entry);
            break;
         }
      }
   }
   addSaveAndQuitMenuItem(this);
}

EditorAttributeList EditorAttributeMenuUI::readValues() const
{
   EditorAttributeList values = mAttributes;
   // "Save and quit" is added after the attribute items, so menu index i is still entry i; the
   // smaller of the two counts ends the loop.
   for(size_t i = 0; i < values.size() && S32(i) < getMenuItemCount(); i++) {
      MenuItem *item = getMenuItem(S32(i));
      if(values[i].kind == EditorAttribute::Kind::TextEntry)
         values[i].text = item->getValue();
      else
         values[i].value = item->getIntValue();
   }
   return values;
}

void EditorAttributeMenuUI::doneEditingAttrs(EditorObject *object)
{
   if(!object)
      return;
   const EditorAttributeList values = readValues();
   object->doneEditingAttrs(values);
   if(object == mObject) {
      object->setIsBeingEdited(false);
      if(mDocument)
         mDocument->applyAttributesToSelection(object, values);
   }
}

void EditorAttributeMenuUI::applyChanges()
{
   doneEditingAttrs(mObject);
   mObject = nullptr;
}

void EditorAttributeMenuUI::onEscape()
{
   if(mObject)
      mObject->setIsBeingEdited(false);
   if(mDocument) {
      if(mEditedLive)
         mDocument->onDatabaseChanged(mDocument->getLevelDatabase());
      else
         mDocument->dropLastUndoSnapshot();
   }
   mObject = nullptr;
   QuickMenuUI::onEscape();
}

std::string EditorAttributeMenuUI::getTitle() const
{
   if(!mObject)
      return "Attributes for ";
   const S32 count = mDocument ? mDocument->countSelectedItems() : 1;
   if(count <= 1)
      return std::string("Attributes for ") + mObject->getOnScreenName();
   return "Attributes for " + std::to_string(count) + " " + mObject->getPrettyNamePlural();
}

}  // namespace Orv
