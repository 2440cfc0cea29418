// An object presentation that writes one line for each drawing, effect and sound call the tests
// look at, and installs itself while it lives.
#pragma once

#include "core/ObjectPresentation.h"
#include "core/StringUtils.h"

#include <string>
#include <vector>

namespace Orv {

class RecordingPresentation : public ObjectPresentation {
public:
   RecordingPresentation() { setObjectPresentation(this); }
   ~RecordingPresentation() override { setObjectPresentation(nullptr); }

   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, const Point &pos) override
   {
      calls.push_back("sound " + std::to_string(Wexor::U32(profile)) + " at " + pos.toString());
      return new SoundEffect(profile, 1, pos);
   }
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, Wexor::F32 gain, const Point &pos,
                                         const Point &vel) override
   {
      calls.push_back("sound " + std::to_string(Wexor::U32(profile)) + " gain " + floatToString(gain) + " at " +
                      pos.toString());
      return new SoundEffect(profile, gain, pos, vel);
   }
   void addParticle(const Point &pos, const Point &, const Color &, Wexor::F32, ParticleKind) override
   {
      calls.push_back("particle at " + pos.toString());
   }
   void setColor(const Color &color, Wexor::F32 alpha) override
   {
      calls.push_back("color " + color.toRGBString() + " " + floatToString(alpha));
   }
   void drawSquare(const Point &centre, Wexor::F32 halfSize, bool filled) override
   {
      calls.push_back("square " + centre.toString() + " " + floatToString(halfSize) + (filled ? " filled" : ""));
   }
   void renderVertex(VertexStyle style, const Point &pos, Wexor::S32 number, Wexor::F32) override
   {
      calls.push_back("vertex " + std::to_string(int(style)) + " " + pos.toString() + " #" + std::to_string(number));
   }
   void renderTinyVertex(Wexor::F32, const Point &pos, bool snapping) override
   {
      calls.push_back("tiny " + pos.toString() + (snapping ? " snapping" : ""));
   }

   std::vector<std::string> calls;
};

}  // namespace Orv
