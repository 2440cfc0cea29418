// The game type's core: construction, the level line and its editor parameters, the Specials
// line, the clock, the rules tick, the names and the rules listing.
#include "gametypes/GameType.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameObject.h"
#include "core/LevelClassRegistry.h"
#include "core/ScriptEvents.h"
#include "core/StringUtils.h"
#include "gametypes/GameTypeObjects.h"
#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/platform/Platform.h"
#include "objects/spawns/AbstractSpawn.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(GameType, true)

GameType::GameType(S32 winningScore) : mWinningScore(winningScore)
{
   mNetFlags.set(Ghostable);
   // The one-second timer paces the ping readings and scoreboard updates in serverIdle.
   mSecondTimer.reset(1000);
   // 600000 ms gives ten minutes, which stand until a level line, the editor or a time command
   // sets another length.
   mGameTimer.reset(DefaultGameTimeMs);
   mSyncTimer.reset(SyncPeriodMs);
   mZoneFlashTimer.reset(800, 0);
}

GameType::~GameType() = default;

// Gives null at either step, for no game or no rules, so callers can pass the game they have
// without checking it first.
GameType *getGameType(Game *game)
{
   GameRules *rules = game ? game->getGameType() : nullptr;
   return rules ? rules->asGameType() : nullptr;
}

// ---- NetObject ---------------------------------------------------------------------------------

bool GameType::onGhostCreated(GhostConnection *connection)
{
   // A connection of another kind casts to null and has no game; the ghost then joins nothing but
   // is still handed to the parent.
   GameConnectionBase *gameConnection = dynamic_cast<GameConnectionBase *>(connection);
   Game *game = gameConnection ? gameConnection->getGame() : nullptr;
   if(game)
      addToGame(game, game->getGameObjDatabase());
   return Parent::onGhostCreated(connection);
}

F32 GameType::computeUpdatePriority(NetObject *scopeObject, U32 updateMask, S32 updateSkips)
{
   (void)scopeObject, (void)updateMask, (void)updateSkips;
   return FLT_MAX;
}

void GameType::addToGame(Game *game, GridDatabase *database)
{
   Parent::addToGame(game, database);
}

// ---- clock -------------------------------------------------------------------------------------

void GameType::setTimeRemaining(U32 ms)
{
   // Calls the base reset by name, so GameTimer::reset is bypassed: zero means no time left here,
   // not unlimited, and the unlimited flag, overtime flag and offset stay as they are.
   mGameTimer.Timer::reset(ms);
}

void GameType::setGameTimer(U32 ms, bool isUnlimited, S32 clockOffset)
{
   // The reset must come first: it clears the offset and derives the unlimited flag from ms, and
   // would wipe out both values if it ran after the two setters.
   mGameTimer.reset(ms);
   mGameTimer.setUnlimited(isUnlimited);
   mGameTimer.setClockOffset(clockOffset);
}

// Solves new remaining + new offset = old remaining + old offset. With 300000 ms left, offset 0
// and a new time of 600000 ms, the offset becomes -300000 and the sum is still 300000. The sum is
// taken in 64 bits because the intermediate result can leave the signed 32-bit range.
void GameType::setTimeRemainingKeepTotal(U32 ms, bool isUnlimited)
{
   // The steady clock (remaining + offset) stays where it was.
   S64 offset = S64(mGameTimer.getClockOffset()) + S64(mGameTimer.getCurrent()) - S64(ms);
   // Must follow the computation above, since it overwrites the remaining time and clears the
   // offset that were just read. It also clears the overtime flag.
   mGameTimer.reset(ms);
   // Outside the signed 32-bit range the offset is held at the limit, and only then does the
   // steady clock shift.
   mGameTimer.setClockOffset(S32(offset < INT32_MIN ? INT32_MIN : (offset > INT32_MAX ? INT32_MAX : offset)));
   mGameTimer.setUnlimited(isUnlimited);
}

bool GameType::advanceGameTimer(U32 deltaMs)
{
   return mGameTimer.advance(deltaMs);
}

