// A small floating menu drawn next to what it edits, over the screen below it (the level editor):
// the base of the editor's attribute menu and of the plug-in argument menu. The box is laid out
// around an anchor point in canvas coordinates (its bottom 10 pixels below the anchor, the title in
// red at its top, the items in small text), kept on the canvas, with the selected item's help text
// in green below it (above it when there is no room below). The last item is the one that applies
// the menu ("Save and quit", addSaveAndQuitMenuItem): it returns to the previous screen and applies
// (applyChanges). Esc returns without applying.
//
// Until the menu has been drawn once after it opened, the mouse selects the first item.
#pragma once

#include "client/screen/MenuUserInterface.h"

#include <string>

namespace Orv {

class QuickMenuUI : public MenuUserInterface {
public:
   explicit QuickMenuUI(UIManager *manager);

   // ---- the menu's operations -----------------------------------------------------------------
   void render() override;
   /// The screen below adapts first; then the anchor is scaled by the new canvas size over the
   /// previous one.
   void onDisplayModeChange() override;
   /// The menu base's, and the first-row y forgotten (-1).
   void initialize() override;
   /// The first row's y as drawn last (-1 before the first frame).
   S32 getYStart() override { return mFirstRowY; }
   /// 20 for normal items, 12 for small ones.
   S32 getTextSize(S32 itemSize) const override { return itemSize == 1 ? 20 : 12; }
   S32 getGap(S32 itemSize) const override { return (void)itemSize, 6; }
   /// 0 until the menu has been drawn, else the menu's rule.
   S32 getItemIndexUnderMouse() override;
   /// Back to the previous screen, nothing applied.
   void onEscape() override;
   void onActivate() override;

   /// The title drawn at the top of the box.
   virtual std::string getTitle() const = 0;
   /// What the applying item does before the menu closes.
   virtual void applyChanges() = 0;

   // ---- building ------------------------------------------------------------------------------
   /// The applying item, last: "Save and quit" / "Saves and quits", small, no shortcut keys.
   static void addSaveAndQuitMenuItem(QuickMenuUI *menu);
   static void addSaveAndQuitMenuItem(QuickMenuUI *menu, const std::string &text, const std::string &help);
   /// The applying item's work: back to the previous screen, then applyChanges.
   static void saveAndQuitCallback(QuickMenuUI *menu);

   void setAnchor(F32 x, F32 y)
   {
      mAnchorX = x;
      mAnchorY = y;
   }
   F32 getAnchorX() const { return mAnchorX; }
   F32 getAnchorY() const { return mAnchorY; }

   /// The box as drawn last (canvas coordinates), and where the help text went.
   struct Layout {
      F32 left = 0, right = 0, top = 0, bottom = 0;
      F32 titleY = 0;
      F32 helpX = 0, helpY = 0;  ///< centre and top of the help text
   };
   /// The box for the anchor, the title and the items now, kept on the canvas.
   Layout computeLayout() const;
   const Layout &getLastLayout() const { return mLastLayout; }

   static constexpr S32 TitleSize = 12;
   static constexpr S32 HelpSize = 20;

private:
   F32 mAnchorX = 0;
   F32 mAnchorY = 0;
   S32 mFirstRowY = -1;
   Layout mLastLayout;
};

}  // namespace Orv
