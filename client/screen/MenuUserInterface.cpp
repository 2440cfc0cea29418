/*
 * Runs a screen that shows one page of a list of menu items and keeps track of the selected row. A
 * key goes to the base class first, then to the selected item, then to the items' shortcut keys,
 * and last to the menu's own navigation. The keyboard moves the selection and lets render scroll
 * to it, while the mouse picks a row from the pointer's height and scrolls at the page's edges.
 * mSelectedWithMouse records which of the two is in charge, and idle repeats the mouse pick while
 * it is set.
 */
#include "client/screen/MenuUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"

#include <algorithm>
#include <cctype>

namespace Orv {

using namespace Wexor;

const char *const MenuUserInterface::FooterText = "UP, DOWN to choose | ENTER to select | ESC exits menu";

namespace {

// The least time in milliseconds between two one-row scrolls while the pointer rests at the page's
// edge.
constexpr U32 ScrollRepeatMs = 100;

bool lessIgnoringCase(const std::string &a, const std::string &b)
{
   // std::tolower is undefined for negative values other than EOF, so bytes above 127 are cast to
   // unsigned char first.
   return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
   });
}

}  // namespace

MenuUserInterface::MenuUserInterface(UIManager *manager) : UserInterface(manager)
{
   MenuUserInterface::initialize();
}

MenuUserInterface::MenuUserInterface(UIManager *manager, const std::string &title) : UserInterface(manager)
{
   MenuUserInterface::initialize();
   // Has to follow initialize, which sets the title to "Menu:".
   mMenuTitle = title;
}

MenuUserInterface::~MenuUserInterface()
{
   clearMenuItems();
}

// Resets the title, selection, scroll position and display flags. The items stay in the list, and
// so does the subtitle's colour.
void MenuUserInterface::initialize()
{
   setScreenId(ScreenId::GenericMenuScreen);
   mMenuTitle = "Menu:";
   mMenuSubtitle.clear();
   mSelection = 0;
   mFirstVisible = 0;
   mSelectedWithMouse = false;
   mIgnoreNextMouseMove = false;
   mShowFooter = true;
   mShowEditHints = true;
   // The page is counted in rows of size 1, whatever sizes the items have. With a canvas 600 high
   // and 45 per row it holds (600 - 150) / 45 = 10 rows.
   mItemsPerPage = (gScreenInfo.getGameCanvasHeight() - 150) / (getGap(1) + getTextSize(1));
}

// ---- the list ----------------------------------------------------------------------------------

void MenuUserInterface::addMenuItem(MenuItem *item)
{
   if(!item)
      return;
   // The item reaches its client game through this pointer when it runs its callback.
   item->setMenu(this);
   mMenuItems.push_back(RefPtr<MenuItem>(item));
}

void MenuUserInterface::clearMenuItems()
{
   // A script value may keep an item alive after the menu lets go of it, so the pointer back to
   // this menu must not remain. An item that has since been added to another menu points there and
   // is left alone.
   for(RefPtr<MenuItem> &item : mMenuItems)
      if(item && item->getMenu() == this)
         item->setMenu(nullptr);
   mMenuItems.clear();
}

void MenuUserInterface::sortMenuItems()
{
   // Texts that differ only in case count as equal and keep the order they were added in.
   // mSelection is an index and does not follow its item to a new place.
   std::stable_sort(mMenuItems.begin(), mMenuItems.end(), [](const RefPtr<MenuItem> &a, const RefPtr<MenuItem> &b) {
      return lessIgnoringCase(a->getDisplayText(), b->getDisplayText());
   });
}

MenuItem *MenuUserInterface::getMenuItem(S32 index) const
{
   return index >= 0 && index < S32(mMenuItems.size()) ? mMenuItems[index].getPointer() : nullptr;
}

// ---- layout ------------------------------------------------------------------------------------