void GameType::setGameTime(F32 seconds)
{
   // A limited clock never reaches the unlimited clock's value, so that the clock offset and the
   // wire's signed readers stay in range.
   U32 ms = gameTimeToMilliseconds(F64(seconds));
   if(ms > GameTimer::UnlimitedMs)
      ms = GameTimer::UnlimitedMs;
   // A time of 0 ms reaches reset as zero and so selects the unlimited clock.
   mGameTimer.reset(ms);
}

// ---- names and kinds ---------------------------------------------------------------------------

GameTypeId GameType::getGameTypeId() const
{
   return GameTypeId::VexmatchGame;
}

const char *GameType::getShortName() const
{
   return "BM";
}

const char *GameType::getInstructionString() const
{
   return "Blast as many ships as you can!";
}

// Decided by the teams the level has, not by the kind of game: the same game type is individual
// with one team and a team game with two. Without a game it is false.
bool GameType::isTeamGame() const
{
   return mGame && mGame->getTeamCount() > 1;
}

bool GameType::allowsTeamPlay() const
{
   return true;
}

bool GameType::allowsIndividualPlay() const
{
   return true;
}

bool GameType::teamHasFlag(S32 team) const
{
   (void)team;
   return false;
}

bool GameType::isFlagGame() const
{
   return false;
}

bool GameType::flagsHaveTeams() const
{
   return true;
}

S32 GameType::getFlagCount() const
{
   return S32(mFlags.size());
}

bool GameType::allowsFiring(ItemCarrier *ship)
{
   (void)ship;
   return true;
}

bool GameType::allowsModuleUse(ItemCarrier *ship)
{
   (void)ship;
   return true;
}

bool GameType::appliesLoadoutOnRespawn() const
{
   return false;
}

S32 GameType::getHudBottomMargin() const
{
   return 60;
}

// The number indexes the table directly, so the names must stand in the order of the GameTypeId
// values. Numbers outside 0 to 8, such as -1 or 9, give an empty name instead of reading past the
// table.
StringTableEntry GameType::getLongName(GameTypeId id)
{
   static const char *const names[] = {"Vexmatch",     "Capture the Flag", "Hold the Flag",
                                       "Nexus",        "Rabbit",           "Retrieve",
                                       "Soccer",       "Zone Control",     "Core"};
   S32 index = S32(id);
   if(index < 0 || index >= S32(sizeof(names) / sizeof(names[0])))
      return StringTableEntry("");
   return StringTableEntry(names[index]);
}

// getGameTypeId is virtual, so a variant gets its own long name by overriding only the number.
std::string GameType::getGameTypeName() const
{
   return getLongName(getGameTypeId()).getString();
}

// This order is not that of GameTypeId: CoreGameType is third here but has the number 8, so a
// position in this list must not be used as a game-type number.
const std::vector<const char *> &GameType::getGameTypeClassNames()
{
   static const std::vector<const char *> names = {
      "GameType",       "CTFGameType",      "CoreGameType",   "HTFGameType",         "NexusGameType",
      "RabbitGameType", "RetrieveGameType", "SoccerGameType", "ZoneControlGameType",
   };
   return names;
}

// The comparison is case-sensitive, and a null name matches nothing and yields the default. The
// result points at a string literal, so it stays valid after the caller's buffer is gone.
const char *GameType::validateGameType(const char *name)
{
   for(const char *className : getGameTypeClassNames())
      if(name && !strcmp(name, className))
         return className;
   return "GameType";
}

// ---- level line, specials, editor --------------------------------------------------------------

bool GameType::processLevelArgs(S32 argc, const char **argv)
{
   // The arguments start after the class name: the first is the length in minutes, so "2.5"
   // becomes 150 seconds. Text that atof cannot read gives 0, which means unlimited. Absent
   // arguments leave the present values alone.
   if(argc >= 1)
      setGameTime(F32(atof(argv[0]) * 60));
   if(argc >= 2)
      mWinningScore = stringToInt(argv[1]);
   return true;
}

// Writes the fields in the order processLevelArgs reads them, after the class name. The class name
// comes from the object's own class record, so a variant writes its own. A freshly built base game
// gives "GameType 10 8".
std::string GameType::toLevelLine() const
{
   return std::string(getNetClassRep()->getClassName()) + " " + mGameTimer.getMinutesText() + " " +
          intToString(mWinningScore);
}

