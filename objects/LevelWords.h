// The number words of a level line: object readers whose options begin with a letter ("Size=",
// "Rotate=", "SnapEnabled", "Delay=") keep the other words, in order, as their numbers.
#pragma once

#include "net/Types.h"

#include <cctype>
#include <vector>

namespace Orv {

/// The words that do not begin with a letter, at most maxCount of them.
inline std::vector<const char *> numberWords(Wexor::S32 argc, const char **argv, Wexor::S32 maxCount)
{
   std::vector<const char *> words;
   for(Wexor::S32 i = 0; i < argc && Wexor::S32(words.size()) < maxCount; i++)
      if(!isalpha((unsigned char)argv[i][0]))
         words.push_back(argv[i]);
   return words;
}

}  // namespace Orv