S32 MenuUserInterface::getYStart()
{
   if(getScreenId() == ScreenId::GameParamScreen)
      return 70;
   // Centres the rows in view, counted at size 1: 5 rows of 45 on a canvas 600 high start at (600
   // - 225) / 2 = 187. Drawing and the mouse's row lookup both start from this value, so they
   // agree.
   const S32 rows = std::min(mItemsPerPage, getMenuItemCount());
   S32 y = (gScreenInfo.getGameCanvasHeight() - (getTextSize(1) + getGap(1)) * rows) / 2;
   if(getScreenId() == ScreenId::MainMenuScreen)
      y += 40;
   return y;
}

void MenuUserInterface::updateFirstVisible()
{
   const S32 count = getMenuItemCount();
   if(count <= mItemsPerPage) {
      mFirstVisible = 0;
      return;
   }
   // Keyboard selection keeps one more row in view beyond the selected one, to show that the list
   // goes on. The mouse gets no margin, since the rows would then slide away under the pointer.
   const S32 margin = mSelectedWithMouse ? 0 : 1;
   if(mSelection < mFirstVisible + margin)
      mFirstVisible = mSelection - margin;
   // With 10 rows per page, the first at 0 and row 12 chosen by key, 12 > 8 gives 12 - 10 + 1 + 1
   // = 4, so rows 4 to 13 show.
   if(mSelection > mFirstVisible + mItemsPerPage - 1 - margin)
      mFirstVisible = mSelection - mItemsPerPage + 1 + margin;
   // At either end of the list there is no further row for the margin, so the page stops at the
   // end.
   mFirstVisible = std::clamp(mFirstVisible, 0, count - mItemsPerPage);
}

// ---- drawing -----------------------------------------------------------------------------------

void MenuUserInterface::render()
{
   const S32 canvasWidth = gScreenInfo.getGameCanvasWidth();
   const S32 canvasHeight = gScreenInfo.getGameCanvasHeight();

   // In-game menus float over the running game.
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      if(UserInterface *gameScreen = getUIManager()->getScreenById(ScreenId::GameScreen)) {
         gameScreen->render();
         dimUnderlyingScreen();
      }

   setColor(Colors::white);
   drawCenteredString(vertMargin, 30, mMenuTitle.c_str());
   setColor(mMenuSubtitleColor);
   drawCenteredString(vertMargin + 35, 18, mMenuSubtitle.c_str());

   if(mShowFooter)
      renderFooter();

   // Keyboard moves change only mSelection, so the page must catch up before any row is drawn.
   updateFirstVisible();
   const S32 count = getMenuItemCount();
   const S32 shown = std::min(mItemsPerPage, count - mFirstVisible);
   const S32 yStart = getYStart();
   S32 y = yStart;
   for(S32 i = 0; i < shown; i++) {
      // Row heights follow the items from the top of the list, as the layout counts them.
      const S32 size = mMenuItems[i]->getSize();
      const S32 textSize = getTextSize(size);
      const S32 gap = getGap(size);
      const S32 index = mFirstVisible + i;
      const bool selected = index == mSelection;
      if(selected)
         drawMenuItemHighlight(0, y - gap / 2 + 1, canvasWidth, y + textSize + gap / 2 - 1);
      mMenuItems[index]->render(canvasWidth / 2, y, textSize, selected);
      y += textSize + gap;
   }

   if(count > mItemsPerPage) {
      if(mFirstVisible > 0)
         renderArrow(yStart, true);
      if(mFirstVisible < count - mItemsPerPage)
         renderArrow(yStart + (getTextSize(1) + getGap(1)) * mItemsPerPage + 6, false);
   }

   if(MenuItem *item = getSelectedMenuItem()) {
      if(mShowEditHints) {
         setColor(Colors::green);
         const std::string hint = item->getEditHint();
         drawCenteredString(canvasHeight - vertMargin - 50, 15, hint.c_str());
      }
      setColor(Colors::yellow);
      drawCenteredString(canvasHeight - vertMargin - 70, 15, item->getHelp().c_str());
   }

   renderExtras();
}