// Words match in any letter case, and each one only switches its setting away from the default. A
// later "Engineer" therefore does not take back an earlier "EngineerUnrestricted". False tells the
// caller that the word was not recognised.
bool GameType::processSpecialsWord(const char *word)
{
   if(!compareIgnoringCase(word, "Engineer"))
      mEngineerEnabled = true;
   else if(!compareIgnoringCase(word, "EngineerUnrestricted")) {
      // Unrestricted use includes plain use, so this one word sets both flags, and
      // specialsToLevelLine writes the pair back as one word.
      mEngineerEnabled = true;
      mEngineerUnrestricted = true;
   }
   else if(!compareIgnoringCase(word, "NoBots"))
      mBotsAllowed = false;
   else
      return false;
   return true;
}

// The unrestricted flag counts only while the module is enabled. If the editor turns "Allow Engr"
// off, that flag may remain set, but no engineer word is written. With default settings the result
// is the bare word "Specials".
std::string GameType::specialsToLevelLine() const
{
   std::string line = "Specials";
   if(mEngineerEnabled && mEngineerUnrestricted)
      line += " EngineerUnrestricted";
   else if(mEngineerEnabled)
      line += " Engineer";
   if(!mBotsAllowed)
      line += " NoBots";
   return line;
}

// Each key here needs a branch in both makeParameterMenuItem and saveParameterMenuItem, spelled
// the same way, because those two tell the settings apart by this text alone.
std::vector<std::string> GameType::getGameParameterKeys() const
{
   return {"Level Name",  "Level Descr", "Level Credits", "Levelgen Script", "Game Time",   "Win Score",
           "Grid Size",   "Min Players", "Max Players",   "Allow Engr",      "Allow Robots"};
}

namespace {

GameParameterItem textItem(const std::string &key, const char *label, const std::string &value, U32 maxLength,
                           const char *help)
{
   GameParameterItem item;
   item.kind = GameParameterItem::Kind::TextEntry;
   item.key = key;
   item.label = label;
   item.text = value;
   item.maxLength = maxLength;
   item.helpText = help;
   return item;
}

// The starting value is passed on as given; the limits are only recorded for the menu.
GameParameterItem counterItem(const std::string &key, const char *label, S32 value, S32 step, S32 minValue,
                              S32 maxValue, const char *units, const char *zeroText, const char *help)
{
   GameParameterItem item;
   item.kind = GameParameterItem::Kind::Counter;
   item.key = key;
   item.label = label;
   item.value = value;
   item.step = step;
   item.minValue = minValue;
   item.maxValue = maxValue;
   item.units = units;
   item.zeroText = zeroText;
   item.helpText = help;
   return item;
}

GameParameterItem yesNoItem(const std::string &key, const char *label, bool value, const char *help)
{
   GameParameterItem item;
   item.kind = GameParameterItem::Kind::YesNo;
   item.key = key;
   item.label = label;
   // Stored as 0 or 1 because yes/no items share the integer value field with counters; saving
   // turns it back with a test against zero.
   item.value = value ? 1 : 0;
   item.minValue = 0;
   item.maxValue = 1;
   item.helpText = help;
   return item;
}

}  // namespace

