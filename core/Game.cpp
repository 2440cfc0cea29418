/*
 * Holds what server and client games have in common: reading level lines, the client and team
 * lists, delayed deletion, the world's extents and the link to the master server.
 * processLevelLoadLine takes a level one line at a time, and the game-type line has to come first,
 * because the header lines after it store their values in that game type. The objects it creates
 * go into the shared database, from which the world extents are measured and which cleanUp
 * empties. checkConnectionToMaster is meant to be called again and again with the time passed; it
 * moves the master link on by one step per call and leaves the name lookup to a worker thread, so
 * the game does not wait for it.
 */
#include "core/Game.h"

#include "core/BotZoneBuilder.h"
#include "core/Canvas.h"
#include "core/EditorObject.h"
#include "core/EditorScreenState.h"
#include "core/EffectsSink.h"
#include "core/FolderManager.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/LevelGeneratorRunner.h"
#include "core/PxObject.h"
#include "core/RobotManager.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/Log.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

// ================================================================================================
// Master-address lookup

namespace {

// Atomic because setResolver and the worker in run may use it from different threads. Null selects
// the default resolver.
std::atomic<NameToAddressThread::Resolver> gResolver{nullptr};

}  // namespace

NameToAddressThread::NameToAddressThread(const std::string &addressText)
   : mAddressText(addressText), mAddress(IPProtocol, Address::Any, 0)
{
}

NameToAddressThread::~NameToAddressThread()
{
   // run uses the members: wait for it first (nothing when called from the worker itself).
   join();
}

bool NameToAddressThread::defaultResolver(const std::string &text, Address &address)
{
   return address.set(text);
}

void NameToAddressThread::setResolver(Resolver resolver)
{
   gResolver.store(resolver);
}

U32 NameToAddressThread::run()
{
   Resolver resolver = gResolver.load();
   if(!resolver)
      resolver = &NameToAddressThread::defaultResolver;
   Address address(IPProtocol, Address::Any, 0);
   // A failed lookup still ends as Done; the failure travels in the address, which the game tests
   // with isValid.
   if(!resolver(mAddressText, address))
      address.valid = false;
   // Written before the state changes below: the exchange publishes it, so a thread that sees Done
   // through an acquiring read also sees the finished address.
   mAddress = address;

   int expected = Running;
   // This exchange and the one in release both start from Running, so just one of them succeeds,
   // and the loser deletes the object. That way it is deleted once, by the side that comes last.
   // No member may be touched after this point.
   if(!mState.compare_exchange_strong(expected, Done, std::memory_order_acq_rel)) {
      // The game let go of this lookup while it ran: nobody will read the result.
      delete this;
   }
   return 0;
}

// Gives up the game's hold on a lookup without waiting for a slow one. The caller must drop its
// pointer afterwards, as the object may already be gone.
void NameToAddressThread::release(NameToAddressThread *thread)
{
   if(!thread)
      return;
   // No worker exists that could delete it later, so it is deleted here.
   if(!thread->isStarted()) {
      delete thread;
      return;
   }
   int expected = Running;
   if(thread->mState.compare_exchange_strong(expected, Abandoned, std::memory_order_acq_rel))
      return;      // still running: the worker deletes it when it finishes
   delete thread;  // done: the destructor only waits for the worker's last instructions
}

// ================================================================================================
// Game

Game::DeleteRef::DeleteRef(GameObject *o, U32 d) : object(o), delay(d) {}

Game::DeleteRef::DeleteRef(const DeleteRef &other) : object(other.object.getPointer()), delay(other.delay) {}

// Builds the reference anew from the plain pointer. processDeleteList uses this to move its last
// entry into a freed place, where an entry may also be assigned to itself.
Game::DeleteRef &Game::DeleteRef::operator=(const DeleteRef &other)
{
   object = other.object.getPointer();
   delay = other.delay;
   return *this;
}

// ---- what the game draws on, plays and shows; the seams of this game ----------------------------

Canvas *Game::getCanvas() const
{
   return mCanvas ? mCanvas : getSilentCanvas();
}

SoundSink *Game::getSoundSink() const
{
   return mSoundSink ? mSoundSink : getSilentSoundSink();
}

EffectsSink *Game::getEffects() const
{
   return mEffects ? mEffects : getSilentEffects();
}

// The Orv:: in front is needed: inside the class the bare name means this method, which would call
// itself without end. The same holds for the four getters that follow.
ScriptEvents *Game::getScriptEvents() const
{
   return mScriptEvents ? mScriptEvents : Orv::getScriptEvents();
}

RobotManager *Game::getRobotManager() const
{
   return mRobotManager ? mRobotManager : Orv::getRobotManager();
}

LevelGeneratorRunner *Game::getLevelGeneratorRunner() const
{
   return mLevelGeneratorRunner ? mLevelGeneratorRunner : Orv::getLevelGeneratorRunner();
}

