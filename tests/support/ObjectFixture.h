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
//  - RecordingPresentation (tests/core/fakes) for sounds, effects and drawing, stamped with the
//    update they came in, and RecordingScriptEvents for script events;
//  - FixtureBlock (a polygon wall), FixtureZone (a polygon zone of any type number and team) and
//    FixtureCarriable (a collideable moving item of any type number);
//  - encodeUpdate / decodeUpdate: one object update written and read by hand (a round trip, or a
//    read cut at any bit);
//  - PlayerShipGame: a server game with one player's ship;
//  - ReplicationPair: a server game and a client game joined by an in-process connection pair,
//    the whole server world in scope, with a tick that runs both sides as the real games do, and
//    ghostOf, which finds the client's ghost of a server object.
//
// The header registers classes: include it from one translation unit per test program, and not
// together with tests/core/GameTestObjects.h. It registers no game-type keyword, so a program may
// link the real game types.
#pragma once

#include "core/fakes/FakeClientInfo.h"
#include "core/fakes/RecordingPresentation.h"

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
#include "net/BitStream.h"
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

   bool processLevelArgs(Wexor::S32, const char **) override { return true; }
   std::string toLevelLine() const override { return "SwitchableGameType"; }
   bool processSpecialsWord(const char *) override { return false; }
   std::string specialsToLevelLine() const override { return "Specials"; }
   void setGameTime(Wexor::F32) override {}

   bool canDamageObject(GameObject *, GameObject *) override
   {
      damageQueries++;
      return damageAllowed;
   }
   void itemDropped(ItemCarrier *, MoveItem *) override { itemDroppedCount++; }
   void requestItemStatus(Wexor::U16 itemId) override { lastResendItemId = itemId; }
   void broadcastMessage(Wexor::U32, Wexor::U32, const Wexor::StringTableEntry &format,
                         const std::vector<Wexor::StringTableEntry> &) override
   {
      broadcasts.push_back(format.getString());
   }
   bool allowsFiring(ItemCarrier *) override { return firingAllowed; }
   bool allowsModuleUse(ItemCarrier *) override { return moduleUseAllowed; }
   void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager) override
   {
      kills.push_back(Kill{victim, ship, damager});
   }
   bool isTeamGame() const override { return teamGame; }
   bool flagsHaveTeams() const override { return flagsTeamed; }
   bool isEngineerUnrestricted() const override { return engineerUnrestricted; }
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override { flagTouches.push_back(Touch{ship, flag}); }
   void addZone(GameObject *zone) override { zonesAdded.push_back(zone); }
   void shipTouchZone(ItemCarrier *ship, GameObject *zone) override { zoneTouches.push_back(Touch{ship, zone}); }
   void updateScoreForPlayer(ClientRecord *player, ScoringEvent event) override
   {
      scores.push_back(Score{player, event});
   }
   void applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent) override
   {
      loadoutsApplied.push_back(AppliedLoadout{loadout, player, silent});
   }

   WEXOR_DECLARE_CLASS(SwitchableGameType)
};

WEXOR_IMPLEMENT_CLASS(SwitchableGameType, Wexor::GameGroupMask, Wexor::ObjectType, 0)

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
                           const Wexor::StringTableEntry &message) override
   {
      messages.push_back(Message{colorIndex, soundIndex, message.getString(), "plain", {}});
   }
   void sendDisplayMessageE(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                            const std::vector<Wexor::StringTableEntry> &arguments) override
   {
      Message m{colorIndex, soundIndex, format.getString(), "E", {}};
      for(const Wexor::StringTableEntry &a : arguments)
         m.args.push_back(a.getString());
      messages.push_back(m);
   }
   void sendDisplayErrorMessage(const Wexor::StringTableEntry &message) override
   {
      messages.push_back(Message{0, 0, message.getString(), "error", {}});
   }
   void sendTouchdownScored(Wexor::U32 soundIndex, Wexor::S32 team, const Wexor::StringTableEntry &format,
                            const std::vector<Wexor::StringTableEntry> &arguments) override
   {
      Message m{6, soundIndex, format.getString(), "touchdown", {}, team};
      for(const Wexor::StringTableEntry &a : arguments)
         m.args.push_back(a.getString());
      messages.push_back(m);
   }
   bool hasMessage(const std::string &text) const
   {
      for(const Message &m : messages)
         if(m.text == text)
            return true;
      return false;
   }
   bool lostContact() const override { return contactLost; }
   bool checkMessage(const char *text, Wexor::U32 kind) override
   {
      checkedChat.push_back(std::string(text) + "/" + std::to_string(kind));
      return !refuseChat;
   }

   ClientRecord *getClientInfo() const override { return mPlayer; }
   void setClientInfo(ClientRecord *player) { mPlayer = player; }

   void writeConnectRequest(Wexor::BitStream *stream) override
   {
      GameConnectionBase::writeConnectRequest(stream);
      stream->writeString(requestedName.c_str());
   }
   bool readConnectRequest(Wexor::BitStream *stream, Wexor::U32 &reason) override
   {
      if(!GameConnectionBase::readConnectRequest(stream, reason))
         return false;
      char name[256];
      stream->readString(name);
      requestedName = name;
      return true;
   }
   void onConnectionEnded(Wexor::U32 reason, const char *text) override
   {
      endedReason = Wexor::S32(reason);
      GameConnectionBase::onConnectionEnded(reason, text);
   }

   WEXOR_DECLARE_CLASS(FixtureConnection)

