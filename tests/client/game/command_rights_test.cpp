// Every slash command run by a player without rights, by a level changer and by an administrator
// on real in-game screens joined over UDP on 127.0.0.1 to a real server game, each checked
// against what the server (or, for the client's own commands, the client) then holds. The same
// requests sent straight to the server by a player without rights, as a client that skipped its
// own checks would send them, change nothing there.
#include "InGameScreens.h"

#include "client/game/ChatCommands.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/BanList.h"
#include "multiplayer/ClientInfo.h"
#include "script/ScriptHost.h"
#include "script/robots/Robot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

// Drives a table of slash commands through one parameterised test per row. Each of those tests
// builds a fixture, which writes the script and level files around starting a server with three
// players of rising rights and a victim. A row's prepare step sets the starting state and may
// store a snapshot in a global; its command or bypass request then acts, and its happened probe
// reads the server or the client to see the effect. The bypass request is tried first, then the
// command for each role, with undo after an allowed run. A separate test holds the table against
// the list of chat commands.
const char *const AdminPassword = "adminpw";
const char *const LevelPassword = "levpw";
const char *const TwoTeams = "GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                             "Spawn 0 1 1\nSpawn 1 9 9\n";
// Differs from the first level in its name and spawn points only. Having a second level gives
// /next and /prev somewhere to go, so that the level index can change.
const char *const TwoTeamsToo = "GameType 10 8\nLevelName Beta\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                                "Spawn 0 2 2\nSpawn 1 8 8\n";

/// Who runs a command.
enum class Role { Player = 0, LevelChanger = 1, Admin = 2 };
/// Who may: anyone, level changers and administrators, administrators, or nobody here (the
/// command refuses on this client for everyone, or needs no server and does nothing to it).
enum class Needs { Anyone, LevelChange, Admin, Nobody };

// Turns a row's need and a role into the expected outcome. LevelChange, for example, gives false
// for Player and true for both LevelChanger and Admin, while Nobody gives false even for Admin, so
// such a row is checked as refused for all three roles.
bool allowed(Needs needs, Role role)
{
   switch(needs) {
      case Needs::Anyone:
         return true;
      case Needs::LevelChange:
         return role != Role::Player;
      case Needs::Admin:
         return role == Role::Admin;
      case Needs::Nobody:
         return false;
   }
   // Reached only with a value outside the enumeration, which then counts as not allowed.
   return false;
}

// The server game with its players: Pat without rights, Lev with the level change password, Ada
// with the admin password, and Vic as the target. The rows reach server state through games and
// rules(), and a player's own state through the ScreenedClient.
struct Matrix : InGameHost {
   ScreenedClient *pat = nullptr, *lev = nullptr, *ada = nullptr;
   ScreenedClient *vic = nullptr;  ///< a player to kick, ban, mute and rename
   // Owns every victim that ever joined, including those kicked or banned since. The pointers
   // inside stay valid when the vector grows, and vic points at the last one, so a probe has to
   // read vic afresh after ensureVictim() instead of keeping an older pointer.
   std::vector<std::unique_ptr<ScreenedClient>> victims;
   int victimCount = 0;

   // Static because it builds an argument for the base class, at a time when no member of this
   // object exists yet. The host name given here is also the key under which ensureVictim()
   // forgets saved passwords, so the two must stay equal.
   static std::vector<std::string> commandLine(TempDir &robots)
   {
      std::vector<std::string> words = {"-adminpassword", AdminPassword, "-levelchangepassword", LevelPassword,
                                        "-hostname", "Rights host", "-robotdir", robots.path(), "-scriptsdir",
                                        PLAXOR_SOURCE_DIR "/data/scripts"};
      return words;
   }

   // Lent to the server by pointer. As a member it is destroyed before the base class that holds
   // the server, which is why the destructor takes the pointer back first.
   BanList bans;

