// The text form of a loadout, as the settings file keeps the loadout presets: the two module
// names, then the three weapon names, joined by commas ("Turbo,Shield,Phaser,Mine,Burst"). The
// names belong to the ship's module and weapon tables, which live above this floor: the ship
// classes install their form when the program starts. Without one nothing parses and nothing is
// written, so stored presets stay in the file as they are.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

class LoadoutTextForm {
public:
   virtual ~LoadoutTextForm() = default;

   /// Five names (matched ignoring letter case) into five indices; false, with an empty list,
   /// when the text is not a loadout. A non-empty text that does not parse is logged.
   virtual bool parse(const std::string &text, std::vector<U8> &loadout) const;
   /// The names joined by commas; "" for anything that is not a loadout.
   virtual std::string format(const std::vector<U8> &loadout) const;

   /// The installed form (one that parses nothing when none is installed).
   static const LoadoutTextForm &get();
   /// Installs a form that lives for the whole program; null goes back to the empty one.
   static void install(const LoadoutTextForm *form);
};

}  // namespace Orv