BotZoneBuilder *Game::getBotZoneBuilder() const
{
   return mBotZoneBuilder ? mBotZoneBuilder : Orv::getBotZoneBuilder();
}

EditorScreenState *Game::getEditorScreenState() const
{
   return mEditorScreenState ? mEditorScreenState : Orv::getEditorScreenState();
}

Game::Game(const Address &bindAddress, GameSettings *settings)
   : mActiveTeams(&mOwnTeams), mDatabase(std::make_shared<GridDatabase>()), mSettings(settings)
{
   mNetInterface = new GameNetInterface(bindAddress, this);
}

// cleanUp empties the active team list, which need not be mOwnTeams, so the game's own list is
// cleared separately. A lookup still running is handed over to its worker, so ending the game does
// not wait for it.
Game::~Game()
{
   Game::cleanUp();
   NameToAddressThread::release(mNameToAddressThread);
   mNameToAddressThread = nullptr;
   clearTeamList(mOwnTeams);
}

bool Game::isTestServer() const
{
   return false;
}

GridDatabase *Game::getGameObjDatabase()
{
   return mDatabase.get();
}

void Game::handleUnconnectedPacket(const Address &address, U8 packetType, BitStream *stream)
{
   (void)address, (void)packetType, (void)stream;
}

void Game::setGridSize(F32 gridSize)
{
   // Written as a negated test because comparisons with NaN are false. An infinite value fails the
   // second test and ends at MaxGridSize.
   if(!(gridSize >= MinGridSize))  // also NaN
      gridSize = MinGridSize;
   else if(gridSize > MaxGridSize)
      gridSize = MaxGridSize;
   mGridSize = gridSize;
}

// Moves a point to the nearest place inside the allowed bounds. Without measured extents these are
// the wire limits. Otherwise they are the world's extents, expanded by the longer side plus
// WireMargin: for a world of 1000 by 600, expand gets 1000 + WireMargin for both axes.
Point Game::holdToWorld(const Point &p) const
{
   Rect bounds(Point(-MaxWireCoordinate, -MaxWireCoordinate), Point(MaxWireCoordinate, MaxWireCoordinate));
   if(mWorldExtents != Rect()) {
      bounds = mWorldExtents;
      F32 grow = std::max(bounds.getWidth(), bounds.getHeight()) + WireMargin;
      bounds.expand(Point(grow, grow));
   }
   return Point(std::clamp(p.x, bounds.min.x, bounds.max.x), std::clamp(p.y, bounds.min.y, bounds.max.y));
}

// Measures everything again from the start. The removal count has to be taken before
// growWorldExtents is called: that method calls back here when the counts differ, and equal counts
// are what ends the mutual calls.
void Game::computeWorldObjectExtents()
{
   mMeasuredObjectCount = 0;
   mExtentsHaveTypedObject = false;
   mExtentsOfMeasured = Rect();
   mMeasuredRemovalCount = mDatabase->getRemovalCount();
   growWorldExtents();
}

// Adds just the objects that came since the last call, so calling it for each object line does not
// measure the whole level each time. It relies on new objects standing last in the database. An
// object already measured is not looked at again if it moves; computeWorldObjectExtents does that.
void Game::growWorldExtents()
{
   GridDatabase *database = mDatabase.get();
   S32 count = database->getObjectCount();
   // A union cannot shrink, so after a removal the measuring starts over. The removal count also
   // shows the case where one object went and another came, which leaves the object count
   // unchanged.
   if(database->getRemovalCount() != mMeasuredRemovalCount || count < mMeasuredObjectCount) {
      computeWorldObjectExtents();
      return;
   }
   // As GridDatabase::computeExtents: the union of all objects once one of them has a type.
   for(S32 i = mMeasuredObjectCount; i < count; i++) {
      DatabaseObject *object = database->getObjectByIndex(i);
      // The first extent is assigned, not merged, so the starting value of the rectangle does not
      // become part of the world.
      if(i == 0)
         mExtentsOfMeasured = object->getExtent();
      else
         mExtentsOfMeasured.unionRect(object->getExtent());
      if(object->getObjectTypeNumber() != UnknownType)
         mExtentsHaveTypedObject = true;
   }
   mMeasuredObjectCount = count;
   mWorldExtents = mExtentsHaveTypedObject ? mExtentsOfMeasured : Rect();
}

// ---- level lines -------------------------------------------------------------------------------

