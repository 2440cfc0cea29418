// The game-type fixture's code and its class registrations (see the header).
#include "support/GameTypeFixture.h"

namespace Orv {

// Level text may name the recording game type: "RecordingGameType 5 8".
ORV_IMPLEMENT_GAME_RULES_CLASS(RecordingGameType, false)
WEXOR_IMPLEMENT_NETCONNECTION(RecordingMasterConnection, true)

RecordingGameType::RecordingGameType(Wexor::S32 winningScore) : GameType(winningScore) {}

// Matching uses the word before an entry's first space, but whole entries come back: with calls
// "s2cAddTeam Blue first" and "s2cCanSwitchTeams true", asking from "s2cAddTeam" gives both,
// arguments included. The result is empty when the name was not recorded.
std::vector<std::string> RecordingGameType::callsFrom(const std::string &first) const
{
   std::vector<std::string> out;
   bool on = false;
   for(const std::string &c : calls) {
      // Without a space, find() gives npos and substr() takes the whole string, so calls recorded
      // without arguments match too.
      std::string name = c.substr(0, c.find(' '));
      on = on || name == first;
      if(on)
         out.push_back(c);
   }
   return out;
}

Wexor::S32 RecordingGameType::countCalls(const std::string &name) const
{
   Wexor::S32 n = 0;
   for(const std::string &c : calls)
      if(c.substr(0, c.find(' ')) == name)
         n++;
   return n;
}

// The call is recorded even while it is held back, so tests can see that it arrived. holdSync is
// static and so holds back every recording game type in the process, while heldSequence belongs to
// one object and keeps the latest sequence.
void RecordingGameType::s2cSyncMessagesComplete_receive(Wexor::U32 sequence)
{
   calls.push_back("s2cSyncMessagesComplete");
   heldSequence = sequence;
   if(!holdSync)
      GameType::s2cSyncMessagesComplete_receive(sequence);
}

// Goes straight to the base handler, so the answer adds no second entry to calls. It leaves
// holdSync as it was, and a later sync is held again until the flag is cleared.
void RecordingGameType::answerSync()
{
   GameType::s2cSyncMessagesComplete_receive(heldSequence);
}

// Recorded after the real handler has run, unlike the other c2s calls, because the entry tells
// what the handler did. An item counts as marked when its id matches and its PositionMask bit is
// set afterwards.
void RecordingGameType::c2sResendItemStatus_receive(Wexor::U16 itemId)
{
   Wexor::NetObject::collapseDirtyList();  // what was marked before does not count
   GameType::c2sResendItemStatus_receive(itemId);
   bool marked = false;
   if(Game *game = getGame())
      for(Wexor::S32 i = 0; i < game->getGameObjDatabase()->getObjectCount(); i++)
         if(MoveItem *item = dynamic_cast<MoveItem *>(game->getGameObjDatabase()->getObjectByIndex(i)))
            if(item->getItemId() == itemId && (item->getDirtyMask() & MoveItem::PositionMask))
               marked = true;
   calls.push_back("c2sResendItemStatus " + std::to_string(itemId) + (marked ? " marked" : " ignored"));
}

RecordingMasterConnection::RecordingMasterConnection(Game *game) : MasterConnection(game) {}

void RecordingMasterConnection::sendAcheivementAchieved(Wexor::U8 achievementId,
                                                        const Wexor::StringTableEntry &playerName)
{
   achievements.push_back(std::to_string(achievementId) + " " + playerName.getString());
}

// Port 0 lets the system pick a free port, which is why connect() asks the interface for its bound
// address.
RecordingMaster::RecordingMaster() : mInterface(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0))
{
   mInterface.setAllowsConnections(true);
}