   explicit Matrix(TempDir &robots)
      : InGameHost(commandLine(robots), {{"a.level", TwoTeams}, {"b.level", TwoTeamsToo}})
   {
      resolveFolders(&games->settings);
      games->server->setBanChecks(&bans);
      pat = play("Pat");
      lev = play("Lev");
      ada = play("Ada");
      // Rights are gained the way a player gains them, by typing the password. The answer has to
      // travel back from the server, so the pump below waits until both clients know their new
      // rights; a row started earlier would see a local refusal.
      lev->ui->runCommand(std::string("/password ") + LevelPassword);
      ada->ui->runCommand(std::string("/password ") + AdminPassword);
      EXPECT_TRUE(games->pump([&] {
         return lev->game()->getLocalClientInfo()->isLevelChanger() && ada->game()->getLocalClientInfo()->isAdmin();
      }));
      EXPECT_FALSE(pat->game()->getLocalClientInfo()->isLevelChanger());
      // Comes last because ensureVictim() also waits for Pat, Lev and Ada to know the newcomer and
      // dereferences all three pointers.
      ensureVictim();
   }
   ~Matrix()
   {
      // Runs while the server still exists and before the member list of bans goes away. The
      // victims' screens are dropped next, while the games they were made from are still there.
      games->server->setBanChecks(nullptr);
      victims.clear();
   }

   ScreenedClient *as(Role role) const { return role == Role::Player ? pat : role == Role::LevelChanger ? lev : ada; }
   GameType *rules() const { return getGameType(games->server.get()); }
   // The player's own copy of the game type. Calling a c2s method on it sends the request to the
   // server as that player, without passing through the chat line and its checks, which is what
   // the bypass steps rely on.
   GameType *clientRules(ScreenedClient *player) const { return getGameType(player->game()); }
   GameConnection *connection(ScreenedClient *player) const { return player->game()->getConnectionToServer(); }
   GameSettings &serverSettings() { return games->settings; }

   /// The victim, joined again (from an address of its own, so that a kick or a ban of it keeps
   /// the others in) when the last one is gone.
   void ensureVictim()
   {
      // Both sides are asked, since a client may still think it is connected after the server has
      // dropped it. The lookup is by the name "Vic", so a victim left under another name would
      // count as gone and a second one would join.
      if(vic && vic->game()->isConnectedToServer() && games->server->findClientInfo(StringTableEntry("Vic")))
         return;
      victimCount++;
      Address bind(("IP:127.0.0." + std::to_string(10 + victimCount) + ":0").c_str());
      TestClient *client = games->addClient("Vic", {}, bind);
      // The passwords the others saved for this server are theirs: the victim joins without rights.
      client->settings.forgetAdminPassword("Rights host");
      client->settings.forgetLevelChangePassword("Rights host");
      client->game->joinGame(games->serverAddress(), false, false);
      victims.emplace_back(new ScreenedClient(client));
      vic = victims.back().get();
      // Joining is complete only when the client has its game type and its own player entry and
      // the server lists the name. The text after the check tells which of these was still
      // missing.
      EXPECT_TRUE(games->pump([&] {
         GameType *gameType = getGameType(client->game.get());
         return gameType && client->game->getLocalPlayerEntry() && games->server->findClientInfo(StringTableEntry("Vic"));
      })) << "state " << (client->connection() ? int(client->connection()->getConnectionState()) : -1) << " bound "
          << client->game->getNetInterface()->getBoundAddress().toString() << " gt " << (getGameType(client->game.get()) != nullptr)
          << " entry " << (client->game->getLocalPlayerEntry() != nullptr);
      // Every player's client knows the victim before a command names it.
      EXPECT_TRUE(games->pump([&] {
         // Commands such as /kick and /mute are typed with a name, and a client that has not heard
         // of Vic yet could answer with an unknown name instead of the refusal or effect under
         // test.
         for(ScreenedClient *player : {pat, lev, ada})
            if(!player->game()->findClientInfo(StringTableEntry("Vic")))
               return false;
         return true;
      }));
   }

