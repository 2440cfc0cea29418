// A busy frame's drawing through the real OpenGL back end (Mesa's software renderer on a virtual
// X display of its own, the game's window at 800 x 600): the stroke text of a full scoreboard (25
// lines of 40 characters at size 16), 1000 mixed shapes (circles, filled squares, hexagons, arcs,
// rounded rectangles), and both together (also with the back end's collecting of draws off). Each
// frame is cleared and finished (glFinish), so the renderer's work counts, and swapped; frames per
// second are the items per second.
//
//   build/bench/bench_client_canvas
#include "bench/BenchWindow.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using BenchSupport::runFrames;
using BenchSupport::window;

namespace {

std::vector<std::string> scoreboardLines()
{
   std::vector<std::string> lines;
   for(int i = 0; i < 25; i++) {
      char line[64];
      std::snprintf(line, sizeof line, "%-20s %5d %5d %5d %3dms ", ("Player Number " + std::to_string(i)).c_str(),
                    i * 37 % 100, i * 13 % 50, i * 7, 20 + i);
      lines.push_back(std::string(line).substr(0, 40));
   }
   return lines;
}

void drawScoreboard(const std::vector<std::string> &lines)
{
   setColor(Colors::white);
   for(size_t i = 0; i < lines.size(); i++)
      drawStrokeString(20, 20 + F32(i) * 22, 16, lines[i]);
}

void drawShapes()
{
   for(int i = 0; i < 1000; i++) {
      Point c(F32(i * 37 % 800), F32(i * 53 % 600));
      setColor(F32(i % 3) / 2, F32(i % 5) / 4, 1, 0.8f);
      switch(i % 5) {
         case 0: drawCircle(c, 12); break;
         case 1: drawSquare(c, 6, true); break;
         case 2: drawPolygon(c, 6, 10, 0.3f); break;
         case 3: drawArc(c, 15, 0, 2.5f); break;
         case 4: drawRoundedRect(c, 30.0f, 16.0f, 4.0f); break;
      }
   }
}

void BM_EmptyFrame(benchmark::State &state)
{
   runFrames(state, [] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_ScoreboardText(benchmark::State &state)
{
   std::vector<std::string> lines = scoreboardLines();
   runFrames(state, [&] { drawScoreboard(lines); });
}
BENCHMARK(BM_ScoreboardText)->Unit(benchmark::kMillisecond);

void BM_ThousandShapes(benchmark::State &state)
{
   runFrames(state, [] { drawShapes(); });
}
BENCHMARK(BM_ThousandShapes)->Unit(benchmark::kMillisecond);

void BM_BusyFrame(benchmark::State &state)
{
   std::vector<std::string> lines = scoreboardLines();
   runFrames(state, [&] {
      drawShapes();
      drawScoreboard(lines);
   });
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

// The same frame with every call sent to OpenGL at once (immediate mode, one draw a primitive).
void BM_BusyFrameUncollected(benchmark::State &state)
{
   std::vector<std::string> lines = scoreboardLines();
   getGlDrawBackend().setBatching(false);
   runFrames(state, [&] {
      drawShapes();
      drawScoreboard(lines);
   });
   getGlDrawBackend().setBatching(true);
}
BENCHMARK(BM_BusyFrameUncollected)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
