// A headless fixture for the tests of game objects and game types:
//  - FixtureGame: a Game (server or client) with its grid database, ticked by hand; as a client
//    game (ClientGameHost) it records its message and chat lines and the players it was told of,
//    as a hosted game (ServerGameHost) the votes, level switch, bans and kicks it was asked for;
//  - SwitchableGameType: game rules whose hooks each test can allow or deny, and that record what
//    the objects asked (kills, drops, broadcasts...);
//  - FixtureConnection: a game connection that records the remote calls objects and game types
//    send their player (the message and touchdown calls of the seam), keeps the player's record,
//    records the chat lines its flood check saw (and can refuse them), carries a player name in
//    its connect request and can be told it lost contact;
//  - each FixtureGame draws, plays and shows its effects on its own recorder (`output`,
//    tests/support/RecordedGame.h); a ReplicationPair records both of its games in one log
//    stamped with the update it came in; RecordingScriptEvents for script events;
//  - FixtureBlock (a polygon wall), FixtureZone (a polygon zone of any type number and team) and
//    FixtureCarriable (a collideable moving item of any type number);
//  - encodeUpdate / decodeUpdate: one object update written and read by hand (a round trip, or a
//    read cut at any bit);
//  - PlayerShipGame: a server game with one player's ship;
//  - ReplicationPair: a server game and a client game joined by an in-process connection pair,
//    the whole server world in scope, with a tick that runs both sides as the real games do, and
//    ghostOf, which finds the client's ghost of a server object.
//
// The fixture is compiled once into the test-support library (tests/support/ObjectFixture.cpp),
// which registers its classes in every test program that uses it: such a program does not also
// include tests/core/GameTestObjects.h. It registers no game-type keyword, so a program may link
// the real game types.
#pragma once

#include "core/fakes/FakeClientInfo.h"
#include "support/RecordedGame.h"

#include "core/ClientGameHost.h"
#include "core/EditorObject.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameRules.h"
#include "core/GameSettings.h"
#include "core/ItemCarrier.h"
#include "core/MoveObject.h"
#include "core/ScriptEvents.h"
#include "core/ServerGameHost.h"
#include "core/Team.h"
#include "net/BitStream.h"
#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/NetInterface.h"
#include "objects/ship/Ship.h"

#include <functional>
#include <string>
#include <vector>

namespace Orv {

// ================================================================================================
// Game rules

class SwitchableGameType : public GameRules {
public:
   // What the hooks answer.
   bool damageAllowed = true;
   bool firingAllowed = true;
   bool moduleUseAllowed = true;
   bool teamGame = false;
   bool flagsTeamed = true;
   bool engineerUnrestricted = false;

   // What the objects asked.
   struct Kill {
      ClientRecord *victim;
      ItemCarrier *ship;
      GameObject *damager;
   };
   std::vector<Kill> kills;
   int damageQueries = 0;
   int itemDroppedCount = 0;
   int lastResendItemId = -1;
   std::vector<std::string> broadcasts;
   struct Touch {
      ItemCarrier *ship;
      GameObject *object;
   };
   std::vector<Touch> flagTouches;
   std::vector<Touch> zoneTouches;
   std::vector<GameObject *> zonesAdded;
   struct AppliedLoadout {
      std::vector<Wexor::U8> loadout;
      ClientRecord *player;
      bool silent;
   };
   std::vector<AppliedLoadout> loadoutsApplied;
   struct Score {
      ClientRecord *player;
      ScoringEvent event;
   };
   std::vector<Score> scores;

   bool processLevelArgs(Wexor::S32, const char **) override;
   std::string toLevelLine() const override;
   bool processSpecialsWord(const char *) override;
   std::string specialsToLevelLine() const override;
   void setGameTime(Wexor::F32) override;

   bool canDamageObject(GameObject *, GameObject *) override;
   void itemDropped(ItemCarrier *, MoveItem *) override;
   void requestItemStatus(Wexor::U16 itemId) override;
   void broadcastMessage(Wexor::U32, Wexor::U32, const Wexor::StringTableEntry &format,
                         const std::vector<Wexor::StringTableEntry> &) override;
   bool allowsFiring(ItemCarrier *) override;
   bool allowsModuleUse(ItemCarrier *) override;
   void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager) override;
   bool isTeamGame() const override;
   bool flagsHaveTeams() const override;
   bool isEngineerUnrestricted() const override;
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;
   void addZone(GameObject *zone) override;
   void shipTouchZone(ItemCarrier *ship, GameObject *zone) override;
   void updateScoreForPlayer(ClientRecord *player, ScoringEvent event) override;
   void applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent) override;

   WEXOR_DECLARE_CLASS(SwitchableGameType)
};

// ================================================================================================
// The player's connection

