// The credits' effects: CreditsFX is one effect of the credits screen (updated and drawn while
// active); CreditsScroller, the only kind, scrolls the credit lines upwards under the logo, 125
// pixels a second, and starts them again from below once they have passed.
#pragma once

#include "core/BasicTypes.h"

#include <vector>

namespace Orv {

class CreditsFX {
public:
   virtual ~CreditsFX() = default;
   virtual void updateFX(U32 timeDelta) = 0;
   virtual void render() = 0;

   bool isActive() const { return mActive; }
   void setActive(bool active) { mActive = active; }

private:
   bool mActive = false;
};

class CreditsScroller : public CreditsFX {
public:
   static constexpr F32 LineHeight = 45;
   static constexpr F32 SectionGap = 100;
   static constexpr F32 PixelsPerMs = 0.125f;

   struct Section {
      std::vector<const char *> lines;
      F32 y;
   };

   /// The sections of the credit lines, the first starting at the canvas height.
   CreditsScroller();

   void updateFX(U32 timeDelta) override;
   void render() override;

   const std::vector<Section> &getSections() const { return mSections; }
   F32 getTotalHeight() const { return mTotalHeight; }

   /// The credit lines: "-" ends a section, "" the list.
   static const char *const CreditLines[];

private:
   std::vector<Section> mSections;
   F32 mTotalHeight = 0;
};

}  // namespace Orv
