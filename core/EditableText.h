// A text with a length limit: the part of a line editor that an editor team keeps its name in.
// The menus' LineEditor (ui/) derives from it and adds typing, filters, masking, completion and
// the cursor.
#pragma once

#include "net/Types.h"

#include <string>

namespace Orv {

class EditableText {
public:
   explicit EditableText(Wexor::U32 limit = 256, const std::string &text = "") : mLimit(limit) { setString(text); }
   virtual ~EditableText() = default;

   /// The text becomes the argument cut to the length limit.
   void setString(const std::string &text) { mText = text.substr(0, mLimit); }
   const std::string &getString() const { return mText; }
   const char *c_str() const { return mText.c_str(); }
   Wexor::U32 getLimit() const { return mLimit; }

protected:
   std::string mText;
   Wexor::U32 mLimit;
};

}  // namespace Orv