private:
   Wexor::RefPtr<ClientRecord> mPlayer;
};

WEXOR_IMPLEMENT_NETCONNECTION(FixtureConnection, true)

// ================================================================================================
// Script events

class RecordingScriptEvents : public ScriptEvents {
public:
   RecordingScriptEvents() { setScriptEvents(this); }
   ~RecordingScriptEvents() override { setScriptEvents(nullptr); }
   void fireEvent(ScriptEventType event, GameObject *object) override { fired.push_back(Fired{event, object}); }
   int count(ScriptEventType event) const
   {
      int n = 0;
      for(const Fired &f : fired)
         n += f.event == event;
      return n;
   }

   void fireMsgReceivedEvent(const char *message, ClientRecord *sender, bool global) override
   {
      messages.push_back(std::string(sender ? sender->getName().getString() : "?") + (global ? " global: " : " team: ") +
                         message);
   }
   void update() override { updates++; }
   void fireNexusEvent(ScriptEventType event) override { fired.push_back(Fired{event, nullptr}); }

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
   explicit FixtureBlock(Wexor::U8 typeNumber = PolyWallType) { mObjectTypeNumber = typeNumber; }
   FixtureBlock(const FixtureBlock &other) : PxObject(other), EditorPolygon(other) {}
   EditorObject *clone() const override { return new FixtureBlock(*this); }
   std::string toLevelCode(F32 gridSize) const override { return "FixtureBlock " + geomToString(gridSize); }
   bool getCollisionPoly(std::vector<Point> &points) const override
   {
      for(S32 i = 0; i < getVertCount(); i++)
         points.push_back(getVert(i));
      return true;
   }
   bool collide(GameObject *) override { return true; }

   /// The rectangle from a to b, in world units.
   static FixtureBlock *makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber = PolyWallType)
   {
      return outline(new FixtureBlock(typeNumber), a, b);
   }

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
   explicit FixtureZone(Wexor::U8 typeNumber = LoadoutZoneType) : FixtureBlock(typeNumber) {}
   bool collide(GameObject *) override { return false; }

   static FixtureZone *makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber, Wexor::S32 team)
   {
      FixtureZone *zone = outline(new FixtureZone(typeNumber), a, b);
      zone->setTeam(team);
      return zone;
   }
   WEXOR_DECLARE_CLASS(FixtureZone)
};

/// A moving item a ship can carry, of any type number (resource items, flags...).
class FixtureCarriable : public MoveItem {
public:
   explicit FixtureCarriable(Wexor::U8 typeNumber = ResourceItemType, const Point &pos = Point())
      : MoveItem(pos, true, 10, 1)
   {
      mObjectTypeNumber = typeNumber;
      mNetFlags.set(Ghostable);
   }
   bool revealsCloakedCarrier() override { return reveals; }
   /// Refusing, it takes part in no collision (as a mine that a bullet sets off).
   bool collide(GameObject *other) override { return !refuses && MoveItem::collide(other); }
   bool reveals = true;
   bool refuses = false;
   WEXOR_DECLARE_CLASS(FixtureCarriable)
};

