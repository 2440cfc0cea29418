/*
 * Runs a ship steered by a Lua script on the server, from its creation arguments to its removal.
 * processArguments settles the team and the script path; onAddedToGame then makes the client
 * record, which startAndJoin needs to run the script, name the robot and join it. spawnAt runs the
 * script file again and calls its main function, after which idle lets the script write a move
 * each tick before the ship flies it. Script failures and repeated overruns end in deletion, and
 * the destructor undoes the joining. The static robots list is unordered, because removal moves
 * the last entry into the gap.
 */
#include "script/robots/Robot.h"

#include "script/LuaBinder.h"
#include "script/LuaEventManager.h"
#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/RobotScriptClasses.h"
#include "script/ScriptConsole.h"
#include "script/robots/LuaRobot.h"
#include "script/robots/RobotPlayerInfo.h"

#include "core/Canvas.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/LevelClassRegistry.h"
#include "core/ScriptEvents.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientInfo.h"
#include "net/Log.h"

#include "script/lua/lua.h"

#include <cstdio>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Robot, GameGroupMask, 0)

std::vector<Robot *> Robot::robots;

const char *const Robot::DefaultNames[] = {
   "Addison", "Alexis",  "Amelia",          "Audrey", "Chloe",  "Claire",   "Elizabeth", "Ella",
   "Emily",   "Emma",    "EvelynGabriella", "Hailey", "Hannah", "Isabella", "Layla",     "Lillian",
   "Lucy",    "Madison", "Natalie",         "Olivia", "Riley",  "Samantha", "Zoe",
};

namespace {

// Starts one below the first index because nextDefaultName increments before it reads, so the
// first name handed out is "Addison".
S32 gNameCounter = -1;

// A team word is an optional minus sign and at least one digit, as the add-robot request sends it.
bool isTeamWord(const char *word)
{
   // Examples: "2" and "-3" pass, while "", "-", "+1" and "1a" are refused.
   const char *p = word;
   if(*p == '-')
      p++;
   if(!*p)
      return false;
   for(; *p; p++)
      if(*p < '0' || *p > '9')
         return false;
   return true;
}

// The arguments of _tickTimer: the robot's script object (game-owned) and the milliseconds.
class TickArguments : public LuaInterpreterState::Arguments {
public:
   // Holds a plain pointer without owning it, so the object is meant to live only for the one call
   // it is built for. The robot may be null.
   TickArguments(LuaRobot *robot, U32 ms) : mRobot(robot), mMs(ms) {}
   int push(lua_State *L) const override
   {
      // The script function gets two arguments either way: without a script object the first is
      // nil, so the milliseconds stay in second place.
      if(mRobot)
         LuaBinder<LuaRobot>::push(L, mRobot, false);
      else
         lua_pushnil(L);
      lua_pushnumber(L, lua_Number(mMs));
      return 2;
   }

private:
   LuaRobot *mRobot;
   U32 mMs;
};

std::string topMessage(lua_State *L)
{
   // Leaves the value on the stack, and returns a copy so that callers can reset the stack and
   // still use the text.
   const char *message = lua_tostring(L, -1);
   return message ? message : "(error object is not a string)";
}

}  // namespace

// ================================================================================================
// Construction and destruction

Robot::Robot() : Ship(nullptr, -1, Point(0, 0), true)
{
   setObjectTypeNumber(RobotType);
   for(S32 i = 0; i < ModuleCount; i++) {
      mModulePrimaryActive[i] = false;
      mModuleSecondaryActive[i] = false;
   }
   mPlayerInfo = new RobotPlayerInfo(this);
}