namespace {

// A level's game-type line is the line whose first word ends in "GameType".
bool endsWithGameType(const char *word)
{
   size_t length = strlen(word);
   // The length test keeps the pointer inside the word. "CTFGameType" has 11 letters and is
   // compared from the fourth on; "GameType" alone also fits. Letter case counts.
   return length >= 8 && !strcmp(word + length - 8, "GameType");
}

// Puts the words from start on back together with single spaces, so wider gaps between separate
// words are not kept. With no words left the result is "".
std::string joinArgs(S32 argc, const char **argv, S32 start)
{
   std::string text;
   for(S32 i = start; i < argc; i++) {
      if(i > start)
         text += ' ';
      text += argv[i];
   }
   return text;
}

enum class LevelParam {
   None,
   Team,
   TeamChange,
   Specials,
   Script,
   LevelName,
   LevelDescription,
   LevelCredits,
   MinPlayers,
   MaxPlayers
};

// The header keywords compare without case, except "Script".
LevelParam levelParamOf(const char *keyword)
{
   static const struct {
      const char *word;
      LevelParam param;
   } words[] = {
      {"Team", LevelParam::Team},
      {"TeamChange", LevelParam::TeamChange},
      {"Specials", LevelParam::Specials},
      {"LevelName", LevelParam::LevelName},
      {"LevelDescription", LevelParam::LevelDescription},
      {"LevelCredits", LevelParam::LevelCredits},
      {"MinPlayers", LevelParam::MinPlayers},
      {"MaxPlayers", LevelParam::MaxPlayers},
   };
   // Tested apart from the table because letter case counts here: "script" gives None and goes on
   // to be read as an object line.
   if(!strcmp(keyword, "Script"))
      return LevelParam::Script;
   for(const auto &w : words)
      if(!compareIgnoringCase(keyword, w.word))
         return w.param;
   return LevelParam::None;
}

}  // namespace

// Reads one split level line. The tests run in a fixed order and the first that fits takes the
// line: ignored words, grid size, game type, header lines, pseudo items, and last an object class.
// Faults are logged and the line is dropped, so one bad line does not stop the rest of the level.
// A nonzero id is given to the editor objects the line adds.
void Game::processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                                const std::string &levelFileName)
{
   if(argc == 0)
      return;
   const char *keyword = argv[0];

   // Accepted without effect. If it went on, it would be taken for an object line and, before the
   // game-type line, bring in the default game type.
   if(!compareIgnoringCase(keyword, "BotsPerTeam"))
      return;

   if(!compareIgnoringCase(keyword, "GridSize")) {
      if(argc < 2)
         logMessage(LogLevelError, "Improperly formed GridSize parameter");
      else
         setGridSize(F32(atof(argv[1])));
      return;
   }

   if(endsWithGameType(keyword)) {
      if(mGameType) {
         logMessage(LogLevelError, "Duplicate GameType is not allowed");
         return;
      }
      GameRules *gameType = GameRulesClasses::create(keyword);
      if(!gameType) {
         logMessage(LogLevelError, "Could not create a GameType");
         return;
      }
      // Wrong parameters are logged but the game type is still added, since the header lines that
      // follow depend on it.
      if(!gameType->processLevelArgs(S32(argc) - 1, argv + 1))
         logMessage(LogLevelError, "GameType have incorrect parameters");
      gameType->addToGame(this, database);
      return;
   }

   if(!mGameType) {
      // A header line describes the game type, which is still to come: it is logged and left,
      // never taken for an object (nor allowed to make the default game type, which would refuse
      // the level's own game-type line).
      if(levelParamOf(keyword) != LevelParam::None) {
         logMessage(LogLevelError, "Line \"%s\" before the GameType line in level \"%s\" ignored", keyword,
                    levelFileName.c_str());
         return;
      }
      // Anything else is an object line: it gets the default game type, then is read as it would
      // be with one (a wall or spawn line is still a wall or a spawn).
      logMessage(LogLevelError, "First line of level is missing GameType in level \"%s\"", levelFileName.c_str());
      if(GameRules *gameType = GameRulesClasses::create(nullptr))
         gameType->addToGame(this, database);
   }

   // The game type is tested again because creating the default one can fail too; both calls need
   // it.
   if(mGameType && processLevelParam(S32(argc), argv))
      return;
   // Taken before anything is added: the objects from this index on are the ones this line made.
   const S32 objectsBefore = database ? database->getObjectCount() : 0;
   if(mGameType && processPseudoItem(S32(argc), argv, levelFileName, database)) {
      giveLineObjectId(database, objectsBefore, id);
      return;
   }

   // An object line
   std::string className = LevelObjectClasses::resolveKeyword(keyword);

   PxObject *object = createLevelObject(className.c_str());
   if(!object) {
      logMessage(LogLevelError, "Unknown object type \"%s\" in level \"%s\"", className.c_str(), levelFileName.c_str());
      return;
   }

   // When the object reads its arguments the extents cover the lines before it, not yet the object
   // itself.
   growWorldExtents();
   // The loader holds a new game object weakly: a reader may hand its line to another object
   // and delete itself (a second teleporter line with the same intake), which then counts as
   // read.
   GameObject *gameObject = dynamic_cast<GameObject *>(object);
   SafePtr<GameObject> held(gameObject);
   bool ok = object->processArguments(S32(argc) - 1, argv + 1, this);
   // The object has deleted itself, so the plain pointer is dead and has to be left alone. This
   // test must therefore come before the next use of object.
   if(gameObject && !held)
      return;
   // Asked only when the arguments were read well; an object without a finite place is refused
   // like one with bad arguments.
   ok = ok && object->hasFinitePlace();

   // Done before addToGame, so the object is already marked when it enters the game and the
   // database.
   if(inEditor && gameObject)
      gameObject->markAsGhost();

   if(ok) {
      object->addToGame(this, database);
      giveLineObjectId(database, objectsBefore, id);
   }
   else {
      logMessage(LogLevelError, "Invalid arguments in object \"%s\" in level \"%s\"", className.c_str(),
                 levelFileName.c_str());
      // The object was not added by this method, so it has to be disposed of here: game objects
      // through destroySelf, others by delete.
      if(gameObject)
         destroyObject(gameObject);
      else
         delete object;
   }
}

