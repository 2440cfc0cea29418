// The real client hosting a game as a player would: Bastions with eight robots (its own four
// and four more added with /addbots), the scoreboard held open (Tab), at 800 x 600 on the
// software renderer of a virtual X screen. The frame rate is the game's own counter (F6: the
// mean over the last 32 frames, drawn at the top right), read from the window once a second
// for 30 seconds; the memory is the client process's resident set after one minute of play and
// after five. Aims: 100 frames a second (the game's MaxFPS) and at most 10% more memory after
// five minutes than after one.
//
//   build/bench/bench_client_hosting            (about five and a half minutes)
//
// Counters: fps_mean/min/max over the 30 readings, fps_read (readings the reader was sure of),
// fps_last (the last reading: its picture is kept as build/test-output/bench_hosting_counter.png),
// board_shown (share of readings with the scoreboard on screen), rss_1min_MiB, rss_5min_MiB,
// rss_growth_pct, load_start/load_end (the machine's one-minute load average).
#include "support/PlayerSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

using Clock = std::chrono::steady_clock;

double loadAverage()
{
   double load = 0;
   std::ifstream("/proc/loadavg") >> load;
   return load;
}

/// The resident set of the process, in MiB (0 when it is gone).
double residentMiB(pid_t pid)
{
   const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
   const size_t at = status.find("VmRSS:");
   return at == std::string::npos ? 0 : std::stod(status.substr(at + 6)) / 1024;
}

/// Reads the frame counter "%4.1f fps | ..." drawn in white, size 20, with its left edge at
/// 800 - 15 - 220 and its top at 15: every value from 0.0 to 200.0 is drawn in the stroke font
/// there and scored by the share of its strokes that are lit times the share of the lit pixels
/// under it that its strokes explain (stars and walls behind the text are lit too). -1 when no
/// value explains the picture well.
class FrameCounterReader {
public:
   FrameCounterReader()
   {
      for(int tenths = 0; tenths <= 2000; tenths++) {
         char text[32];
         snprintf(text, sizeof(text), "%4.1f fps", tenths / 10.0);
         Candidate c;
         c.value = tenths / 10.0;
         c.points = strokeTextPoints(text, Size);
         c.width = int(Orv::getStrokeStringWidth(Size, text));
         mCandidates.push_back(std::move(c));
      }
   }

   double read(const CanvasImage &image, double *score = nullptr) const
   {
      if(image.width != 800)
         return -1;
      const LitMask lit(image, Orv::Colors::white, 60);
      double best = 0, value = -1;
      for(const Candidate &c : mCandidates)
         for(int dy = -1; dy <= 1; dy++) {
            const int top = Top + dy;
            // The pixels near the candidate's strokes.
            std::vector<char> near(size_t(c.width + 9) * (Size + 9), 0);
            int covered = 0;
            for(const Orv::Point &p : c.points) {
               const int x = int(std::lround(Left + p.x)), y = int(std::lround(top + p.y));
               covered += lit.at(x, y);
               for(int ny = -2; ny <= 2; ny++)
                  for(int nx = -2; nx <= 2; nx++) {
                     const int bx = x + nx - Left + 4, by = y + ny - top + 4;
                     if(bx >= 0 && by >= 0 && bx < c.width + 9 && by < Size + 9)
                        near[size_t(by) * (c.width + 9) + bx] = 1;
                  }
            }
            int litPixels = 0, explained = 0;
            for(int y = top - 2; y <= top + Size + 2; y++)
               for(int x = Left - 2; x <= Left + c.width + 2; x++)
                  if(image.isColorAt(x, y, Orv::Colors::white, 60)) {
                     litPixels++;
                     explained += near[size_t(y - top + 4) * (c.width + 9) + (x - Left + 4)];
                  }
            const double recall = c.points.empty() ? 0 : double(covered) / double(c.points.size());
            const double precision = litPixels ? double(explained) / double(litPixels) : 0;
            if(recall * precision > best) {
               best = recall * precision;
               value = c.value;
            }
         }
      if(score)
         *score = best;
      return best >= 0.9 ? value : -1;
   }

private:
   static constexpr int Size = 20, Left = 800 - 15 - 220, Top = 15;
   struct Candidate {
      double value = 0;
      std::vector<Orv::Point> points;
      int width = 0;
   };
   std::vector<Candidate> mCandidates;
};

/// The scoreboard's Blue panel (0.2, 0.45, 1 at 60% over the black) at its left edge.
bool scoreboardShown(const CanvasImage &image)
{
   int n = 0;
   for(int y = 150; y < 450; y++)
      n += image.isColorAt(20, y, Orv::Color(0.12f, 0.27f, 0.6f), 30);
   return n > 60;
}