Robot::~Robot()
{
   // Fetched up front because the steps below still need it, and mPlayerInfo is cleared only near
   // the end.
   RobotPlayerInfo *info = getPlayerInfo();
   if(mServerGame) {
      FullClientInfo *record = getRobotRecord();
      // Only a robot that got through startAndJoin has mStarted set; one whose script failed to
      // start is not taken out of the game type.
      if(mStarted && record)
         if(GameType *gameType = Orv::getGameType(mServerGame))
            gameType->removeClient(record);
      if(record)
         mServerGame->removeFromClientList(record);

      // deleteRobotAt takes the robot off the list beforehand; the search then finds nothing and
      // the list stays as it is.
      for(size_t i = 0; i < robots.size(); i++)
         if(robots[i] == this) {
            robots[i] = robots.back();
            robots.pop_back();
            break;
         }

      // Marked defunct before the event goes out, so handlers of PlayerLeftEvent receive an info
      // already flagged as gone.
      if(info) {
         info->setDefunct();
         getLuaEventManager().fireEvent(L, LuaEventType::PlayerLeftEvent, info);
      }
      // Cuts the record's pointers back to this robot before letting go of it, so the record can't
      // lead to a destroyed ship. The proxy is cleared only while it is still this robot's own.
      if(record) {
         if(record->getScriptProxy() == info)
            record->setScriptProxy(nullptr);
         record->setShip(nullptr);
      }
      mClientInfo = nullptr;
      mClientRecord = nullptr;
      logMessage(LogLuaObjectLifecycle, "Robot terminated [%s] (%d)", mScriptName.c_str(), S32(robots.size()));
   }
   mPlayerInfo = nullptr;
   // The script object outlives nothing of the robot: it answers as a gone ship from now on.
   if(mLuaRobot)
      mLuaRobot->detachRobot();
   mLuaRobot = nullptr;
}

RobotPlayerInfo *Robot::getPlayerInfo() const
{
   // The cast holds because the constructor stores a RobotPlayerInfo here; the result is null once
   // the destructor has cleared it.
   return static_cast<RobotPlayerInfo *>(mPlayerInfo.getPointer());
}

FullClientInfo *Robot::getRobotRecord() const
{
   // Null until onAddedToGame has run on the server, and on ghosts, so callers check it.
   return static_cast<FullClientInfo *>(mClientRecord.getPointer());
}

// ================================================================================================
// Creation

bool Robot::processArguments(S32 argc, const char **argv, Game *game, std::string &errorMessage)
{
   // The words are team, script name, then arguments for the script. For example "1 guard fast"
   // gives team 1, script "guard" and one script argument, "fast".
   if(argc >= 1 && !isTeamWord(argv[0])) {
      errorMessage = std::string("Invalid team ") + argv[0];
      logMessage(LuaBotMessage, "Invalid robot team %s", argv[0]);
      return false;
   }
   // Without any words the team is -3 and the script comes from the settings. The team and script
   // arguments are stored before the name is checked, so a refused call can still have changed
   // them.
   mTeam = argc >= 1 ? stringToInt(argv[0]) : -3;

   GameSettings *settings = game ? game->getSettings() : nullptr;
   std::string script;
   if(argc >= 2)
      script = argv[1];
   else if(settings)
      script = settings->getIniSettings()->defaultRobotScript;

   mScriptArgs.clear();
   for(S32 i = 2; i < argc; i++)
      mScriptArgs.push_back(argv[i]);

   // The script becomes a path under the robots folder: only a bare file name may name it.
   if(!script.empty() && !isBareFileName(script)) {
      errorMessage = "Invalid filename";
      logMessage(LuaBotMessage, "Invalid robot file name %s", script.c_str());
      return false;
   }

   std::string path;
   if(!script.empty() && settings)
      path = settings->getFolderManager()->findBotFile(script);
   // An empty script name, missing settings and a file that isn't found all end here. Past this
   // point settings can't be null, since a path is only looked up when they exist.
   if(path.empty()) {
      errorMessage = "Could not find bot file " + script;
      logMessage(LuaBotMessage, "Could not find bot file %s", script.c_str());
      return false;
   }
   mScriptName = path;
   mScriptsFolder = settings->getFolderManager()->luaDir;
   mScriptFound = true;
   return true;
}

bool Robot::processArguments(S32 argc, const char **argv, Game *game)
{
   // Drops the error text for callers that don't show it; the failures are still logged.
   std::string ignored;
   return processArguments(argc, argv, game, ignored);
}