void MenuUserInterface::renderArrow(S32 y, bool up)
{
   const F32 centre = F32(gScreenInfo.getGameCanvasWidth() / 2);
   const F32 base = F32(y - 12);
   const F32 tip = up ? F32(y - 32) : F32(y + 18);
   DrawBackend *backend = getDrawBackend();
   // The black fill comes first so that the blue outline lies over it.
   for(PrimitiveMode mode : {PrimitiveMode::Polygon, PrimitiveMode::LineLoop}) {
      setColor(mode == PrimitiveMode::Polygon ? Colors::black : Colors::blue);
      backend->begin(mode);
      backend->vertex(centre - 50, base);
      backend->vertex(centre + 50, base);
      backend->vertex(centre, tip);
      backend->end();
   }
}

void MenuUserInterface::renderFooter()
{
   const S32 canvasWidth = gScreenInfo.getGameCanvasWidth();
   const S32 y = gScreenInfo.getGameCanvasHeight() - vertMargin - 20;
   setColor(Colors::white);

   GameSettings *settings = getSettings();
   // Without settings the keyboard text is used.
   if(!settings || settings->getKeyBindings()->inputMode != InputModeJoystick) {
      drawCenteredString(y, 18, FooterText);
      return;
   }

   // Joystick mode: the controller's own buttons between the words.
   const S32 preset = getControllerInput().getCurrentPresetIndex();
   auto glyphWidth = [preset](InputCode code) { return S32(ControllerGlyphs::getButtonWidth(code, preset)); };
   const S32 space = getStringWidth(18, " ");
   const S32 width = glyphWidth(ButtonDPadUp) + glyphWidth(ButtonDPadDown) + glyphWidth(ButtonStart) +
                     glyphWidth(ButtonBack) + getStringWidth(18, "to choose |  to select |  exits menu");
   S32 x = canvasWidth / 2 - width / 2 - horizMargin;
   const F32 glyphY = F32(y + 4);

   ControllerGlyphs::drawButton(ButtonDPadUp, F32(x), glyphY, preset, false);
   x += glyphWidth(ButtonDPadUp) + space;
   ControllerGlyphs::drawButton(ButtonDPadDown, F32(x), glyphY, preset, false);
   x += glyphWidth(ButtonDPadDown) + space;
   // White is set again after each glyph, so the words don't depend on the colour the glyph
   // drawing leaves behind.
   setColor(Colors::white);
   drawString(x, y, 18, "to choose | ");
   x += getStringWidth(18, "to choose | ");
   ControllerGlyphs::drawButton(ButtonStart, F32(x), glyphY, preset, false);
   setColor(Colors::white);
   drawString(x + glyphWidth(ButtonStart), y, 18, "to select | ");
   x += glyphWidth(ButtonStart) + getStringWidth(18, "to select | ");
   ControllerGlyphs::drawButton(ButtonBack, F32(x + 4), glyphY, preset, false);
   setColor(Colors::white);
   drawString(x + glyphWidth(ButtonBack), y, 18, "exits menu");
}

// ---- activation and ticks ----------------------------------------------------------------------

void MenuUserInterface::onActivate()
{
   mSelection = 0;
   mFirstVisible = 0;
   shipInputBlocked = true;
}

// Unlike onActivate, keeps the selection and scroll position.
void MenuUserInterface::onReactivate()
{
   shipInputBlocked = true;
}

void MenuUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   mScrollTimer.update(timeDelta);
   // Picking again each tick keeps a long list scrolling while the pointer rests at an edge
   // without moving.
   if(mSelectedWithMouse)
      selectUnderMouse();
}

// ---- keys --------------------------------------------------------------------------------------

