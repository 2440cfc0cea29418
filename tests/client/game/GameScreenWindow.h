// The in-game screen's window tests: a real window on a virtual X screen (the test is skipped
// without one) and frames of the screen read back before the swap and saved in the test output
// folder.
#pragma once

#include "client/game/GameUserInterface.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <string>

namespace TestSupport {

/// One frame of the screen, read back before the swap.
inline CanvasImage frame(TestWindow &window, Orv::GameUserInterface *ui, const std::string &name)
{
   window.clear();
   Orv::UserInterface::renderCurrent(ui);
   CanvasImage image = CanvasImage::read();
   image.save(name);
   window.swap();
   return image;
}

}  // namespace TestSupport

/// A 1024 x 768 virtual screen and the window on it, as `screen` and `window`.
#define OPEN_WINDOW()                                                                                                  \
   VirtualScreen screen(1024, 768);                                                                                    \
   if(!screen.ok())                                                                                                    \
      GTEST_SKIP() << screen.problem();                                                                                \
   TestWindow window(0);                                                                                               \
   ASSERT_TRUE(window.ok()) << window.problem();