void Robot::onAddedToGame(Game *game)
{
   // Ghosts and client games get only the parent's handling: no record, no place in the robots
   // list and no event.
   bool server = game && !isGhost() && game->isServer();
   if(server) {
      mServerGame = game;
      // The record is complete, with team, ship and proxy, before the parent's onAddedToGame runs
      // and before PlayerJoinedEvent is fired.
      FullClientInfo *record = new FullClientInfo(game, nullptr, true);
      mClientRecord = record;
      record->setScriptProxy(getPlayerInfo());
      record->setTeamIndex(mTeam);
      record->setShip(this);
      mClientInfo = record;
      setOwner(record);
      setScriptGame(game);
   }
   Parent::onAddedToGame(game);
   if(!server)
      return;
   // A robot waiting to be spawned takes no part in collisions; spawnAt turns them back on when it
   // finds the robot dead.
   disableCollision();
   mHasExploded = true;  // a robot enters the game dead and waits to be spawned
   robots.push_back(this);
   getLuaEventManager().fireEvent(L, LuaEventType::PlayerJoinedEvent, getPlayerInfo());
}

bool Robot::startAndJoin()
{
   // The script runs before the robot joins the client list, so a script that fails to load never
   // shows up as a client.
   if(!startScript())
      return false;
   FullClientInfo *record = getRobotRecord();
   if(!record || !mServerGame)
      return false;
   // The name is still empty when the script returned an empty string or getName threw, so the
   // robot falls back to a unique name built on "Robot".
   if(record->getName().getString()[0] == '\0')
      record->setName(StringTableEntry(mServerGame->makeUniqueName("Robot").c_str()));
   mStarted = true;
   mServerGame->addToClientList(record);
   return true;
}

bool Robot::startScript()
{
   if(!createInterpreter(ScriptTypeRobot))
      return false;
   // The guard lives until the function returns, so it covers both the script file and the getName
   // call.
   LuaInterpreterState::TickExemption exemption(getInterpreterState());
   if(!runScriptFile())
      return false;
   std::string name = askScriptForName();
   if(FullClientInfo *record = getRobotRecord())
      if(!name.empty() && mServerGame)
         record->setName(StringTableEntry(mServerGame->makeUniqueName(name.c_str()).c_str()));
   return true;
}

