// The screen manager: it creates each screen the first time it is asked for, owns every screen it
// created until it goes itself, and keeps the back-stack, the screens to return to when the
// current one is left (most recent last). The main menu is the bottom of all navigation: its
// activation empties the back-stack, and returning from an empty back-stack reactivates it.
//
// Screens of this folder have getters of their own. Screens built in the folders above
// (the main menu and the other menus of ui/, the in-game screen, the editor) are reached in two
// ways: getScreen<T>() by their class, from code that knows the class, and getScreenById(id) by
// their id, once a maker for that id is registered (setScreenMaker), from code that does not (this
// folder's own screens, the default keys, the main menu's root role). A maker usually just
// returns getScreen<T>(), so both ways give the same object.
#pragma once

#include "client/screen/ScreenId.h"
#include "core/BasicTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orv {

class ClientGame;
class ErrorMessageUserInterface;
class GameSettings;
class LevelChangeOrAdminPasswordEntryUserInterface;
class LevelNameEntryUserInterface;
class ServerPasswordEntryUserInterface;
class UserInterface;
class YesNoUserInterface;

/// What the menus need of a game this process hosts (the program shell fills it in): starting
/// it, the hosting state (1 or 2 while level headers load, else 0), cancelling it, and deleting it
/// when the player leaves it.
class HostingControl {
public:
   virtual ~HostingControl() = default;
   virtual S32 getHostingModePhase() const { return 0; }
   /// Stops hosting: the state becomes 0, the loading display is cleared, the client's
   /// connection to the game server is closed and the server game is deleted.
   virtual void cancelHosting() {}
   /// Starts a server game in this process on the levels (the host menu's START HOSTING); the
   /// client joins it once its level headers are read.
   virtual void startHosting(const std::vector<std::string> &levels) { (void)levels; }
   /// Deletes the server game of this process, if any (the client has left it).
   virtual void deleteHostedGame() {}
   /// Starts a test game of the level file (in the level folder) in this process: it listens on
   /// 127.0.0.1 only and reports to no master; the client joins it once its header is read.
   /// False, with the reason, when no server game started.
   virtual bool startTestGame(const std::string &levelFile, std::string &failure)
   {
      (void)levelFile;
      failure = "this program cannot host games";
      return false;
   }
};

class UIManager {
public:
   using ScreenMaker = std::function<UserInterface *()>;

   /// The settings every screen reads; the client game may be null (a manager in a test, or
   /// before the game exists) and attached later.
   explicit UIManager(GameSettings *settings, ClientGame *game = nullptr);
   ~UIManager();
   UIManager(const UIManager &) = delete;
   UIManager &operator=(const UIManager &) = delete;

   GameSettings *getSettings() const { return mSettings; }
   ClientGame *getGame() const { return mGame; }
   void setGame(ClientGame *game) { mGame = game; }

   // ---- the screens ---------------------------------------------------------------------------
   /// The screen of class T, made with T(this) on first use; later calls return the same one.
   template <class T> T *getScreen()
   {
      auto found = mScreensByType.find(std::type_index(typeid(T)));
      if(found != mScreensByType.end())
         return static_cast<T *>(found->second);
      T *screen = new T(this);
      adopt(std::type_index(typeid(T)), screen);
      return screen;
   }
   /// A screen of its own made with the arguments after the manager (a stand-in, a second
   /// screen of a class), owned by the manager.
   template <class T, class... Args> T *makeScreen(Args &&...args)
   {
      T *screen = new T(this, std::forward<Args>(args)...);
      mScreens.emplace_back(screen);
      return screen;
   }
   /// Whether the screen of class T was made already.
   template <class T> bool hasScreen() const { return mScreensByType.count(std::type_index(typeid(T))) != 0; }

   /// Registers how the screen with this id is made (replacing an earlier maker).
   void setScreenMaker(ScreenId id, ScreenMaker maker);
   bool hasScreenMaker(ScreenId id) const { return mMakers.count(id) != 0; }
   /// The screen with this id: made by its maker on first use; null when none is registered.
   UserInterface *getScreenById(ScreenId id);

