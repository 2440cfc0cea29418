// The game-type tests' world, on the headless object fixture (ObjectFixture.h): a hosted game
// whose real game type records every remote call that reaches it, client games connected to it
// over UDP on 127.0.0.1 (each connection that arrives becomes a player, as the server game makes
// one), and a robot list.
//  - RecordingGameType: the real GameType recording each call that reaches this object (on a
//    client's ghost: the server's s2c calls in order of arrival; on the server: the c2s calls,
//    recorded before they run); level text names it "RecordingGameType".
//  - FixtureRobotManager: robots as ships owned by robot records, installed while it lives.
//  - GameTypeWorld: the server and its clients, pumped by hand.
//  - RulesWorld: a hosted game with its game type and players without a network.
//
// The header registers classes: include it from one translation unit per test program.
#pragma once

#include "support/ObjectFixture.h"

#include "core/LevelClassRegistry.h"
#include "core/MasterConnection.h"
#include "core/RobotManager.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "net/platform/Platform.h"
#include "objects/ship/Ship.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

/// The real game type, recording every remote call that reaches this object (a client's ghost
/// sees the server's calls in order of arrival).
class RecordingGameType : public GameType {
public:
   explicit RecordingGameType(Wexor::S32 winningScore = DefaultWinningScore) : GameType(winningScore) {}
   std::vector<std::string> calls;
   /// The names only, from the first occurrence of the name on.
   std::vector<std::string> callsFrom(const std::string &first) const
   {
      std::vector<std::string> out;
      bool on = false;
      for(const std::string &c : calls) {
         std::string name = c.substr(0, c.find(' '));
         on = on || name == first;
         if(on)
            out.push_back(c);
      }
      return out;
   }
   Wexor::S32 countCalls(const std::string &name) const
   {
      Wexor::S32 n = 0;
      for(const std::string &c : calls)
         if(c.substr(0, c.find(' ')) == name)
            n++;
      return n;
   }

#define RECORD(call, args, argNames, text)                \
   void call##_receive args override                      \
   {                                                      \
      calls.push_back(std::string(#call) + (text));       \
      GameType::call##_receive argNames;                  \
   }
   RECORD(s2cSetLevelInfo,
          (Wexor::StringTableEntry a, Wexor::StringTableEntry b, Wexor::S32 c, Wexor::StringTableEntry d, Wexor::S32 e, Wexor::F32 f, Wexor::F32 g, Wexor::F32 h, Wexor::F32 i, bool j,
           bool k, bool l),
          (a, b, c, d, e, f, g, h, i, j, k, l), " " + std::string(a.getString()))
   RECORD(s2cAddWalls, (Wexor::Vector<Wexor::F32> a, Wexor::F32 b, bool c), (a, b, c), " " + std::to_string(a.size()))
   RECORD(s2cAddTeam, (Wexor::StringTableEntry a, Wexor::F32 b, Wexor::F32 c, Wexor::F32 d, Wexor::U32 e, bool f), (a, b, c, d, e, f),
          " " + std::string(a.getString()) + (f ? " first" : ""))
   RECORD(s2cAddClient,
          (Wexor::StringTableEntry a, bool b, Wexor::Int<32> c, bool d, bool e, bool f, bool g, bool h, bool i),
          (a, b, c, d, e, f, g, h, i), " " + std::string(a.getString()) + (d ? " local" : ""))
   RECORD(s2cClientJoinedTeam, (Wexor::StringTableEntry a, Wexor::RangedU32<0, 9> b), (a, b),
          " " + std::string(a.getString()) + " " + std::to_string(Wexor::U32(b)))
   /// While set, a client's ghost keeps the join sync to itself (the server's connection then stays
   /// before its join sync); answerSync sends it.
   static inline bool holdSync = false;
   Wexor::U32 heldSequence = 0;
   void s2cSyncMessagesComplete_receive(Wexor::U32 sequence) override
   {
      calls.push_back("s2cSyncMessagesComplete");
      heldSequence = sequence;
      if(!holdSync)
         GameType::s2cSyncMessagesComplete_receive(sequence);
   }
   void answerSync() { GameType::s2cSyncMessagesComplete_receive(heldSequence); }
   RECORD(s2cSetGameOver, (bool a), (a), a ? " true" : " false")
   RECORD(s2cSyncTimeRemaining, (Wexor::U32 a), (a), " " + std::to_string(a))
   RECORD(s2cSetNewTimeRemaining, (Wexor::U32 a, bool b, Wexor::S32 c), (a, b, c),
          " " + std::to_string(a) + (b ? " unlimited" : ""))
   RECORD(s2cChangeScoreToWin, (Wexor::U32 a, Wexor::StringTableEntry b), (a, b), " " + std::to_string(a))
   RECORD(s2cCanSwitchTeams, (bool a), (a), a ? " true" : " false")
   RECORD(s2cRenameClient, (Wexor::StringTableEntry a, Wexor::StringTableEntry b), (a, b),
          " " + std::string(a.getString()) + " " + b.getString())
   RECORD(s2cRemoveClient, (Wexor::StringTableEntry a), (a), " " + std::string(a.getString()))
   RECORD(s2cSetTeamScore, (Wexor::RangedU32<0, 9> a, Wexor::U32 b), (a, b), " " + std::to_string(Wexor::U32(a)) + " " + std::to_string(Wexor::S32(b)))
   RECORD(s2cSetPlayerScore, (Wexor::U16 a, Wexor::S32 b), (a, b), " " + std::to_string(a) + " " + std::to_string(b))
   RECORD(s2cScoreboardUpdate,
          (Wexor::Vector<Wexor::RangedU32<0, MaxPing>> a, Wexor::Vector<Wexor::SignedInt<24>> b, Wexor::Vector<Wexor::SignedFloat<8>> c), (a, b, c),
          " " + std::to_string(a.size()))
   RECORD(s2cKillMessage, (Wexor::StringTableEntry a, Wexor::StringTableEntry b, Wexor::StringTableEntry c), (a, b, c),
          " " + std::string(a.getString()) + " " + b.getString())
   RECORD(s2cDisplayChatMessage, (bool a, Wexor::StringTableEntry b, Wexor::StringPtr c), (a, b, c),
          " " + std::string(b.getString()) + " " + c.getString())
   RECORD(s2cDisplayChatMessageSTE, (bool a, Wexor::StringTableEntry b, Wexor::StringTableEntry c), (a, b, c),
          " " + std::string(b.getString()) + " " + c.getString())
   RECORD(s2cDisplayChatPM, (Wexor::StringTableEntry a, Wexor::StringTableEntry b, Wexor::StringPtr c), (a, b, c),
          " " + std::string(a.getString()) + " " + b.getString())
   RECORD(s2cVoiceChat, (Wexor::StringTableEntry a, Wexor::RefPtr<Wexor::ByteBuffer> b), (a, b), " " + std::string(a.getString()))
   RECORD(s2cSetIsSpawnDelayed, (Wexor::StringTableEntry a, bool b), (a, b), " " + std::string(a.getString()))
   // On the server: the clients' calls, by name, as they arrive.
   RECORD(c2sSyncMessagesComplete, (Wexor::U32 a), (a), "")
   RECORD(c2sRequestScoreboardUpdates, (bool a), (a), a ? " true" : " false")
   RECORD(c2sChooseNextWeapon, (), (), "")
   RECORD(c2sChoosePrevWeapon, (), (), "")
   RECORD(c2sSelectWeapon, (Wexor::RangedU32<0, 3> a), (a), "")
   RECORD(c2sDropItem, (), (), "")
   RECORD(c2sAddTime, (Wexor::U32 a), (a), "")
   RECORD(c2sChangeTeams, (Wexor::S32 a), (a), "")
   RECORD(c2sSendChatPM, (Wexor::StringTableEntry a, Wexor::StringPtr b), (a, b), "")
   RECORD(c2sSendChat, (bool a, Wexor::StringPtr b), (a, b), "")
   RECORD(c2sSendChatSTE, (bool a, Wexor::StringTableEntry b), (a, b), "")
   RECORD(c2sSendCommand, (Wexor::StringTableEntry a, Wexor::Vector<Wexor::StringPtr> b), (a, b), "")
   RECORD(c2sVoiceChat, (bool a, Wexor::RefPtr<Wexor::ByteBuffer> b), (a, b), "")
   RECORD(c2sSetTime, (Wexor::U32 a), (a), "")
   RECORD(c2sSetWinningScore, (Wexor::U32 a), (a), "")
   RECORD(c2sResetScore, (), (), "")
   RECORD(c2sAddBot, (Wexor::Vector<Wexor::StringTableEntry> a), (a), "")
   RECORD(c2sAddBots, (Wexor::U32 a, Wexor::Vector<Wexor::StringTableEntry> b), (a, b), "")
   RECORD(c2sKickBot, (), (), "")
   RECORD(c2sKickBots, (), (), "")
   RECORD(c2sShowBots, (), (), "")
   RECORD(c2sSetMaxBots, (Wexor::S32 a), (a), "")
   RECORD(c2sBanPlayer, (Wexor::StringTableEntry a, Wexor::U32 b), (a, b), "")
   RECORD(c2sBanIp, (Wexor::StringTableEntry a, Wexor::U32 b), (a, b), "")
   RECORD(c2sRenamePlayer, (Wexor::StringTableEntry a, Wexor::StringTableEntry b), (a, b), "")
   RECORD(c2sGlobalMutePlayer, (Wexor::StringTableEntry a), (a), "")
   RECORD(c2sTriggerTeamChange, (Wexor::StringTableEntry a, Wexor::S32 b), (a, b), "")
   RECORD(c2sKickPlayer, (Wexor::StringTableEntry a), (a), "")
#undef RECORD

   /// On the server: each item-status request as "c2sResendItemStatus <id> marked" when it marked
   /// an item for resending, else "... ignored".
   void c2sResendItemStatus_receive(Wexor::U16 itemId) override
   {
      Wexor::NetObject::collapseDirtyList();   // what was marked before does not count
      GameType::c2sResendItemStatus_receive(itemId);
      bool marked = false;
      if(Game *game = getGame())
         for(Wexor::S32 i = 0; i < game->getGameObjDatabase()->getObjectCount(); i++)
            if(MoveItem *item = dynamic_cast<MoveItem *>(game->getGameObjDatabase()->getObjectByIndex(i)))
               if(item->getItemId() == itemId && (item->getDirtyMask() & MoveItem::PositionMask))
                  marked = true;
      calls.push_back("c2sResendItemStatus " + std::to_string(itemId) + (marked ? " marked" : " ignored"));
   }

   WEXOR_DECLARE_CLASS(RecordingGameType)
};

/// A game's connection to a master server that records the achievements it is told of.
class RecordingMasterConnection : public MasterConnection {
public:
   explicit RecordingMasterConnection(Game *game = nullptr) : MasterConnection(game) {}
   void sendAcheivementAchieved(Wexor::U8 achievementId, const Wexor::StringTableEntry &playerName) override
   {
      achievements.push_back(std::to_string(achievementId) + " " + playerName.getString());
   }
   std::vector<std::string> achievements;   ///< "id name"
   WEXOR_DECLARE_CLASS(RecordingMasterConnection)
};

/// A master server's end on 127.0.0.1: connect() runs the game's connect cycle to it until the
/// game's recording master connection is established.
class RecordingMaster {
public:
   RecordingMaster() : mInterface(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0))
   {
      mInterface.setAllowsConnections(true);
   }
   RecordingMasterConnection *connect(FixtureGame &game)
   {
      Wexor::NetClassRep::initialize();
      game.masterMaker = [](Game *g) { return new RecordingMasterConnection(g); };
      game.getSettings()->setMasterServerList({mInterface.getBoundAddress().toString()});
      game.setReadyToConnectToMaster(true);
      for(Wexor::S32 i = 0; i < 2500; i++) {
         game.checkConnectionToMaster(10);
         for(Wexor::NetInterface *net : {static_cast<Wexor::NetInterface *>(game.getNetInterface()), &mInterface}) {
            net->receivePackets();
            net->serviceConnections();
         }
         MasterConnection *master = game.getConnectionToMaster();
         if(master && master->isEstablished())
            return dynamic_cast<RecordingMasterConnection *>(master);
         Wexor::sleepMilliseconds(2);
      }
      return nullptr;
   }

private:
   Wexor::NetInterface mInterface;
};

/// A robot list of ships owned by robot records; startAndJoin lists and starts them.
class FixtureRobotManager : public RobotManager {
public:
   Wexor::S32 getRobotCount() const override { return Wexor::S32(robots.size()); }
   ItemCarrier *getRobot(Wexor::S32 index) const override { return robots[size_t(index)]; }
   ItemCarrier *createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error) override
   {
      created.push_back(arguments);
      if(!refuseWith.empty()) {
         error = refuseWith;
         return nullptr;
      }
      (void)game;
      FakeClientInfo *record = new FakeClientInfo(("Robot" + std::to_string(++serial)).c_str(), true);
      Ship *robot = new Ship(record, arguments.empty() ? -1 : stringToInt(arguments[0]), Point(), true);
      robot->setOwner(record);
      record->setShip(robot);
      records.push_back(record);
      return robot;
   }
   bool startAndJoin(ItemCarrier *robot) override
   {
      if(failStart)
         return false;
      for(const Wexor::SafePtr<ItemCarrier> &r : robots)
         if(r == robot)
            return true;
      robots.emplace_back(robot);
      if(Game *game = robot->getGame())
         game->addToClientList(robot->getOwner());
      return true;
   }
   bool spawnAt(ItemCarrier *robot, const Point &pos) override
   {
      spawns.push_back(std::string(robot->getOwner() ? robot->getOwner()->getName().getString() : "?") + " " +
                       std::to_string(Wexor::S32(pos.x)) + "," + std::to_string(Wexor::S32(pos.y)));
      return !failSpawn;
   }
   void deleteRobotAt(Wexor::S32 index) override
   {
      ItemCarrier *robot = robots[size_t(index)];
      deleted.push_back(robot->getOwner()->getName().getString());
      removeFromList(index);
   }
   void deleteRobotsNamed(const Wexor::StringTableEntry &name) override
   {
      for(Wexor::S32 i = Wexor::S32(robots.size()) - 1; i >= 0; i--)
         if(robots[size_t(i)]->getOwner()->getName() == name)
            deleteRobotAt(i);
   }
   void removeFromList(Wexor::S32 index) override
   {
      robots[size_t(index)] = robots.back();
      robots.pop_back();
   }