std::string Robot::askScriptForName()
{
   if(!L)
      return std::string();
   // Remembered so that every way out past this point leaves the stack as it was found, whatever
   // the call pushed.
   int base = lua_gettop(L);
   std::string name;
   try {
      if(LuaInterpreterState::callGlobal(L, "getName", 1) != 0) {
         std::string message = topMessage(L);
         name = nextDefaultName();
         // A failing getName isn't fatal: the robot takes the next default name and the error is
         // reported.
         reportError("Robot error retrieving name (%s).  Using \"%s\".", message.c_str(), name.c_str());
      }
      else if(lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
         name = lua_tostring(L, -1);
      else {
         name = nextDefaultName();
         reportError("Robot error retrieving name (returned value was not a string).  Using \"%s\".", name.c_str());
      }
   } catch(const LuaException &e) {
      lua_settop(L, base);
      reportError("Exception encountered trying to retrieve robot name: %s.  Aborting script.", e.what());
      return std::string();
   }
   lua_settop(L, base);
   return name;
}

bool Robot::spawnAt(const Point &pos)
{
   mFlightPlan.clear();
   mCurrentZone = NoZone;
   // Read before reset(), which may change the flag. Collisions are switched on only for a robot
   // that was dead, matching the switch-off in kill and onAddedToGame.
   bool wasExploded = mHasExploded;
   reset(pos);
   if(wasExploded)
      enableCollision();
   markDirty(SpawnMask);

   try {
      // Thrown to share the handler below, so a missing interpreter is reported like any other
      // spawn failure.
      if(!L)
         throw LuaException("the robot has no interpreter");
      LuaInterpreterState::TickExemption exemption(getInterpreterState());
      // Must come before the script file runs, because script code constructs its LuaRobot from
      // the global set here. The file runs again on every spawn, not just the first.
      setScriptGlobals();
      if(!runScriptFile() || !callMain())
         return false;
      getLuaEventManager().update();
   } catch(const LuaException &e) {
      reportError("Robot error during spawn: %s.  Shutting robot down.", e.what());
      return false;
   }
   return true;
}

// ================================================================================================
// The runner's operations

void Robot::setScriptGlobals()
{
   if(!L)
      return;
   lua_pushlightuserdata(L, this);
   lua_setglobal(L, "Robot");
}

void Robot::registerClasses()
{
   RobotScriptClasses::registerBeforeRobot(L);
   LuaBinder<LuaRobot>::registerClass(L);
   RobotScriptClasses::registerAfterRobot(L);
}

void Robot::reportMessage(const char *message)
{
   logMessage(LogError, "***ROBOT ERROR*** in %s ::: %s", mScriptName.c_str(), message);
   char line[2300];
   // snprintf cuts a longer message to fit the buffer and still terminates it; in that case the
   // newline is lost too.
   snprintf(line, sizeof(line), "***ROBOT ERROR*** in %s ::: %s\n", mScriptName.c_str(), message);
   getScriptConsole()->print(line);
}

bool Robot::handleEventFailure(const char *eventName, const char *message)
{
   LuaInterpreterState *state = getInterpreterState();
   // Running out of time in a handler is tolerated up to a limit, while any other error deletes
   // the robot at once. The result is true when this call has put the robot up for deletion.
   if(state && state->takeTickOverrun()) {
      reportError("Robot error handling event %s: %s.", eventName, message);
      return countOverrun();
   }
   reportError(LuaEventManager::EventFailureFormat, eventName, message);
   deleteObject(0);
   return true;
}

bool Robot::countOverrun()
{
   U32 now = mServerGame ? mServerGame->getCurrentTime() : 0;
   // Two overruns reported at time 5000 count once, so a single slow tick can't use up several
   // chances.
   if(!mOverrunTicks.empty() && mOverrunTicks.back() == now)
      return false;  // one overrun a tick, whichever calls ran past it
   mOverrunTicks.push_back(now);
   // The oldest time is in front, and entries that are exactly one window old are dropped. The
   // unsigned subtraction survives clock wraparound: from 4294967200 to 104 it gives 200.
   while(!mOverrunTicks.empty() && now - mOverrunTicks.front() >= OverrunWindowMs)
      mOverrunTicks.erase(mOverrunTicks.begin());
   if(mOverrunTicks.size() < OverrunsToShutDown)
      return false;
   reportError("Robot ran past its %d ms of a server tick %d times within %d seconds.  Shutting robot down.",
               int(LuaInterpreterState::RobotTickAllowanceUs / 1000), int(OverrunsToShutDown),
               int(OverrunWindowMs / 1000));
   if(LuaInterpreterState *state = getInterpreterState())
      state->markDead();
   deleteObject(0);
   return true;
}

// ================================================================================================
// The tick and death

void Robot::idle(IdleCallPath path)
{
   // A dead robot's script isn't ticked until spawnAt brings it back.
   if(mHasExploded)
      return;
   if(path != ServerIdleMainLoop) {
      Parent::idle(path);
      return;
   }
   // The script writes the current move during this call, so it has to run before the parent
   // applies that move.
   if(!callTickTimer(getCurrentMove().time))
      return;  // on the delete list: its move is not flown
   // The move is handed on under the path for client moves, not the main loop path this call came
   // in with.
   Parent::idle(ServerProcessingClientMove);
}

bool Robot::callTickTimer(U32 ms)
{
   // False means the move must not be flown. That covers a missing interpreter, a script error and
   // an overrun that cut the call short; the last doesn't by itself delete the robot.
   if(!L)
      return false;
   int base = lua_gettop(L);
   LuaInterpreterState *state = getInterpreterState();
   try {
      if(LuaInterpreterState::callGlobal(L, "_tickTimer", TickArguments(mLuaRobot, ms), 0) != 0) {
         std::string message = topMessage(L);
         lua_settop(L, base);
         // Rethrown so that script errors and exceptions from the call itself share one handler.
         // The message was copied before the stack was reset.
         throw LuaException(message);
      }
   } catch(const LuaException &e) {
      lua_settop(L, base);
      if(state && state->takeTickOverrun()) {
         reportError("Robot error running _tickTimer(): %s.  Its move is not flown.", e.what());
         countOverrun();
         return false;
      }
      reportError("Robot error running _tickTimer(): %s.  Shutting robot down.", e.what());
      if(state)
         state->markDead();
      deleteObject(0);
      return false;
   }
   // Past the allowance where no hook could stop it (or in an event handler of this tick).
   if(state && state->takeTickOverrun()) {
      reportError("Robot ran past its %d ms of a server tick.", int(LuaInterpreterState::RobotTickAllowanceUs / 1000));
      // Here the script did finish, so its move is still flown unless this overrun was the one
      // that shuts the robot down.
      return !countOverrun();
   }
   return true;
}

void Robot::kill()
{
   if(mHasExploded)
      return;
   // Fired before the flag is set, so handlers still find the robot marked as alive.
   if(!isGhost())
      getScriptEvents()->fireEvent(ScriptEventType::ShipKilledEvent, this);
   mHasExploded = true;
   markDirty(ExplosionMask);
   if(!isGhost())
      if(ClientRecord *record = getClientInfo()) {
         // The loadout carried at death is kept in the client record as the spawn loadout,
         // replacing the previous one.
         std::vector<U8> loadout;
         getLoadout(loadout);
         record->getSpawnLoadout() = loadout;
      }
   disableCollision();
   // Walks backwards because a dismount can shrink the list, and checks the index again in case
   // one removes several. With three items, if the first dismount leaves one, index 1 is skipped
   // and index 0 is still handled.
   for(size_t i = mMountedItems.size(); i-- > 0;) {
      if(i >= mMountedItems.size())
         continue;
      if(MoveItem *item = mMountedItems[i])
         item->dismount();
   }
}

void Robot::render(S32 layerIndex)
{
   if(isGhost()) {
      Parent::render(layerIndex);
      return;
   }
   // On the server side nothing is drawn but the flight plan, once per frame in layer 1.
   if(layerIndex != 1 || mFlightPlan.empty())
      return;
   std::vector<Point> strip;
   strip.reserve(mFlightPlan.size() + 1);
   strip.push_back(getActualPos());
   // The plan is stored with its next point at the back, so reading it in reverse draws the line
   // from the ship outwards.
   for(size_t i = mFlightPlan.size(); i-- > 0;)
      strip.push_back(mFlightPlan[i]);
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(1, 1, 0), 1);
   canvas->drawPointVector(strip, DrawMode::LineStrip);
}