WEXOR_IMPLEMENT_CLASS(FixtureBlock, Wexor::GameGroupMask, Wexor::ObjectType, 0)
WEXOR_IMPLEMENT_CLASS(FixtureZone, Wexor::GameGroupMask, Wexor::ObjectType, 0)
WEXOR_IMPLEMENT_CLASS(FixtureCarriable, Wexor::GameGroupMask, Wexor::ObjectType, 0)

// ================================================================================================
// The game

class FixtureGame : public Game, public ClientGameHost, public ServerGameHost {
public:
   /// A game on a free port of 127.0.0.1 (or of the address given: another loopback address
   /// stands for another host).
   explicit FixtureGame(GameSettings *settings, bool server = true,
                        const Wexor::Address &bind = Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0))
      : Game(bind, settings), mServer(server)
   {
   }
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override { return false; }
   bool isServer() const override { return mServer; }
   /// The game's master connections, when the test gives a maker (none by default).
   MasterConnection *createMasterConnection() override { return masterMaker ? masterMaker(this) : nullptr; }
   std::function<MasterConnection *(Game *)> masterMaker;
   void idle(U32 timeDelta) override { processDeleteList(timeDelta); }

   /// Adds a team of that name and colour.
   void addFixtureTeam(const char *name, const Color &color)
   {
      Team *team = new Team;
      team->setName(name);
      team->setColor(color);
      addTeam(team);
   }

   /// Adds the object to this game and its database.
   template <class T> T *add(T *object)
   {
      object->addToGame(this, getGameObjDatabase());
      return object;
   }

   /// Every game object of the database, in database order.
   std::vector<GameObject *> objects() const
   {
      std::vector<GameObject *> list;
      GridDatabase *database = const_cast<FixtureGame *>(this)->getGameObjDatabase();
      for(S32 i = 0; i < database->getObjectCount(); i++)
         if(GameObject *object = dynamic_cast<GameObject *>(database->getObjectByIndex(i)))
            list.push_back(object);
      return list;
   }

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
                 IdleCallPath path = ServerProcessingClientMove)
   {
      for(int i = 0; i < ticks; i++) {
         Move m = move;
         m.time = ms;
         addToCurrentTime(ms);
         object->setCurrentMove(m);
         object->idle(path);
      }
   }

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
   void serverTick(U32 ms)
   {
      addToCurrentTime(ms);
      for(GameObject *object : objects())
         if(object->getObjectTypeNumber() != DeletedType) {
            Move move = object->getCurrentMove();
            move.time = ms;
            object->setCurrentMove(move);
            object->idle(ServerIdleMainLoop);
         }
      idle(ms);
   }

   /// One client tick: the control object runs the given move on its path, every other object
   /// keeps its move with the tick as its duration.
   void clientTick(U32 ms, GameObject *controlObject = nullptr, const Move *controlMove = nullptr)
   {
      addToCurrentTime(ms);
      for(GameObject *object : objects())
         if(object->getObjectTypeNumber() != DeletedType) {
            if(object == controlObject && controlMove) {
               Move move = *controlMove;
               move.time = ms;
               move.prepare();
               object->setCurrentMove(move);
               object->idle(ClientIdleControlObject);
            }
            else {
               Move move = object->getCurrentMove();
               move.time = ms;
               object->setCurrentMove(move);
               object->idle(ClientIdleMainLoop);
            }
         }
      idle(ms);
   }

   /// The client game's connection to its server (set by ReplicationPair on the client side).
   GameConnectionBase *getConnectionToServer() const override { return mConnectionToServer; }
   void setConnectionToServer(GameConnectionBase *connection) { mConnectionToServer = connection; }

   /// Makes this game's rules the switchable game type and returns it.
   SwitchableGameType *installRules()
   {
      SwitchableGameType *rules = new SwitchableGameType;
      rules->addToGame(this, getGameObjDatabase());
      mRules = rules;
      return rules;
   }
   SwitchableGameType *rules() const { return mRules; }

   // ---- the client game's screen, as objects and game types use it ------------------------------
   void displayMessage(const Color &, const std::string &text) override { messages.push_back(text); }
   void displayStandardMessage(const std::string &text) override { messages.push_back(text); }
   bool suppressesWeaponSelectedNotice() const override { return suppressWeaponNotice; }
   std::vector<std::string> messages;  ///< lines of the in-game message area
   bool suppressWeaponNotice = false;

   // ---- the client game's records and screens, as the game type's client halves use them -------
   /// A FakeClientInfo with the values announced (not yet listed).
   ClientRecord *createRemoteClientInfo(const Wexor::StringTableEntry &name, bool isAuthenticated, Wexor::U32 badges,
                                        bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy) override
   {
      FakeClientInfo *player = new FakeClientInfo(name.getString(), isRobot);
      player->setAuthenticated(isAuthenticated, badges);
      player->setIsAdmin(isAdmin);
      player->setSpawnDelayed(isSpawnDelayed);
      player->setIsBusy(isBusy);
      player->setTeamIndex(-3);
      return player;
   }
   void onPlayerJoined(ClientRecord *info, bool isLocalClient, bool playAlert) override
   {
      addToClientList(info);
      joined.push_back(std::string(info->getName().getString()) + (isLocalClient ? " local" : "") +
                       (playAlert ? " alert" : ""));
   }
   void onPlayerQuit(const Wexor::StringTableEntry &name) override
   {
      quit.push_back(name.getString());
      if(ClientRecord *player = findClientInfo(name))
         removeFromClientList(player);
   }
   Wexor::StringTableEntry getLocalPlayerName() const override { return Wexor::StringTableEntry(localName.c_str()); }
   bool isOnMuteList(const Wexor::StringTableEntry &name) const override { return listHas(muted, name); }
   bool isOnVoiceMuteList(const Wexor::StringTableEntry &name) const override { return listHas(voiceMuted, name); }
   void displayChatMessage(const Color &color, const std::string &text) override
   {
      chat.push_back(text);
      chatColors.push_back(color);
   }
   void onLevelInfoReceived(bool engineerAllowed) override
   {
      levelInfos++;
      levelLoading = true;
      engineerOffered = engineerAllowed;
   }
   void onSyncMessagesComplete() override { levelLoading = false; }
   void closeHelperOfKind(Wexor::S32 kind) override { closedHelpers.push_back(kind); }
   bool isRemovingRobots() const override { return removingRobots; }
   void openTeamMenu() override { menus.push_back("team menu"); }
   void openChangePlayerTeamMenu() override { menus.push_back("change-team player menu"); }
   void returnToGame() override { menus.push_back("game"); }
   void playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice) override
   {
      voices.push_back(std::string(player->getName().getString()) + ":" + std::to_string(voice.getBufferSize()));
   }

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
   bool startVote(Wexor::U32 voteType, ClientRecord *client, Wexor::S32 value) override
   {
      votes.push_back(Vote{voteType, client ? client->getName().getString() : "", value});
      return voteAnswer;
   }
   void voteClient(ClientRecord *client, bool yes) override
   {
      votesCast.push_back(std::string(client->getName().getString()) + (yes ? " yes" : " no"));
   }
   void setLevelSwitchTimer(Wexor::U32 ms) override { levelSwitchTimer = Wexor::S32(ms); }
   void suspendIfNoPlayers() override { suspendChecks++; }
   void saveGameStats() override { gameStatsSaved++; }
   void addBan(const Wexor::Address &address, Wexor::U32 minutes) override
   {
      bans.push_back(address.toString() + " " + std::to_string(minutes));
   }
   void saveBanList() override { banListSaves++; }
   void addKickedHost(const Wexor::Address &address) override { kickedHosts.push_back(address.toString()); }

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
   static bool listHas(const std::vector<std::string> &list, const Wexor::StringTableEntry &name)
   {
      for(const std::string &entry : list)
         if(entry == name.getString())
            return true;
      return false;
   }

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
   PlayerShipGame() : rules(game.installRules()), player(new FakeClientInfo("Pilot"))
   {
      ship = game.add(new Ship(player, 0, Point(0, 0)));
      ship->setOwner(player);
   }

   void run(const Move &move, int ticks, U32 ms = 10, IdleCallPath path = ServerProcessingClientMove)
   {
      game.runMoves(ship, move, ticks, ms, path);
   }

   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules;
   Wexor::RefPtr<FakeClientInfo> player;
   Ship *ship = nullptr;
};

