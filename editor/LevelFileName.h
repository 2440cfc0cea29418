// The name under which the editor saves its level in the level folder.
#pragma once

#include <string>

namespace Orv {

class LevelFileName {
public:
   /// The level file name after the editor is given a name: an empty name clears it, a name
   /// without a '.' gets ".level" appended, and a name holding a '.', a '/', a '\\' or a ':'
   /// leaves the current name as it was.
   static std::string apply(const std::string &current, const std::string &given);
};

}  // namespace Orv
