// A message screen standing in for a screen this build does not have yet (the server browser,
// the host menu, the editor ...): it carries that screen's id, so that navigation treats it as
// that screen, and says what is missing; any key returns to where the player came from.
#pragma once

#include "client/screen/ErrorMessageUserInterface.h"

#include <string>

namespace Orv {

class MissingScreenUserInterface : public ErrorMessageUserInterface {
public:
   /// what: the screen's name as a player knows it ("The server browser").
   MissingScreenUserInterface(UIManager *manager, ScreenId id, const std::string &what);

   void reset() override;
   /// The texts are set again at every activation (the error screen's texts are its own).
   void onActivate() override { reset(); }

   const std::string &getWhat() const { return mWhat; }

private:
   std::string mWhat;
};

}  // namespace Orv
