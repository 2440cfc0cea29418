// The level editor's two transient messages: the one-line status message near the bottom of the
// canvas ("Saved castle", "Error Saving: ...", "Reloaded ...") and the two-line warning in the
// upper quarter (a team key for a team the level does not have). Each lasts 4000 ms: fully
// visible for three seconds, fading out during the fourth. The screen sets them and ticks them
// every frame (idle); EditorRenderer draws them.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/Timer.h"

#include <string>

namespace Orv {

class EditorMessages {
public:
   /// How long either message stays, in milliseconds.
   static constexpr U32 DisplayTime = 4000;
   /// The colour of a warning.
   static constexpr Color WarningColor = Color(1, 0.5f, 0.5f);

   /// The status message: green on success, red otherwise; shown from now for DisplayTime.
   void setSaveMessage(const std::string &text, bool success);
   /// The two warning lines, shown from now for DisplayTime.
   void setWarnMessage(const std::string &line1, const std::string &line2);
   /// Both messages age by the milliseconds.
   void idle(U32 timeDelta);

   /// Whether a message is on screen (its timer has time left).
   bool showsSaveMessage() const { return saveMessageTimer.getCurrent() > 0; }
   bool showsWarnMessage() const { return warnMessageTimer.getCurrent() > 0; }
   /// The alpha a message is drawn with when it has that much time left: 1 above 999 ms, then
   /// falling with the time left (0 when it is gone).
   static F32 fadeAlpha(U32 timeLeft) { return timeLeft > 999 ? 1.0f : F32(timeLeft) * 0.001f; }

   std::string saveMessage;
   Color saveMessageColor = Colors::white;
   Timer saveMessageTimer;

   std::string warnMessage1;
   std::string warnMessage2;
   Color warnMessageColor = Colors::white;
   Timer warnMessageTimer;
};

}  // namespace Orv
