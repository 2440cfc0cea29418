/*
 * Runs the text prompts for the level to edit, the server password and the level change or admin
 * password. The shared onKeyDown() edits the line and sends Enter and Esc to the prompt's
 * onAccept() and onEscape(), which act and choose the next screen. Keys the line refuses come back
 * as false, and the level prompt uses those to step through or complete names from a list rebuilt
 * at each activation.
 */
#include "client/screen/TextEntryUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/EditorEntry.h"
#include "client/screen/MenuUserInterface.h"
#include "client/screen/UIManager.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"

namespace Orv {

// ---- the prompt --------------------------------------------------------------------------------

TextEntryUserInterface::TextEntryUserInterface(UIManager *manager) : UserInterface(manager), mLineEditor(32)
{
   setScreenId(ScreenId::TextEntryScreen);
}

S32 TextEntryUserInterface::getTextSize(const std::string &shown)
{
   // 22500 is 30 * 750: text wider than 750 at size 30 is scaled down to about that width. A width
   // of 1000 gives size 22.
   const S32 width = getStringWidth(30, shown.c_str());
   return width > 750 ? 22500 / width : 30;
}

void TextEntryUserInterface::render()
{
   const S32 canvasWidth = gScreenInfo.getGameCanvasWidth();
   const S32 canvasHeight = gScreenInfo.getGameCanvasHeight();

   setColor(Colors::white);
   drawCenteredString(canvasHeight / 2 - 20, 20, mTitle.c_str());

   setColor(Colors::green);
   drawCenteredString(canvasHeight - vertMargin - 45, 20, mInstruction1.c_str());
   drawCenteredString(canvasHeight - vertMargin - 20, 20, mInstruction2.c_str());

   const std::string shown = mLineEditor.getDisplayString();
   const S32 size = getTextSize(shown);
   const S32 y = canvasHeight / 2 + 25;
   setColor(Colors::white);
   const S32 x = drawCenteredString(canvasWidth / 2, y, size, shown.c_str());
   mLineEditor.drawCursor(x, y, size);
}

void TextEntryUserInterface::onActivate()
{
   if(mResetOnActivate)
      mLineEditor.clear();
}

bool TextEntryUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   if(code == KeyDelete || code == KeyBackspace) {
      mLineEditor.backspace();
      return true;
   }
   if(code == KeyEnter) {
      onAccept(mLineEditor.getString());
      return true;
   }
   if(code == KeyEscape) {
      onEscape();
      return true;
   }
   // False for a character the line does not take; LevelNameEntryUserInterface::onKeyDown() goes
   // on only in that case.
   return mLineEditor.addChar(ascii);
}

// ---- the level to edit -------------------------------------------------------------------------

LevelNameEntryUserInterface::LevelNameEntryUserInterface(UIManager *manager) : TextEntryUserInterface(manager)
{
   setScreenId(ScreenId::LevelNameEntryScreen);
   setTitle("ENTER LEVEL TO EDIT:");
   setInstructions("Enter an existing level, or create your own!",
                   "Arrows / wheel cycle existing levels | Tab completes partial name");
   mLineEditor.setLengthLimit(128);
   mLineEditor.setFilter(LineEditorFilter::FileNameChars);
   setResetOnActivate(false);
}

void LevelNameEntryUserInterface::onActivate()
{
   TextEntryUserInterface::onActivate();
   mLevelIndex = 0;
   mLevelNames.clear();
   if(GameSettings *settings = getSettings())
      for(const std::string &file : settings->getLevelList()) {
         // Cuts at the last dot only: "a.b.level" is listed as "a.b", and a name without a dot
         // stays whole.
         const std::size_t dot = file.rfind('.');
         mLevelNames.push_back(dot == std::string::npos ? file : file.substr(0, dot));
      }
   mFoundLevel = findMatch();
}

// Sets mLevelIndex to the exact name or, failing that, to the first name sorting after the text,
// and to 0 when there is none. Stopping at the first greater name presumes an ascending list. With
// alpha, delta and zeta, the text "beta" gives index 1 and false.
bool LevelNameEntryUserInterface::findMatch()
{
   const std::string &text = getText();
   for(std::size_t i = 0; i < mLevelNames.size(); i++) {
      if(mLevelNames[i] == text) {
         mLevelIndex = S32(i);
         return true;
      }
      if(mLevelNames[i] > text) {
         mLevelIndex = S32(i);
         return false;
      }
   }
   mLevelIndex = 0;
   return false;
}

void LevelNameEntryUserInterface::completeLevelName()
{
   mFoundLevel = findMatch();
   mLineEditor.completePartial(mLevelNames, getText(), 0, "");
   // Moves mLevelIndex to the completed text but drops the result, so mFoundLevel still tells
   // whether the text before completion was a name; onKeyDown() relies on that.
   findMatch();
}