void Game::giveLineObjectId(GridDatabase *database, S32 firstNewObject, S32 id)
{
   // The objects the line added come last in the database.
   if(!database || id == 0)
      return;
   // With 12 objects before the line and 15 after it, indices 12 to 14 all get the same id.
   // Objects that are not editor objects are passed over.
   for(S32 i = firstNewObject; i < database->getObjectCount(); i++)
      if(EditorObject *object = dynamic_cast<EditorObject *>(database->getObjectByIndex(i)))
         object->setUserItemId(id);
}

// Makes an object from its registered class name, or gives null for an unknown or unfit class. The
// caller owns the result until it is added to the game.
PxObject *Game::createLevelObject(const char *className)
{
   NetClassRep *rep = LevelObjectClasses::find(className);
   if(!rep)
      return nullptr;
   Object *object = rep->createObject();
   if(!object)
      return nullptr;
   PxObject *pxObject = dynamic_cast<PxObject *>(object);
   // A registered class may be something other than a level object. It has to be a PxObject and
   // also a GameObject or an EditorObject, otherwise the new object is deleted again.
   if(!pxObject || (!dynamic_cast<GameObject *>(object) && !dynamic_cast<EditorObject *>(object))) {
      delete object;
      return nullptr;
   }
   return pxObject;
}

// True means the line was a header line, even if it had too few words to take effect; the caller
// then does not try it as an object. Needs a game type, as several cases write to it without a
// test.
bool Game::processLevelParam(S32 argc, const char **argv)
{
   switch(levelParamOf(argv[0])) {
      case LevelParam::Team: onReadTeamParam(argc, argv); break;
      case LevelParam::TeamChange: onReadTeamChangeParam(argc, argv); break;
      case LevelParam::Specials: onReadSpecialsParam(argc, argv); break;
      case LevelParam::Script: onReadScriptParam(argc, argv); break;
      case LevelParam::LevelName: onReadLevelTextParam(argc, argv, 0); break;
      case LevelParam::LevelDescription: onReadLevelTextParam(argc, argv, 1); break;
      case LevelParam::LevelCredits: onReadLevelTextParam(argc, argv, 2); break;
      case LevelParam::MinPlayers:
         if(argc >= 2)
            mGameType->setMinRecPlayers(atoi(argv[1]));
         break;
      case LevelParam::MaxPlayers:
         if(argc >= 2)
            mGameType->setMaxRecPlayers(atoi(argv[1]));
         break;
      case LevelParam::None: return false;
   }
   return true;
}

// Needs five words, the keyword, a name and three colour values, as in "Team Blue 0 0 1". A
// shorter line adds no team, and lines beyond MaxTeams are dropped without a message. The team's
// index is its place in the list, so the order of the lines matters.
void Game::onReadTeamParam(S32 argc, const char **argv)
{
   if(getTeamCount() >= MaxTeams)
      return;
   AbstractTeam *team = createTeam();
   if(!team)
      return;
   if(argc >= 5) {
      team->readTeamArguments(argc, argv);
      addTeam(team);
   }
   else
      delete team;
}

void Game::onReadTeamChangeParam(S32 argc, const char **argv)
{
   if(argc < 2)
      return;
   S32 index = atoi(argv[1]);
   if(!isTeamIndex(index))
      return;
   AbstractTeam *team = createTeam();
   if(!team)
      return;
   // The words are passed shifted by one, so the index stands where readTeamArguments expects the
   // keyword: "TeamChange 1 Green 0 1 0" is read as "1 Green 0 1 0", five words like a Team line.
   // With fewer words the old team is still replaced, by a new one as createTeam made it.
   if(argc > 5)
      team->readTeamArguments(argc - 1, argv + 1);  // words 3 to 6: name and colour
   replaceTeam(team, index);
}

void Game::onReadSpecialsParam(S32 argc, const char **argv)
{
   // A word the game type does not know is logged and skipped; the words after it still take
   // effect.
   for(S32 i = 1; i < argc; i++)
      if(!mGameType->processSpecialsWord(argv[i]))
         logMessage(LogLevelError, "Invalid specials parameter: %s", argv[i]);
}

