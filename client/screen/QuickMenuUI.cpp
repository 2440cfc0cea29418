/*
 * Lays out, draws and closes a boxed menu floating over the screen beneath it on the back-stack.
 * Each frame render() draws that screen, takes the box from computeLayout() and records the first
 * row's y, which the mouse handling needs. Opening resets that y to -1, so picking other rows
 * needs a drawn frame first. Confirming leaves the menu before applyChanges() runs; Esc leaves
 * without it.
 */
#include "client/screen/QuickMenuUI.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

QuickMenuUI::QuickMenuUI(UIManager *manager) : MenuUserInterface(manager)
{
   // Virtual calls made while the base is being constructed cannot reach this override, so it is
   // run here by name.
   QuickMenuUI::initialize();
}

void QuickMenuUI::initialize()
{
   MenuUserInterface::initialize();
   mFirstRowY = -1;
}

void QuickMenuUI::onActivate()
{
   MenuUserInterface::onActivate();
   // A menu opened again is laid out afresh: until then the mouse picks the first item.
   mFirstRowY = -1;
}

S32 QuickMenuUI::getItemIndexUnderMouse()
{
   if(mFirstRowY < 0)
      return 0;
   return MenuUserInterface::getItemIndexUnderMouse();
}

void QuickMenuUI::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

QuickMenuUI::Layout QuickMenuUI::computeLayout() const
{
   const F32 canvasWidth = F32(gScreenInfo.getGameCanvasWidth());
   const F32 canvasHeight = F32(gScreenInfo.getGameCanvasHeight());

   S32 width = getStringWidth(TitleSize, getTitle().c_str());
   S32 itemsHeight = 0;
   // Rows take text size plus gap, the same step render() uses. Three small items give 3 * (12 +
   // 6) = 54, so the box runs from 76 above the anchor to 10 below it.
   for(const RefPtr<MenuItem> &item : mMenuItems) {
      const S32 size = getTextSize(item->getSize());
      width = std::max(width, item->getWidth(size));
      itemsHeight += size + getGap(item->getSize());
   }

   Layout box;
   box.left = mAnchorX - F32(width) / 2 - 8;
   box.right = mAnchorX + F32(width) / 2 + 8;
   box.top = mAnchorY - 6 - TitleSize - F32(itemsHeight) - 4;
   box.bottom = mAnchorY + 10;

   // The whole box is shifted, never shrunk: with left at -20 everything, help text included,
   // moves right by 20.
   F32 dx = 0, dy = 0;
   if(box.left < 0)
      dx = -box.left;
   else if(box.right > canvasWidth)
      dx = canvasWidth - box.right;
   if(box.top < 0)
      dy = -box.top;
   else if(box.bottom > canvasHeight)
      dy = canvasHeight - box.bottom;
   box.left += dx;
   box.right += dx;
   box.top += dy;
   box.bottom += dy;
   box.titleY = box.top + 4;

   // The help text is centred under the box, but kept on the canvas when it is wider.
   const F32 centreX = mAnchorX + dx;
   box.helpX = centreX;
   if(MenuItem *item = getSelectedMenuItem()) {
      const F32 helpWidth = F32(getStringWidth(HelpSize, item->getHelp().c_str()));
      if(centreX - helpWidth / 2 < 0)
         box.helpX = helpWidth / 2;
      else if(centreX + helpWidth / 2 > canvasWidth)
         box.helpX = canvasWidth - helpWidth / 2;
   }
   // On a 600 high canvas a bottom of 576 still leaves room (576 + 4 + 20 = 600); at 577 the help
   // goes 30 above the top.
   if(box.bottom + 4 + HelpSize <= canvasHeight)
      box.helpY = box.bottom + 4;
   else
      box.helpY = box.top - HelpSize - 6 - 4;
   return box;
}

void QuickMenuUI::render()
{
   // The screen this menu floats over (the editor) first.
   UIManager *manager = getUIManager();
   // Comparing with this keeps render() from calling itself without end when this menu is itself
   // on top of the back-stack.
   if(!manager->getBackStack().empty() && manager->getBackStack().back() != this)
      manager->getBackStack().back()->render();

   const Layout box = computeLayout();
   mLastLayout = box;
   drawFilledRect(S32(box.left), S32(box.top), S32(box.right), S32(box.bottom), Color(0.1f, 0.1f, 0.1f),
                  Color(0.5f, 0.5f, 0.5f));

   const S32 centreX = S32((box.left + box.right) / 2);
   setColor(Colors::red);
   drawCenteredString(centreX, S32(box.titleY), TitleSize, getTitle().c_str());

   mFirstRowY = S32(box.titleY) + TitleSize + 6 + 2;
   S32 y = mFirstRowY;
   const S32 count = getMenuItemCount();
   for(S32 i = 0; i < count; i++) {
      MenuItem *item = mMenuItems[i].getPointer();
      const S32 size = getTextSize(item->getSize());
      const bool last = i == count - 1;
      // computeLayout() does not count these 5 pixels; they come out of the space at the bottom.
      // With three small items the last highlight ends 82 below the top of a box 86 high.
      if(last)
         y += 5;
      const bool selected = i == mSelection;
      if(selected)
         drawMenuItemHighlight(S32(box.left) + 3, y - (last ? 2 : 0), S32(box.right) - 4, y + size + 5);
      item->render(centreX, y, size, selected);
      y += size + getGap(item->getSize());
   }

   if(MenuItem *item = getSelectedMenuItem()) {
      setColor(Colors::green);
      drawCenteredString(S32(box.helpX), S32(box.helpY), HelpSize, item->getHelp().c_str());
   }
}

void QuickMenuUI::onDisplayModeChange()
{
   UIManager *manager = getUIManager();
   if(!manager->getBackStack().empty() && manager->getBackStack().back() != this)
      manager->getBackStack().back()->onDisplayModeChange();
   const S32 oldWidth = gScreenInfo.getPrevCanvasWidth();
   const S32 oldHeight = gScreenInfo.getPrevCanvasHeight();
   // Keeps the anchor at the same relative place: x 400 on an 800 wide canvas becomes 500 on 1000.
   // A previous size of 0 leaves it unchanged, avoiding a division by zero.
   if(oldWidth > 0)
      mAnchorX *= F32(gScreenInfo.getGameCanvasWidth()) / F32(oldWidth);
   if(oldHeight > 0)
      mAnchorY *= F32(gScreenInfo.getGameCanvasHeight()) / F32(oldHeight);
}

void QuickMenuUI::addSaveAndQuitMenuItem(QuickMenuUI *menu)
{
   addSaveAndQuitMenuItem(menu, "Save and quit", "Saves and quits");
}

void QuickMenuUI::addSaveAndQuitMenuItem(QuickMenuUI *menu, const std::string &text, const std::string &help)
{
   MenuItem *item = new MenuItem(
      text, [menu](ClientGame *, U32) { saveAndQuitCallback(menu); }, help, KeyUnknown, KeyUnknown);
   item->setSize(0);
   menu->addMenuItem(item);
}

void QuickMenuUI::saveAndQuitCallback(QuickMenuUI *menu)
{
   if(!menu)
      return;
   // Back to the screen below first: what applying opens (a message box) goes over that screen,
   // not under this menu.
   menu->getUIManager()->returnToPreviousScreen();
   // Runs after the menu has been left, so the object must still exist once
   // returnToPreviousScreen() is done.
   menu->applyChanges();
}

}  // namespace Orv
