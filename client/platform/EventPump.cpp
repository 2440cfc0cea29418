/*
 * Empties SDL's queue in order, turning each event into at most one call on the input dispatcher.
 * The pump keeps quit events for itself, and the handler unpacks the fields that the matching
 * dispatcher method takes. No state is kept between calls.
 */
#include "client/platform/EventPump.h"

#include "client/input/InputDispatcher.h"

#include <SDL/SDL.h>

namespace Orv {

void handleSdlEvent(InputDispatcher &dispatcher, const SDL_Event &event)
{
   switch(event.type) {
      case SDL_KEYDOWN:
         // SDL 1.2 fills in the character only for key presses, and only while its Unicode
         // translation is enabled, so releases pass just the key symbol.
         dispatcher.handleKeyDown(event.key.keysym.sym, event.key.keysym.unicode,
                                  (event.key.keysym.mod & KMOD_ALT) != 0);
         break;
      case SDL_KEYUP: dispatcher.handleKeyUp(event.key.keysym.sym); break;
      case SDL_MOUSEMOTION: dispatcher.handleMouseMotion(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
         dispatcher.handleMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                                      event.button.y);
         break;
      case SDL_JOYAXISMOTION: dispatcher.handleJoystickAxis(event.jaxis.axis, event.jaxis.value); break;
      case SDL_JOYHATMOTION: dispatcher.handleJoystickHat(event.jhat.value); break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
         dispatcher.handleJoystickButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
         break;
      case SDL_VIDEORESIZE: dispatcher.handleWindowResize(event.resize.w, event.resize.h); break;
      default: break;
   }
}

bool pumpSdlEvents(InputDispatcher &dispatcher)
{
   bool quit = false;
   SDL_Event event;
   while(SDL_PollEvent(&event)) {
      // Quit sets a flag instead of leaving the loop, so events queued behind it are still
      // dispatched.
      if(event.type == SDL_QUIT)
         quit = true;
      else
         handleSdlEvent(dispatcher, event);
   }
   return quit;
}

}  // namespace Orv