void Game::onReadScriptParam(S32 argc, const char **argv)
{
   std::vector<std::string> words;
   for(S32 i = 1; i < argc; i++)
      words.push_back(argv[i]);
   // The script name becomes a path under the scripts folder: only a bare file name may name it.
   if(!words.empty() && !isBareFileName(words[0])) {
      logMessage(LogLevelError, "Invalid level generator script name \"%s\": not a bare file name", words[0].c_str());
      // All words go, not just the name, or the first argument would take its place as the script
      // name. The empty list is still passed on below, which sets the game type's script to
      // nothing.
      words.clear();
   }
   mGameType->setScript(words);
}

void Game::onReadLevelTextParam(S32 argc, const char **argv, S32 which)
{
   std::string text = joinArgs(argc, argv, 1);
   // Indexed by which, so the order has to match the calls in processLevelParam: 0 name, 1
   // description, 2 credits. Text over its limit is cut, not refused.
   const size_t limits[] = {MaxLevelNameLength, MaxLevelDescriptionLength, MaxLevelCreditsLength};
   if(text.length() > limits[which])
      text.resize(limits[which]);
   StringTableEntry entry(text);
   if(which == 0)
      mGameType->setLevelName(entry);
   else if(which == 1)
      mGameType->setLevelDescription(entry);
   else
      mGameType->setLevelCredits(entry);
}

void Game::setGameTime(F32 minutes)
{
   if(mGameType)
      mGameType->setGameTime(minutes * 60);
}

// Writes the level's header lines, not its objects. The game-type line goes first because
// processLevelLoadLine ignores header lines that come before it, and the teams go in list order so
// that they get the same indices when read back.
std::string Game::toLevelCode() const
{
   std::string code;
   GameRules *gameType = mGameType;
   if(gameType) {
      code += gameType->toLevelLine() + "\n";
      code += "LevelName " + quoteIfNeeded(gameType->getLevelName().getString()) + "\n";
      code += "LevelDescription " + quoteIfNeeded(gameType->getLevelDescription().getString()) + "\n";
      code += "LevelCredits " + quoteIfNeeded(gameType->getLevelCredits().getString()) + "\n";
   }
   code += "GridSize " + floatToString(mGridSize) + "\n";
   for(S32 i = 0; i < getTeamCount(); i++)
      code += getTeam(i)->toLevelCode() + "\n";
   if(gameType) {
      code += gameType->specialsToLevelLine() + "\n";
      if(!gameType->getScriptName().empty())
         code += "Script " + gameType->getScriptLine() + "\n";
      // A recommended count below 1 is not written.
      if(gameType->getMinRecPlayers() >= 1)
         code += "MinPlayers " + intToString(gameType->getMinRecPlayers()) + "\n";
      if(gameType->getMaxRecPlayers() >= 1)
         code += "MaxPlayers " + intToString(gameType->getMaxRecPlayers()) + "\n";
   }
   return code;
}

// ---- clients -----------------------------------------------------------------------------------

void Game::addToClientList(ClientRecord *clientInfo)
{
   if(!clientInfo)
      return;
   mClientInfos.push_back(clientInfo);
   // removeFromClientList asks isRobot again to choose the counter, so the answer must not change
   // while the client is in the list, or the two counts drift apart.
   if(clientInfo->isRobot())
      mRobotCount++;
   else
      mPlayerCount++;
}

void Game::removeFromClientList(ClientRecord *clientInfo)
{
   for(size_t i = 0; i < mClientInfos.size(); i++)
      if(mClientInfos[i] == clientInfo) {
         if(clientInfo->isRobot())
            mRobotCount--;
         else
            mPlayerCount--;
         // Later clients move down by one, so an index from findClientIndex is valid only until
         // the list changes.
         mClientInfos.erase(mClientInfos.begin() + long(i));
         return;
      }
}

void Game::clearClientList()
{
   mClientInfos.clear();
   mPlayerCount = 0;
   mRobotCount = 0;
}

S32 Game::findClientIndex(const StringTableEntry &name) const
{
   for(size_t i = 0; i < mClientInfos.size(); i++)
      if(!strcmp(mClientInfos[i]->getName().getString(), name.getString()))
         return S32(i);
   return -1;
}

ClientRecord *Game::findClientInfo(const StringTableEntry &name) const
{
   S32 index = findClientIndex(name);
   return index < 0 ? nullptr : mClientInfos[size_t(index)].getPointer();
}

S32 Game::getAuthenticatedPlayerCount() const
{
   S32 count = 0;
   for(const RefPtr<ClientRecord> &info : mClientInfos)
      if(!info->isRobot() && info->isAuthenticated())
         count++;
   return count;
}

