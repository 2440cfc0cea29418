// The variants' editor items (the game-parameter menu of the level editor), made in one form.
#pragma once

#include "gametypes/GameType.h"

#include <string>

namespace Orv {

/// A counter (or a time counter, by kind) with its label, value, step, range, units, the text at
/// its minimum (a time counter's at zero) and help.
inline GameParameterItem makeCounterItem(GameParameterItem::Kind kind, const std::string &key, const char *label,
                                         Wexor::S32 value, Wexor::S32 step, Wexor::S32 minValue, Wexor::S32 maxValue,
                                         const char *units, const char *zeroText, const char *help)
{
   GameParameterItem item;
   item.kind = kind;
   item.key = key;
   item.label = label;
   item.value = value;
   item.step = step;
   item.minValue = minValue;
   item.maxValue = maxValue;
   item.units = units;
   item.zeroText = zeroText;
   item.helpText = help;
   return item;
}

}  // namespace Orv
