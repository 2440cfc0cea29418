// A screen showing a vertical list of menu items under a title: the base of the main, options,
// name, host, in-game, level, player and team menus, the editor's menus and the parameter and
// attribute menus. It owns the list (one share of each item), keeps the selection and the scroll
// position, lays the list out on the canvas (rows of 41 pixels, ten to a page on 800 x 600),
// routes keys to the selected item, then to the shortcuts, then to the menu's own keys, follows
// the mouse and draws.
//
// A derived menu fills the list (usually in onActivate) with items whose callbacks do the work,
// and decides in onEscape where Esc leads.
#pragma once

#include "client/screen/MenuItem.h"
#include "client/screen/UserInterface.h"
#include "core/Timer.h"
#include "net/Object.h"

#include <string>
#include <vector>

namespace Orv {

class MenuUserInterface : public UserInterface {
public:
   explicit MenuUserInterface(UIManager *manager);
   MenuUserInterface(UIManager *manager, const std::string &title);
   ~MenuUserInterface() override;

   // ---- the menu's own operations (virtual, in this order) ------------------------------------
   /// Drawn last in render.
   virtual void renderExtras() {}
   /// Id GenericMenuScreen, title "Menu:", no subtitle, selection and scroll at the top, footer
   /// and edit hints shown; computes the rows a page holds.
   virtual void initialize();
   /// The y of the first row: 70 on the game-parameter menu, otherwise the list centred (40
   /// lower on the main menu).
   virtual S32 getYStart();
   /// 23 for normal items (size 1), 15 for small ones.
   virtual S32 getTextSize(S32 itemSize) const { return itemSize == 1 ? 23 : 15; }
   virtual S32 getGap(S32 itemSize) const { return (void)itemSize, 18; }
   /// The first item with the code as a shortcut is selected and activated.
   virtual bool processShortcutKey(InputCode code, char ascii);
   /// Arrows, Tab, Enter, Space, Esc and the mouse buttons (controller buttons as their keyboard
   /// twins).
   virtual bool processMenuSpecificKeys(InputCode code, char ascii);
   /// The row under the pointer (may lie past the page or the list: callers clamp).
   virtual S32 getItemIndexUnderMouse();
   virtual void onEscape() {}

   // ---- the screen ----------------------------------------------------------------------------
   void render() override;
   void idle(U32 timeDelta) override;
   void onActivate() override;
   void onReactivate() override;
   /// Always handled.
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override;
   void onMouseMoved() override;

   // ---- the list ------------------------------------------------------------------------------
   /// Appends the item and makes this menu its parent.
   void addMenuItem(MenuItem *item);
   template <class T> void addMenuItem(const Wexor::RefPtr<T> &item) { addMenuItem(static_cast<MenuItem *>(item.getPointer())); }
   void clearMenuItems();
   /// By display text, ascending, ignoring case.
   void sortMenuItems();
   S32 getMenuItemCount() const { return S32(mMenuItems.size()); }
   MenuItem *getMenuItem(S32 index) const;
   MenuItem *getSelectedMenuItem() const { return getMenuItem(mSelection); }

   S32 getSelectedIndex() const { return mSelection; }
   void setSelectedIndex(S32 index) { mSelection = index; }
   S32 getFirstVisible() const { return mFirstVisible; }
   void setFirstVisible(S32 index) { mFirstVisible = index; }
   S32 getItemsPerPage() const { return mItemsPerPage; }
   bool isSelectedWithMouse() const { return mSelectedWithMouse; }
   void setIgnoreNextMouseMove(bool ignore) { mIgnoreNextMouseMove = ignore; }

   const std::string &getTitle() const { return mMenuTitle; }
   void setTitle(const std::string &title) { mMenuTitle = title; }
   const std::string &getSubtitle() const { return mMenuSubtitle; }
   void setSubtitle(const std::string &subtitle) { mMenuSubtitle = subtitle; }
   void setSubtitleColor(const Color &color) { mMenuSubtitleColor = color; }
   void setShowFooter(bool show) { mShowFooter = show; }
   void setShowEditHints(bool show) { mShowEditHints = show; }

   /// The footer's keyboard text.
   static const char *const FooterText;

protected:
   /// The scroll position that keeps the selection inside the page (recomputed every frame).
   void updateFirstVisible();
   /// After the pointer moved, and every tick while the mouse chose: the row under the pointer
   /// is selected, and resting on the first visible row or anywhere below the last one scrolls
   /// one row every 100 ms.
   void selectUnderMouse();
   void keepSelectionInView();
   /// Up (-1) or down (+1), round the list except while a key repeats on a list longer than a
   /// page; the click unless the selection stayed at an end.
   void moveSelection(S32 direction);
   void renderFooter();
   void renderArrow(S32 y, bool up);

   std::vector<Wexor::RefPtr<MenuItem>> mMenuItems;
   Timer mScrollTimer;
   bool mRepeatMode = false;
   bool mKeyDown = false;
   S32 mItemsPerPage = 10;
   S32 mFirstVisible = 0;
   bool mShowFooter = true;
   bool mShowEditHints = true;
   bool mIgnoreNextMouseMove = false;
   bool mSelectedWithMouse = false;
   std::string mMenuTitle = "Menu:";
   std::string mMenuSubtitle;
   Color mMenuSubtitleColor = Colors::white;
   S32 mSelection = 0;
};

}  // namespace Orv