// Returns the name itself when it is free, otherwise the name with the first free number: with
// "Bob" and "Bob.0" present, "Bob" becomes "Bob.1". An empty name counts as taken, so null or ""
// gives ".0" or a later number.
std::string Game::makeUniqueName(const char *name) const
{
   const std::string base = name ? name : "";
   std::string candidate = base;
   auto taken = [this](const std::string &text) {
      if(text.empty())
         return true;
      for(const RefPtr<ClientRecord> &info : mClientInfos)
         if(text == info->getName().getString())
            return true;
      return false;
   };
   for(S32 index = 0; taken(candidate); index++) {
      std::string suffix = "." + intToString(index);
      // The base is shortened, not the number, so the result stays within MaxPlayerNameLength and
      // still differs from the last try. Each try starts from the base again, so suffixes do not
      // pile up. A free name is returned uncut.
      size_t keep = MaxPlayerNameLength > suffix.length() ? MaxPlayerNameLength - suffix.length() : 0;
      candidate = base.substr(0, keep) + suffix;
   }
   return candidate;
}

// ---- teams -------------------------------------------------------------------------------------

void Game::addTeam(AbstractTeam *team)
{
   if(team)
      mActiveTeams->push_back(team);
}

// Takes over the team in either case: with a bad index it is deleted. It must not be the team
// already at that index, because the old one is deleted before the new one is stored.
void Game::replaceTeam(AbstractTeam *team, S32 index)
{
   if(!isTeamIndex(index)) {
      delete team;
      return;
   }
   AbstractTeam *old = (*mActiveTeams)[index];
   delete old;
   (*mActiveTeams)[index] = team;
}

void Game::removeTeam(S32 index)
{
   if(!isTeamIndex(index))
      return;
   AbstractTeam *old = (*mActiveTeams)[index];
   delete old;
   // The teams after it move down by one. Team indices kept by clients or objects are not adjusted
   // here.
   mActiveTeams->erase(index);
}

void Game::clearTeams()
{
   clearTeamList(*mActiveTeams);
}

StringTableEntry Game::getTeamName(S32 index) const
{
   if(isTeamIndex(index))
      return getTeam(index)->getName();
   if(index == -2)
      return StringTableEntry("Hostile");
   if(index == -1)
      return StringTableEntry("Neutral");
   return StringTableEntry("UNKNOWN");
}

Color Game::getTeamColor(S32 teamIndex) const
{
   if(teamIndex == -1)
      return Color(0.8f, 0.8f, 0.8f);
   if(teamIndex == -2)
      return Color(0.5f, 0.5f, 0.5f);
   if(isTeamIndex(teamIndex))
      return getTeam(teamIndex)->getColor();
   return Color(1, 0, 1);
}

// Counts anew from zero, so it can be called any number of times without adding up. Clients whose
// index names no team, such as neutral ones, are left out.
void Game::countTeamPlayers()
{
   for(S32 i = 0; i < getTeamCount(); i++)
      if(Team *team = dynamic_cast<Team *>(getTeam(i))) {
         team->setPlayerCount(0);
         team->setBotCount(0);
         team->setRating(0);
      }

   for(const RefPtr<ClientRecord> &info : mClientInfos) {
      S32 index = info->getTeamIndex();
      if(!isTeamIndex(index))
         continue;
      Team *team = dynamic_cast<Team *>(getTeam(index));
      if(!team)
         continue;
      if(info->isRobot())
         team->incrementBotCount();
      else
         team->incrementPlayerCount();
      // Each client adds at least 0.1, so a low or negative rating cannot pull the team's sum
      // down: ratings of -2 and 0.5 give 0.1 + 0.5 = 0.6.
      if(isServer())
         team->addRating(std::max(info->getRating(), 0.1f));
   }
}

// ---- view sizes --------------------------------------------------------------------------------

Point Game::computePlayerVisArea(S32 sensorStatus, F32 activationFractionLeft, F32 fittingFractionLeft)
{
   const Point small(600, 450), normal(800, 600), wide(1060, 795);
   // The arguments tell how much of each change is left, running from 1 down to 0; pA and pB are
   // the parts already done.
   F32 pA = 1 - activationFractionLeft;
   F32 pB = 1 - fittingFractionLeft;
   Point from = normal, to = normal;
   F32 t = 1;
   if(sensorStatus == 0) {
      // An unfinished pB goes before an unfinished pA. With a quarter of the fitting left, pB is
      // 0.75 and the area is 600 + 200 * 0.75 = 750 by 450 + 150 * 0.75 = 562.5. With both done, t
      // stays 1 and the area is the normal 800 by 600.
      if(pB < 1) {
         from = small;
         t = pB;
      }
      else if(pA < 1) {
         from = wide;
         t = pA;
      }
   }
   else if(sensorStatus == 1) {
      // Goes from normal to wide: half way through, the area is 930 by 697.5.
      to = wide;
      t = pA;
   }
   else {
      // Starts from the wide area if pA had not finished. Otherwise, half way through, the area is
      // 700 by 525.
      from = pA < 1 ? wide : normal;
      to = small;
      t = pB;
   }
   return from + (to - from) * t;
}

