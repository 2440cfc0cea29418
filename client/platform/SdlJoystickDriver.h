// The controller start's view of SDL 1.2's joystick functions; holds the open joystick.
#pragma once

#include "client/input/ControllerInput.h"

struct _SDL_Joystick;

namespace Orv {

class SdlJoystickDriver : public JoystickDriver {
public:
   ~SdlJoystickDriver() override;

   bool isSubsystemRunning() override;
   void quitSubsystem() override;
   bool initSubsystem() override;
   S32 getJoystickCount() override;
   std::string getJoystickName(S32 index) override;
   void enableEvents() override;
   bool open(S32 index) override;
   bool isOpen() override { return mJoystick != nullptr; }
   void close() override;

   /// Closes the joystick and stops the joystick subsystem (at shutdown).
   void shutdown();

private:
   _SDL_Joystick *mJoystick = nullptr;
};

/// The program's joystick driver (it lives until the process ends).
SdlJoystickDriver &getSdlJoystickDriver();

}  // namespace Orv