   std::vector<Wexor::SafePtr<ItemCarrier>> robots;
   std::vector<Wexor::RefPtr<ClientRecord>> records;
   std::vector<std::vector<std::string>> created;
   std::vector<std::string> spawns;
   std::vector<std::string> deleted;
   std::string refuseWith;
   bool failStart = false;
   bool failSpawn = false;
   Wexor::S32 serial = 0;
};

/// A hosted game with its game type, and client games connected to it over UDP on 127.0.0.1.
class GameTypeWorld {
public:
   /// The level text starts with its game-type line ("RecordingGameType 5 8"); without one the
   /// game gets a recording game type of 10 minutes and winning score 8.
   explicit GameTypeWorld(const std::string &levelText = "") : server(&settings, true)
   {
      Wexor::NetClassRep::initialize();
      std::string text = levelText;
      if(text.find("GameType") == std::string::npos)
         text = "RecordingGameType\n" + text;
      server.parseLevelLines(text, server.getGameObjDatabase(), false, "test.level");
      gameType()->ensureTeamExists();
      gameType()->onLevelLoaded();
   }
   ~GameTypeWorld()
   {
      for(Wexor::RefPtr<FixtureConnection> &c : toServer)
         c->disconnect(0, "");
      for(auto &client : clients)
         client->setConnectionToServer(nullptr);
      pump(3);
      toServer.clear();
      clients.clear();
      server.cleanUp();
   }

