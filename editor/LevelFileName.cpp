#include "editor/LevelFileName.h"

namespace Orv {

std::string LevelFileName::apply(const std::string &current, const std::string &given)
{
   if(given.empty())
      return "";
   // The name becomes a path in the level folder: one with a separator or a drive mark is
   // refused like one with a '.', so that it cannot leave the folder.
   if(given.find_first_of("/\\:") != std::string::npos)
      return current;
   if(given.find('.') == std::string::npos)
      return given + ".level";
   return current;
}

}  // namespace Orv