// The maker, the server list and the ready flag must be set before the loop, since
// checkConnectionToMaster works from them. Returns null when the tries run out, or when the
// established connection is of another class.
RecordingMasterConnection *RecordingMaster::connect(FixtureGame &game)
{
   Wexor::NetClassRep::initialize();
   game.masterMaker = [](Game *g) { return new RecordingMasterConnection(g); };
   game.getSettings()->setMasterServerList({mInterface.getBoundAddress().toString()});
   game.setReadyToConnectToMaster(true);
   // Each round passes 10 to the connection check but sleeps 2 ms, so 2500 rounds pass 25000 in
   // about five seconds of real time.
   for(Wexor::S32 i = 0; i < 2500; i++) {
      game.checkConnectionToMaster(10);
      // Both ends live in this thread, so both must be serviced in turn for the handshake to go
      // back and forth.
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

Wexor::S32 FixtureRobotManager::getRobotCount() const
{
   return Wexor::S32(robots.size());
}

ItemCarrier *FixtureRobotManager::getRobot(Wexor::S32 index) const
{
   return robots[size_t(index)];
}

// The new robot is not listed yet; that is startAndJoin's work. Arguments are logged before the
// refusal test, so refused requests show in created as well.
ItemCarrier *FixtureRobotManager::createRobot(Game *game, const std::vector<std::string> &arguments, std::string &error)
{
   created.push_back(arguments);
   if(!refuseWith.empty()) {
      error = refuseWith;
      return nullptr;
   }
   (void)game;
   // The serial goes up before use and not on a refusal, so the first robot made is "Robot1".
   FakeClientInfo *record = new FakeClientInfo(("Robot" + std::to_string(++serial)).c_str(), true);
   Ship *robot = new Ship(record, arguments.empty() ? -1 : stringToInt(arguments[0]), Point(), true);
   robot->setOwner(record);
   record->setShip(robot);
   // The list holds a counted reference to the record, and taking a robot off the robots list does
   // not release it.
   records.push_back(record);
   return robot;
}

// Starting a listed robot again succeeds without adding its record to the client list twice.
// failStart is tested first, so it also fails a robot already listed. A robot without a game is
// listed but joins no client list.
bool FixtureRobotManager::startAndJoin(ItemCarrier *robot)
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

// Logs the request without moving the ship, even when failSpawn makes it fail. Coordinates are cut
// towards zero: Robot1 at (12.9, -3.7) is logged as "Robot1 12,-3".
bool FixtureRobotManager::spawnAt(ItemCarrier *robot, const Point &pos)
{
   spawns.push_back(std::string(robot->getOwner() ? robot->getOwner()->getName().getString() : "?") + " " +
                    std::to_string(Wexor::S32(pos.x)) + "," + std::to_string(Wexor::S32(pos.y)));
   return !failSpawn;
}

// The robot must have an owner, whose name is logged before the list entry goes. The ship object
// itself is not deleted here.
void FixtureRobotManager::deleteRobotAt(Wexor::S32 index)
{
   ItemCarrier *robot = robots[size_t(index)];
   deleted.push_back(robot->getOwner()->getName().getString());
   removeFromList(index);
}

void FixtureRobotManager::deleteRobotsNamed(const Wexor::StringTableEntry &name)
{
   // Runs from the end because removeFromList fills the gap with the last entry, which this loop
   // has then already checked. For names A, B, A and a request for A, index 2 goes, B stays, then
   // index 0 goes and B takes its place.
   for(Wexor::S32 i = Wexor::S32(robots.size()) - 1; i >= 0; i--)
      if(robots[size_t(i)]->getOwner()->getName() == name)
         deleteRobotAt(i);
}

// Constant-time removal that does not keep the order: taking index 0 from A, B, C leaves C, B.
// Indexes held by a caller may then mean another robot.
void FixtureRobotManager::removeFromList(Wexor::S32 index)
{
   robots[size_t(index)] = robots.back();
   robots.pop_back();
}

GameTypeWorld::GameTypeWorld(const std::string &levelText) : server(&settings, true)
{
   // Installed before the level is read, so that what loading causes is recorded too.
   recording.installOn(&server);
   Wexor::NetClassRep::initialize();
   std::string text = levelText;
   // Any "GameType" in the text counts as a game-type line, wherever it stands. Empty text becomes
   // just "RecordingGameType" and a line end.
   if(text.find("GameType") == std::string::npos)
      text = "RecordingGameType\n" + text;
   server.parseLevelLines(text, server.getGameObjDatabase(), false, "test.level");
   gameType()->ensureTeamExists();
   gameType()->onLevelLoaded();
}

// The order matters: the disconnects are issued first, then three rounds give them a chance to
// reach the server. Those rounds walk clients, so the client games must still exist, and the
// connections are released before the games whose interfaces they used.
GameTypeWorld::~GameTypeWorld()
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

GameType *GameTypeWorld::gameType()
{
   return Orv::getGameType(&server);
}

RecordingGameType *GameTypeWorld::recorder()
{
   return dynamic_cast<RecordingGameType *>(gameType());
}

// Can run every round, since a connection that already has its client info is skipped. Player and
// connection are tied to each other before the game type adds the player, and ghosting starts
// last, when the player is fully set up.
void GameTypeWorld::admitConnections()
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
      connection->setFixedRateParameters(5, 5, 65535, 65535);  // a quick world: packets every 5 ms
      if(GameType *rules = gameType())
         rules->addClient(player);
      server.addToClientList(player);
      connection->activateGhosting();
   }
}

