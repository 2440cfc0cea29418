// The screen base: switching screens, the default keys, the frame. The drawing vocabulary is in
// UserInterfaceDrawing.cpp.
#include "client/screen/UserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/MasterConnection.h"
#include "multiplayer/ClientGame.h"
#include "net/NetConnection.h"

namespace Orv {

using namespace Wexor;

UserInterface *UserInterface::current = nullptr;
UserInterface *UserInterface::previous = nullptr;
bool UserInterface::shipInputBlocked = false;

UserInterface::UserInterface(UIManager *manager) : mManager(manager) {}

UserInterface::~UserInterface()
{
   // The static pointers own nothing, so a dying screen must withdraw itself from them.
   if(current == this)
      current = nullptr;
   if(previous == this)
      previous = nullptr;
}

ClientGame *UserInterface::getGame() const
{
   return mManager ? mManager->getGame() : nullptr;
}

GameSettings *UserInterface::getSettings() const
{
   return mManager ? mManager->getSettings() : nullptr;
}

void UserInterface::idle(U32 timeDelta)
{
   mTimeSinceLastInput += timeDelta;
}

void UserInterface::onDeactivate(bool nextUsesEditorScreenMode)
{
   // During activate, current already points to the next screen when this runs, so the display
   // mode is applied with the new screen in place. The reactivate path does not come through here.
   if(nextUsesEditorScreenMode != usesEditorScreenMode() && mManager)
      mManager->applyDisplayMode();
}

void UserInterface::reactivate()
{
   previous = current;
   current = this;
   onReactivate();
}

void UserInterface::activate(bool pushCurrent)
{
   UserInterface *old = current;
   // Must run before current is reassigned: the manager pushes whatever current holds, and
   // afterwards that would be this screen instead of the old one.
   if(old && pushCurrent && mManager)
      mManager->pushCurrentScreen();
   previous = old;
   current = this;
   if(old)
      old->onDeactivate(usesEditorScreenMode());
   // Comes last, so the old screen has finished leaving and current and previous are both set when
   // the new screen starts up.
   onActivate();
}

void UserInterface::onMouseMoved()
{
   mTimeSinceLastInput = 0;
}

InputCode UserInterface::getInputCode(GameSettings *settings, BoundAction action)
{
   // Without settings the answer is KeyNone, so callers need no null check of their own.
   return settings ? settings->getKeyBindings()->getBinding(action) : KeyNone;
}

bool UserInterface::checkInputCode(GameSettings *settings, BoundAction action, InputCode pressed)
{
   return settings && settings->getKeyBindings()->matches(action, pressed);
}

bool UserInterface::onKeyDown(InputCode code, char ascii)
{
   (void)ascii;
   // Any key press counts as input, even one that ends up unhandled.
   mTimeSinceLastInput = 0;
   if(!mManager)
      return false;

   // Diagnostics and the lobby chat open from every screen, each at most once on the stack.
   ScreenId target;
   // Diagnostics is tested first, so a code bound to both actions opens that screen and not the
   // chat.
   if(checkInputCode(getSettings(), BoundAction::Diagnostics, code))
      target = ScreenId::DiagnosticsScreen;
   else if(checkInputCode(getSettings(), BoundAction::OutOfGameChat, code))
      target = ScreenId::GlobalChatScreen;
   else
      return false;

   // Returning false leaves the key to the calling screen. Opening the target again would put a
   // second entry for it on the back-stack.
   if(mManager->isCurrentOrOnBackStack(target))
      return false;
   UserInterface *screen = mManager->getScreenById(target);
   // With no maker registered for the target, the key stays unhandled and no click is played.
   if(!screen)
      return false;
   screen->activate(true);
   playBoop();
   return true;
}

void UserInterface::renderMasterStatus()
{
   ClientGame *game = getGame();
   if(!game)
      return;
   MasterConnection *master = game->getConnectionToMaster();
   if(!master || master->getConnectionState() == NetConnection::Connected)
      return;
   setColor(Colors::white);
   drawStringf(10, 550, 15, "Master Server - %s", NetConnection::getConnectionStateString(master->getConnectionState()));
}

void UserInterface::renderCurrent(UserInterface *screen)
{
   if(!screen)
      return;

   // The whole window is cleared, the letterbox bars of the full-screen mode included.
   DrawBackend *backend = getDrawBackend();
   const bool scissor = backend->isScissorEnabled();
   if(scissor)
      backend->setScissorEnabled(false);
   backend->clear();
   // The clip is restored before the screen draws, so only the clear ignores it.
   if(scissor)
      backend->setScissorEnabled(true);

   screen->render();

   GameSettings *settings = screen->getSettings();
   // Drawn after the screen so that the key names lie on top of it. Each name moves x on by its
   // own width, which puts all held keys in one row.
   if(settings && settings->getIniSettings()->dumpKeys) {
      const S32 y = gScreenInfo.getGameCanvasHeight() / 2;
      setColor(Colors::white);
      S32 x = horizMargin;
      for(InputCode code = 0; code <= Stick2Down; code++)
         if(isKeyDown(code))
            x += drawStringAndGetWidth(x, y, 18, getInputCodeName(code).c_str());

      // One bit stands for one button: a value of 5 has bits 0 and 2 set and prints "RawBut [0]"
      // and "RawBut [2]", in a second row 23 units below the keys.
      const U32 buttons = screen->getUIManager() ? screen->getUIManager()->getRawButtonsDown() : 0;
      setColor(Colors::magenta);
      x = horizMargin;
      for(S32 bit = 0; bit < 32; bit++)
         if(buttons & (1u << bit))
            x += drawStringfAndGetWidth(x, y + 23, 18, "RawBut [%d]", bit) + 5;
   }

   // Called on the screen, not on the base, so a screen that overrides renderMasterStatus decides
   // what appears here.
   screen->renderMasterStatus();
}

}  // namespace Orv