// Each size is 150 larger both ways than an area in computePlayerVisArea: mode 0 goes with normal
// (800 by 600), mode 1 with wide, any other with small. A change to one table calls for the same
// change in the other.
Point Game::getScopeExtent(S32 viewMode)
{
   if(viewMode == 0)
      return Point(950, 750);
   if(viewMode == 1)
      return Point(1210, 945);
   return Point(750, 600);
}

// ---- delete list -------------------------------------------------------------------------------

void Game::addToDeleteList(GameObject *object, U32 delayMs)
{
   mPendingDeletes.emplace_back(object, delayMs);
}

void Game::destroyObject(GameObject *object)
{
   if(object)
      object->destroySelf();
}

void Game::processDeleteList(U32 timeDelta)
{
   for(size_t i = 0; i < mPendingDeletes.size();) {
      // The delay has to be strictly less than the time passed: a delay of 100 with steps of 50
      // goes to 50, then 0, and is deleted on the third call. UINT_MAX means delete all now and is
      // tested by itself, since a delay of UINT_MAX is not less than it.
      if(mPendingDeletes[i].delay < timeDelta || timeDelta == UINT_MAX) {
         GameObject *object = mPendingDeletes[i].object.getPointer();
         // Take the entry out first: deleting the object may change the list.
         mPendingDeletes[i] = mPendingDeletes.back();
         mPendingDeletes.pop_back();
         // The index stays where it is, so the entry moved into this place is looked at in the
         // same pass. The size is read again each time round, so entries added by the deletion are
         // handled too.
         destroyObject(object);
      }
      else {
         mPendingDeletes[i].delay -= timeDelta;
         i++;
      }
   }
}

void Game::addToAlwaysInScopeList(GameObject *object)
{
   mScopeAlwaysList.emplace_back(object);
}

void Game::deleteAllWalls()
{
   // The walls are gathered first and deleted afterwards, so the database does not change while it
   // is being searched.
   Vector<DatabaseObject *> walls;
   mDatabase->findObjects(BarrierType, walls);
   mDatabase->findObjects(PolyWallType, walls);
   for(S32 i = 0; i < (S32)walls.size(); i++) {
      DatabaseObject *object = walls[i];
      if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
         destroyObject(gameObject);
      else
         delete object;
   }
}

// Empties the game in a fixed order: objects waiting for deletion, the rest of the database, the
// teams, and last the game type, so that objects being destroyed still find their teams and rules.
void Game::cleanUp()
{
   processDeleteList(UINT_MAX);
   mPendingDeletes.clear();
   mScopeAlwaysList.clear();

   // Delete one object at a time from the end, re-reading the database each time: an object's
   // destructor may take others with it.
   GridDatabase *database = mDatabase.get();
   while(database->getObjectCount() > 0) {
      DatabaseObject *object = database->getObjectByIndex(database->getObjectCount() - 1);
      // Taking the object out here makes the count fall at each turn, whatever its destruction
      // does, so the loop ends.
      object->removeFromDatabase();
      if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
         destroyObject(gameObject);
      else
         delete object;
   }

   clearTeams();

   GameRules *gameType = mGameType;
   if(gameType && !gameType->isGhost()) {
      // Cleared before the delete so that code run by the destructor does not reach the dying game
      // type through the game. A ghost game type is neither deleted nor cleared here.
      mGameType = nullptr;
      delete gameType;
   }
}

// ---- master server -----------------------------------------------------------------------------

