// A recording canvas, sound sink and effects sink writing to one log (RecordingLog), installed on
// the games given: what those games drew, played and showed, in order. Like every canvas and sink
// it must outlive the games it is installed on (their objects still stop sounds as they go), so a
// test declares it before them.
#pragma once

#include "support/RecordingCanvas.h"
#include "support/RecordingEffects.h"
#include "support/RecordingLog.h"
#include "support/RecordingSoundSink.h"

#include "core/Game.h"

#include <initializer_list>

namespace TestSupport {

class RecordedGame : public RecordingLog {
public:
   RecordedGame() = default;
   explicit RecordedGame(std::initializer_list<Orv::Game *> games)
   {
      for(Orv::Game *game : games)
         installOn(game);
   }
   RecordedGame(const RecordedGame &) = delete;
   RecordedGame &operator=(const RecordedGame &) = delete;

   /// Empties the log and the canvas's captured records.
   void clear()
   {
      RecordingLog::clear();
      canvas.clearPainted();
   }

   /// The game draws, plays and shows its effects here.
   void installOn(Orv::Game *game)
   {
      game->setCanvas(&canvas);
      game->setSoundSink(&sound);
      game->setEffects(&effects);
   }

   RecordingCanvas canvas{this};
   RecordingSoundSink sound{this};
   RecordingEffects effects{this};
};

}  // namespace TestSupport