   void ensureRobots(size_t count)
   {
      // Robots are added one at a time through Ada, who has the right to do so, and each is
      // awaited before the next request. If one does not arrive, the early return ends the loop,
      // which would otherwise go on forever. Robot::robots can be read directly because the server
      // runs in this same process.
      while(Robot::robots.size() < count) {
         size_t before = Robot::robots.size();
         clientRules(ada)->c2sAddBot({StringTableEntry("-3"), StringTableEntry("scout.bot")});
         EXPECT_TRUE(games->pump([&] { return Robot::robots.size() > before; }));
         if(Robot::robots.size() == before)
            return;
      }
   }

   /// Ticks until the condition holds (for what is expected) or for a while (for what is not).
   bool becomes(bool expected, const std::function<bool()> &condition)
   {
      // An expected change ends the wait as soon as it is seen, within 600 ticks at most.
      if(expected)
         return games->pump(condition, 600);
      // An unexpected change gets 60 ticks to show itself before the condition is asked once. When
      // that condition is a row's probe, which often calls becomes(true, ...) itself, the probe
      // adds its own wait, so a refused command may be watched for up to 660 ticks.
      games->run(60);
      return condition();
   }
};

// One command with its expected rights and the steps that test it. A null happened means that
// there is no effect to probe, so the test only lets time pass and looks for the refusal. The
// bypass pass needs both bypass and happened. The rows are filled by position, so a new field
// belongs at the end, with a default.
struct Row {
   const char *line;
   Needs needs;
   /// Puts the server and the players into the state before the command.
   std::function<void(Matrix &)> prepare;
   /// What the command did, once it was allowed (checked against what the server or the
   /// acting client holds).
   std::function<bool(Matrix &, ScreenedClient *)> happened;
   /// The request a client that skipped its checks would send (none for the client's own).
   std::function<void(Matrix &, ScreenedClient *)> bypass;
   /// Undoes what an allowed run changed, for the next role.
   std::function<void(Matrix &)> undo = nullptr;
   const char *refusal = nullptr;  ///< the client's own refusal, when it gives one
};

/// The row as test names and traces show it.
void PrintTo(const Row &row, std::ostream *out)
{
   *out << row.line;
}

// Builds the argument list that the robot requests take from plain string literals.
Vector<StringTableEntry> vec(std::initializer_list<const char *> words)
{
   Vector<StringTableEntry> args;
   for(const char *word : words)
      args.push_back(StringTableEntry(word));
   return args;
}

/// Snapshots for the probes.
U32 gTimeBefore = 0;
// These globals carry a value from a row's prepare step to its probe, which are separate functions
// sharing nothing but the Matrix. Each row that reads one also sets it in prepare, which runs
// again before the bypass request and before each role, so no value is left over from an earlier
// run.
S32 gLevelBefore = 0;
size_t gRobotsBefore = 0;
bool gMutedBefore = false;

}  // namespace