bool MenuUserInterface::onKeyDown(InputCode code, char ascii)
{
   // Each path from here returns true, so a key counts as used even when nothing in the menu
   // answers it.
   if(UserInterface::onKeyDown(code, ascii))
      return true;

   const S32 count = getMenuItemCount();
   if(count > mItemsPerPage && (code == MouseWheelDown || code == MouseWheelUp)) {
      // The wheel moves the page rather than the selection, which is then taken from the row now
      // under the pointer.
      mFirstVisible = std::clamp(mFirstVisible + (code == MouseWheelDown ? 1 : -1), 0, count - mItemsPerPage);
      mSelectedWithMouse = true;
      mSelection = getItemIndexUnderMouse();
      keepSelectionInView();
      return true;
   }

   if(code == KeyUnknown)
      return true;

   // Read before mKeyDown is set: a second key-down with no key-up between them counts as a
   // repeat, a first press does not.
   mRepeatMode = mKeyDown;
   mKeyDown = true;

   UIManager *manager = getUIManager();
   const S32 hostingPhase = manager->getHostingControl()->getHostingModePhase();
   // In these two phases Escape cancels hosting and other keys are swallowed before they reach an
   // item.
   if(hostingPhase == 1 || hostingPhase == 2) {
      if(code == KeyEscape)
         manager->getHostingControl()->cancelHosting();
      return true;
   }

   if(manager->wasMainMenuShown())
      manager->setFirstMainMenuFadePending(false);

   // The item is held while it works: its callback may rebuild this menu.
   RefPtr<MenuItem> item = getSelectedMenuItem();
   // The selected item comes before the shortcuts, so a letter typed into a text entry isn't taken
   // as another item's shortcut.
   bool handled = item && item->handleKey(code, ascii);
   if(!handled)
      handled = processShortcutKey(code, ascii);
   if(!handled)
      processMenuSpecificKeys(code, ascii);

   // Keyboard and controller input hides the pointer until the mouse moves again. The test needs
   // the mouse codes to form one unbroken range.
   if(!(code >= MouseLeft && code <= MouseWheelDown) && code != KeyEscape)
      setCursor(CursorKind::Blank);
   return true;
}

void MenuUserInterface::onKeyUp(InputCode code)
{
   (void)code;
   // The release of any key ends the repeat, not just that of the key being held.
   mRepeatMode = false;
   mKeyDown = false;
}

bool MenuUserInterface::processShortcutKey(InputCode code, char ascii)
{
   (void)ascii;
   for(S32 i = 0; i < getMenuItemCount(); i++) {
      RefPtr<MenuItem> item = mMenuItems[i];
      // The first match in list order wins. Items without a shortcut hold KeyUnknown, which
      // onKeyDown stops before it gets here; otherwise it would match them.
      if(item->getShortcutKey1() == code || item->getShortcutKey2() == code) {
         // Selected before it is activated, so the callback already finds this row selected.
         mSelection = i;
         item->activateByShortcut();
         mSelectedWithMouse = false;
         return true;
      }
   }
   return false;
}

void MenuUserInterface::moveSelection(S32 direction)
{
   const S32 count = getMenuItemCount();
   mSelectedWithMouse = false;
   mSelection += direction;
   const bool longList = count > mItemsPerPage;
   if(mSelection < 0) {
      // A held key stops at the end of a long list, without a sound, while a fresh press wraps. In
      // a list of 20 with 10 per page, Down on row 19 stays there when repeating and goes to 0
      // otherwise.
      if(longList && mRepeatMode) {
         mSelection = 0;
         return;
      }
      mSelection = count - 1;
   }
   else if(mSelection >= count) {
      if(longList && mRepeatMode) {
         mSelection = count - 1;
         return;
      }
      mSelection = 0;
   }
   playBoop();
}

