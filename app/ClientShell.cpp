/*
 * Joins the window, sound, console and screens to whichever client game is attached. The parts
 * reach each other through callbacks that hold this object, so the teardown methods withdraw those
 * hooks before destroying what they use. Events, idling and drawing work on the static
 * UserInterface::current, while hosting requests go to initHosting and share the global
 * gServerGame. The screens are built on the first attach and reused for later games until
 * destroyScreens drops them.
 */
#include "app/ClientShell.h"

#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/LogSetup.h"
#include "client/game/GameUserInterface.h"
#include "client/render/Badges.h"
#include "client/game/OglConsole.h"
#include "client/input/InputDispatcher.h"
#include "client/screen/UserInterface.h"
#include "core/GameSettings.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorUserInterface.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "ui/ClientScreens.h"
#include "ui/DiagnosticUserInterface.h"
#include "ui/OptionsMenuUserInterface.h"
#include "ui/QueryServersUserInterface.h"

namespace Orv {

using namespace Wexor;

ClientShell::ClientShell() = default;

// Members are destroyed only after this body has run, so the listener and callbacks that hold this
// object are withdrawn first. The members then go in reverse order of declaration, which leaves
// the window and audio alive while the screens are destroyed.
ClientShell::~ClientShell()
{
   DisplaySetup::setListener(nullptr);
   UserInterface::setBoopSound(nullptr);
   mWindow.setScreenReceiver(nullptr);
}

// ---- sound and the console ---------------------------------------------------------------------

void ClientShell::startAudio(S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, F32 musicVolume)
{
   mAudio.init(sfxSet, sfxDir, musicDir, musicVolume);
   mAudio.setMusicContextSource([this] { return getMusicContext(); });
   UserInterface::setBoopSound([this] { mAudio.playEffect(SoundProfile::Boop, 1); });
}

// The boop callback goes first, so no screen can ask for an effect from an audio system that has
// been shut down.
void ClientShell::stopAudio()
{
   UserInterface::setBoopSound(nullptr);
   mAudio.shutdown();
}

// Handed to the audio system as a callback by startAudio. The editor test comes first, so an
// editor opened above a running game gives Editor, while a menu opened above that game still gives
// Game because the back stack is searched as well.
MusicContext ClientShell::getMusicContext() const
{
   UserInterface *current = UserInterface::current;
   if(current && current->usesEditorScreenMode())
      return MusicContext::Editor;
   if((current && current->getScreenId() == ScreenId::GameScreen) ||
      (mScreens && mScreens->getUIManager().isOnBackStack(ScreenId::GameScreen)))
      return MusicContext::Game;
   return MusicContext::Menus;
}

void ClientShell::openConsole()
{
   // The printer is set after the console is open, since it prints to whatever getCurrentConsole
   // returns. closeConsoles goes the other way round: printer off, then consoles closed.
   OglConsole::open();
   gConsoleLog.setPrinter([](const std::string &text) {
      OglConsole::printText(OglConsole::getCurrentConsole(), text);
   });
}

void ClientShell::closeConsoles()
{
   gConsoleLog.setPrinter(nullptr);
   OglConsole::closeAll();
}

// ---- the game ----------------------------------------------------------------------------------

void ClientShell::attach(ClientGame *game)
{
   // The old game loses its pointers into this shell before the new one is stored, so it can't go
   // on calling screens or sinks that now serve another game.
   if(mGame) {
      mGame->setNavigator(nullptr);
      mGame->setLobbyListener(nullptr);
      mGame->setLanListener(nullptr);
      mGame->setGameScreen(nullptr);
      mGame->setSoundSink(nullptr);
      mGame->setCanvas(nullptr);
      mGame->setEffects(nullptr);
   }
   // The effects belonged to the game shown before.
   mEffects.clear();
   mGame = game;
   // A plain detach ends here. The screens stay alive but no longer name a game, and a later
   // attach takes the else branch below to give them the new one.
   if(!mGame) {
      if(mScreens)
         mScreens->getUIManager().setGame(nullptr);
      return;
   }

   if(!mScreens) {
      mScreens = std::make_unique<ClientScreens>(game->getSettings(), game);
      UIManager &manager = mScreens->getUIManager();
      manager.setHostingControl(this);
      manager.setQuitHandler([this] { mQuitRequested = true; });
      // The dispatcher is looked up on each call and may be null, in which case no buttons count
      // as down. The axes source below likewise returns zeros.
      manager.setRawButtonsSource([this] {
         InputDispatcher *dispatcher = mWindow.getInputDispatcher();
         return dispatcher ? dispatcher->getRawButtonsDown() : 0u;
      });
      manager.getScreen<DiagnosticUserInterface>()->setRawAxesSource([this] {
         DiagnosticUserInterface::Axes axes{};
         if(InputDispatcher *dispatcher = mWindow.getInputDispatcher())
            for(S32 i = 0; i < DiagnosticUserInterface::AxisCount; i++)
               axes[size_t(i)] = dispatcher->getRawAxis(i);
         return axes;
      });
      mWindow.setScreenReceiver(&mRouter);
      mWindow.setDisplayModeToggle([this] {
         if(mScreens)
            mScreens->getOptionsMenu()->toggleDisplayMode();
      });
      DisplaySetup::setListener(this);
      // The manager is captured by reference, which holds because the manager and this maker both
      // go with mScreens.
      manager.setScreenMaker(ScreenId::EditorScreen, [&manager] { return manager.getScreen<EditorUserInterface>(); });
      registerEditorMenuScreens(manager);
   }
   else
      mScreens->getUIManager().setGame(game);

   // From here on the wiring is done for each non-null game, first or later, because the detach
   // above cleared these same pointers on the game before.
   mGame->setNavigator(mScreens.get());
   mGame->setLobbyListener(mScreens.get());
   mGame->setLanListener(mScreens->getQueryServers());
   // The in-game screen hears what the game tells the player and builds the moves it sends.
   UIManager &manager = mScreens->getUIManager();
   GameUserInterface *gameScreen = manager.getScreen<GameUserInterface>();
   manager.setScreenMaker(ScreenId::GameScreen, [gameScreen] { return gameScreen; });
   gameScreen->setAudioSystem(&mAudio);
   gameScreen->setJoystickAimSource([this](F32 axes[8]) { return mWindow.getJoystickAim(axes); });
   gameScreen->getView().setEffectsRenderer([this](S32 pass, F32 zoom) { mEffects.render(pass, zoom); });
   // The arguments change order on the way: a badge 3 at (10, 20) with radius 5 becomes
   // renderBadge(3, 10, 20, 5).
   gameScreen->setBadgeRenderer([](const Point &centre, F32 radius, U32 badge) {
      renderBadge(S32(badge), centre.x, centre.y, radius);
   });
   mGame->setGameScreen(gameScreen);
   mGame->setSoundSink(&mAudio);
   mGame->setCanvas(&mCanvas);
   mGame->setEffects(&mEffects);
}

// ---- screens and frames ------------------------------------------------------------------------

void ClientShell::destroyScreens()
{
   if(!mScreens)
      return;
   // The window and the display setup stop calling in before the screens go. The two static
   // pointers are cleared because they would otherwise dangle, and the methods here that use the
   // current screen test it for null.
   mWindow.setScreenReceiver(nullptr);
   DisplaySetup::setListener(nullptr);
   UserInterface::current = nullptr;
   UserInterface::previous = nullptr;
   mScreens.reset();
}

void ClientShell::activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
{
   if(mScreens)
      mScreens->activateStartScreen(needsNameEntry, lastEditorName);
}

void ClientShell::idleScreens(U32 timeDelta)
{
   UserInterface *current = UserInterface::current;
   if(current)
      current->idle(timeDelta);
   if(mScreens) {
      UserInterface *gameScreen = mScreens->getUIManager().findOnBackStack(ScreenId::GameScreen);
      // A game screen that is itself current was idled above. Without this test a step of 20 ms
      // could reach it twice and count as 40.
      if(gameScreen && gameScreen != current)
         gameScreen->idle(timeDelta);
   }
}

void ClientShell::renderFrame()
{
   if(!mWindow.isVideoStarted())
      return;
   UserInterface::renderCurrent(UserInterface::current);
   // The in-game screen and the editor draw the console themselves; over the menus it is drawn
   // here.
   if(!ConsoleInputRouter::currentScreenOwnsConsole())
      renderConsole();
   mWindow.endFrame();
}

bool ClientShell::processEvents()
{
   // The queue is drained before the flag is read, so a quit chosen while handling these events is
   // reported by this same call. Writing the flag first in the || would skip the draining once it
   // is set.
   const bool quit = mWindow.processEvents();
   return quit || mQuitRequested;
}

// ---- display modes -----------------------------------------------------------------------------

bool ClientShell::usesEditorScreenMode()
{
   return UserInterface::current && UserInterface::current->usesEditorScreenMode();
}

// The font texture is loaded again before the layout is worked out. A plain resize, handled below,
// needs only the layout.
void ClientShell::onConsoleDisplayModeChange()
{
   if(OglConsole *console = OglConsole::getCurrentConsole()) {
      OglConsole::loadFontTexture();
      console->layout();
   }
}

void ClientShell::onConsoleWindowResized()
{
   if(OglConsole *console = OglConsole::getCurrentConsole())
      console->layout();
}

void ClientShell::onDisplayModeChange()
{
   if(UserInterface::current)
      UserInterface::current->onDisplayModeChange();
}

// ---- hosting -----------------------------------------------------------------------------------

S32 ClientShell::getHostingModePhase() const
{
   return gServerGame ? gServerGame->getHostingModePhase() : 0;
}

// The client's connection is closed while the server object still exists, and the global is nulled
// after the delete so that later null tests hold. Without a hosted game nothing happens, and the
// client's connection to another server is left alone.
void ClientShell::cancelHosting()
{
   if(!gServerGame)
      return;
   gServerGame->setHostingModePhase(ServerGame::NotHosting);
   if(mGame)
      mGame->closeConnectionToGameServer();
   delete gServerGame;
   gServerGame = nullptr;
}

void ClientShell::startHosting(const std::vector<std::string> &levels)
{
   if(!mGame)
      return;
   initHosting(mGame->getSettings(), levels, false, false);
}

// The level travels as a one-element list with testMode true. The failure text is written only
// when the result is false.
bool ClientShell::startTestGame(const std::string &levelFile, std::string &failure)
{
   if(!mGame) {
      failure = "no client game";
      return false;
   }
   return initHosting(mGame->getSettings(), {levelFile}, true, false, &failure);
}

void ClientShell::deleteHostedGame()
{
   delete gServerGame;
   gServerGame = nullptr;
}

ClientShell &getClientShell()
{
   // Built on the first call and destroyed at normal program exit, so its destructor runs after
   // main has ended.
   static ClientShell shell;
   return shell;
}

}  // namespace Orv