   GameType *gameType() { return Orv::getGameType(&server); }
   RecordingGameType *recorder() { return dynamic_cast<RecordingGameType *>(gameType()); }

   /// Makes a player of every established server connection that has none, as the server game
   /// does when a connection arrives: the game type adds it, the client list lists it, and the
   /// game ghosts to it.
   void admitConnections()
   {
      for(const Wexor::RefPtr<Wexor::NetConnection> &c : server.getNetInterface()->getConnectionList()) {
         FixtureConnection *connection = dynamic_cast<FixtureConnection *>(c.getPointer());
         if(!connection || connection->getClientInfo() || !connection->isEstablished())
            continue;
         FakeClientInfo *player = new FakeClientInfo(connection->requestedName.c_str());
         player->setTeamIndex(-3);
         player->setConnection(connection);
         connection->setClientInfo(player);
         connection->setGhostFrom(true);
         connection->setFixedRateParameters(5, 5, 65535, 65535);   // a quick world: packets every 5 ms
         if(GameType *rules = gameType())
            rules->addClient(player);
         server.addToClientList(player);
         connection->activateGhosting();
      }
   }

   /// One round of the network: every game reads its packets and services its connections.
   void pumpOnce()
   {
      Wexor::NetObject::collapseDirtyList();
      server.getNetInterface()->receivePackets();
      admitConnections();
      server.getNetInterface()->serviceConnections();
      for(auto &client : clients) {
         client->getNetInterface()->receivePackets();
         client->getNetInterface()->serviceConnections();
      }
   }
   void pump(Wexor::S32 rounds)
   {
      for(Wexor::S32 i = 0; i < rounds; i++) {
         pumpOnce();
         Wexor::sleepMilliseconds(1);
      }
   }
   /// Pumps until the condition holds (at most about five seconds); the condition's last value.
   bool pumpUntil(const std::function<bool()> &condition)
   {
      for(Wexor::S32 i = 0; i < 2500; i++) {
         if(condition())
            return true;
         pumpOnce();
         Wexor::sleepMilliseconds(2);
      }
      return condition();
   }
   /// Waits until the server has run every call the clients sent before, and every client has
   /// run every ordered call the server sent before (a marker call each way, which changes
   /// nothing: a join sync of no ghosting sequence, and the clock's own remaining time).
   void flush()
   {
      RecordingGameType *rules = recorder();
      Wexor::S32 before = rules->countCalls("c2sSyncMessagesComplete");
      for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
         if(isConnected(i))
            clientGameType(i)->c2sSyncMessagesComplete(0xFFFFFFFFu);
      // A client the server sends away meanwhile may never be heard again.
      pumpUntil([&] {
         Wexor::S32 live = 0;
         for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
            live += isConnected(i) ? 1 : 0;
         return rules->countCalls("c2sSyncMessagesComplete") >= before + live;
      });
      std::vector<Wexor::S32> marks;
      for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
         marks.push_back(isConnected(i) ? clientGameType(i)->countCalls("s2cSyncTimeRemaining") : 0);
      rules->s2cSyncTimeRemaining(rules->getGameTimer().getCurrent());
      pumpUntil([&] {
         for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
            if(isConnected(i) && clientGameType(i)->countCalls("s2cSyncTimeRemaining") <= marks[size_t(i)])
               return false;
         return true;
      });
   }