bool MenuUserInterface::processMenuSpecificKeys(InputCode code, char ascii)
{
   // The item has already refused the raw code. The base class and the item now get another try
   // with the keyboard key that a controller button maps to.
   code = mapControllerToKeyboard(code);
   if(UserInterface::onKeyDown(code, ascii))
      return true;

   RefPtr<MenuItem> item = getSelectedMenuItem();
   if(code == KeyLeft || code == KeyRight || code == MouseLeft || code == MouseRight) {
      if(item)
         item->handleKey(code, ascii);
      playBoop();
   }
   else if(code == KeyEnter || code == KeySpace) {
      playBoop();
      mSelectedWithMouse = false;
      if(item) {
         item->handleKey(code, ascii);
         // Asked after the item has worked; the reference held here keeps it valid even if its
         // callback cleared the menu.
         if(item->advancesOnEnter())
            moveSelection(1);
      }
   }
   else if(code == KeyEscape) {
      playBoop();
      onEscape();
   }
   else if(code == KeyUp || (code == KeyTab && isOnlyModifierDown(KeyShift)))
      moveSelection(-1);
   else if(code == KeyDown || code == KeyTab)
      moveSelection(1);
   else
      return false;
   return true;
}

// ---- the mouse ---------------------------------------------------------------------------------

S32 MenuUserInterface::getItemIndexUnderMouse()
{
   const S32 mouseY = S32(gScreenInfo.getMousePos().y);
   const S32 yStart = getYStart();
   if(mouseY <= yStart)
      return mFirstVisible;
   const S32 count = getMenuItemCount();
   S32 rowStart = yStart;
   // Each gap is split between its neighbours. With text 30, gap 15 and a start of 100, row 0 ends
   // at 137, so a pointer at 140 is on row 1, whose text starts at 145.
   for(S32 i = 0; i < count - 1; i++) {
      const S32 size = mMenuItems[i]->getSize();
      const S32 rowEnd = rowStart + getGap(size) / 2 + getTextSize(size);
      if(rowEnd > mouseY)
         return mFirstVisible + i;
      rowStart += getTextSize(size) + getGap(size);
   }
   // The count isn't limited to the page, so the result may lie past the page or the list.
   // keepSelectionInView must run before it is used as an index.
   return mFirstVisible + count - 1;
}

// Brings a selection picked by mouse back onto the page, scrolling at most one row per call and
// only once the timer has run out.
void MenuUserInterface::keepSelectionInView()
{
   const S32 count = getMenuItemCount();
   if(count > mItemsPerPage) {
      if(mSelection <= mFirstVisible) {
         if(mScrollTimer.getCurrent() == 0 && mFirstVisible > 0) {
            mFirstVisible--;
            mScrollTimer.reset(ScrollRepeatMs);
         }
         mSelection = mFirstVisible;
      }
      else if(mSelection > mFirstVisible + mItemsPerPage - 1) {
         // With 10 rows per page, the first at 3 and 17 picked, the page moves to 4 and the
         // selection becomes 13. Until the timer ends, further calls only hold the selection on
         // the last row.
         if(mScrollTimer.getCurrent() == 0 && mFirstVisible < count - mItemsPerPage) {
            mFirstVisible++;
            mScrollTimer.reset(ScrollRepeatMs);
         }
         mSelection = mFirstVisible + mItemsPerPage - 1;
      }
      else
         mScrollTimer.clear();
   }
   if(mSelection < 0) {
      mSelection = 0;
      mFirstVisible = 0;
   }
   else if(mSelection > count - 1) {
      // An empty list ends with both values at 0.
      mSelection = std::max(count - 1, 0);
      mFirstVisible = std::max(count - mItemsPerPage, 0);
   }
}

void MenuUserInterface::selectUnderMouse()
{
   mSelection = getItemIndexUnderMouse();
   keepSelectionInView();
}

void MenuUserInterface::onMouseMoved()
{
   // One move is dropped whole, before the base class hears of it or the mouse takes over the
   // selection.
   if(mIgnoreNextMouseMove) {
      mIgnoreNextMouseMove = false;
      return;
   }
   UserInterface::onMouseMoved();
   if(getUIManager()->getHostingControl()->getHostingModePhase() == 1)
      return;
   mSelectedWithMouse = true;
   setCursor(CursorKind::Arrow);
   selectUnderMouse();
}

}  // namespace Orv
