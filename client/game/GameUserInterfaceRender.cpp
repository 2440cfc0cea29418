// The in-game screen's frame: the game view, the message areas, the chat line, the notices and
// boxes, in the order they are layered.
#include "client/game/GameUserInterface.h"

namespace Orv {

void GameUserInterface::render() {}

}  // namespace Orv
