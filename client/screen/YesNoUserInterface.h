// A boxed question answered with Y or N: each answer runs its callback, which decides where the
// player goes next; without a callback the answer returns to the previous screen, and so does Esc.
#pragma once

#include "client/screen/AbstractMessageUserInterface.h"

#include <functional>

namespace Orv {

class YesNoUserInterface : public AbstractMessageUserInterface {
public:
   using Callback = std::function<void(ClientGame *game)>;

   explicit YesNoUserInterface(UIManager *manager);

   /// Style 0, "YES OR NO", "Press [Y] or [N]", no lines, no callbacks.
   void reset() override;
   bool onKeyDown(InputCode code, char ascii) override;

   void setYesCallback(Callback callback) { mYesCallback = std::move(callback); }
   void setNoCallback(Callback callback) { mNoCallback = std::move(callback); }

private:
   Callback mYesCallback;
   Callback mNoCallback;
};

}  // namespace Orv