   /// The client's connection is up at both ends and its ghost of the game type is there.
   bool isConnected(Wexor::S32 index)
   {
      FixtureConnection *serverSide = serverConnection(clients[size_t(index)]->localName.c_str());
      return toServer[size_t(index)]->isEstablished() && clientGameType(index) && serverSide &&
             serverSide->isEstablished();
   }

   /// The server's tick: its objects, then the game type's rules tick.
   void serverTick(Wexor::U32 ms)
   {
      server.serverTick(ms);
      if(GameType *rules = gameType())
         rules->idle(ServerIdleMainLoop, ms);
   }

   /// A new client game whose player of that name connects to the server; its index.
   /// A client game of that player name, from 127.0.0.1 or the loopback address given ("IP:127.0.0.2:0"
   /// is another host), connecting to the server.
   Wexor::S32 connectClient(const char *name, const char *from = "IP:127.0.0.1:0")
   {
      clients.emplace_back(new FixtureGame(&settings, false, Wexor::Address(from)));
      FixtureGame *client = clients.back().get();
      client->localName = name;
      Wexor::RefPtr<FixtureConnection> connection = new FixtureConnection;
      connection->setGhostTo(true);
      connection->setFixedRateParameters(5, 5, 65535, 65535);
      connection->requestedName = name;
      connection->connect(client->getNetInterface(), server.getNetInterface()->getBoundAddress());
      client->setConnectionToServer(connection);
      toServer.push_back(connection);
      return Wexor::S32(clients.size()) - 1;
   }
   /// Connects and waits until the server has the player's join sync.
   Wexor::S32 joinClient(const char *name, const char *from = "IP:127.0.0.1:0")
   {
      Wexor::S32 index = connectClient(name, from);
      pumpUntil([&] {
         FixtureConnection *c = serverConnection(name);
         return c && c->isJoinSyncComplete();
      });
      return index;
   }