void HostingEightRobotsScoreboardOpen(benchmark::State &state)
{
   for(auto _ : state) {
      PlayerSession player;
      if(!player.canRun()) {
         state.SkipWithError(player.problem().c_str());
         return;
      }
      // A master that answers (one that does not says so in a box after a while, over the game).
      MasterStandIn master(player.folder().path());
      mkdir(player.file("levels").c_str(), 0755);
      writeFile(player.file("levels/bastions.level"),
                readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/bastions.level"));
      player.writeKnownPlayerSettings("Bencher");
      if(!player.start(
            {"-master", master.address(), "-leveldir", player.file("levels"), "-hostaddr", "IP:127.0.0.1:0"})) {
         state.SkipWithError(("the client did not start: " + player.problem()).c_str());
         return;
      }
      const double loadStart = loadAverage();
      // HOST GAME, START HOSTING; once the level is in play, four more robots and the counter.
      player.screenshotWhen("bench_hosting_menu", [](const CanvasImage &image) {
         return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
      });
      player.keys({"h"});
      player.screenshotWhen("bench_hosting_host_menu",
                            [](const CanvasImage &image) { return showsCenteredText(image, "HOST A GAME:", 30, 400); });
      player.keys({"h"});
      if(!eventually(
            [&] { return readFile(player.file("plaxor_server.log")).find("Loading Bastions") != std::string::npos; },
            60)) {
         player.capture("bench_hosting_no_level");
         state.SkipWithError("the level never loaded");
         return;
      }
      player.screenshotWhen("bench_hosting_start", [](const CanvasImage &image) { return wallPixels(image) > 200; });
      const Clock::time_point playStart = Clock::now();
      player.keys({"slash"});
      player.type("addbots 4");
      player.keys({"Return"}, 2000);
      player.keys({"F6"});
      player.keyDown("Tab");
      CanvasImage board = player.screenshotWhen("bench_hosting_scoreboard", [](const CanvasImage &image) {
         return findText(image, "S_Bot.6", 25, 42) >= 0.97 || findText(image, "S_Bot.6", 25, 427) >= 0.97;
      });
      int robots = 0;
      for(const char *name : {"S_Bot", "S_Bot.0", "S_Bot.1", "S_Bot.2", "S_Bot.3", "S_Bot.4", "S_Bot.5", "S_Bot.6"})
         robots += findText(board, name, 25, 42) >= 0.97 || findText(board, name, 25, 427) >= 0.97;

      // Thirty captures a second apart once the level's information has gone (six seconds), read
      // afterwards: reading them takes processor time the client should have.
      while(Clock::now() < playStart + std::chrono::seconds(10))
         pauseMs(200);
      std::vector<CanvasImage> captures;
      for(int i = 0; i < 30; i++) {
         pauseMs(1000);
         captures.push_back(captureWindow(player.window()));
      }

      auto waitUntil = [&](int seconds) {
         while(Clock::now() < playStart + std::chrono::seconds(seconds) && player.running())
            pauseMs(500);
      };
      waitUntil(60);
      const double rss1 = residentMiB(player.child().pid());
      waitUntil(300);
      const double rss5 = residentMiB(player.child().pid());
      player.capture("bench_hosting_five_minutes");
      const double loadEnd = loadAverage();
      player.keyUp("Tab");

      const FrameCounterReader reader;
      std::vector<double> fps;
      int shown = 0;
      for(const CanvasImage &image : captures) {
         shown += scoreboardShown(image);
         const double value = reader.read(image);
         if(value >= 0)
            fps.push_back(value);
      }
      if(!captures.empty()) {
         captures.back().save("bench_hosting_counter");
         state.counters["fps_last"] = reader.read(captures.back());
      }
      const int readings = int(captures.size());
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - playStart).count());

      double sum = 0;
      for(double f : fps)
         sum += f;
      state.counters["robots"] = robots;
      state.counters["fps_read"] = double(fps.size());
      state.counters["fps_mean"] = fps.empty() ? 0 : sum / double(fps.size());
      state.counters["fps_min"] = fps.empty() ? 0 : *std::min_element(fps.begin(), fps.end());
      state.counters["fps_max"] = fps.empty() ? 0 : *std::max_element(fps.begin(), fps.end());
      state.counters["board_shown"] = readings ? double(shown) / readings : 0;
      state.counters["rss_1min_MiB"] = rss1;
      state.counters["rss_5min_MiB"] = rss5;
      state.counters["rss_growth_pct"] = rss1 > 0 ? (rss5 - rss1) / rss1 * 100 : 0;
      state.counters["load_start"] = loadStart;
      state.counters["load_end"] = loadEnd;
      player.child().signal(SIGTERM);
      player.waitForExit();
   }
}

}  // namespace

BENCHMARK(HostingEightRobotsScoreboardOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
