// The screen any part of the client fills and opens when something went wrong (a refused
// connection, a failed upload, an outdated version, an editor error): any key returns to the
// screen it was opened from.
#pragma once

#include "client/screen/AbstractMessageUserInterface.h"

namespace Orv {

class ErrorMessageUserInterface : public AbstractMessageUserInterface {
public:
   explicit ErrorMessageUserInterface(UIManager *manager);

   /// Style 0, "WE HAVE A PROBLEM", "Hit any key to continue", no lines.
   void reset() override;
   /// The default keys first; any other key returns to the previous screen.
   bool onKeyDown(InputCode code, char ascii) override;
};

}  // namespace Orv