// Compares the key with each known one and fills the item from the current settings. For an
// unknown key the item is left untouched.
bool GameType::makeParameterMenuItem(const std::string &key, GameParameterItem &item) const
{
   if(key == "Level Name")
      item = textItem(key, "Level Name:", mLevelName.getString(), 32, "The level's name -- pick a good one!");
   else if(key == "Level Descr")
      item = textItem(key, "Level Descr:", mLevelDescription.getString(), 60, "A brief description of the level");
   else if(key == "Level Credits")
      item = textItem(key, "Level By:", mLevelCredits.getString(), 60, "Who created this level?");
   else if(key == "Levelgen Script") {
      item = textItem(key, "Levelgen Script:", getScriptLine(), 255,
                      "Levelgen script & args to be run when level is loaded");
      // textItem has no parameter for the empty text, so it is set afterwards.
      item.emptyText = "<None>";
   }
   else if(key == "Game Time") {
      // An unlimited clock is shown as 0 rather than as its huge internal period, and saving 0
      // makes it unlimited again. A limited period is cut to whole seconds: 600000 ms shows as
      // 600. The upper limit of 5940 seconds is 99 minutes.
      item = counterItem(key, "Game Time:", mGameTimer.isUnlimited() ? 0 : S32(mGameTimer.getPeriod() / 1000), 5, 0,
                         5940, "", "Unlimited", "Time game will last");
      // counterItem marks the item as a plain counter, so the kind has to be replaced after the
      // call.
      item.kind = GameParameterItem::Kind::TimeCounter;
   }
   else if(key == "Win Score")
      item = counterItem(key, "Score to Win:", mWinningScore, 1, 1, 99, "points", "",
                         "Game ends when one team gets this score");
   else if(key == "Grid Size")
      item = counterItem(key, "Grid Size:", mGame ? S32(mGame->getGridSize()) : S32(Game::DefaultGridSize), 5, 5,
                         1000, "pixels", "",
                         "\"Magnification factor.\" Larger values lead to larger levels.  Default is 255.");
   else if(key == "Min Players")
      item = counterItem(key, "Min Players:", mMinPlayers, 1, 0, 127, "players", "N/A",
                         "Min. players you would recommend for this level (to help server select the next level)");
   else if(key == "Max Players")
      item = counterItem(key, "Max Players:", mMaxPlayers, 1, 0, 127, "players", "N/A",
                         "Max. players you would recommend for this level (to help server select the next level)");
   else if(key == "Allow Engr")
      item = yesNoItem(key, "Allow Engineer Module:", mEngineerEnabled, "Allow players to use the Engineer module?");
   else if(key == "Allow Robots")
      item = yesNoItem(key, "Allow Robots:", mBotsAllowed, "Allow players to add robots?");
   else
      return false;
   return true;
}

// The reverse of makeParameterMenuItem: text settings are taken from the item's text, the others
// from its value. The script line is split into words again, and the game time goes through
// setGameTime so that 0 selects the unlimited clock.
bool GameType::saveParameterMenuItem(const GameParameterItem &item, const std::string &key)
{
   if(key == "Level Name")
      mLevelName = StringTableEntry(item.text.c_str());
   else if(key == "Level Descr")
      mLevelDescription = StringTableEntry(item.text.c_str());
   else if(key == "Level Credits")
      mLevelCredits = StringTableEntry(item.text.c_str());
   else if(key == "Levelgen Script")
      setScript(parseQuotedWords(item.text));
   else if(key == "Game Time")
      setGameTime(F32(item.value));
   else if(key == "Win Score")
      mWinningScore = item.value;
   else if(key == "Grid Size") {
      // The grid size belongs to the game, not to the game type. Without a game the value is
      // dropped, yet the key still counts as known.
      if(mGame)
         mGame->setGridSize(F32(item.value));
   }
   else if(key == "Min Players")
      mMinPlayers = item.value;
   else if(key == "Max Players")
      mMaxPlayers = item.value;
   else if(key == "Allow Engr")
      mEngineerEnabled = item.value != 0;
   else if(key == "Allow Robots")
      mBotsAllowed = item.value != 0;   // the editor's "Allow Robots" is saved with the level's Specials
   else
      return false;
   return true;
}

// ---- the tick ----------------------------------------------------------------------------------

void GameType::idle(IdleCallPath path, U32 deltaMs)
{
   // Counted on server and client alike, before the paths part.
   mTotalPlayTime += deltaMs;
   if(path == ServerIdleMainLoop) {
      serverIdle(deltaMs);
      return;
   }
   // The result is ignored on this path: the client counts down between the server's time
   // messages, while ending the game is left to serverIdle.
   advanceGameTimer(deltaMs);
   mZoneFlashTimer.update(deltaMs);
}

