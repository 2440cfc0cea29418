// The system's joysticks as a test sets them up, for the controller's start; records what the
// start did.
#pragma once

#include "client/input/ControllerInput.h"

#include <string>
#include <vector>

namespace Orv {

// Replaces the real driver with plain fields: a test sets names and the failure flags before the
// start, then reads running, opened and calls. State changes are logged in calls in order, while
// queries leave no entry.
struct FakeJoysticks : JoystickDriver {
   std::vector<std::string> names;
   bool running = false;
   bool initFails = false;
   bool openFails = false;
   // -1 means none is open, since 0 is a valid index.
   S32 opened = -1;
   std::vector<std::string> calls;

   bool isSubsystemRunning() override { return running; }
   void quitSubsystem() override
   {
      calls.push_back("quit");
      running = false;
   }
   bool initSubsystem() override
   {
      calls.push_back("init");
      running = !initFails;
      return running;
   }
   S32 getJoystickCount() override { return (S32)names.size(); }
   std::string getJoystickName(S32 index) override { return names.at(index); }
   void enableEvents() override { calls.push_back("events"); }
   bool open(S32 index) override
   {
      // Logged before the failure check, so a refused attempt still appears in calls.
      calls.push_back("open " + std::to_string(index));
      if(openFails)
         return false;
      opened = index;
      return true;
   }
   bool isOpen() override { return opened >= 0; }
   void close() override
   {
      calls.push_back("close");
      opened = -1;
   }
};

}  // namespace Orv