bool LevelNameEntryUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(TextEntryUserInterface::onKeyDown(code, ascii))
      return true;

   const S32 count = S32(mLevelNames.size());
   if(code == KeyTab)
      completeLevelName();
   else if(code == KeyDown || code == KeyRight || code == MouseWheelDown) {
      // An empty list has no element to show, and the indexing below would run past its end.
      if(count == 0)
         return true;
      if(!mFoundLevel) {
         completeLevelName();
         // For text that was no name, mLevelIndex is already the entry to show, so this step back
         // cancels the increment: "beta" (index 1) goes to 0, then to 1, delta. On the next press
         // delta is found and the step reaches zeta.
         if(!mFoundLevel)
            mLevelIndex--;
      }
      mLevelIndex++;
      if(mLevelIndex >= count)
         mLevelIndex = 0;
      setText(mLevelNames[mLevelIndex]);
   }
   else if(code == KeyUp || code == KeyLeft || code == MouseWheelUp) {
      if(count == 0)
         return true;
      // No step back here: when completion adds nothing, the index is at the name after the text,
      // so one less is the name before it; from "beta" that is alpha.
      if(!mFoundLevel)
         completeLevelName();
      mLevelIndex--;
      if(mLevelIndex < 0)
         mLevelIndex = count - 1;
      setText(mLevelNames[mLevelIndex]);
   }
   else
      mFoundLevel = findMatch();
   return true;
}

void LevelNameEntryUserInterface::onAccept(const std::string &text)
{
   UIManager *manager = getUIManager();
   UserInterface *editor = manager->getScreenById(ScreenId::EditorScreen);
   // The screen under this id may be no EditorEntry, such as a message screen; it is then
   // activated without the name. The name is handed over before activation, so it is in place when
   // the editor opens.
   if(EditorEntry *entry = dynamic_cast<EditorEntry *>(editor))
      entry->setLevelFileName(text);
   playBoop();
   if(editor)
      editor->activate(false);
   if(GameSettings *settings = getSettings()) {
      settings->getIniSettings()->lastEditorName = text;
      writeSettingsFile(settings);
   }
}

void LevelNameEntryUserInterface::onEscape()
{
   playBoop();
   getUIManager()->returnToPreviousScreen();
}

// ---- passwords ---------------------------------------------------------------------------------

PasswordEntryUserInterface::PasswordEntryUserInterface(UIManager *manager) : TextEntryUserInterface(manager)
{
   mLineEditor.setMasked(true);
}

std::string PreGamePasswordEntryUserInterface::getSaltedHashText() const
{
   return digestPassword(getText());
}

ServerPasswordEntryUserInterface::ServerPasswordEntryUserInterface(UIManager *manager)
   : PreGamePasswordEntryUserInterface(manager)
{
   setScreenId(ScreenId::ServerPasswordScreen);
   setTitle("ENTER SERVER PASSWORD:");
   setInstructions("", "Enter the password required for access to the server");
}

void ServerPasswordEntryUserInterface::render()
{
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      if(UserInterface *gameScreen = getUIManager()->getScreenById(ScreenId::GameScreen)) {
         // The running game is drawn first and darkened by half, then the prompt goes over it at
         // full strength.
         gameScreen->render();
         setColor(Colors::black, 0.5f);
         drawFilledRect(0.0f, 0.0f, F32(gScreenInfo.getGameCanvasWidth()), F32(gScreenInfo.getGameCanvasHeight()));
      }
   TextEntryUserInterface::render();
}

void ServerPasswordEntryUserInterface::onAccept(const std::string &text)
{
   (void)text;
   // The text is not passed on: it stays in the line editor, where getSaltedHashText() can read it
   // during the join.
   if(ClientGame *game = getGame())
      game->joinGame(getConnectAddress(), false, false);
}

void ServerPasswordEntryUserInterface::onEscape()
{
   if(UserInterface *mainMenu = getUIManager()->getMainMenuUserInterface())
      mainMenu->activate(true);
}

void InGamePasswordEntryUserInterface::submitPassword(GameConnection *connection, const std::string &text)
{
   connection->submitPassword(text);
}

LevelChangeOrAdminPasswordEntryUserInterface::LevelChangeOrAdminPasswordEntryUserInterface(UIManager *manager)
   : InGamePasswordEntryUserInterface(manager)
{
   setScreenId(ScreenId::LevelChangePasswordScreen);
   setTitle("ENTER PASSWORD:");
   setInstructions("", "Enter the level change or admin password to change levels on this server");
}

void LevelChangeOrAdminPasswordEntryUserInterface::onAccept(const std::string &text)
{
   UIManager *manager = getUIManager();
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   if(!connection) {
      manager->returnToPreviousScreen();
      return;
   }
   submitPassword(connection, text);
   manager->returnToPreviousScreen();
   // Set last, so that nothing done on returning can replace it; skipped if the screen is absent
   // or not a menu.
   if(MenuUserInterface *gameMenu = dynamic_cast<MenuUserInterface *>(manager->getScreenById(ScreenId::GameMenuScreen)))
      gameMenu->setSubtitle("** checking password **");
}

void LevelChangeOrAdminPasswordEntryUserInterface::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

}  // namespace Orv
