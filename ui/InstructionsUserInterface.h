// The game's instructions: fourteen pages (the controls with the player's own bindings, loadouts,
// modules, pictures of the projectiles and objects, the scoreboard's indicators and badges, the
// chat commands by permission and the scripting console), turned with the arrow keys and left
// with Esc or the help key.
#pragma once

#include "client/screen/UserInterface.h"

namespace Orv {

/// What both instruction screens share: the frame of every page and the keys that turn them.
class AbstractInstructionsUserInterface : public UserInterface {
public:
   using UserInterface::UserInterface;

   /// Left, Up and DPad Up or Left: the previous page (from the first to the last); Right, Down,
   /// Enter, Space and DPad Down or Right: the next page; the help key, Esc and Back: the
   /// previous screen. Every key counts as handled.
   bool onKeyDown(InputCode code, char ascii) override;

   virtual S32 getPageCount() const = 0;
   /// The first page's number (0 on the game's screen, 1 on the editor's).
   virtual S32 getFirstPage() const = 0;
   S32 getPage() const { return mCurPage; }
   void setPage(S32 page) { mCurPage = page; }
   void nextPage();
   void prevPage();

   static const char *const FooterText;

protected:
   /// The title, page number, footer and the two grey lines.
   void renderPageFrame(const char *pageName, const Color &titleColor, S32 pageNumberX, S32 shownPage) const;

   S32 mCurPage = 0;
};

class InstructionsUserInterface : public AbstractInstructionsUserInterface {
public:
   static constexpr S32 PageCount = 14;

   explicit InstructionsUserInterface(UIManager *manager);

   void onActivate() override;
   void render() override;
   S32 getPageCount() const override { return PageCount; }
   S32 getFirstPage() const override { return 0; }

   static const char *getPageName(S32 page);
   /// Turns to the page when there is one of that number.
   void showPage(S32 page) override;
   /// The controls page's rows drawn for the current bindings (the number of the move rows
   /// changes with the arrow keys).
   S32 getControlRowCount() const;

private:
   void renderControls() const;
   void renderLoadouts() const;
   void renderModules() const;
   void renderObjects(S32 firstEntry) const;
   void renderIndicators() const;
   void renderCommands(S32 category) const;
   /// Whether the ship's four movement keys are the arrow keys.
   bool shipKeysAreArrows() const;

   S32 mCol1, mCol2, mCol3, mCol4;
};

}  // namespace Orv