   /// The server's connection of the player of that name.
   FixtureConnection *serverConnection(const char *name)
   {
      ClientRecord *player = server.findClientInfo(Wexor::StringTableEntry(name));
      return player ? dynamic_cast<FixtureConnection *>(player->getConnection()) : nullptr;
   }
   FakeClientInfo *serverPlayer(const char *name)
   {
      return dynamic_cast<FakeClientInfo *>(server.findClientInfo(Wexor::StringTableEntry(name)));
   }
   /// The client's game type, of any class (null until it arrived).
   GameType *clientRules(Wexor::S32 index) { return Orv::getGameType(clients[size_t(index)].get()); }
   /// The client's ghost of the game type (null until it arrived).
   RecordingGameType *clientGameType(Wexor::S32 index)
   {
      return dynamic_cast<RecordingGameType *>(clients[size_t(index)]->getGameType());
   }
   FixtureGame &client(Wexor::S32 index) { return *clients[size_t(index)]; }

   GameSettings settings;
   FixtureGame server;
   std::vector<std::unique_ptr<FixtureGame>> clients;
   std::vector<Wexor::RefPtr<FixtureConnection>> toServer;
};

/// A level line of a goal zone: a square of side 10 grid units centred at (x, y) grid units.
inline std::string goalZoneLine(Wexor::S32 team, Wexor::S32 x, Wexor::S32 y)
{
   auto n = [](Wexor::S32 v) { return std::to_string(v); };
   return "GoalZone " + n(team) + " " + n(x - 5) + " " + n(y - 5) + " " + n(x + 5) + " " + n(y - 5) + " " + n(x + 5) +
      " " + n(y + 5) + " " + n(x - 5) + " " + n(y + 5) + "\n";
}

