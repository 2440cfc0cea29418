/*
 * Holds the table of held codes and answers questions about it; the free functions pass their
 * calls to one shared instance. A code outside the table is dropped on writing and reads as up.
 * The combination text and the modifier test walk the same five-entry list.
 */
#include "client/input/KeyState.h"

namespace Orv {

namespace {

// The modifiers in the order combination texts name them.
const InputCode ModifierOrder[] = {KeyCtrl, KeyAlt, KeyShift, KeyMeta, KeySuper};

}  // namespace

bool KeyState::isKeyDown(InputCode code) const
{
   return code >= 0 && code < TableSize && mDown[code];
}

void KeyState::setKeyDown(InputCode code, bool down)
{
   if(code >= 0 && code < TableSize)
      mDown[code] = down;
}

std::string KeyState::getKeyComboText(InputCode code) const
{
   if(isModifierCode(code))
      return std::string();
   std::string text;
   for(InputCode modifier : ModifierOrder)
      if(isKeyDown(modifier))
         text += getInputCodeName(modifier) + "+";
   return text + getInputCodeName(code);
}

bool KeyState::isOnlyModifierDown(InputCode modifier) const
{
   // Another held modifier ends the loop early, so this count reaches 1 at most. With Ctrl alone
   // held, KeyCtrl gives true, KeyNone false.
   S32 held = 0;
   for(InputCode m : ModifierOrder) {
      if(!isKeyDown(m))
         continue;
      if(m != modifier)
         return false;
      held++;
   }
   return modifier == KeyNone || held == 1;
}

KeyState &getKeyState()
{
   static KeyState state;
   return state;
}

bool isKeyDown(InputCode code)
{
   return getKeyState().isKeyDown(code);
}

void setKeyDown(InputCode code, bool down)
{
   getKeyState().setKeyDown(code, down);
}

std::string getKeyComboText(InputCode code)
{
   return getKeyState().getKeyComboText(code);
}

bool isOnlyModifierDown(InputCode modifier)
{
   return getKeyState().isOnlyModifierDown(modifier);
}

}  // namespace Orv
