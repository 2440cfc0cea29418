// One line of text for each call a recording test double saw, in order, each stamped with the
// update it came in (the test, or a fixture's tick, advances `update`). The recording canvas, sound
// sink and effects sink write to one log, so a test reads what a game drew, played and showed in
// the order it happened.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class RecordingLog {
public:
   /// Lines that begin with the prefix (in the given update only, unless it is -1).
   int count(const std::string &prefix, int inUpdate = -1) const
   {
      int n = 0;
      for(size_t i = 0; i < calls.size(); i++)
         if(calls[i].rfind(prefix, 0) == 0 && (inUpdate < 0 || updates[i] == inUpdate))
            n++;
      return n;
   }
   void clear()
   {
      calls.clear();
      updates.clear();
   }
   void record(const std::string &line)
   {
      calls.push_back(line);
      updates.push_back(update);
   }

   std::vector<std::string> calls;
   std::vector<int> updates;  ///< the update of each line
   int update = 0;
};

}  // namespace TestSupport