/// Collects the lines logged with the mask while it lives.
class CapturedLogLines : public Wexor::LogConsumer {
public:
   explicit CapturedLogLines(U32 mask) { setTypeMask(mask); }
   void output(const char *text) override
   {
      std::string line = text;
      while(!line.empty() && line.back() == '\n')
         line.pop_back();
      lines.push_back(line);
   }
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
inline EncodedUpdate encodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection, U32 mask,
                                  bool initial = false)
{
   EncodedUpdate encoded;
   encoded.bytes.assign(4096, 0);
   Wexor::BitStream stream(encoded.bytes.data(), U32(encoded.bytes.size()));
   Wexor::GhostUpdate update;
   update.initial = initial;
   object->writeUpdate(connection, mask, &stream, update);
   encoded.bits = stream.getBitPosition();
   encoded.valid = stream.isValid();
   return encoded;
}

/// Reads the update (its first `bits` bits only when given) into the object; the bits read, and
/// whether the stream stayed good.
inline std::pair<U32, bool> decodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection,
                                         const EncodedUpdate &encoded, bool initial = false, S32 bits = -1)
{
   std::vector<U8> bytes = encoded.bytes;
   Wexor::BitStream stream(bytes.data(), U32(bytes.size()));
   stream.setMaxBitSizes(bits < 0 ? encoded.bits : U32(bits), U32(bytes.size()) * 8);
   Wexor::GhostUpdate update;
   update.initial = initial;
   object->readUpdate(connection, &stream, update);
   return std::make_pair(stream.getBitPosition(), stream.isValid());
}