// Players are admitted between the server's reading and sending, so a connection established by
// this round's packets has its player before the server sends. Clients come after the server and
// may read its packets in the same round; their own answers wait for the next.
void GameTypeWorld::pumpOnce()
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

void GameTypeWorld::pump(Wexor::S32 rounds)
{
   for(Wexor::S32 i = 0; i < rounds; i++) {
      pumpOnce();
      Wexor::sleepMilliseconds(1);
   }
}

// The condition is tested before each round, so one that already holds costs no pumping, and once
// more after the last. 2500 sleeps of 2 ms give the five seconds.
bool GameTypeWorld::pumpUntil(const std::function<bool()> &condition)
{
   for(Wexor::S32 i = 0; i < 2500; i++) {
      if(condition())
         return true;
      pumpOnce();
      Wexor::sleepMilliseconds(2);
   }
   return condition();
}

// Needs a RecordingGameType on the server, as recorder() is used without a null test. The results
// of both waits are ignored, so a return after the time limit looks the same as success.
void GameTypeWorld::flush()
{
   RecordingGameType *rules = recorder();
   Wexor::S32 before = rules->countCalls("c2sSyncMessagesComplete");
   for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
      if(isConnected(i))
         clientGameType(i)->c2sSyncMessagesComplete(0xFFFFFFFFu);
   // A client the server sends away meanwhile may never be heard again.
   pumpUntil([&] {
      // Counted anew at each test so that a lost client lowers the goal: with 4 calls before and 3
      // clients the wait is for 7, but for 6 once one has gone.
      Wexor::S32 live = 0;
      for(Wexor::S32 i = 0; i < Wexor::S32(clients.size()); i++)
         live += isConnected(i) ? 1 : 0;
      return rules->countCalls("c2sSyncMessagesComplete") >= before + live;
   });
   // Each client's own count is taken before the marker goes out, because clients may have seen
   // different numbers of these calls.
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

// A client whose game type is not a RecordingGameType counts as not connected, and flush() then
// leaves it out.
bool GameTypeWorld::isConnected(Wexor::S32 index)
{
   FixtureConnection *serverSide = serverConnection(clients[size_t(index)]->localName.c_str());
   return toServer[size_t(index)]->isEstablished() && clientGameType(index) && serverSide &&
      serverSide->isEstablished();
}

void GameTypeWorld::serverTick(Wexor::U32 ms)
{
   server.serverTick(ms);
   if(GameType *rules = gameType())
      rules->idle(ServerIdleMainLoop, ms);
}

// Only starts the connection; the handshake needs pumping, which joinClient does. clients and
// toServer grow together, so one index serves both.
Wexor::S32 GameTypeWorld::connectClient(const char *name, const char *from)
{
   clients.emplace_back(new FixtureGame(&settings, false, Wexor::Address(from)));
   recording.installOn(clients.back().get());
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

// The index comes back even when the wait runs out, so it alone does not prove that the player
// joined.
Wexor::S32 GameTypeWorld::joinClient(const char *name, const char *from)
{
   Wexor::S32 index = connectClient(name, from);
   pumpUntil([&] {
      FixtureConnection *c = serverConnection(name);
      return c && c->isJoinSyncComplete();
   });
   return index;
}

// Null for an unknown name and also for a player without a connection, such as one from
// addOfflinePlayer.
FixtureConnection *GameTypeWorld::serverConnection(const char *name)
{
   ClientRecord *player = server.findClientInfo(Wexor::StringTableEntry(name));
   return player ? dynamic_cast<FixtureConnection *>(player->getConnection()) : nullptr;
}

FakeClientInfo *GameTypeWorld::serverPlayer(const char *name)
{
   return dynamic_cast<FakeClientInfo *>(server.findClientInfo(Wexor::StringTableEntry(name)));
}

GameType *GameTypeWorld::clientRules(Wexor::S32 index)
{
   return Orv::getGameType(clients[size_t(index)].get());
}

RecordingGameType *GameTypeWorld::clientGameType(Wexor::S32 index)
{
   return dynamic_cast<RecordingGameType *>(clients[size_t(index)]->getGameType());
}

FixtureGame &GameTypeWorld::client(Wexor::S32 index)
{
   return *clients[size_t(index)];
}

// Must run before human(), which uses rules without a null test. No game-type line is added here,
// unlike in GameTypeWorld.
void RulesWorld::load(const std::string &text)
{
   Wexor::NetClassRep::initialize();
   game.parseLevelLines(text, game.getGameObjDatabase(), false, "t.level");
   rules = Orv::getGameType(&game);
   rules->ensureTeamExists();
   rules->onLevelLoaded();
}

// The order of these calls decides whose messages takeMessageTexts reads: those of the first human
// made.
FakeClientInfo *RulesWorld::human(const char *name, Wexor::F32 rating, Wexor::RefPtr<FixtureConnection> *connection)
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

// Gets no connection, so messages to this player are not collected.
FakeClientInfo *RulesWorld::present(const char *name, Wexor::S32 team, Wexor::F32 rating, bool robot)
{
   FakeClientInfo *player = new FakeClientInfo(name, robot);
   player->setTeamIndex(team);
   player->setRating(rating);
   game.addToClientList(player);
   return player;
}

Ship *RulesWorld::shipOf(ClientRecord *player)
{
   return static_cast<Ship *>(player->getShip());
}

Team *RulesWorld::team(Wexor::S32 index)
{
   return static_cast<Team *>(game.getTeam(index));
}

// Text "Hi" with sound 3 and arguments a and b becomes "Hi /3 a b".
std::string RulesWorld::describe(const FixtureConnection::Message &m)
{
   std::string text = m.text + " /" + std::to_string(m.soundIndex);
   for(const std::string &a : m.args)
      text += " " + a;
   return text;
}

// Messages sent to later players alone are dropped unread, so look at their connections before
// calling this.
std::vector<std::string> RulesWorld::takeMessageTexts()
{
   std::vector<std::string> texts;
   if(!connections.empty())
      for(const FixtureConnection::Message &m : connections.front()->messages)
         texts.push_back(describe(m));
   for(Wexor::RefPtr<FixtureConnection> &c : connections)
      c->messages.clear();
   return texts;
}

// Corners run round the square: team 0 at (10, 20) gives "GoalZone 0 5 15 15 15 15 25 5 25". The
// line end lets lines be joined directly into a level text.
std::string goalZoneLine(Wexor::S32 team, Wexor::S32 x, Wexor::S32 y)
{
   auto n = [](Wexor::S32 v) { return std::to_string(v); };
   return "GoalZone " + n(team) + " " + n(x - 5) + " " + n(y - 5) + " " + n(x + 5) + " " + n(y - 5) + " " + n(x + 5) +
      " " + n(y + 5) + " " + n(x - 5) + " " + n(y + 5) + "\n";
}

// Without a game type the player is just listed.
FakeClientInfo *addOfflinePlayer(FixtureGame &server, const char *name, bool robot)
{
   FakeClientInfo *player = new FakeClientInfo(name, robot);
   player->setTeamIndex(-3);
   if(GameType *rules = Orv::getGameType(&server))
      rules->addClient(player);
   server.addToClientList(player);
   return player;
}

}  // namespace Orv
