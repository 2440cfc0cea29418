// The object fixture's code and its class registrations (see the header).
#include "support/ObjectFixture.h"

namespace Orv {

// Provides test doubles for the rules, connection, script hooks, objects and game, most of which
// either append what they were called with to a list or answer from a switch the test sets.
// FixtureGame holds the objects and ticks them by hand. ReplicationPair joins a server and a
// client FixtureGame through a local connection, and its tick runs the server, the packets and
// then the client on one shared clock. encodeUpdate and decodeUpdate skip that connection and
// carry a single object's state through a plain buffer.
WEXOR_IMPLEMENT_CLASS(SwitchableGameType, Wexor::GameGroupMask, Wexor::ObjectType, 0)
WEXOR_IMPLEMENT_NETCONNECTION(FixtureConnection, true)
WEXOR_IMPLEMENT_CLASS(FixtureBlock, Wexor::GameGroupMask, Wexor::ObjectType, 0)
WEXOR_IMPLEMENT_CLASS(FixtureZone, Wexor::GameGroupMask, Wexor::ObjectType, 0)
WEXOR_IMPLEMENT_CLASS(FixtureCarriable, Wexor::GameGroupMask, Wexor::ObjectType, 0)

bool SwitchableGameType::processLevelArgs(Wexor::S32, const char **)
{
   return true;
}

std::string SwitchableGameType::toLevelLine() const
{
   return "SwitchableGameType";
}

bool SwitchableGameType::processSpecialsWord(const char *)
{
   return false;
}

std::string SwitchableGameType::specialsToLevelLine() const
{
   return "Specials";
}

void SwitchableGameType::setGameTime(Wexor::F32) {}

// The query is counted whatever the answer, so a test can tell damage that was refused from damage
// that was never asked about.
bool SwitchableGameType::canDamageObject(GameObject *, GameObject *)
{
   damageQueries++;
   return damageAllowed;
}

void SwitchableGameType::itemDropped(ItemCarrier *, MoveItem *)
{
   itemDroppedCount++;
}

// Keeps just the latest id; an earlier request is overwritten, not queued.
void SwitchableGameType::requestItemStatus(Wexor::U16 itemId)
{
   lastResendItemId = itemId;
}

// Stores the format as it stands. Both numbers and the arguments are dropped, so placeholders in
// the recorded text stay unfilled.
void SwitchableGameType::broadcastMessage(Wexor::U32, Wexor::U32, const Wexor::StringTableEntry &format,
                                          const std::vector<Wexor::StringTableEntry> &)
{
   broadcasts.push_back(format.getString());
}

bool SwitchableGameType::allowsFiring(ItemCarrier *)
{
   return firingAllowed;
}

bool SwitchableGameType::allowsModuleUse(ItemCarrier *)
{
   return moduleUseAllowed;
}

void SwitchableGameType::onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager)
{
   kills.push_back(Kill{victim, ship, damager});
}

bool SwitchableGameType::isTeamGame() const
{
   return teamGame;
}

bool SwitchableGameType::flagsHaveTeams() const
{
   return flagsTeamed;
}

bool SwitchableGameType::isEngineerUnrestricted() const
{
   return engineerUnrestricted;
}

void SwitchableGameType::shipTouchFlag(ItemCarrier *ship, GameObject *flag)
{
   flagTouches.push_back(Touch{ship, flag});
}

void SwitchableGameType::addZone(GameObject *zone)
{
   zonesAdded.push_back(zone);
}

void SwitchableGameType::shipTouchZone(ItemCarrier *ship, GameObject *zone)
{
   zoneTouches.push_back(Touch{ship, zone});
}

// Records the event without working out or adding any points.
void SwitchableGameType::updateScoreForPlayer(ClientRecord *player, ScoringEvent event)
{
   scores.push_back(Score{player, event});
}

// Notes the request only; nothing is fitted to a ship here.
void SwitchableGameType::applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent)
{
   loadoutsApplied.push_back(AppliedLoadout{loadout, player, silent});
}

// The four senders append to one list, so the order between kinds of message is kept, and the kind
// word ("plain", "E", "error", "touchdown") tells them apart.
void FixtureConnection::sendDisplayMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex,
                                           const Wexor::StringTableEntry &message)
{
   messages.push_back(Message{colorIndex, soundIndex, message.getString(), "plain", {}});
}

