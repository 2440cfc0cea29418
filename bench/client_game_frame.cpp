// A full in-game frame as the player sees it, drawn by the in-game screen through the real OpenGL
// back end (Mesa's software renderer on a virtual X display of its own, the game's window at
// 800 x 600): the game view following a ship among 32 ships, 200 bullets, 500 wall pieces and
// full effects (both spark pools), the message areas, the loadout indicators, the clock and the scoreboard open with 32 players in two teams.
// Each frame is cleared, finished (glFinish) and swapped; frames per second are the items per
// second. Aim: 100 frames a second (10 ms a frame).
//
//   build/bench/bench_client_game_frame
#include "bench/BenchWindow.h"
#include "client/fx/FXManager.h"
#include "client/game/GameUserInterface.h"
#include "client/gfx/GfxCanvas.h"
#include "client/platform/DisplaySetup.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "objects/ship/Ship.h"
#include "objects/walls/Barrier.h"
#include "objects/weapons/Projectile.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

using namespace Orv;
using namespace Wexor;
using BenchSupport::window;

namespace {

/// A bullet that lives as long as the benchmark.
class LastingBullet : public Projectile {
public:
   LastingBullet(const Point &pos, const Point &vel) : Projectile(WeaponType::WeaponPhaser, nullptr, pos, vel)
   {
      mLiveTime = 0x7FFFFFFF;
   }
};

/// A client game holding the world round the followed ship, and its in-game screen.
struct Scene {
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   std::unique_ptr<UIManager> manager;
   GameUserInterface *ui = nullptr;
   GfxCanvas canvas;
   FXManager fx;
   Wexor::RefPtr<GameConnection> connection;

   Scene()
   {
      settings.resolveSettings();
      game.reset(new ClientGame(Address(IPProtocol, Address::Localhost, 0), &settings));
      game->setCanvas(&canvas);
      game->setEffects(&fx);
      for(const char *name : {"Blue", "Red"}) {
         Team *team = new Team;
         team->setName(name);
         team->setColor(name[0] == 'B' ? Color(0, 0, 1) : Color(1, 0, 0));
         game->addTeam(team);
      }
      GameType *gameType = new GameType;
      gameType->addToGame(game.get(), nullptr);

      // Everything within the view of the followed ship at (0, 0).
      std::mt19937 random(2027);
      std::uniform_real_distribution<F32> x(-780, 780), y(-580, 580), heading(0, 6.2831853f);
      for(S32 i = 0; i < 500; i++) {
         const F32 px = x(random), py = y(random), a = heading(random);
         WallRec({px, py, px + 40 * std::cos(a), py + 40 * std::sin(a)}, 10, false).constructWalls(game.get());
      }
      Barrier::rebuildEdgeList(game.get());
      Ship *followed = nullptr;
      for(S32 i = 0; i < 32; i++) {
         Ship *ship = new Ship(nullptr, i % 2, i ? Point(x(random), y(random)) : Point(0, 0));
         ship->addToGame(game.get(), game->getGameObjDatabase());
         if(!followed)
            followed = ship;
      }
      for(S32 i = 0; i < 200; i++) {
         const F32 a = heading(random);
         Projectile *bullet = new LastingBullet(Point(x(random), y(random)), Point(std::cos(a), std::sin(a)) * 600);
         bullet->addToGame(game.get(), game->getGameObjDatabase());
      }

      // Both spark pools full, in view, lasting as long as the benchmark.
      for(S32 i = 0; i < FXManager::MaxPoints; i++)
         fx.addParticle(Point(x(random), y(random)), Point(0, 0), Color(1, 0.5f, 0), 1e9f, ParticleKind::Point);
      for(S32 i = 0; i < FXManager::MaxLineRecords / 2; i++)
         fx.addParticle(Point(x(random), y(random)), Point(200, 100), Color(1, 0.8f, 0.45f), 1e9f, ParticleKind::Line);

      // 32 players in the scoreboard, 16 a team.
      for(S32 i = 0; i < 32; i++) {
         ClientRecord *record = game->createRemoteClientInfo(StringTableEntry(("Player " + std::to_string(i)).c_str()),
                                                             false, i % 4 ? 0 : 0x5u, i % 3 == 0, i == 1, false, false);
         record->setTeamIndex(i % 2);
         game->addToClientList(record);
      }

      connection = new GameConnection(game.get());
      game->setConnectionToServer(connection);
      connection->setControlObject(followed);

      manager.reset(new UIManager(&settings, game.get()));
      ui = manager->getScreen<GameUserInterface>();
      ui->getView().setEffectsRenderer([this](S32 pass, F32 zoom) { fx.render(pass, zoom); });
      game->setGameScreen(ui);
      ui->activate(false);
      for(S32 i = 0; i < 6; i++)
         ui->displayMessage(Color(1, 1, 1), "A game message that takes most of the line " + std::to_string(i));
      for(S32 i = 0; i < 5; i++)
         ui->displayChatMessage(Color(0, 1, 0), "Player " + std::to_string(i) + ": a line of chat in the chat area");
   }
   ~Scene()
   {
      game->setGameScreen(nullptr);
      manager.reset();
      game->setConnectionToServer(nullptr);
      game->setEffects(nullptr);
      game->setCanvas(nullptr);
   }
};

void BM_InGameFrame(benchmark::State &state)
{
   if(!window().ok) {
      state.SkipWithError("no virtual X display (Xvfb) or no video");
      return;
   }
   Scene scene;
   if(state.range(0) != 0)
      scene.ui->onKeyDown(scene.settings.getKeyBindings()->getBinding(BoundAction::ShowScoreboard), 0);
   BenchSupport::runFrames(
      state, [&] { UserInterface::renderCurrent(scene.ui); }, false);
}
BENCHMARK(BM_InGameFrame)->Arg(0)->Arg(1)->ArgName("scoreboard")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