/// One row per command of the table, in its order.
std::vector<Row> rightsRows()
{
   // The time is read after the settling ticks, so whatever ran off the clock meanwhile is already
   // in the snapshot.
   auto setClock = [](Matrix &mx) {
      mx.rules()->setGameTimer(600000, false, 0);
      mx.settle(20);
      gTimeBefore = mx.rules()->getRemainingGameTimeInMs();
   };
   // The index is taken anew for each role, so Ada's run is measured from the level where Lev's
   // run ended. The clock is set to five minutes for the sake of levelRestarted.
   auto rememberLevel = [](Matrix &mx) {
      mx.settle(20);
      gLevelBefore = mx.games->server->getCurrentLevelIndex();
      // A level starts with its own 10 minutes: a restart is seen on the clock.
      mx.rules()->setGameTimer(300000, false, 0);
   };
   auto levelChanged = [](Matrix &mx, ScreenedClient *) {
      return mx.becomes(true, [&] { return mx.games->server->getCurrentLevelIndex() != gLevelBefore; });
   };
   // The limit of 400000 lies between the 300000 that rememberLevel set and the 600000 a fresh
   // level starts with, so only a restart lifts the clock over it. The game type is fetched again
   // on each tick and checked for null, since a restart can replace it.
   auto levelRestarted = [](Matrix &mx, ScreenedClient *) {
      return mx.becomes(true, [&] { return mx.rules() && mx.rules()->getRemainingGameTimeInMs() > 400000; });
   };
   // Starts from at least two robots, so the kicking rows have something to remove. After Lev's
   // /kickbots has emptied the list, this fills it again for Ada.
   auto rememberRobots = [](Matrix &mx) {
      mx.ensureRobots(2);
      gRobotsBefore = Robot::robots.size();
   };

   // The values stand in the order line, needs, prepare, happened, bypass, undo, refusal. A row
   // with a refusal but no undo must spell out the null in between. The local lambdas are copied
   // into the rows and capture nothing, so they outlive this function.
   return {
      // ---- for everyone --------------------------------------------------------------------
      {"/password wrong", Needs::Anyone, nullptr,
       [](Matrix &mx, ScreenedClient *p) { return mx.shows(p, "Incorrect password", 300); }, nullptr},
      {"/servvol 3", Needs::Nobody, nullptr, nullptr, nullptr},  // the server takes it silently
      {"/getmap", Needs::Anyone, nullptr,
       [](Matrix &mx, ScreenedClient *p) { return mx.shows(p, "!!! Getmap command is disabled on this server", 300); },
       nullptr},
      {"/suspend", Needs::Nobody, nullptr, nullptr, nullptr, nullptr, "!!! Can't suspend when others are playing"},
      {"/pm Vic hello there", Needs::Anyone, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &mx, ScreenedClient *) {
          return mx.games->pump([&] { return mx.vic->ui->getChatLine(0).find("hello there") != std::string::npos; }, 300);
       },
       nullptr},
      {"/mvol 5", Needs::Anyone, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->client->settings.getIniSettings()->musicVolume == 0.5f; },
       nullptr, [](Matrix &mx) {
          for(Role r : {Role::Player, Role::LevelChanger, Role::Admin})
             mx.as(r)->client->settings.getIniSettings()->musicVolume = 1;
       }},
      {"/svol 5", Needs::Anyone, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->client->settings.getIniSettings()->effectsVolume == 0.5f; },
       nullptr},
      {"/vvol 5", Needs::Anyone, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->client->settings.getIniSettings()->voiceChatVolume == 0.5f; },
       nullptr},
      {"/mute vic", Needs::Anyone, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &, ScreenedClient *p) { return p->game()->isOnMuteList(StringTableEntry("Vic")); }, nullptr},
      {"/vmute vic", Needs::Anyone, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &, ScreenedClient *p) { return p->game()->isOnVoiceMuteList(StringTableEntry("Vic")); }, nullptr},

      // ---- level changers ------------------------------------------------------------------
      {"/add 2", Needs::LevelChange, setClock,
       [](Matrix &mx, ScreenedClient *) {
          // Two minutes are 120000 ms, but the probe asks for a gain of just over 60000, because
          // the clock keeps running down while the request travels.
          return mx.becomes(true, [&] { return mx.rules()->getRemainingGameTimeInMs() > gTimeBefore + 60000; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sAddTime(120000); }, nullptr,
       "!!! Need level change permission"},
      {"/next", Needs::LevelChange, rememberLevel, levelChanged,
       [](Matrix &mx, ScreenedClient *p) { mx.connection(p)->c2sRequestLevelChange(-1, false); }, nullptr,
       "!!! You don't have permission to change levels"},
      {"/prev", Needs::LevelChange, rememberLevel, levelChanged,
       [](Matrix &mx, ScreenedClient *p) { mx.connection(p)->c2sRequestLevelChange(-3, false); }, nullptr,
       "!!! You don't have permission to change levels"},
      {"/restart", Needs::LevelChange, rememberLevel, levelRestarted,
       [](Matrix &mx, ScreenedClient *p) { mx.connection(p)->c2sRequestLevelChange(-2, false); }, nullptr,
       "!!! You don't have permission to change levels"},
      {"/settime 3", Needs::LevelChange, setClock,
       [](Matrix &mx, ScreenedClient *) {
          // The clock stood at about 600000 before, so a value of 180000 or less shows that the
          // three minutes were set.
          return mx.becomes(true, [&] { return mx.rules()->getRemainingGameTimeInMs() <= 180000; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sSetTime(180000); }, nullptr,
       "!!! Need level change permission"},
      {"/setscore 17", Needs::LevelChange, [](Matrix &mx) { mx.rules()->setWinningScore(8); },
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return mx.rules()->getWinningScore() == 17; }); },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sSetWinningScore(17); }, nullptr,
       "!!! Need level change permission"},
      {"/resetscore", Needs::LevelChange,
       [](Matrix &mx) { static_cast<Team *>(mx.games->server->getTeam(0))->setScore(5); },
       [](Matrix &mx, ScreenedClient *) {
          // The score was put to 5 in prepare, so a zero here comes from the reset and not from a
          // team that had never scored.
          return mx.becomes(true, [&] { return static_cast<Team *>(mx.games->server->getTeam(0))->getScore() == 0; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sResetScore(); }, nullptr,
       "!!! Need level change permission"},
      {"/addbot scout.bot", Needs::LevelChange, rememberRobots,
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return Robot::robots.size() > gRobotsBefore; }); },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sAddBot(vec({"-3", "scout.bot"})); }, nullptr,
       "!!! Need level change permissions to add a bot"},
      {"/addbots 2 scout.bot", Needs::LevelChange, rememberRobots,
       [](Matrix &mx, ScreenedClient *) {
          // Counts exactly two more than the snapshot. With two robots at the start, Lev's run
          // ends at four, and Ada's run then takes four as its snapshot and ends at six.
          return mx.becomes(true, [&] { return Robot::robots.size() == gRobotsBefore + 2; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sAddBots(2, vec({"-3", "scout.bot"})); }, nullptr,
       "!!! Need level change permissions to add a bots"},
      {"/kickbot", Needs::LevelChange, rememberRobots,
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return Robot::robots.size() < gRobotsBefore; }); },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sKickBot(); }, nullptr,
       "!!! Need level change permissions to kick a bot"},
      {"/kickbots", Needs::LevelChange, rememberRobots,
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return Robot::robots.empty(); }); },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sKickBots(); }, nullptr,
       "!!! Need level change permissions to kick all bots"},
      // Any player may show every robot to everyone.
      {"/showbots", Needs::Anyone,
       [](Matrix &mx) {
          // The flag belongs to the server's game and would still be set from the previous role's
          // run, so it is cleared before each one.
          mx.ensureRobots(1);
          mx.rules()->setShowAllBots(false);
       },
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return mx.rules()->isShowingAllBots(); }); },
       nullptr},

      // ---- administrators ------------------------------------------------------------------
      {"/kick Vic", Needs::Admin, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return !mx.games->server->findClientInfo(StringTableEntry("Vic")); });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sKickPlayer(StringTableEntry("Vic")); }, nullptr,
       "!!! You don't have permission to kick players"},
      {"/ban Vic 5", Needs::Admin, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &mx, ScreenedClient *) {
          // A ban also removes the player from the game, and that is what is looked for here. The
          // next ensureVictim() would bring in a new victim from another address.
          return mx.becomes(true, [&] { return !mx.games->server->findClientInfo(StringTableEntry("Vic")); });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sBanPlayer(StringTableEntry("Vic"), 5); }, nullptr,
       "!!! Need admin permission"},
      {"/banip 10.1.2.3 5", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          // Asks the ban list with a port the command never named and with a name none of the
          // players has, so the answer rests on the banned address.
          return mx.becomes(true, [&] {
             return mx.games->server->getBanChecks()->isBanned(Address("10.1.2.3:28000"), "someone", false);
          });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sBanIp(StringTableEntry("10.1.2.3"), 5); }, nullptr,
       "!!! Need admin permission"},
      {"/shutdown 30 bye", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) { return mx.becomes(true, [&] { return mx.games->server->isShuttingDown(); }); },
       [](Matrix &mx, ScreenedClient *p) { mx.connection(p)->c2sRequestShutdown(30, StringPtr("bye")); },
       [](Matrix &mx) {
          // The countdown is stopped at once and the stop is awaited, so the server does not go
          // down under the rest of the test.
          mx.connection(mx.ada)->c2sRequestCancelShutdown();
          EXPECT_TRUE(mx.games->pump([&] { return !mx.games->server->isShuttingDown(); }));
       },
       "!!! You don't have permission to shut the server down"},
      {"/setlevpass newlev", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          // The server's settings hold passwords as salted hashes, so the expected word is hashed
          // in the same way before comparing. The admin and server password rows do likewise.
          return mx.becomes(true, [&] { return mx.serverSettings().getLevelChangePassword() == md5SaltedHash("newlev"); });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("newlev"), GameConnection::ParamLevelChangePassword);
       },
       nullptr, "!!! You don't have permission to set the level change password"},
      {"/setadminpass newadmin", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.serverSettings().getAdminPassword() == md5SaltedHash("newadmin"); });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("newadmin"), GameConnection::ParamAdminPassword);
       },
       nullptr, "!!! You don't have permission to set the admin password"},
      {"/setserverpass entry", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.serverSettings().getServerPassword() == md5SaltedHash("entry"); });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("entry"), GameConnection::ParamServerPassword);
       },
       [](Matrix &mx) {
          // Without an argument the command removes the password, which the check then sees as an
          // empty setting.
          mx.ada->ui->runCommand("/setserverpass");
          EXPECT_TRUE(mx.games->pump([&] { return mx.serverSettings().getServerPassword().empty(); }));
       },
       "!!! You don't have permission to set the server password"},
      {"/setservername Other host", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.serverSettings().getHostName() == "Other host"; });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("Other host"), GameConnection::ParamServerName);
       },
       nullptr, "!!! You don't have permission to set the server name"},
      {"/setserverdescr A fine place", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.serverSettings().getHostDescr() == "A fine place"; });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("A fine place"), GameConnection::ParamServerDescription);
       },
       nullptr, "!!! You don't have permission to set the server description"},
      {"/gmute Vic", Needs::Admin,
       [](Matrix &mx) {
          mx.ensureVictim();
          // The command flips the mute, so the probe compares with the state before it instead of
          // asking for a fixed value. The flag is read from the server's side of Vic's connection.
          gMutedBefore = mx.server(mx.vic->client)->isAdminMuted();
       },
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.server(mx.vic->client)->isAdminMuted() != gMutedBefore; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sGlobalMutePlayer(StringTableEntry("Vic")); },
       nullptr, "!!! Need admin permission"},
      {"/rename Vic Victor", Needs::Admin, [](Matrix &mx) { mx.ensureVictim(); },
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.games->server->findClientInfo(StringTableEntry("Victor")) != nullptr; });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.clientRules(p)->c2sRenamePlayer(StringTableEntry("Vic"), StringTableEntry("Victor"));
       },
       [](Matrix &mx) {
          // ensureVictim() looks for "Vic", so the old name has to come back. The server is
          // awaited first and then Ada's client, which learns of the renaming later.
          mx.clientRules(mx.ada)->c2sRenamePlayer(StringTableEntry("Victor"), StringTableEntry("Vic"));
          EXPECT_TRUE(mx.games->pump([&] { return mx.games->server->findClientInfo(StringTableEntry("Vic")) != nullptr; }));
          EXPECT_TRUE(mx.games->pump([&] { return mx.ada->game()->findClientInfo(StringTableEntry("Vic")) != nullptr; }));
       },
       "!!! Need admin permission"},
      {"/maxbots 7", Needs::Admin, [](Matrix &mx) { mx.serverSettings().getIniSettings()->maxBots = 10; },
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return mx.serverSettings().getIniSettings()->maxBots == 7; });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.clientRules(p)->c2sSetMaxBots(7); }, nullptr,
       "!!! Need admin permission"},
      {"/shuffle", Needs::Admin, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->ui->getHelperMode() == HelperMode::TeamShuffleMode; }, nullptr,
       [](Matrix &mx) { mx.ada->ui->switchMode(HelperMode::PlayMode); },
       "!!! You don't have permissions to shuffle the teams"},
      {"/deletecurrentlevel", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] { return !mx.serverSettings().getLevelSkipList().empty(); });
       },
       [](Matrix &mx, ScreenedClient *p) { mx.connection(p)->c2sSetParam(StringPtr(""), GameConnection::ParamSkipLevel); },
       nullptr, "!!! You don't have permission to delete the current level"},
      {"/leveldir others", Needs::Admin, nullptr,
       [](Matrix &mx, ScreenedClient *) {
          return mx.becomes(true, [&] {
             // Compares only the end of the path, since the server may hold the folder with a
             // longer path in front. For "/x/others", nine characters long, the comparison starts
             // at position 3. The length is checked first, because a shorter path would make the
             // unsigned subtraction wrap around.
             const std::string &dir = mx.serverSettings().getFolderManager()->levelDir;
             return dir.size() >= 6 && dir.compare(dir.size() - 6, 6, "others") == 0;
          });
       },
       [](Matrix &mx, ScreenedClient *p) {
          mx.connection(p)->c2sSetParam(StringPtr("others"), GameConnection::ParamLevelFolder);
       },
       nullptr, "!!! You don't have permission to set the leveldir param"},

      // ---- the client's own --------------------------------------------------------------------
      {"/showcoords", Needs::Anyone, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->game()->showsShipCoordinates(); }, nullptr},
      {"/showzones", Needs::Nobody, nullptr, nullptr, nullptr, nullptr, "!!! Zones can only be displayed on a local host"},
      {"/showpaths", Needs::Nobody, nullptr, nullptr, nullptr, nullptr, "!!! Robots can only be shown on a test server"},
      {"/pausebots", Needs::Nobody, nullptr, nullptr, nullptr, nullptr, "!!! Robots can only be frozen on a test server"},
      {"/stepbots 3", Needs::Nobody, nullptr, nullptr, nullptr, nullptr, "!!! Robots can only be stepped on a test server"},
      {"/linewidth 3", Needs::Anyone, [](Matrix &) { setDefaultLineWidth(2); },
       [](Matrix &, ScreenedClient *) { return getDefaultLineWidth() == 3; }, nullptr},
      {"/maxfps 77", Needs::Anyone, nullptr,
       [](Matrix &, ScreenedClient *p) { return p->client->settings.getIniSettings()->maxFps == 77; }, nullptr},
   };
}