void FixtureConnection::sendDisplayMessageE(Wexor::U32 colorIndex, Wexor::U32 soundIndex,
                                            const Wexor::StringTableEntry &format,
                                            const std::vector<Wexor::StringTableEntry> &arguments)
{
   // The arguments are kept beside the format rather than put into it, so hasMessage() has to be
   // given the raw format.
   Message m{colorIndex, soundIndex, format.getString(), "E", {}};
   for(const Wexor::StringTableEntry &a : arguments)
      m.args.push_back(a.getString());
   messages.push_back(m);
}

void FixtureConnection::sendDisplayErrorMessage(const Wexor::StringTableEntry &message)
{
   // This call brings no colour or sound, so both are stored as 0; the kind word separates it from
   // a plain message that really used 0 and 0.
   messages.push_back(Message{0, 0, message.getString(), "error", {}});
}

void FixtureConnection::sendTouchdownScored(Wexor::U32 soundIndex, Wexor::S32 team,
                                            const Wexor::StringTableEntry &format,
                                            const std::vector<Wexor::StringTableEntry> &arguments)
{
   Message m{6, soundIndex, format.getString(), "touchdown", {}, team};
   for(const Wexor::StringTableEntry &a : arguments)
      m.args.push_back(a.getString());
   messages.push_back(m);
}

// Compares the whole text exactly; the kind, team and arguments play no part.
bool FixtureConnection::hasMessage(const std::string &text) const
{
   for(const Message &m : messages)
      if(m.text == text)
         return true;
   return false;
}

bool FixtureConnection::lostContact() const
{
   return contactLost;
}

bool FixtureConnection::checkMessage(const char *text, Wexor::U32 kind)
{
   // Logged before the answer is given, so refused chat is listed too: "hello" with kind 2 becomes
   // "hello/2".
   checkedChat.push_back(std::string(text) + "/" + std::to_string(kind));
   return !refuseChat;
}

ClientRecord *FixtureConnection::getClientInfo() const
{
   return mPlayer;
}

void FixtureConnection::setClientInfo(ClientRecord *player)
{
   mPlayer = player;
}

// The base class writes first and the name follows. readConnectRequest() has to read in the same
// order, or the name would be taken from the wrong bits.
void FixtureConnection::writeConnectRequest(Wexor::BitStream *stream)
{
   GameConnectionBase::writeConnectRequest(stream);
   stream->writeString(requestedName.c_str());
}

bool FixtureConnection::readConnectRequest(Wexor::BitStream *stream, Wexor::U32 &reason)
{
   // When the base class refuses, requestedName keeps its old value and the name is left unread in
   // the stream.
   if(!GameConnectionBase::readConnectRequest(stream, reason))
      return false;
   char name[256];
   stream->readString(name);
   requestedName = name;
   return true;
}

void FixtureConnection::onConnectionEnded(Wexor::U32 reason, const char *text)
{
   // Stored before the base class runs, so the reason can already be read by whatever that call
   // sets off.
   endedReason = Wexor::S32(reason);
   GameConnectionBase::onConnectionEnded(reason, text);
}

// Makes itself the receiver of script events for as long as it lives.
RecordingScriptEvents::RecordingScriptEvents()
{
   setScriptEvents(this);
}

// Sets the hook to null instead of putting an earlier receiver back, so recorders should not
// overlap: once one ends, another that is still alive gets no more events.
RecordingScriptEvents::~RecordingScriptEvents()
{
   setScriptEvents(nullptr);
}

void RecordingScriptEvents::fireEvent(ScriptEventType event, GameObject *object)
{
   fired.push_back(Fired{event, object});
}

int RecordingScriptEvents::count(ScriptEventType event) const
{
   int n = 0;
   // The comparison adds 1 for a match and 0 otherwise.
   for(const Fired &f : fired)
      n += f.event == event;
   return n;
}

void RecordingScriptEvents::fireMsgReceivedEvent(const char *message, ClientRecord *sender, bool global)
{
   // Gives lines such as "Ann team: hi"; a null sender shows as "?", as in "? global: hi".
   messages.push_back(std::string(sender ? sender->getName().getString() : "?") + (global ? " global: " : " team: ") +
                      message);
}

void RecordingScriptEvents::update()
{
   updates++;
}