// ================================================================================================
// The global list

void Robot::deleteRobotAt(S32 index)
{
   if(index < 0 || size_t(index) >= robots.size())
      return;
   Robot *robot = robots[size_t(index)];
   // Off the list first: an object something still holds is freed later, and the callers walk
   // the list on the robot's deletion.
   robots[size_t(index)] = robots.back();
   robots.pop_back();
   // A robot in a game is handed to the game for destruction; one never added has no game to do it
   // and is deleted directly.
   if(robot->getGame())
      Game::destroyObject(robot);
   else
      delete robot;
}

void Robot::deleteRobotsNamed(const StringTableEntry &name)
{
   // With names x, y, x, deleting index 0 moves the second x there; it is deleted in turn, and y
   // then stays. Robots without a record are passed over.
   for(size_t i = 0; i < robots.size();) {
      ClientRecord *record = robots[i]->getClientInfo();
      if(record && record->getName() == name)
         deleteRobotAt(S32(i));  // the last robot moved into this place: look at it again
      else
         i++;
   }
}

std::string Robot::nextDefaultName()
{
   gNameCounter++;
   // The remainder starts the names over once they run out, so names can repeat; callers that need
   // a distinct one pass it through makeUniqueName.
   return DefaultNames[U32(gNameCounter) % U32(DefaultNameCount)];
}

void Robot::resetDefaultNameCounter()
{
   gNameCounter = -1;
}

}  // namespace Orv