/// The players and the server of one row, with a robot script and a second level folder.
struct RightsFixture {
   // Declared before the matrix and so destroyed after it: the server is given this folder for its
   // robot scripts.
   TempDir robots;
   std::unique_ptr<Matrix> matrix;

   RightsFixture()
   {
      ScriptHost::install();
      FILE *f = fopen(robots.file("scout.bot").c_str(), "wb");
      fputs("function getName() return 'Scout' end\n", f);
      fclose(f);
      // Built here and not in an initialiser list, because the script file must be in place before
      // the server and its players start.
      matrix.reset(new Matrix(robots));
      // A second level folder, named as an administrator names one: where the server looks for
      // level folders (its working folder).
      mkdir("others", 0755);
      // The folder may still be there from an earlier row, in which case mkdir fails and its
      // result is not read. The level files are opened for writing from scratch, so their content
      // is the same each time.
      for(const auto &level : {std::pair{"a.level", TwoTeams}, std::pair{"b.level", TwoTeamsToo}}) {
         FILE *l = fopen((std::string("others/") + level.first).c_str(), "wb");
         fputs(level.second, l);
         fclose(l);
      }
   }
};

class CommandRights : public testing::TestWithParam<Row> {};

TEST(CommandRightsTable, EveryCommandHasItsRow)
{
   // Three checks together make the match exact. A failed insert shows a command with two rows,
   // the second loop shows a command without one, and the final count shows a row whose command is
   // not in the list. For "/addbots 2 scout.bot" the word stored is "addbots".
   std::set<std::string> covered;
   for(const Row &row : rightsRows())
      EXPECT_TRUE(covered.insert(GameUserInterface::parseCommandWords(row.line)[0]).second) << row.line;
   for(const ChatCommandInfo &command : chatCommands)
      EXPECT_TRUE(covered.count(command.name)) << "no row for " << command.name;
   EXPECT_EQ(covered.size(), size_t(ChatCommandCount));
}