void RecordingScriptEvents::fireNexusEvent(ScriptEventType event)
{
   // Goes into the same list as object events, with a null object, so count() covers both kinds.
   fired.push_back(Fired{event, nullptr});
}

FixtureBlock::FixtureBlock(Wexor::U8 typeNumber)
{
   setObjectTypeNumber(typeNumber);
}

// Both bases are named because a hand-written copy constructor default-constructs any base it
// leaves out, and clone() would then lose that part of the state.
FixtureBlock::FixtureBlock(const FixtureBlock &other) : PxObject(other), EditorPolygon(other) {}

EditorObject *FixtureBlock::clone() const
{
   return new FixtureBlock(*this);
}

std::string FixtureBlock::toLevelCode(F32 gridSize) const
{
   return "FixtureBlock " + geomToString(gridSize);
}

// Appends to the caller's list without clearing it, and answers true even when there are no
// vertices.
bool FixtureBlock::getCollisionPoly(std::vector<Point> &points) const
{
   for(S32 i = 0; i < getVertCount(); i++)
      points.push_back(getVert(i));
   return true;
}

bool FixtureBlock::collide(GameObject *)
{
   return true;
}

FixtureBlock *FixtureBlock::makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber)
{
   return outline(new FixtureBlock(typeNumber), a, b);
}

FixtureZone::FixtureZone(Wexor::U8 typeNumber) : FixtureBlock(typeNumber) {}

// Reverses the block's answer while the outline inherited from the block can still be queried.
bool FixtureZone::collide(GameObject *)
{
   return false;
}

FixtureZone *FixtureZone::makeBox(const Point &a, const Point &b, Wexor::U8 typeNumber, Wexor::S32 team)
{
   FixtureZone *zone = outline(new FixtureZone(typeNumber), a, b);
   zone->setTeam(team);
   return zone;
}

FixtureCarriable::FixtureCarriable(Wexor::U8 typeNumber, const Point &pos) : MoveItem(pos, true, 10, 1)
{
   setObjectTypeNumber(typeNumber);
   // WholeWorldScope asks each object whether it is ghostable before putting it in scope.
   mNetFlags.set(Ghostable);
}

bool FixtureCarriable::revealsCloakedCarrier()
{
   return reveals;
}

bool FixtureCarriable::collide(GameObject *other)
{
   // The switch is tested first, so a refusing item never reaches MoveItem::collide() and none of
   // its effects happen.
   return !refuses && MoveItem::collide(other);
}

FixtureGame::FixtureGame(GameSettings *settings, bool server, const Wexor::Address &bind)
   : Game(bind, settings), mServer(server)
{
   output.installOn(this);
}

FixtureGame::~FixtureGame()
{
   // Members are destroyed before the Game base, so the base must let go of its outputs here or it
   // would hold pointers to an object already gone.
   setCanvas(nullptr);
   setSoundSink(nullptr);
   setEffects(nullptr);
}

AbstractTeam *FixtureGame::createTeam()
{
   return new Team;
}

bool FixtureGame::processPseudoItem(S32, const char **, const std::string &, GridDatabase *)
{
   return false;
}

bool FixtureGame::isServer() const
{
   return mServer;
}

MasterConnection *FixtureGame::createMasterConnection()
{
   // Without a maker set by the test, the game gets no master connection.
   return masterMaker ? masterMaker(this) : nullptr;
}

// Runs just the delete list. Objects are moved by serverTick() and clientTick(), which call this
// last.
void FixtureGame::idle(U32 timeDelta)
{
   processDeleteList(timeDelta);
}

void FixtureGame::addFixtureTeam(const char *name, const Color &color)
{
   Team *team = new Team;
   team->setName(name);
   team->setColor(color);
   addTeam(team);
}

// Returns a snapshot in database order, leaving out entries that are not GameObjects. The tick
// methods loop over such a copy, so objects added or removed during a tick do not disturb the
// loop.
std::vector<GameObject *> FixtureGame::objects() const
{
   std::vector<GameObject *> list;
   GridDatabase *database = const_cast<FixtureGame *>(this)->getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++)
      if(GameObject *object = dynamic_cast<GameObject *>(database->getObjectByIndex(i)))
         list.push_back(object);
   return list;
}

