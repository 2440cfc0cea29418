/*
 * Sets up a fixed list of entries in the constructor and draws the moving parts around it. setMOTD
 * stamps the message with the game's clock, and render turns the time passed since then into a
 * scroll position. The fade is a countdown: onActivate starts it, idle runs it down, and render
 * uses what is left as the opacity of a black rectangle while the manager reports the first fade
 * as pending.
 */
#include "ui/MainMenuUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/EditorEntry.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "multiplayer/ClientGame.h"
#include "ui/OptionsMenuUserInterface.h"

namespace Orv {

const char *const MainMenuUserInterface::WebSiteText = "News, levels and fellow pilots at plaxor.example.net";

namespace {

// The screen with the id, made current above this one (its stand-in when it is not built yet).
MenuItemCallback opens(UIManager *manager, ScreenId id)
{
   // The screen is looked up when the item is chosen, so the callback holds just the manager and
   // the id. The manager must outlive the menu item; a null screen makes the choice do nothing.
   return [manager, id](ClientGame *, U32) {
      if(UserInterface *screen = manager->getScreenById(id))
         screen->activate(true);
   };
}

}  // namespace

MainMenuUserInterface::MainMenuUserInterface(UIManager *manager) : MenuUserInterface(manager)
{
   setScreenId(ScreenId::MainMenuScreen);
   setTitle("");
   setSubtitle("");
   setShowFooter(false);

   const InputCode helpKey = getInputCode(getSettings(), BoundAction::Help);
   addMenuItem(new MenuItem("JOIN LAN/INTERNET GAME", opens(manager, ScreenId::QueryServersScreen), "", KeyJ));
   addMenuItem(new MenuItem("HOST GAME", opens(manager, ScreenId::HostMenuScreen), "", KeyH));
   addMenuItem(new MenuItem("INSTRUCTIONS", opens(manager, ScreenId::InstructionsScreen), "", KeyI, helpKey));
   addMenuItem(new MenuItem(
      "OPTIONS", [manager](ClientGame *, U32) { manager->getScreen<OptionsMenuUserInterface>()->activate(true); }, "",
      KeyO));
   addMenuItem(new MenuItem("HIGH SCORES", opens(manager, ScreenId::HighScoresScreen), "", KeyS));
   addMenuItem(new MenuItem(
      "LEVEL EDITOR",
      [manager](ClientGame *, U32) {
         UserInterface *editor = manager->getScreenById(ScreenId::EditorScreen);
         // The file name goes in before the editor is activated. The cast gives null for a missing
         // screen or one that does not implement EditorEntry, and the name is then left alone.
         if(EditorEntry *entry = dynamic_cast<EditorEntry *>(editor))
            entry->setLevelFileName("");
         if(editor)
            editor->activate(true);
      },
      "", KeyL, KeyE));
   addMenuItem(new MenuItem("CREDITS", opens(manager, ScreenId::CreditsScreen), "", KeyC));
   addMenuItem(new MenuItem("QUIT", [manager](ClientGame *, U32) { manager->quitProgram(); }, "", KeyQ));
}

U32 MainMenuUserInterface::getTime() const
{
   ClientGame *game = getGame();
   return game ? game->getCurrentTime() : 0;
}

void MainMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   UIManager *manager = getUIManager();
   manager->clearBackStack();
   manager->setMainMenuShown();
   // Restarted on every activation, though render draws the fade only while the first one is
   // pending.
   mFadeTimer.reset(FadeInMs);
   mNotYetActivated = false;
   // Done after clearBackStack, so that clearing the stack cannot undo the step to the splash
   // screen.
   if(manager->isFirstMainMenuFadePending())
      if(UserInterface *splash = manager->getScreenById(ScreenId::SplashScreen))
         splash->activate(true);
}

void MainMenuUserInterface::setMOTD(const std::string &message)
{
   mMotd = message.substr(0, MaxMotdLength);
   // A new message starts again at the right edge, because its travel is measured from this
   // moment.
   mMotdTime = getTime();
}

void MainMenuUserInterface::setNeedToUpgrade(bool needsUpgrade)
{
   mNeedsUpgrade = needsUpgrade;
   // The flag that stops a second notice is set in showOutdatedVersionNotice, so calling that
   // method directly shows the notice regardless.
   if(needsUpgrade && !mUpgradeNoticeShown)
      showOutdatedVersionNotice();
}

void MainMenuUserInterface::showOutdatedVersionNotice()
{
   ErrorMessageUserInterface *notice = getUIManager()->getErrorMessageUserInterface();
   notice->reset();
   notice->setTitle("OUTDATED VERSION");
   notice->setMessage(1, "You are running an older version of Plaxor.");
   notice->setMessage(2, "You will only be able to play with players who still");
   notice->setMessage(3, "have the same outdated version.");
   notice->setMessage(4, "");
   notice->setMessage(5, "The latest version is at plaxor.example.net");
   notice->activate(true);
   mUpgradeNoticeShown = true;
}

S32 MainMenuUserInterface::getMotdX(U32 now) const
{
   const S32 canvasWidth = gScreenInfo.getGameCanvasWidth();
   // 100 pixels per 1000 ms: 2500 ms give 250. The unsigned subtraction stays right when the clock
   // wraps past its maximum.
   const S32 travelled = S32(F64(now - mMotdTime) * 100 * 0.001);
   // One pass covers the canvas and the whole text. With a canvas of 800 and a text of 200 the
   // span is 1000: after 2500 ms the left edge is at 550, and after 10000 ms it is back at 800.
   const S32 span = canvasWidth + getStringWidth(20, mMotd.c_str());
   return canvasWidth - (span > 0 ? travelled % span : 0);
}

void MainMenuUserInterface::render()
{
   MenuUserInterface::render();

   if(!mMotd.empty()) {
      setColor(Colors::white);
      drawString(getMotdX(getTime()), 540, 20, mMotd.c_str());
   }

   if(getUIManager()->isFirstMainMenuFadePending()) {
      // The factor is 1 / FadeInMs, so 400 ms left give opacity 1 and 100 ms give 0.25; the two
      // must change together. Drawing this last puts it over the menu and the message.
      setColor(Colors::black, F32(mFadeTimer.getCurrent()) * 0.0025f);
      drawFilledRect(0.0f, 0.0f, F32(gScreenInfo.getGameCanvasWidth()), F32(gScreenInfo.getGameCanvasHeight()));
   }
}

void MainMenuUserInterface::idle(U32 timeDelta)
{
   MenuUserInterface::idle(timeDelta);
   mFadeTimer.update(timeDelta);
}

void MainMenuUserInterface::renderExtras()
{
   setColor(Colors::white);
   drawCenteredString(gScreenInfo.getGameCanvasHeight() - vertMargin - 20, 20, WebSiteText);
}

void MainMenuUserInterface::onEscape()
{
   // Activation emptied the back-stack, so there is no earlier screen to return to.
   getUIManager()->quitProgram();
}

}  // namespace Orv
