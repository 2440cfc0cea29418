// The quick-chat menu: its tree walk, its drawing and its keys.
#include "client/game/QuickChatHelper.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "config/QuickChatEntry.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"

namespace Orv {

namespace {

const Color TeamColor(0, 1, 0);
const Color GlobalColor(0.9f, 0.9f, 0.9f);
const Color MenuRed(1, 0, 0);

/// The index after the entry's subtree: the first later entry that is not deeper than it.
S32 subtreeEnd(S32 index)
{
   const S32 count = S32(quickChatEntries.size());
   const S32 depth = quickChatEntries[size_t(index)].depth;
   S32 end = index + 1;
   while(end < count && quickChatEntries[size_t(end)].depth > depth)
      end++;
   return end;
}

}  // namespace

// An index outside the list gives no children. For depths 0, 1, 2, 2, 1 the children of 0 are 1
// and 4; the entries at depth 2 are passed over as grandchildren.
std::vector<S32> QuickChatHelper::getChildren(S32 index)
{
   std::vector<S32> children;
   if(index < 0 || index >= S32(quickChatEntries.size()))
      return children;
   const S32 depth = quickChatEntries[size_t(index)].depth;
   const S32 end = subtreeEnd(index);
   for(S32 i = index + 1; i < end; i++)
      if(quickChatEntries[size_t(i)].depth == depth + 1)
         children.push_back(i);
   return children;
}

void QuickChatHelper::render()
{
   const S32 margin = UserInterface::horizMargin;
   if(quickChatEntries.empty()) {
      setColor(1, 0.5f, 0.5f);
      UserInterface::drawCenteredString(180, 15, "Quick Chat messages improperly configured.  Please see plaxor.ini.");
      return;
   }

   // The list holds each level in descending order: walked backwards it reads ascending.
   const bool joystick = inJoystickMode();
   const bool keys = showsKeys();
   std::vector<S32> children = getChildren(mCurrentIndex);
   std::vector<S32> shown;
   for(auto i = children.rbegin(); i != children.rend(); ++i)
      if(!joystick || keys || quickChatEntries[size_t(*i)].buttonCode != KeyUnknown)
         shown.push_back(*i);

   drawMenuBorderLine(180, MenuRed);
   setColor(MenuRed);
   UserInterface::drawString(margin, 180, 15, "QuickChat menu");

   const S32 preset = getControllerInput().getCurrentPresetIndex();
   const bool atRoot = mCurrentIndex == 0;
   S32 y = 205;
   for(S32 index : shown) {
      const QuickChatEntry &entry = quickChatEntries[size_t(index)];
      const bool rootMessage = atRoot && entry.isMessage;
      // The button goes at x and the key 30 to its right, while captions start at a fixed place
      // whichever of the two is drawn. Messages directly under the root are indented by a further
      // 20.
      S32 x = keys ? margin : margin + 20;
      if(rootMessage)
         x += 20;
      if(joystick && entry.buttonCode != KeyUnknown)
         ControllerGlyphs::drawButton(entry.buttonCode, F32(x), F32(y), preset, false);
      const Color &color = entry.toTeam ? TeamColor : GlobalColor;
      setColor(color);
      if(keys)
         ControllerGlyphs::drawButton(entry.keyCode, F32(x + 30), F32(y), preset, false);
      // Set again so that the caption's colour doesn't depend on what drawing the key glyph leaves
      // behind.
      setColor(color);
      UserInterface::drawString(rootMessage ? margin + 70 : margin + 50, y, 15, entry.caption.c_str());
      y += 22;
   }

   if(shown.empty()) {
      setColor(MenuRed);
      UserInterface::drawString(margin, y, 15, "No messages here (misconfiguration?)");
      y += 22;
   }

   setColor(TeamColor);
   UserInterface::drawString(margin + 20, y, 11, "Team Message");
   setColor(GlobalColor);
   // The trailing blank in the measured text makes the gap between the two legends.
   UserInterface::drawString(margin + 20 + UserInterface::getStringWidth(11, "Team Message "), y, 11, "Global Message");

   // Everything below the list follows y: with three entries y ends at 271, the border lies at 266
   // and the cancel text at 291.
   drawMenuBorderLine(y - 5, MenuRed);
   drawMenuCancelText(y + 20, MenuRed);
}

bool QuickChatHelper::handleKey(InputCode code)
{
   if(HelperMenu::handleKey(code))
      return true;
   if(quickChatEntries.empty() || !isPressableCode(code))
      return false;  // a key the code space does not know never matches a keyboard-only entry

   S32 chosen = -1;
   // The first match in list order wins when two siblings share a key. Keyboard keys and
   // controller buttons are both compared, whichever of them the menu is showing.
   for(S32 child : getChildren(mCurrentIndex)) {
      const QuickChatEntry &entry = quickChatEntries[size_t(child)];
      if(entry.keyCode == code || entry.buttonCode == code) {
         chosen = child;
         break;
      }
   }
   if(chosen < 0)
      return false;

   // Set for messages as well as groups; onOpen puts it back to the root.
   mCurrentIndex = chosen;
   UserInterface::playBoop();
   // Since the list is depth-first, an entry has children exactly when the one after it is deeper.
   // The size test makes the last entry a message.
   if(size_t(chosen) + 1 < quickChatEntries.size() &&
      quickChatEntries[size_t(chosen) + 1].depth > quickChatEntries[size_t(chosen)].depth)
      return true;  // a group: its messages are shown

   // Copied: closing the menu may run code that rebuilds the list.
   const QuickChatEntry entry = quickChatEntries[size_t(chosen)];
   close();
   if(entry.isCommand)
      getScreen()->runCommand(entry.message);
   else if(GameType *gameType = getGameType(getGame()))
      gameType->c2sSendChatSTE(!entry.toTeam, Wexor::StringTableEntry(entry.message));
   return true;
}

}  // namespace Orv