class FixtureConnection : public GameConnectionBase {
public:
   struct Message {
      Wexor::U32 colorIndex;
      Wexor::U32 soundIndex;
      std::string text;                ///< the message, or the format of an "E" message
      std::string kind = "plain";      ///< "plain", "E" (with arguments), "error" or "touchdown"
      std::vector<std::string> args;   ///< the arguments of an "E" or "touchdown" message
      Wexor::S32 team = 0;             ///< the team of a "touchdown" message
   };
   std::vector<Message> messages;
   bool contactLost = false;
   /// The chat lines the flood check saw ("text/kind"), and whether it refuses them.
   std::vector<std::string> checkedChat;
   bool refuseChat = false;
   /// The player name that travels in the connect request (the game-type world makes a player of
   /// it on the server side).
   std::string requestedName;
   /// The reason this side's connection ended with, -1 while it lasts.
   Wexor::S32 endedReason = -1;

   void sendDisplayMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex,
                           const Wexor::StringTableEntry &message) override;
   void sendDisplayMessageE(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                            const std::vector<Wexor::StringTableEntry> &arguments) override;
   void sendDisplayErrorMessage(const Wexor::StringTableEntry &message) override;
   void sendTouchdownScored(Wexor::U32 soundIndex, Wexor::S32 team, const Wexor::StringTableEntry &format,
                            const std::vector<Wexor::StringTableEntry> &arguments) override;
   bool hasMessage(const std::string &text) const;
   bool lostContact() const override;
   bool checkMessage(const char *text, Wexor::U32 kind) override;

   ClientRecord *getClientInfo() const override;
   void setClientInfo(ClientRecord *player);

   void writeConnectRequest(Wexor::BitStream *stream) override;
   bool readConnectRequest(Wexor::BitStream *stream, Wexor::U32 &reason) override;
   void onConnectionEnded(Wexor::U32 reason, const char *text) override;

   WEXOR_DECLARE_CLASS(FixtureConnection)

private:
   Wexor::RefPtr<ClientRecord> mPlayer;
};

// ================================================================================================
// Script events

class RecordingScriptEvents : public ScriptEvents {
public:
   RecordingScriptEvents();
   ~RecordingScriptEvents() override;
   void fireEvent(ScriptEventType event, GameObject *object) override;
   int count(ScriptEventType event) const;

   void fireMsgReceivedEvent(const char *message, ClientRecord *sender, bool global) override;
   void update() override;
   void fireNexusEvent(ScriptEventType event) override;

   struct Fired {
      ScriptEventType event;
      GameObject *object;
   };
   std::vector<Fired> fired;
   std::vector<std::string> messages;   ///< "sender global: text" / "sender team: text"
   int updates = 0;
};

// ================================================================================================
// Level objects

/// A polygon wall (PolyWallType unless told otherwise): its outline is its collision polygon.
class FixtureBlock : public EditorPolygon {
public:
   explicit FixtureBlock(Wexor::U8 typeNumber = PolyWallType);
   FixtureBlock(const FixtureBlock &other);
   EditorObject *clone() const override;
   std::string toLevelCode(F32 gridSize) const override;
   bool getCollisionPoly(std::vector<Point> &points) const override;
   bool collide(GameObject *) override;

   /// The rectangle from a to b, in world units.
   static FixtureBlock *makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber = PolyWallType);

protected:
   template <class T> static T *outline(T *block, const Point &a, const Point &b)
   {
      block->getGeometry()->addVert(Point(a.x, a.y));
      block->getGeometry()->addVert(Point(b.x, a.y));
      block->getGeometry()->addVert(Point(b.x, b.y));
      block->getGeometry()->addVert(Point(a.x, b.y));
      block->onPointsChanged();
      return block;
   }

public:
   WEXOR_DECLARE_CLASS(FixtureBlock)
};

/// A polygon zone of a type number and a team (loadout zones, slip zones...): objects pass
/// through it.
class FixtureZone : public FixtureBlock {
public:
   explicit FixtureZone(Wexor::U8 typeNumber = LoadoutZoneType);
   bool collide(GameObject *) override;

   static FixtureZone *makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber, Wexor::S32 team);
   WEXOR_DECLARE_CLASS(FixtureZone)
};

/// A moving item a ship can carry, of any type number (resource items, flags...).
class FixtureCarriable : public MoveItem {
public:
   explicit FixtureCarriable(Wexor::U8 typeNumber = ResourceItemType, const Point &pos = Point());
   bool revealsCloakedCarrier() override;
   /// Refusing, it takes part in no collision (as a mine that a bullet sets off).
   bool collide(GameObject *other) override;
   bool reveals = true;
   bool refuses = false;
   WEXOR_DECLARE_CLASS(FixtureCarriable)
};

// ================================================================================================
// The game

