// Puts the script host behind the seams the lower floors call: the level-generator runner and the
// script events (and, with the robots, the robot list). The program installs it once at start;
// tests install and remove it around themselves.
#pragma once

namespace Orv {

class ScriptHost {
public:
   /// Installs the script host's implementations of the seams.
   static void install();
   /// Restores the seams' do-nothing bases.
   static void uninstall();
};

}  // namespace Orv
