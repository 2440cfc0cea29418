/*
 * Makes screens on first request, owns them, and moves between them. A lookup by class goes
 * through getScreen, which hands new screens to adopt; a lookup by id runs a registered maker and
 * caches its result. Leaving a screen pops the back-stack and reactivates what it held, with the
 * main menu as the fallback. The stack and the lookup maps hold plain pointers, while ownership
 * lies in mScreens alone, so screens are freed only when the manager goes.
 */
#include "client/screen/UIManager.h"

#include "client/platform/DisplaySetup.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UserInterface.h"
#include "client/screen/YesNoUserInterface.h"

namespace Orv {

UIManager::UIManager(GameSettings *settings, ClientGame *game) : mSettings(settings), mGame(game) {}

UIManager::~UIManager()
{
   // The process-wide current and previous screens never point into a manager that is gone.
   for(const std::unique_ptr<UserInterface> &screen : mScreens) {
      // Only pointers to this manager's own screens are reset; a screen of another manager stays
      // current.
      if(UserInterface::current == screen.get())
         UserInterface::current = nullptr;
      if(UserInterface::previous == screen.get())
         UserInterface::previous = nullptr;
   }
   mBackStack.clear();
   // Clearing in the destructor body lets the screens' destructors run while the other members
   // still exist.
   mScreens.clear();
}

void UIManager::adopt(std::type_index type, UserInterface *screen)
{
   mScreens.emplace_back(screen);
   mScreensByType.emplace(type, screen);
}

void UIManager::setScreenMaker(ScreenId id, ScreenMaker maker)
{
   mMakers[id] = std::move(maker);
   // Forgets the cached screen so that the next lookup runs the new maker; the old screen itself
   // is not destroyed.
   mScreensById.erase(id);
}

UserInterface *UIManager::getScreenById(ScreenId id)
{
   auto made = mScreensById.find(id);
   if(made != mScreensById.end())
      return made->second;
   auto maker = mMakers.find(id);
   // An empty maker counts as none, since calling an empty std::function throws.
   if(maker == mMakers.end() || !maker->second)
      return nullptr;
   UserInterface *screen = maker->second();
   // A null result is not cached, so the maker is asked again next time.
   if(screen)
      mScreensById[id] = screen;
   return screen;
}

ErrorMessageUserInterface *UIManager::getErrorMessageUserInterface()
{
   return getScreen<ErrorMessageUserInterface>();
}

YesNoUserInterface *UIManager::getYesNoUserInterface()
{
   return getScreen<YesNoUserInterface>();
}

ServerPasswordEntryUserInterface *UIManager::getServerPasswordEntryUserInterface()
{
   return getScreen<ServerPasswordEntryUserInterface>();
}

LevelChangeOrAdminPasswordEntryUserInterface *UIManager::getLevelChangeOrAdminPasswordEntryUserInterface()
{
   return getScreen<LevelChangeOrAdminPasswordEntryUserInterface>();
}

LevelNameEntryUserInterface *UIManager::getLevelNameEntryUserInterface()
{
   return getScreen<LevelNameEntryUserInterface>();
}

void UIManager::pushCurrentScreen()
{
   if(UserInterface::current)
      mBackStack.push_back(UserInterface::current);
}

void UIManager::returnToPreviousScreen()
{
   if(mBackStack.empty()) {
      if(UserInterface *root = getMainMenuUserInterface())
         root->reactivate();
      return;
   }
   UserInterface *screen = mBackStack.back();
   // Popped before reactivating, so onReactivate already sees the stack without this screen.
   mBackStack.pop_back();
   screen->reactivate();
}

void UIManager::returnToScreen(UserInterface *screen)
{
   // Ids are compared, not pointers. With menu, A, B, C stacked, returning to A drops C and B; the
   // final call then pops A and leaves the menu. A null screen empties the stack, which leads to
   // the main menu.
   if(screen)
      while(!mBackStack.empty() && mBackStack.back()->getScreenId() != screen->getScreenId())
         mBackStack.pop_back();
   else
      mBackStack.clear();
   returnToPreviousScreen();
}

bool UIManager::isOnBackStack(ScreenId id) const
{
   return findOnBackStack(id) != nullptr;
}

bool UIManager::isCurrentOrOnBackStack(ScreenId id) const
{
   return (UserInterface::current && UserInterface::current->getScreenId() == id) || isOnBackStack(id);
}

UserInterface *UIManager::findOnBackStack(ScreenId id) const
{
   for(auto it = mBackStack.rbegin(); it != mBackStack.rend(); ++it)
      if((*it)->getScreenId() == id)
         return *it;
   return nullptr;
}

void UIManager::renderScreenBelow(UserInterface *screen)
{
   // Stops at 2 because the bottom entry has nothing beneath it. With menu, A, B stacked and A
   // given, i = 3 finds B and i = 2 finds A, so the menu is drawn.
   for(std::size_t i = mBackStack.size(); i >= 2; i--)
      if(mBackStack[i - 1] == screen)
         mBackStack[i - 2]->render();
}

void UIManager::showMessageBox(const std::string &title, const std::string &instructions,
                               const std::vector<std::string> &lines)
{
   ErrorMessageUserInterface *screen = getErrorMessageUserInterface();
   // The one message screen is reused, so text from an earlier message must go before the new text
   // is set.
   screen->reset();
   if(!title.empty())
      screen->setTitle(title);
   if(!instructions.empty())
      screen->setInstructions(instructions);
   for(std::size_t i = 0; i < lines.size() && i < AbstractMessageUserInterface::MessageLines; i++)
      screen->setMessage(S32(i) + 1, lines[i]);
   screen->activate(true);
}

HostingControl *UIManager::getHostingControl() const
{
   static HostingControl none;
   return mHostingControl ? mHostingControl : &none;
}

void UIManager::quitProgram()
{
   if(mQuitHandler)
      mQuitHandler();
}

void UIManager::applyDisplayMode()
{
   // A set applier replaces the default entirely; the default needs both a started display and
   // settings, else nothing happens.
   if(mDisplayModeApplier)
      mDisplayModeApplier();
   else if(DisplaySetup::isStarted() && mSettings)
      DisplaySetup::applyDisplayMode(mSettings);
}

}  // namespace Orv