   ErrorMessageUserInterface *getErrorMessageUserInterface();
   YesNoUserInterface *getYesNoUserInterface();
   ServerPasswordEntryUserInterface *getServerPasswordEntryUserInterface();
   LevelChangeOrAdminPasswordEntryUserInterface *getLevelChangeOrAdminPasswordEntryUserInterface();
   LevelNameEntryUserInterface *getLevelNameEntryUserInterface();
   /// The root of navigation: the screen registered for MainMenuScreen (null without one).
   UserInterface *getMainMenuUserInterface() { return getScreenById(ScreenId::MainMenuScreen); }

   // ---- the back-stack ------------------------------------------------------------------------
   /// Appends the current screen.
   void pushCurrentScreen();
   /// Reactivates the last entry (removing it), or the main menu when the stack is empty.
   void returnToPreviousScreen();
   /// Removes entries while the last one's id differs from the screen's id, then returns as
   /// returnToPreviousScreen does (so the main menu comes back when none matched).
   void returnToScreen(UserInterface *screen);
   bool hasPreviousScreen() const { return !mBackStack.empty(); }
   /// Whether any entry has the id (the current screen is not looked at).
   bool isOnBackStack(ScreenId id) const;
   bool isCurrentOrOnBackStack(ScreenId id) const;
   /// Walks the back-stack from its last entry down to its second: where an entry is the
   /// screen, the entry just before it is drawn.
   void renderScreenBelow(UserInterface *screen);
   /// The nearest entry with the id, or null.
   UserInterface *findOnBackStack(ScreenId id) const;
   const std::vector<UserInterface *> &getBackStack() const { return mBackStack; }
   /// The main menu's activation starts navigation afresh.
   void clearBackStack() { mBackStack.clear(); }

   // ---- what the screens ask of the program ---------------------------------------------------
   /// The error-message screen, reset and filled (lines[0] is line 1, at most nine), made current
   /// with the current screen pushed. An empty title keeps the screen's own.
   void showMessageBox(const std::string &title, const std::string &instructions,
                       const std::vector<std::string> &lines);

   void setHostingControl(HostingControl *control) { mHostingControl = control; }
   /// Never null (a control that hosts nothing when none is set).
   HostingControl *getHostingControl() const;

   /// The orderly exit of the program (the main menu's QUIT, Esc on the main menu and the name
   /// entry). Without a handler nothing happens.
   void setQuitHandler(std::function<void()> handler) { mQuitHandler = std::move(handler); }
   void quitProgram();

   /// The joystick's raw buttons held (the DumpKeys overlay shows them); 0 without a source.
   void setRawButtonsSource(std::function<U32()> source) { mRawButtonsSource = std::move(source); }
   U32 getRawButtonsDown() const { return mRawButtonsSource ? mRawButtonsSource() : 0; }

   /// Re-applies the display mode (the editor's canvas comes and goes with the editor). The
   /// program's window by default; tests count it.
   void setDisplayModeApplier(std::function<void()> applier) { mDisplayModeApplier = std::move(applier); }
   void applyDisplayMode();

   /// True until a key is pressed in a menu after the main menu was first shown: the main menu
   /// fades in meanwhile.
   bool isFirstMainMenuFadePending() const { return mFirstFadePending; }
   void setFirstMainMenuFadePending(bool pending) { mFirstFadePending = pending; }
   /// Whether the main menu has been activated since the program started.
   bool wasMainMenuShown() const { return mMainMenuShown; }
   void setMainMenuShown() { mMainMenuShown = true; }

private:
   void adopt(std::type_index type, UserInterface *screen);

   GameSettings *mSettings;
   ClientGame *mGame;
   std::vector<std::unique_ptr<UserInterface>> mScreens;
   std::unordered_map<std::type_index, UserInterface *> mScreensByType;
   std::unordered_map<ScreenId, ScreenMaker> mMakers;
   std::unordered_map<ScreenId, UserInterface *> mScreensById;
   std::vector<UserInterface *> mBackStack;
   HostingControl *mHostingControl = nullptr;
   std::function<void()> mQuitHandler;
   std::function<U32()> mRawButtonsSource;
   std::function<void()> mDisplayModeApplier;
   bool mFirstFadePending = true;
   bool mMainMenuShown = false;
};

}  // namespace Orv