class FixtureGame : public Game, public ClientGameHost, public ServerGameHost {
public:
   /// A game on a free port of 127.0.0.1 (or of the address given: another loopback address
   /// stands for another host).
   explicit FixtureGame(GameSettings *settings, bool server = true,
                        const Wexor::Address &bind = Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0));
   /// The objects that go with the game stop their sounds silently (the recorder goes first).
   ~FixtureGame() override;

   /// What this game drew, played and showed (unless a test installed other recorders).
   TestSupport::RecordedGame output;
   AbstractTeam *createTeam() override;
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override;
   bool isServer() const override;
   /// The game's master connections, when the test gives a maker (none by default).
   MasterConnection *createMasterConnection() override;
   std::function<MasterConnection *(Game *)> masterMaker;
   void idle(U32 timeDelta) override;

   /// Adds a team of that name and colour.
   void addFixtureTeam(const char *name, const Color &color);

   /// Adds the object to this game and its database.
   template <class T> T *add(T *object)
   {
      object->addToGame(this, getGameObjDatabase());
      return object;
   }

   /// Every game object of the database, in database order.
   std::vector<GameObject *> objects() const;

   /// The game objects of that class, in database order.
   template <class T> std::vector<T *> objectsOf() const
   {
      std::vector<T *> found;
      for(GameObject *object : objects())
         if(T *t = dynamic_cast<T *>(object))
            found.push_back(t);
      return found;
   }

   /// Runs one object alone for a number of ticks: time advances, the object gets the move with
   /// the tick as its duration and runs its idle on the path (as the player's connection runs a
   /// ship's moves on the server, or a client its own ship).
   void runMoves(GameObject *object, const Move &move, int ticks, U32 ms = 10,
                 IdleCallPath path = ServerProcessingClientMove);

   /// A client-side copy of the class belonging to this game but to no database, as a ghost is
   /// before its first update: for reading updates by hand.
   template <class T> T *makeGhost()
   {
      T *ghost = new T;
      ghost->markAsGhost();
      ghost->setGame(this);
      return ghost;
   }

   /// One server tick as the server game runs it: time advances, every object not being deleted
   /// gets the tick as its move's duration and runs its idle on the server path, then the delete
   /// list runs.
   void serverTick(U32 ms);

   /// One client tick: the control object runs the given move on its path, every other object
   /// keeps its move with the tick as its duration.
   void clientTick(U32 ms, GameObject *controlObject = nullptr, const Move *controlMove = nullptr);

   /// The client game's connection to its server (set by ReplicationPair on the client side).
   GameConnectionBase *getConnectionToServer() const override;
   void setConnectionToServer(GameConnectionBase *connection);

   /// Makes this game's rules the switchable game type and returns it.
   SwitchableGameType *installRules();
   SwitchableGameType *rules() const;

   // ---- the client game's screen, as objects and game types use it ------------------------------
   void displayMessage(const Color &, const std::string &text) override;
   void displayStandardMessage(const std::string &text) override;
   bool suppressesWeaponSelectedNotice() const override;
   std::vector<std::string> messages;  ///< lines of the in-game message area
   bool suppressWeaponNotice = false;

   // ---- the client game's records and screens, as the game type's client halves use them -------
   /// A FakeClientInfo with the values announced (not yet listed).
   ClientRecord *createRemoteClientInfo(const Wexor::StringTableEntry &name, bool isAuthenticated, Wexor::U32 badges,
                                        bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy) override;
   void onPlayerJoined(ClientRecord *info, bool isLocalClient, bool playAlert) override;
   void onPlayerQuit(const Wexor::StringTableEntry &name) override;
   Wexor::StringTableEntry getLocalPlayerName() const override;
   bool isOnMuteList(const Wexor::StringTableEntry &name) const override;
   bool isOnVoiceMuteList(const Wexor::StringTableEntry &name) const override;
   void displayChatMessage(const Color &color, const std::string &text) override;
   void onLevelInfoReceived(bool engineerAllowed) override;
   void onSyncMessagesComplete() override;
   void closeHelperOfKind(Wexor::S32 kind) override;
   bool isRemovingRobots() const override;
   void openTeamMenu() override;
   void openChangePlayerTeamMenu() override;
   void returnToGame() override;
   void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) override;

   std::string localName;               ///< the local player's name
   std::vector<std::string> joined;     ///< "name[ local][ alert]" of every player that joined
   std::vector<std::string> quit;
   std::vector<std::string> muted;
   std::vector<std::string> voiceMuted;
   std::vector<std::string> chat;       ///< lines of the chat area
   std::vector<Color> chatColors;
   std::vector<Wexor::S32> closedHelpers;
   std::vector<std::string> voices;     ///< "name:bytes" of every voice buffer played
   std::vector<std::string> menus;      ///< the menus opened and the returns to the game
   int levelInfos = 0;
   bool levelLoading = false;
   bool engineerOffered = false;
   bool removingRobots = false;

   // ---- the hosted game, as the game type asks of it ------------------------------------------
   bool startVote(Wexor::U32 voteType, ClientRecord *client, Wexor::S32 value) override;
   void voteClient(ClientRecord *client, bool yes) override;
   void setLevelSwitchTimer(Wexor::U32 ms) override;
   void suspendIfNoPlayers() override;
   void saveGameStats() override;
   void addBan(const Wexor::Address &address, Wexor::U32 minutes) override;
   void saveBanList() override;
   void addKickedHost(const Wexor::Address &address) override;

   struct Vote {
      Wexor::U32 type;
      std::string starter;
      Wexor::S32 value;
   };
   std::vector<Vote> votes;             ///< every vote the game type asked to start
   bool voteAnswer = false;             ///< what startVote answers (false: voting is off)
   std::vector<std::string> votesCast;  ///< "name yes" / "name no"
   Wexor::S32 levelSwitchTimer = -1;
   int suspendChecks = 0;
   int gameStatsSaved = 0;
   std::vector<std::string> bans;       ///< "address minutes"
   int banListSaves = 0;
   std::vector<std::string> kickedHosts;