void GameType::serverIdle(U32 deltaMs)
{
   // Must run before the player loop, because sending players home changes the client list that
   // the loop walks by index.
   sendIdlersHome();
   refreshItemsOfInterest();

   // Read once before the loop so that every player sees the same answer in this tick. A tick
   // longer than a second still gives a single update.
   bool oneSecond = mSecondTimer.update(deltaMs);
   if(oneSecond)
      mSecondTimer.reset(mSecondTimer.getPeriod());

   // The game and the client count are checked again on each pass rather than held from the start.
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      // Stands before the robot check so that robots respawn too; the steps after that check need
      // a human player's connection.
      if(player->getRespawnTimer().update(deltaMs))
         spawnShip(player);

      if(player->isRobot())
         continue;
      GameConnectionBase *connection = player->getConnection();
      if(!connection)
         continue;
      if(oneSecond) {
         if(connection->getConnectionState() == NetConnection::Connected) {
            F32 roundTrip = connection->getRoundTripTime();
            // Written as !(roundTrip >= 0) so that a NaN is caught along with negative values;
            // converting either to unsigned would be undefined. Such values and those above 999
            // become 999, while 42.7 becomes 42. The scoreboard call sends pings in the range 0 to
            // MaxPing, so the limit must hold.
            U32 ping = roundTrip > F32(MaxPing) || !(roundTrip >= 0) ? U32(MaxPing) : U32(roundTrip);
            player->setPing(connection->lostContact() ? U32(MaxPing) : ping);
         }
         // After the game ends, scores go to players who did not ask for them as well.
         if(mGameOver || connection->wantsScoreboardUpdates())
            sendScoreboardUpdate(player);
      }
      if(connection->getTeamSwitchTimer().update(deltaMs)) {
         // Narrows the following remote call to this player's connection.
         setRpcDestinationConnection(connection);
         s2cCanSwitchTeams(true);
         // Clearing the destination is essential: otherwise later calls, such as the time message
         // below, would go to this one connection instead of to every client.
         setRpcDestinationConnection(nullptr);
      }
      connection->addToIdleTime(deltaMs);
   }

   // Corrects the clients' own countdowns every 30 seconds with the server's remaining time.
   if(mSyncTimer.update(deltaMs)) {
      s2cSyncTimeRemaining(mGameTimer.getCurrent());
      mSyncTimer.reset(mSyncTimer.getPeriod());
   }

   for(const std::shared_ptr<ItemSpawn> &spawn : mItemSpawns)
      if(spawn->updateTimer(deltaMs))
         spawn->spawn(mGame, spawn->getPos());

   getScriptEvents()->update();

   // Placed last, so respawns, messages and script events of this tick are handled before the game
   // ends.
   if(advanceGameTimer(deltaMs))
      endGame();
}

// ---- client HUD --------------------------------------------------------------------------------

void GameType::renderHudOverlay()
{
   // The base type has no markers of its own; the in-game screen draws the HUD layer from
   // getHudModel.
}

// Builds a new model from the current state on each call, so a model kept from an earlier frame
// does not follow later changes.
HudModel GameType::getHudModel() const
{
   HudModel model;
   model.levelName = getLevelName().getString();
   model.levelDescription = getLevelDescription().getString();
   model.levelCredits = getLevelCredits().getString();
   model.shortName = getShortName();
   model.longName = getLongName(getGameTypeId()).getString();
   model.instruction = getInstructionString();
   // Without a game the team count is zero, which leaves the team list empty and the prefix off.
   const S32 teams = mGame ? mGame->getTeamCount() : 0;
   // The prefix is meant for game types that can be played both ways, so it needs individual play
   // allowed and at least two teams; soccer is excluded by name.
   model.teamPrefix = allowsIndividualPlay() && getGameTypeId() != GameTypeId::SoccerGame && teams >= 2;
   model.winningScore = mWinningScore;

   model.teamGame = isTeamGame();
   model.scoreStyle = model.teamGame ? HudScoreStyle::TeamScores : HudScoreStyle::LeadingPlayers;
   // Teams are appended in index order, so a position in the model's list is the team number.
   for(S32 i = 0; i < teams; i++) {
      HudModel::Team team;
      team.hasFlag = teamHasFlag(i);
      model.teams.push_back(team);
   }
   model.digitsNeeded = mDigitsNeeded;
   model.leadingPlayer = mLeadingPlayer;
   model.leadingPlayerScore = mLeadingPlayerScore;
   model.secondLeadingPlayer = mSecondLeadingPlayer;
   model.secondLeadingPlayerScore = mSecondLeadingPlayerScore;
   model.bottomMargin = getHudBottomMargin();

   model.remainingMs = getRemainingGameTimeInMs();
   model.timeUnlimited = isTimeUnlimited();
   model.gameOver = mGameOver;
   return model;
}

