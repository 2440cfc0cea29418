// The shortcut key of a menu item named by a text: the key of its first letter or digit.
#pragma once

#include "core/InputCode.h"

#include <cctype>
#include <string>

namespace Orv {

/// The key of the text's first character when it is a letter or a digit, else KeyUnknown.
inline InputCode getFirstLetterKey(const std::string &text)
{
   if(text.empty())
      return KeyUnknown;
   const unsigned char c = static_cast<unsigned char>(text[0]);
   if(std::isdigit(c))
      return Key0 + (c - '0');
   if(std::isalpha(c))
      return KeyA + (std::toupper(c) - 'A');
   return KeyUnknown;
}

}  // namespace Orv