private:
   static bool listHas(const std::vector<std::string> &list, const Wexor::StringTableEntry &name);

public:

private:
   GameConnectionBase *mConnectionToServer = nullptr;
   bool mServer;
   SwitchableGameType *mRules = nullptr;
};

/// A server game with the switchable rules and one player's ship at the origin: team 0, the
/// player "Pilot" its player record and owner. run() drives the ship with moves as the player's
/// connection does on the server.
class PlayerShipGame {
public:
   PlayerShipGame();

   void run(const Move &move, int ticks, U32 ms = 10, IdleCallPath path = ServerProcessingClientMove);

   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules;
   Wexor::RefPtr<FakeClientInfo> player;
   Ship *ship = nullptr;
};

/// Collects the lines logged with the mask while it lives.
class CapturedLogLines : public Wexor::LogConsumer {
public:
   explicit CapturedLogLines(U32 mask);
   void output(const char *text) override;
   std::vector<std::string> lines;
};

// ================================================================================================
// One update written and read by hand

/// The bits of one object update.
struct EncodedUpdate {
   std::vector<U8> bytes;
   U32 bits = 0;
   bool valid = true;
};

/// What the object writes for the mask (initial: the ghost's first update).
EncodedUpdate encodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection, U32 mask,
                                  bool initial = false);

/// Reads the update (its first `bits` bits only when given) into the object; the bits read, and
/// whether the stream stayed good.
std::pair<U32, bool> decodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection,
                                         const EncodedUpdate &encoded, bool initial = false, S32 bits = -1);

/// The velocity as the compressed wire form with that top speed gives it back.
Point quantisedVelocity(const Point &velocity, U32 maxSpeed);

// ================================================================================================
// A server object and its client ghost

/// Every object of the server's database is in scope.
class WholeWorldScope : public Wexor::NetObject {
public:
   explicit WholeWorldScope(GridDatabase *database);
   void findObjectsInScope(Wexor::GhostConnection *connection) override;

private:
   GridDatabase *mDatabase;
};

class ReplicationPair {
public:
   ReplicationPair();
   ~ReplicationPair();

   /// One tick: the server's objects, then the packets both ways, then the client's objects (the
   /// control object with the move given).
   void tick(U32 ms = 10, GameObject *clientControlObject = nullptr, const Move *clientMove = nullptr);

   /// The client's ghost of the server object, or null while it has none.
   template <class T> T *ghostOf(GameObject *object) const
   {
      if(!toClient || !object)
         return nullptr;
      S32 index = toClient->getGhostIndex(object);
      return index < 0 ? nullptr : dynamic_cast<T *>(toServer->getGhostObject(U32(index)));
   }

   /// Ticks until the object has a ghost (at most the count); the ghost or null.
   template <class T> T *tickUntilGhosted(GameObject *object, int maxTicks = 100)
   {
      for(int i = 0; i < maxTicks && !ghostOf<T>(object); i++)
         tick();
      return ghostOf<T>(object);
   }

   /// What both games drew, played and showed, stamped with the tick (update) it came in.
   TestSupport::RecordedGame recording;
   GameSettings settings;
   FixtureGame server;
   FixtureGame client;
   WholeWorldScope scope;
   SwitchableGameType *serverRules = nullptr;
   SwitchableGameType *clientRules = nullptr;
   Wexor::RefPtr<FixtureConnection> toServer;
   FixtureConnection *toClient = nullptr;
   bool connected = false;
   U32 now = 1000;
};

}  // namespace Orv