void GameType::onTouchdown(S32 team)
{
   (void)team;
}

namespace {

/// The object the client's player controls (on the game type's ghost), or null.
GameObject *clientControlObject(const NetObject *ghost)
{
   // A ghost without an owning connection, or with one of another class, casts to null and gives
   // no control object.
   GameConnectionBase *connection = dynamic_cast<GameConnectionBase *>(ghost->getOwningConnection());
   return connection ? connection->getControlObject() : nullptr;
}

}  // namespace

void GameType::renderObjectiveArrow(GameObject *target, const Color &color, F32 alphaMod)
{
   GameObject *controlObject = clientControlObject(this);
   if(!target || !controlObject)
      return;
   // The nearest point of the target's extent.
   const Rect &extent = target->getExtent();
   Point pos = controlObject->getPos();
   // Clamps the ship's position to the target's box on each axis. With a box from x 100 to 200, a
   // ship at 250 gives 200 and a ship at 150 keeps 150. For a ship inside the box the point is its
   // own position.
   Point nearest(std::min(std::max(pos.x, extent.min.x), extent.max.x), std::min(std::max(pos.y, extent.min.y), extent.max.y));
   renderObjectiveArrowToPoint(nearest, color, alphaMod);
}

void GameType::renderObjectiveArrowToPoint(const Point &point, const Color &color, F32 alphaMod)
{
   if(!clientControlObject(this))
      return;
   ClientGameHost *host = getClientGameHost(mGame);
   Canvas *canvas = getCanvas();
   // The arrow sits on an ellipse 50 units inside the canvas's edges.
   const Point centre(canvas->getWidth() / 2, canvas->getHeight() / 2);
   // On an 800 by 600 canvas the centre is (400, 300) and the half axes are 350 and 250.
   const F32 rx = centre.x - 50, ry = centre.y - 50;
   Point offset = host->worldToScreenPoint(point) - centre;
   // The ellipse equation: below 1 the point is inside, at 1 on the edge. With half axes 350 and
   // 250, an offset of (700, 0) gives 4.
   F32 e = (offset.x / rx) * (offset.x / rx) + (offset.y / ry) * (offset.y / ry);
   if(e < 1)
      return;   // on screen, inside the central ellipse
   // Since e grows with the square of the offset, dividing by its root puts the tip exactly on the
   // ellipse. For e = 4 the offset is halved, from (700, 0) to (350, 0).
   Point tip = centre + offset * (1 / std::sqrt(e));
   // The centre is added back because the offset is relative to it; the result is the screen
   // distance from the tip to the target.
   F32 distance = (tip - (offset + centre)).len();
   Point dir = offset;
   // The early return for e below 1 guarantees an offset that is not zero, so there is a direction
   // to normalize.
   dir.normalize();
   // The arrow fades as the commander's map zooms in and is gone at a fraction of 1; at most it is
   // drawn at 0.6 times alphaMod.
   F32 alpha = (1 - host->getCommanderZoomFraction()) * alphaMod * 0.6f;
   if(alpha == 0)
      return;
   // Fades the arrow out as the target nears the ellipse: 25 units away gives half strength. At 50
   // the factor would be 1, so the fade begins without a jump.
   if(distance < 50)
      alpha *= distance * 0.02f;
   Point normal(-dir.y, dir.x);
   // A triangle 23 units long and 16 wide at its base, pointing along dir at the target.
   std::vector<Point> arrow = {tip, tip - dir * 23 + normal * 8, tip - dir * 23 - normal * 8};
   canvas->setColor(color, alpha);
   canvas->drawPointVector(arrow, DrawMode::LineLoop);
   // The fill uses the outline's colour at 70 percent brightness and the same alpha.
   canvas->setColor(Color(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f), alpha);
   canvas->drawPointVector(arrow, DrawMode::Polygon);
}

// ---- the in-game menu's team items ----------------------------------------------------------------