/// A hosted game with its game type and no network: players have connections that record what
/// the game type sends them but are not connected (remote calls reach nobody).
struct RulesWorld {
   GameSettings settings;
   FixtureGame game{&settings, true};
   GameType *rules = nullptr;
   std::vector<Wexor::RefPtr<FixtureConnection>> connections;

   /// Reads the level text (its game-type line first), then what follows a level's loading.
   void load(const std::string &text)
   {
      Wexor::NetClassRep::initialize();
      game.parseLevelLines(text, game.getGameObjDatabase(), false, "t.level");
      rules = Orv::getGameType(&game);
      rules->ensureTeamExists();
      rules->onLevelLoaded();
   }
   /// A human with a recording connection, joined and listed.
   FakeClientInfo *human(const char *name, Wexor::F32 rating = 0.5f, Wexor::RefPtr<FixtureConnection> *connection = nullptr)
   {
      Wexor::RefPtr<FixtureConnection> c = new FixtureConnection;
      FakeClientInfo *player = new FakeClientInfo(name);
      player->setTeamIndex(-3);
      player->setRating(rating);
      player->setConnection(c);
      c->setClientInfo(player);
      connections.push_back(c);
      rules->addClient(player);
      game.addToClientList(player);
      if(connection)
         *connection = c;
      return player;
   }
   /// A listed player of a team that did not join through the game type (one already there).
   FakeClientInfo *present(const char *name, Wexor::S32 team, Wexor::F32 rating, bool robot = false)
   {
      FakeClientInfo *player = new FakeClientInfo(name, robot);
      player->setTeamIndex(team);
      player->setRating(rating);
      game.addToClientList(player);
      return player;
   }
   Ship *shipOf(ClientRecord *player) { return static_cast<Ship *>(player->getShip()); }
   Team *team(Wexor::S32 index) { return static_cast<Team *>(game.getTeam(index)); }

   /// A message as "format /sound arg arg ...".
   static std::string describe(const FixtureConnection::Message &m)
   {
      std::string text = m.text + " /" + std::to_string(m.soundIndex);
      for(const std::string &a : m.args)
         text += " " + a;
      return text;
   }
   /// The messages the first player got since the last call (every player gets the broadcasts),
   /// described; every player's list is emptied.
   std::vector<std::string> takeMessageTexts()
   {
      std::vector<std::string> texts;
      if(!connections.empty())
         for(const FixtureConnection::Message &m : connections.front()->messages)
            texts.push_back(describe(m));
      for(Wexor::RefPtr<FixtureConnection> &c : connections)
         c->messages.clear();
      return texts;
   }
};

/// A player of the server game without a connection (a human whose client is elsewhere, or a
/// robot's record), joined and listed.
inline FakeClientInfo *addOfflinePlayer(FixtureGame &server, const char *name, bool robot = false)
{
   FakeClientInfo *player = new FakeClientInfo(name, robot);
   player->setTeamIndex(-3);
   if(GameType *rules = Orv::getGameType(&server))
      rules->addClient(player);
   server.addToClientList(player);
   return player;
}

// Level text may name the recording game type: "RecordingGameType 5 8".
ORV_IMPLEMENT_GAME_RULES_CLASS(RecordingGameType, false)
WEXOR_IMPLEMENT_NETCONNECTION(RecordingMasterConnection, true)

}  // namespace Orv