/// The velocity as the compressed wire form with that top speed gives it back.
inline Point quantisedVelocity(const Point &velocity, U32 maxSpeed)
{
   U8 bytes[64] = {};
   Wexor::BitStream out(bytes, sizeof(bytes));
   writeCompressedVelocity(velocity, maxSpeed, &out);
   Wexor::BitStream in(bytes, sizeof(bytes));
   Point read;
   readCompressedVelocity(read, maxSpeed, &in);
   return read;
}

// ================================================================================================
// A server object and its client ghost

/// Every object of the server's database is in scope.
class WholeWorldScope : public Wexor::NetObject {
public:
   explicit WholeWorldScope(GridDatabase *database) : mDatabase(database) {}
   void findObjectsInScope(Wexor::GhostConnection *connection) override
   {
      for(S32 i = 0; i < mDatabase->getObjectCount(); i++)
         if(Wexor::NetObject *object = dynamic_cast<Wexor::NetObject *>(mDatabase->getObjectByIndex(i)))
            if(object->isGhostable())
               connection->markInScope(object);
   }

private:
   GridDatabase *mDatabase;
};

class ReplicationPair {
public:
   ReplicationPair() : server(&settings, true), client(&settings, false), scope(server.getGameObjDatabase())
   {
      Wexor::NetClassRep::initialize();
      server.getNetInterface()->setTimeSource([this] { return now; });
      client.getNetInterface()->setTimeSource([this] { return now; });
      serverRules = server.installRules();
      clientRules = client.installRules();

      toServer = new FixtureConnection;
      toServer->setGhostTo(true);
      connected = toServer->connectLocal(client.getNetInterface(), server.getNetInterface());
      client.setConnectionToServer(toServer.getPointer());
      if(connected && !server.getNetInterface()->getConnectionList().empty())
         toClient =
            dynamic_cast<FixtureConnection *>(server.getNetInterface()->getConnectionList().back().getPointer());
      if(toClient) {
         toClient->setGhostFrom(true);
         toClient->setScopeObject(&scope);
         toClient->activateGhosting();
      }
   }
   ~ReplicationPair()
   {
      client.setConnectionToServer(nullptr);
      if(toServer)
         toServer->disconnect(0, "");
   }

   /// One tick: the server's objects, then the packets both ways, then the client's objects (the
   /// control object with the move given).
   void tick(U32 ms = 10, GameObject *clientControlObject = nullptr, const Move *clientMove = nullptr)
   {
      now += ms;
      server.serverTick(ms);
      Wexor::NetObject::collapseDirtyList();
      for(Game *game : {(Game *)&server, (Game *)&client}) {
         game->getNetInterface()->receivePackets();
         game->getNetInterface()->serviceConnections();
      }
      client.clientTick(ms, clientControlObject, clientMove);
      if(RecordingPresentation *recording = dynamic_cast<RecordingPresentation *>(getObjectPresentation()))
         recording->update++;
   }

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