void Game::checkConnectionToMaster(U32 timeDelta)
{
   MasterConnection *master = mConnectionToMaster;
   if(master && master->isEstablished())
      mTimeUnconnectedToMaster = 0;
   else if(mReadyToConnectToMaster)
      mTimeUnconnectedToMaster += timeDelta;

   // An unanswered master is retried for good; the log says once that it failed (not at every
   // attempt), and once that it works again.
   const char *side = isServer() ? "Server" : "Client";
   // The noted address stands for an attempt whose outcome is still open. An established
   // connection or a missing one settles it and empties the text; a connection still being set up
   // fits neither branch and is left to go on.
   if(!mMasterAttemptAddress.empty() && master && master->isEstablished()) {
      if(mMasterFailureLogged)
         logMessage(LogConnection, "%s connected to master [%s]", side, mMasterAttemptAddress.c_str());
      mMasterFailureLogged = false;
      mMasterAttemptAddress.clear();
   }
   else if(!mMasterAttemptAddress.empty() && !master) {
      if(!mMasterFailureLogged)
         logMessage(LogConnection, "%s could not connect to master [%s]; still trying", side,
                    mMasterAttemptAddress.c_str());
      mMasterFailureLogged = true;
      mMasterAttemptAddress.clear();
   }

   if(master)
      return;
   if(!mSettings || mSettings->getMasterServerList().empty())
      return;

   // Counts down to the next try: with 100 left and steps of 40 it goes to 60, then 20, and the
   // third call goes ahead. While the game is not ready the wait is set to 0, so that it does not
   // delay the first try once it is.
   if(mNextMasterTryTime >= timeDelta) {
      if(mReadyToConnectToMaster)
         mNextMasterTryTime -= timeDelta;
      else
         mNextMasterTryTime = 0;
      return;
   }
   if(!mReadyToConnectToMaster) {
      mNextMasterTryTime = 0;
      return;
   }

   if(mNameToAddressThread) {
      // The worker is asked, not waited for; until it is done each call ends here.
      if(!mNameToAddressThread->isLookupDone())
         return;
      const Address address = mNameToAddressThread->getAddress();
      if(address.isValid()) {
         // This local reference keeps the new connection alive until connect has been called on
         // it. If none was made, no address is noted and the next try follows after the usual
         // delay.
         RefPtr<MasterConnection> connection = createMasterConnection();
         mConnectionToMaster = connection.getPointer();
         if(connection) {
            connection->connect(mNetInterface, address, false, false);
            mMasterAttemptAddress = mNameToAddressThread->getAddressText();
         }
      }
      else {
         logMessage(LogConnection, "Could not resolve master server address [%s]",
                    mNameToAddressThread->getAddressText().c_str());
         // Makes a later success worth a log line, and keeps the next unanswered attempt from
         // being reported as a new failure.
         mMasterFailureLogged = true;
      }
      // Set after success as well as failure. The countdown stands still while a connection
      // exists, so after losing one the game waits this long before it looks the name up again.
      mNextMasterTryTime = MasterRetryDelay;
      NameToAddressThread::release(mNameToAddressThread);
      mNameToAddressThread = nullptr;
      return;
   }

   std::vector<std::string> list = mSettings->getMasterServerList();
   if(mHaveTriedToConnectToMaster && list.size() > 1) {
      // The first try uses the list as it is; each later one moves the head to the end, so A, B, C
      // becomes B, C, A and every address gets its turn. The new order is stored in the settings,
      // where saveMasterServerList picks it up.
      std::rotate(list.begin(), list.begin() + 1, list.end());
      mSettings->setMasterServerList(list);
   }
   mHaveTriedToConnectToMaster = true;

   logMessage(LogConnection, "%s connecting to master [%s]", side, list[0].c_str());
   mNameToAddressThread = new NameToAddressThread(list[0]);
   if(!mNameToAddressThread->start()) {
      NameToAddressThread::release(mNameToAddressThread);
      mNameToAddressThread = nullptr;
      mNextMasterTryTime = MasterRetryDelay;
   }
}

// Copies the list with the address tried last in front to the INI settings, so a later start can
// begin with it. Addresses from the command line are not carried over, and a list of one has no
// order worth keeping.
void Game::saveMasterServerList()
{
   if(!mSettings)
      return;
   const std::vector<std::string> &list = mSettings->getMasterServerList();
   if(mSettings->isMasterAddressSpecifiedOnCmdLine() || list.size() <= 1)
      return;
   mSettings->getIniSettings()->masterServerAddressList = joinCommaList(list);
}

// ---- level generators --------------------------------------------------------------------------

bool Game::runLevelGenScript(const std::string &scriptName, FolderManager *folderManager,
                             const std::vector<std::string> &arguments, F32 gridSize, GridDatabase *database,
                             bool generatorsOnly)
{
   // With generatorsOnly the name is narrowed first: "maze" becomes "maze.levelgen", while
   // "maze.lua" becomes "" and is reported as not found. Without it, findLevelGenScript may also
   // find a .lua file.
   std::string lookup = generatorsOnly ? FolderManager::levelGeneratorFileName(scriptName) : scriptName;
   std::string path = folderManager && !lookup.empty() ? folderManager->findLevelGenScript(lookup) : std::string();
   std::vector<StringTableEntry> messageArgs;
   // The messages carry the name as the caller gave it, not the narrowed one, which may be empty.
   messageArgs.emplace_back(scriptName);
   if(path.empty()) {
      if(mGameType)
         mGameType->broadcastMessage(1, 1, StringTableEntry("!!! Error running levelgen %e0: Could not find file"),
                                     messageArgs);
      logMessage(LogWarning, "Warning: Could not find script \"%s\"", scriptName.c_str());
      return false;
   }
   // folderManager cannot be null here, since without one the path is empty and the method has
   // already returned.
   if(!getLevelGeneratorRunner()->runLevelGenerator(path, folderManager->luaDir, arguments, gridSize, database, this)) {
      if(mGameType)
         mGameType->broadcastMessage(
            1, 1, StringTableEntry("!!! Error running levelgen %e0: See server log for details"), messageArgs);
      return false;
   }
   return true;
}

}  // namespace Orv