std::vector<GameMenuLine> GameType::addSwitchTeamsMenuItem() const
{
   ClientGameHost *host = getClientGameHost(mGame);
   // isTeamGame is false without a game, so passing this check also means that mGame can be used
   // below.
   if(!isTeamGame() || mNotPlaying || !host->getConnectionToServer())
      return {};
   ClientRecord *local = mGame->findClientInfo(host->getLocalPlayerName());
   if(mCanSwitchTeams || (local && local->isAdmin()))
      return {{"SWITCH TEAMS", "ST", true}};
   return {{"WAITING FOR SERVER TO ALLOW", "", false}, {"YOU TO SWITCH TEAMS AGAIN", "", false}};
}

void GameType::switchTeamsChosen()
{
   ClientGameHost *host = getClientGameHost(mGame);
   if(mGame && mGame->getTeamCount() > 2)
      host->openTeamMenu();
   else {
      GameConnectionBase *connection = host->getConnectionToServer();
      GameObject *ship = connection ? connection->getControlObject() : nullptr;
      // With two teams, 1 - team gives the other one: 0 becomes 1 and 1 becomes 0. A player who
      // controls no object is taken as being on team 0 and so asks for team 1.
      c2sChangeTeams(1 - (ship ? ship->getTeam() : 0));
      host->returnToGame();
   }
}

std::vector<GameMenuLine> GameType::addChangePlayerTeamMenuItem() const
{
   if(!isTeamGame())
      return {};
   return {{"CHANGE A PLAYER'S TEAM", "C", true}};
}

void GameType::changePlayerTeamChosen()
{
   getClientGameHost(mGame)->openChangePlayerTeamMenu();
}

// ---- rules listing -----------------------------------------------------------------------------

void GameType::printRules(std::FILE *out)
{
   // The class records must be ready before createByName is used below.
   NetClassRep::initialize();
   std::fprintf(out, "\n\n");
   std::fprintf(out, "Plaxor rules\n");
   std::fprintf(out, "================\n\n");
   std::fprintf(out, "Projectiles:\n\n");
   printWeaponRules(out);

   std::fprintf(out, "\n\n");
   std::fprintf(out, "Game Types:\n\n");
   for(const char *className : getGameTypeClassNames()) {
      // A sample of each game type is created just to be asked for its rules. It is not added to a
      // game, so the virtual methods called here must answer while mGame is null.
      Object *object = NetClassRep::createByName(className);
      GameType *gameType = dynamic_cast<GameType *>(object);
      if(!gameType) {
         delete object;   // a game type this build does not have
         continue;
      }
      // Stays in place only if a game type allows neither kind of play.
      const char *teamMode = "Configuration Error!";
      if(gameType->allowsIndividualPlay() && gameType->allowsTeamPlay())
         teamMode = "Individual or Teams";
      else if(gameType->allowsIndividualPlay())
         teamMode = "Individual only";
      else if(gameType->allowsTeamPlay())
         teamMode = "Team only";
      std::fprintf(out, "Game type: %s [%s]\n", gameType->getGameTypeName().c_str(), teamMode);
      std::fprintf(out, "Configure ship: %s", gameType->appliesLoadoutOnRespawn()
                                                  ? "By respawning (no need for loadout zones)"
                                                  : "By entering loadout zone");
      std::fprintf(out, "\nEvent: Individual Score / Team Score\n");
      std::fprintf(out, "====================================\n");
      for(U32 e = 0; e < ScoringEventCount; e++) {
         ScoringEvent event = ScoringEvent(e);
         // Scores are asked for with data 0, so where a game type's points depend on that value,
         // the listing shows the zero case.
         S32 individual = gameType->getEventScore(ScoreGroup::IndividualScore, event, 0);
         S32 team = gameType->getEventScore(ScoreGroup::TeamScore, event, 0);
         // Events that count for neither players nor teams are left out. If just one side uses the
         // event, the other is printed as "N/A" instead of the marker -99999.
         if(individual == NotUsed && team == NotUsed)
            continue;
         std::string individualText = individual == NotUsed ? "N/A" : intToString(individual);
         std::string teamText = team == NotUsed ? "N/A" : intToString(team);
         std::fprintf(out, "%s: %s / %s\n", getScoringEventName(event), individualText.c_str(), teamText.c_str());
      }
      std::fprintf(out, "\n\n");
      // The listing owns each sample and frees it before creating the next.
      delete gameType;
   }
}

}  // namespace Orv
