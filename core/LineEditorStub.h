// STAND-IN, to be replaced: the part of the one-line text editor that an editor team uses to hold
// its name (a text with a length limit). The real LineEditor belongs to the menus and screens and
// adds typing, filters, masking, completion and the cursor; when it exists, Team.h includes it
// instead and this file goes. The class lives in its own namespace so that it can never be
// mistaken for the real one at link time; a translation unit that sees both fails to compile.
#pragma once

#include "net/Types.h"

#include <string>

namespace Orv {

namespace Stub {

class LineEditor {
public:
   explicit LineEditor(Wexor::U32 limit = 256, const std::string &text = "") : mLimit(limit)
   {
      setString(text);
   }

   /// The text becomes the argument cut to the length limit.
   void setString(const std::string &text) { mText = text.substr(0, mLimit); }
   const std::string &getString() const { return mText; }
   const char *c_str() const { return mText.c_str(); }
   Wexor::U32 getLimit() const { return mLimit; }

private:
   std::string mText;
   Wexor::U32 mLimit;
};

}  // namespace Stub

using LineEditor = Stub::LineEditor;

}  // namespace Orv
