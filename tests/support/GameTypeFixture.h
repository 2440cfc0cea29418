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
// The fixture is compiled once into the test-support library (tests/support/GameTypeFixture.cpp),
// which registers its classes in every test program that uses it.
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
   explicit RecordingGameType(Wexor::S32 winningScore = DefaultWinningScore);
   std::vector<std::string> calls;
   /// The names only, from the first occurrence of the name on.
   std::vector<std::string> callsFrom(const std::string &first) const;
   Wexor::S32 countCalls(const std::string &name) const;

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
   void s2cSyncMessagesComplete_receive(Wexor::U32 sequence) override;
   void answerSync();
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
   void c2sResendItemStatus_receive(Wexor::U16 itemId) override;

   WEXOR_DECLARE_CLASS(RecordingGameType)
};

/// A game's connection to a master server that records the achievements it is told of.
class RecordingMasterConnection : public MasterConnection {
public:
   explicit RecordingMasterConnection(Game *game = nullptr);
   void sendAcheivementAchieved(Wexor::U8 achievementId, const Wexor::StringTableEntry &playerName) override;
   std::vector<std::string> achievements;   ///< "id name"
   WEXOR_DECLARE_CLASS(RecordingMasterConnection)
};

/// A master server's end on 127.0.0.1: connect() runs the game's connect cycle to it until the
/// game's recording master connection is established.
class RecordingMaster {
public:
   RecordingMaster();
   RecordingMasterConnection *connect(FixtureGame &game);

private:
   Wexor::NetInterface mInterface;
};

/// A robot list of ships owned by robot records; startAndJoin lists and starts them.
class FixtureRobotManager : public RobotManager {
public:
   Wexor::S32 getRobotCount() const override;
   ItemCarrier *getRobot(Wexor::S32 index) const override;
   ItemCarrier *createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error) override;
   bool startAndJoin(ItemCarrier *robot) override;
   bool spawnAt(ItemCarrier *robot, const Point &pos) override;
   void deleteRobotAt(Wexor::S32 index) override;
   void deleteRobotsNamed(const Wexor::StringTableEntry &name) override;
   void removeFromList(Wexor::S32 index) override;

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
   explicit GameTypeWorld(const std::string &levelText = "");
   ~GameTypeWorld();

   GameType *gameType();
   RecordingGameType *recorder();

   /// Makes a player of every established server connection that has none, as the server game
   /// does when a connection arrives: the game type adds it, the client list lists it, and the
   /// game ghosts to it.
   void admitConnections();

   /// One round of the network: every game reads its packets and services its connections.
   void pumpOnce();
   void pump(Wexor::S32 rounds);
   /// Pumps until the condition holds (at most about five seconds); the condition's last value.
   bool pumpUntil(const std::function<bool()> &condition);
   /// Waits until the server has run every call the clients sent before, and every client has
   /// run every ordered call the server sent before (a marker call each way, which changes
   /// nothing: a join sync of no ghosting sequence, and the clock's own remaining time).
   void flush();

   /// The client's connection is up at both ends and its ghost of the game type is there.
   bool isConnected(Wexor::S32 index);

   /// The server's tick: its objects, then the game type's rules tick.
   void serverTick(Wexor::U32 ms);

   /// A new client game whose player of that name connects to the server; its index.
   /// A client game of that player name, from 127.0.0.1 or the loopback address given ("IP:127.0.0.2:0"
   /// is another host), connecting to the server.
   Wexor::S32 connectClient(const char *name, const char *from = "IP:127.0.0.1:0");
   /// Connects and waits until the server has the player's join sync.
   Wexor::S32 joinClient(const char *name, const char *from = "IP:127.0.0.1:0");

   /// The server's connection of the player of that name.
   FixtureConnection *serverConnection(const char *name);
   FakeClientInfo *serverPlayer(const char *name);
   /// The client's game type, of any class (null until it arrived).
   GameType *clientRules(Wexor::S32 index);
   /// The client's ghost of the game type (null until it arrived).
   RecordingGameType *clientGameType(Wexor::S32 index);
   FixtureGame &client(Wexor::S32 index);

   /// What the server and every client drew, played and showed, in one log.
   TestSupport::RecordedGame recording;
   GameSettings settings;
   FixtureGame server;
   std::vector<std::unique_ptr<FixtureGame>> clients;
   std::vector<Wexor::RefPtr<FixtureConnection>> toServer;
};

/// A level line of a goal zone: a square of side 10 grid units centred at (x, y) grid units.
std::string goalZoneLine(Wexor::S32 team, Wexor::S32 x, Wexor::S32 y);

/// A hosted game with its game type and no network: players have connections that record what
/// the game type sends them but are not connected (remote calls reach nobody).
struct RulesWorld {
   GameSettings settings;
   FixtureGame game{&settings, true};
   GameType *rules = nullptr;
   std::vector<Wexor::RefPtr<FixtureConnection>> connections;

   /// Reads the level text (its game-type line first), then what follows a level's loading.
   void load(const std::string &text);
   /// A human with a recording connection, joined and listed.
   FakeClientInfo *human(const char *name, Wexor::F32 rating = 0.5f, Wexor::RefPtr<FixtureConnection> *connection = nullptr);
   /// A listed player of a team that did not join through the game type (one already there).
   FakeClientInfo *present(const char *name, Wexor::S32 team, Wexor::F32 rating, bool robot = false);
   Ship *shipOf(ClientRecord *player);
   Team *team(Wexor::S32 index);

   /// A message as "format /sound arg arg ...".
   static std::string describe(const FixtureConnection::Message &m);
   /// The messages the first player got since the last call (every player gets the broadcasts),
   /// described; every player's list is emptied.
   std::vector<std::string> takeMessageTexts();
};

/// A player of the server game without a connection (a human whose client is elsewhere, or a
/// robot's record), joined and listed.
FakeClientInfo *addOfflinePlayer(FixtureGame &server, const char *name, bool robot = false);

}  // namespace Orv
