/*
 * Wraps SDL 1.2's joystick calls around a single joystick handle, which is null while nothing is
 * open. The subsystem has to be running before joysticks are counted, named or opened. Opening,
 * stopping the subsystem and destruction all go through close, so the handle is released in one
 * place.
 */
#include "client/platform/SdlJoystickDriver.h"

#include <SDL/SDL.h>

namespace Orv {

SdlJoystickDriver::~SdlJoystickDriver()
{
   close();
}

bool SdlJoystickDriver::isSubsystemRunning()
{
   return SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
}

void SdlJoystickDriver::quitSubsystem()
{
   // The handle must go first: once the subsystem has stopped, it can no longer be passed to SDL.
   close();
   SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlJoystickDriver::initSubsystem()
{
   return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

S32 SdlJoystickDriver::getJoystickCount()
{
   return SDL_NumJoysticks();
}

std::string SdlJoystickDriver::getJoystickName(S32 index)
{
   const char *name = SDL_JoystickName(index);
   return name ? name : "";
}

void SdlJoystickDriver::enableEvents()
{
   SDL_JoystickEventState(SDL_ENABLE);
}

bool SdlJoystickDriver::open(S32 index)
{
   close();
   mJoystick = SDL_JoystickOpen(index);
   return mJoystick != nullptr;
}

void SdlJoystickDriver::close()
{
   // With the subsystem already stopped, SDL's joystick data is gone, so the pointer is just
   // dropped.
   if(mJoystick && SDL_WasInit(SDL_INIT_JOYSTICK))
      SDL_JoystickClose(mJoystick);
   mJoystick = nullptr;
}

void SdlJoystickDriver::shutdown()
{
   if(isSubsystemRunning())
      quitSubsystem();
   // This matters when the subsystem was not running: the branch above is skipped and a stale
   // handle could remain.
   mJoystick = nullptr;
}

SdlJoystickDriver &getSdlJoystickDriver()
{
   // Never destroyed: the program's shutdown, which may run from the destructors of other
   // program-wide objects, still finds it.
   static SdlJoystickDriver *driver = new SdlJoystickDriver;
   return *driver;
}

}  // namespace Orv
