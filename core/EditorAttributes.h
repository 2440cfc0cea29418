// An object's attribute menu as the object describes it. The objects live below the menus, so an
// object never makes menu items itself: it lists its attributes (EditorObject::createAttributeMenu),
// puts its values into the list (startEditingAttrs) and takes them back (doneEditingAttrs); the
// editor's attribute menu (editor/EditorAttributeMenuUI) builds the items from the list, one item
// per entry in list order, followed by "Save and quit".
#pragma once

#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

struct EditorAttribute {
   enum class Kind {
      Counter,    ///< integer in minValue..maxValue in steps of `step`; minText shown at the minimum
      YesNo,      ///< value 0 (No) or 1 (Yes)
      TextEntry,  ///< text of at most maxLength characters
   };
   Kind kind = Kind::Counter;
   std::string label;
   std::string help;
   Wexor::S32 value = 0;  ///< counters and yes/no
   Wexor::S32 minValue = 0;
   Wexor::S32 maxValue = 100;
   Wexor::S32 step = 1;
   std::string units;
   std::string minText;
   std::string text;  ///< text entry
   std::string emptyText;
   Wexor::U32 maxLength = 255;
   /// Text entry: every change typed goes to the object at once (doneEditingAttrs), so the level
   /// shows the text while it is typed.
   bool editsLive = false;

   static EditorAttribute counter(const std::string &label, Wexor::S32 step, Wexor::S32 minValue, Wexor::S32 maxValue,
                                  const std::string &units, const std::string &minText, const std::string &help)
   {
      EditorAttribute a;
      a.kind = Kind::Counter;
      a.label = label;
      a.step = step;
      a.minValue = minValue;
      a.maxValue = maxValue;
      a.value = minValue;
      a.units = units;
      a.minText = minText;
      a.help = help;
      return a;
   }
   static EditorAttribute yesNo(const std::string &label, const std::string &help)
   {
      EditorAttribute a;
      a.kind = Kind::YesNo;
      a.label = label;
      a.help = help;
      a.minValue = 0;
      a.maxValue = 1;
      return a;
   }
   static EditorAttribute textEntry(const std::string &label, Wexor::U32 maxLength, const std::string &help)
   {
      EditorAttribute a;
      a.kind = Kind::TextEntry;
      a.label = label;
      a.maxLength = maxLength;
      a.help = help;
      return a;
   }
};

using EditorAttributeList = std::vector<EditorAttribute>;

}  // namespace Orv
