// SDL's event queue feeding the input dispatcher.
#pragma once

union SDL_Event;

namespace Orv {

class InputDispatcher;

/// Hands one event to the dispatcher: keys, mouse, controller axes, hats and buttons, window
/// resizes; every other event (quit included, which is the caller's) is ignored.
void handleSdlEvent(InputDispatcher &dispatcher, const SDL_Event &event);

/// Drains SDL's queue through handleSdlEvent. True when a quit event was among the events.
bool pumpSdlEvents(InputDispatcher &dispatcher);

}  // namespace Orv