// Drives one object alone: others stand still and the delete list is not run. Five ticks of 20 ms
// move the game clock on by 100 ms.
void FixtureGame::runMoves(GameObject *object, const Move &move, int ticks, U32 ms, IdleCallPath path)
{
   for(int i = 0; i < ticks; i++) {
      // A fresh copy each tick lets the time be set without touching the caller's move.
      Move m = move;
      m.time = ms;
      addToCurrentTime(ms);
      object->setCurrentMove(m);
      object->idle(path);
   }
}

void FixtureGame::serverTick(U32 ms)
{
   addToCurrentTime(ms);
   // An object may be marked deleted by one that ran earlier in the same loop; it is skipped here,
   // and the delete list waits until the loop is over.
   for(GameObject *object : objects())
      if(object->getObjectTypeNumber() != DeletedType) {
         // The object's last move is repeated with just its time replaced, so a move set once
         // stays in force over later ticks.
         Move move = object->getCurrentMove();
         move.time = ms;
         object->setCurrentMove(move);
         object->idle(ServerIdleMainLoop);
      }
   idle(ms);
}

void FixtureGame::clientTick(U32 ms, GameObject *controlObject, const Move *controlMove)
{
   addToCurrentTime(ms);
   for(GameObject *object : objects())
      if(object->getObjectTypeNumber() != DeletedType) {
         // Both the object and a move are needed for the control path; with a null move the
         // control object is idled like the rest.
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

GameConnectionBase *FixtureGame::getConnectionToServer() const
{
   return mConnectionToServer;
}

void FixtureGame::setConnectionToServer(GameConnectionBase *connection)
{
   mConnectionToServer = connection;
}

// Creates the rules and adds them to this game and its database. Calling it again changes what
// rules() returns.
SwitchableGameType *FixtureGame::installRules()
{
   SwitchableGameType *rules = new SwitchableGameType;
   rules->addToGame(this, getGameObjDatabase());
   mRules = rules;
   return rules;
}

SwitchableGameType *FixtureGame::rules() const
{
   return mRules;
}

void FixtureGame::displayMessage(const Color &, const std::string &text)
{
   messages.push_back(text);
}

// Shares the list of displayMessage(), so the two kinds appear in call order but are not told
// apart.
void FixtureGame::displayStandardMessage(const std::string &text)
{
   messages.push_back(text);
}

bool FixtureGame::suppressesWeaponSelectedNotice() const
{
   return suppressWeaponNotice;
}

// The new record is not in the client list yet; onPlayerJoined() puts it there.
ClientRecord *FixtureGame::createRemoteClientInfo(const Wexor::StringTableEntry &name, bool isAuthenticated,
                                                  Wexor::U32 badges, bool isRobot, bool isAdmin, bool isSpawnDelayed,
                                                  bool isBusy)
{
   FakeClientInfo *player = new FakeClientInfo(name.getString(), isRobot);
   player->setAuthenticated(isAuthenticated, badges);
   player->setIsAdmin(isAdmin);
   player->setSpawnDelayed(isSpawnDelayed);
   player->setIsBusy(isBusy);
   player->setTeamIndex(-3);
   return player;
}

void FixtureGame::onPlayerJoined(ClientRecord *info, bool isLocalClient, bool playAlert)
{
   addToClientList(info);
   // Both flags show as suffixes, for example "Ann local alert" or plain "Ann".
   joined.push_back(std::string(info->getName().getString()) + (isLocalClient ? " local" : "") +
                    (playAlert ? " alert" : ""));
}

// The name is recorded even if no client bears it; the list changes only when one is found.
void FixtureGame::onPlayerQuit(const Wexor::StringTableEntry &name)
{
   quit.push_back(name.getString());
   if(ClientRecord *player = findClientInfo(name))
      removeFromClientList(player);
}

Wexor::StringTableEntry FixtureGame::getLocalPlayerName() const
{
   return Wexor::StringTableEntry(localName.c_str());
}

bool FixtureGame::isOnMuteList(const Wexor::StringTableEntry &name) const
{
   return listHas(muted, name);
}

bool FixtureGame::isOnVoiceMuteList(const Wexor::StringTableEntry &name) const
{
   return listHas(voiceMuted, name);
}

void FixtureGame::displayChatMessage(const Color &color, const std::string &text)
{
   chat.push_back(text);
   chatColors.push_back(color);
}

// Opens the loading state, which lasts until onSyncMessagesComplete(); the counter reveals a
// repeated level info.
void FixtureGame::onLevelInfoReceived(bool engineerAllowed)
{
   levelInfos++;
   levelLoading = true;
   engineerOffered = engineerAllowed;
}

void FixtureGame::onSyncMessagesComplete()
{
   levelLoading = false;
}

void FixtureGame::closeHelperOfKind(Wexor::S32 kind)
{
   closedHelpers.push_back(kind);
}

bool FixtureGame::isRemovingRobots() const
{
   return removingRobots;
}

void FixtureGame::openTeamMenu()
{
   menus.push_back("team menu");
}

void FixtureGame::openChangePlayerTeamMenu()
{
   menus.push_back("change-team player menu");
}

// Shares the menu list, so a test can see that a menu was opened and then left.
void FixtureGame::returnToGame()
{
   menus.push_back("game");
}

void FixtureGame::playVoice(ClientRecord *player, const Wexor::ByteBuffer &voice)
{
   // Keeps the size, not the bytes: 120 bytes from Ann become "Ann:120". Unlike startVote(), this
   // needs a player that is not null.
   voices.push_back(std::string(player->getName().getString()) + ":" + std::to_string(voice.getBufferSize()));
}

bool FixtureGame::startVote(Wexor::U32 voteType, ClientRecord *client, Wexor::S32 value)
{
   // A vote without a client is stored with an empty name. The result comes from voteAnswer and
   // does not depend on the vote.
   votes.push_back(Vote{voteType, client ? client->getName().getString() : "", value});
   return voteAnswer;
}

void FixtureGame::voteClient(ClientRecord *client, bool yes)
{
   votesCast.push_back(std::string(client->getName().getString()) + (yes ? " yes" : " no"));
}

void FixtureGame::setLevelSwitchTimer(Wexor::U32 ms)
{
   levelSwitchTimer = Wexor::S32(ms);
}

// Counts the calls; nothing is suspended.
void FixtureGame::suspendIfNoPlayers()
{
   suspendChecks++;
}

void FixtureGame::saveGameStats()
{
   gameStatsSaved++;
}

void FixtureGame::addBan(const Wexor::Address &address, Wexor::U32 minutes)
{
   bans.push_back(address.toString() + " " + std::to_string(minutes));
}

void FixtureGame::saveBanList()
{
   banListSaves++;
}

void FixtureGame::addKickedHost(const Wexor::Address &address)
{
   kickedHosts.push_back(address.toString());
}

// An exact comparison in which case matters; an empty list matches nobody.
bool FixtureGame::listHas(const std::vector<std::string> &list, const Wexor::StringTableEntry &name)
{
   for(const std::string &entry : list)
      if(entry == name.getString())
         return true;
   return false;
}

// The rules are installed from the initialiser list, so game has to be declared before rules in
// the class: members are built in declaration order.
PlayerShipGame::PlayerShipGame() : rules(game.installRules()), player(new FakeClientInfo("Pilot"))
{
   ship = game.add(new Ship(player, 0, Point(0, 0)));
   ship->setOwner(player);
}

void PlayerShipGame::run(const Move &move, int ticks, U32 ms, IdleCallPath path)
{
   game.runMoves(ship, move, ticks, ms, path);
}

CapturedLogLines::CapturedLogLines(U32 mask)
{
   setTypeMask(mask);
}

void CapturedLogLines::output(const char *text)
{
   std::string line = text;
   // Removes every trailing line end, so "ready\n\n" is stored as "ready" and a text of line ends
   // alone as an empty line.
   while(!line.empty() && line.back() == '\n')
      line.pop_back();
   lines.push_back(line);
}

WholeWorldScope::WholeWorldScope(GridDatabase *database) : mDatabase(database) {}

// Puts each ghostable object in scope wherever it lies, so distance and visibility cannot hide one
// from a replication test. The database must outlive this object.
void WholeWorldScope::findObjectsInScope(Wexor::GhostConnection *connection)
{
   for(S32 i = 0; i < mDatabase->getObjectCount(); i++)
      if(Wexor::NetObject *object = dynamic_cast<Wexor::NetObject *>(mDatabase->getObjectByIndex(i)))
         if(object->isGhostable())
            connection->markInScope(object);
}

ReplicationPair::ReplicationPair()
   : server(&settings, true), client(&settings, false), scope(server.getGameObjDatabase())
{
   // Both games share one recording, which is installed after each game's constructor has
   // installed its own output.
   recording.installOn(&server);
   recording.installOn(&client);
   Wexor::NetClassRep::initialize();
   // Both network interfaces read the pair's clock, so network time moves only when tick() adds to
   // it. The lambdas hold this pair's address, so it must stay where it was built.
   server.getNetInterface()->setTimeSource([this] { return now; });
   client.getNetInterface()->setTimeSource([this] { return now; });
   serverRules = server.installRules();
   clientRules = client.installRules();

   toServer = new FixtureConnection;
   // Ghosting runs one way: this end receives ghosts, and the server's end below sends them.
   toServer->setGhostTo(true);
   connected = toServer->connectLocal(client.getNetInterface(), server.getNetInterface());
   client.setConnectionToServer(toServer.getPointer());
   // The newest entry in the server's list is taken as the other end. If connecting failed,
   // ghosting is not started, so a test should check connected first.
   if(connected && !server.getNetInterface()->getConnectionList().empty())
      toClient = dynamic_cast<FixtureConnection *>(server.getNetInterface()->getConnectionList().back().getPointer());
   if(toClient) {
      toClient->setGhostFrom(true);
      // The scope object is set before ghosting is activated, so the first scope query already has
      // something to ask.
      toClient->setScopeObject(&scope);
      toClient->activateGhosting();
   }
}

ReplicationPair::~ReplicationPair()
{
   // The client game drops its pointer before the connection is closed, so it cannot reach a
   // connection that is ending.
   client.setConnectionToServer(nullptr);
   if(toServer)
      toServer->disconnect(0, "");
}

void ReplicationPair::tick(U32 ms, GameObject *clientControlObject, const Move *clientMove)
{
   // The clock moves first, so everything in this tick, packets included, sees the new time.
   now += ms;
   server.serverTick(ms);
   // Gathers the state changes of the server tick before the connections are serviced below, so
   // they can go out in this tick.
   Wexor::NetObject::collapseDirtyList();
   // The server comes first, so what it sends can be received by the client within the same tick,
   // before clientTick() runs. What the client sends waits for the server's next turn.
   for(Game *game : {(Game *)&server, (Game *)&client}) {
      game->getNetInterface()->receivePackets();
      game->getNetInterface()->serviceConnections();
   }
   client.clientTick(ms, clientControlObject, clientMove);
   recording.update++;
}

// Writes one object's update into a zeroed buffer of 4096 bytes and reports how many bits were
// used. valid comes from the stream, so check it before relying on the bytes.
EncodedUpdate encodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection, U32 mask, bool initial)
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

// Returns the bits read and whether the stream is still valid. A count equal to encoded.bits means
// the reader took exactly what the writer wrote.
std::pair<U32, bool> decodeUpdate(Wexor::NetObject *object, Wexor::GhostConnection *connection,
                                  const EncodedUpdate &encoded, bool initial, S32 bits)
{
   // The stream needs a buffer it may write to, and encoded is const.
   std::vector<U8> bytes = encoded.bytes;
   Wexor::BitStream stream(bytes.data(), U32(bytes.size()));
   // A negative bits allows the whole update. A smaller number cuts it short: with 40 bits encoded
   // and bits at 12, the reader gets 12, which shows how an object handles a truncated update.
   stream.setMaxBitSizes(bits < 0 ? encoded.bits : U32(bits), U32(bytes.size()) * 8);
   Wexor::GhostUpdate update;
   update.initial = initial;
   object->readUpdate(connection, &stream, update);
   return std::make_pair(stream.getBitPosition(), stream.isValid());
}

// Sends the velocity through the real writer and reader, giving the rounded value a receiver would
// see, so tests can compare against that instead of the exact input.
Point quantisedVelocity(const Point &velocity, U32 maxSpeed)
{
   U8 bytes[64] = {};
   Wexor::BitStream out(bytes, sizeof(bytes));
   writeCompressedVelocity(velocity, maxSpeed, &out);
   // A second stream over the same bytes starts again at the first bit.
   Wexor::BitStream in(bytes, sizeof(bytes));
   Point read;
   readCompressedVelocity(read, maxSpeed, &in);
   return read;
}

}  // namespace Orv