TEST_P(CommandRights, EachRoleAgainstTheServer)
{
   const Row &row = GetParam();
   // Each row gets its own server and players, so a changed password, host name or ban does not
   // reach the next command's test. The three roles within a row do share them.
   RightsFixture fixture;
   Matrix &m = *fixture.matrix;
   // A fresh clock, so that no level ends (and sends idle players home) under the row.
   m.rules()->setGameTimer(600000, false, 0);

   // A client that skipped its own checks: a player without rights sends the request itself.
   if(row.bypass && row.happened) {
      // The probe may read a snapshot, so prepare has to run before this request too.
      if(row.prepare)
         row.prepare(m);
      // Sent on Pat's own connection without going through runCommand(), which leaves the server's
      // check as the only one that can stop it.
      row.bypass(m, m.pat);
      EXPECT_FALSE(m.becomes(false, [&] { return row.happened(m, m.pat); })) << "the server did it for a player";
   }
   // The order from least to most rights matters. The refused runs come before any allowed run has
   // changed the server, so a row like /setlevpass needs no undo: had Ada gone first, the new
   // password would already be there and Lev's refused attempt would look like a success.
   for(Role role : {Role::Player, Role::LevelChanger, Role::Admin}) {
      SCOPED_TRACE(role == Role::Player ? "player" : role == Role::LevelChanger ? "level changer" : "admin");
      ScreenedClient *player = m.as(role);
      if(row.prepare)
         row.prepare(m);
      // If the command prints nothing, a failure report shows this marker as the newest message
      // and not some older line.
      player->ui->displayMessage(Color(1, 1, 1), "marker");
      player->ui->runCommand(row.line);
      const bool expected = allowed(row.needs, role);
      // An expected effect is awaited by the probe itself, while an unexpected one first gets its
      // 60 ticks in becomes(). For /kick Vic typed by Pat, both sides of the comparison are false
      // when Vic is still listed at the end.
      if(row.happened)
         EXPECT_EQ(expected ? row.happened(m, player) : m.becomes(false, [&] { return row.happened(m, player); }),
                   expected)
            << player->newestMessage();
      else
         m.settle(20);
      if(!expected && row.refusal) {
         EXPECT_TRUE(player->shows(row.refusal)) << player->newestMessage();
      }
      // A refused run has changed nothing, so there is nothing to put back.
      if(expected && row.undo)
         row.undo(m);
   }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRights, testing::ValuesIn(rightsRows()),
                         [](const testing::TestParamInfo<Row> &info) {
                            // The command's bare word becomes the test name, since the framework
                            // accepts only letters, digits and underscores there. Names must also
                            // be unique, which holds as long as no command has two rows.
                            return GameUserInterface::parseCommandWords(info.param.line)[0];
                         });
