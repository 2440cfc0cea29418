// The credits: the splash first, then the credit lines scrolling under the logo until a key is
// pressed. A key during the splash leaves the credits out.
#pragma once

#include "client/screen/UserInterface.h"
#include "ui/CreditsScroller.h"

#include <memory>
#include <vector>

namespace Orv {

class CreditsUserInterface : public UserInterface {
public:
   explicit CreditsUserInterface(UIManager *manager);

   /// Plays the splash in front and adds one more scroller (one of the effects is made active).
   void onActivate() override;
   /// The splash has ended: skipped, the credits are left out too.
   void onReactivate() override;
   void idle(U32 timeDelta) override;
   void render() override;
   /// Any key not taken by the default handling leaves.
   bool onKeyDown(InputCode code, char ascii) override;

   const std::vector<std::unique_ptr<CreditsFX>> &getEffects() const { return mFxList; }

private:
   std::vector<std::unique_ptr<CreditsFX>> mFxList;
};

}  // namespace Orv
