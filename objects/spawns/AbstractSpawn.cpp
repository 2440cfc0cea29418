/*
 * Points on the map where ships, flags, asteroids and circles appear, placed from level lines or
 * in the editor. The base class holds the position, a period in seconds and a countdown in
 * milliseconds; the subclasses supply the default period, the level-line form, the icon and, for
 * asteroids and circles, the objects to create. A level line is parsed into these fields and
 * toLevelCode writes them back, so both sides must agree on the order of values. The editor's
 * attribute menu edits the same period. A default period of -1 marks a spawn without a timer, and
 * several methods branch on it.
 */
#include "objects/spawns/AbstractSpawn.h"

#include "core/Canvas.h"
#include "core/EditorMarkerDrawing.h"
#include "core/Game.h"
#include "core/StringUtils.h"
#include "objects/items/Asteroid.h"
#include "objects/items/AsteroidDrawing.h"
#include "objects/items/Circle.h"
#include "objects/items/FlagDrawing.h"

#include <cstdlib>

namespace Orv {

using namespace Wexor;

// ---- AbstractSpawn -------------------------------------------------------------------------------

AbstractSpawn::AbstractSpawn(const Point &pos, S32 periodSeconds)
{
   // The period arrives as an argument because a virtual getDefaultRespawnTime() called from this
   // constructor would not reach the subclass.
   setVert(0, pos);
   setExtent(Rect(pos, 10));
   setRespawnTime(periodSeconds);
}

// Sets the period and restarts the countdown from its full length: 30 gives 30000 ms. Zero and
// negative periods load 0 ms, and the test comes before the cast because U32(-1) would become a
// huge unsigned value.
void AbstractSpawn::setRespawnTime(S32 periodSeconds)
{
   mPeriod = periodSeconds;
   mTimer.reset(periodSeconds > 0 ? U32(periodSeconds) * 1000 : 0);
}

// Advances the countdown and returns true when it runs out, having already restarted it. The
// restart uses the whole period, so time by which deltaMs overshot is not carried into the next
// one.
bool AbstractSpawn::updateTimer(U32 deltaMs)
{
   if(!mTimer.update(deltaMs))
      return false;
   mTimer.reset(U32(mPeriod) * 1000);
   return true;
}

// Expects x and y in grid units, then an optional period in seconds: with a grid size of 100, "2 3
// 15" gives position (200, 300) and 15 s. Without the third value the subclass's default applies;
// text that atoi cannot read becomes 0.
bool AbstractSpawn::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 2)
      return false;
   Point pos;
   pos.read(argv);
   setPos(pos * game->getGridSize());
   setRespawnTime(argc > 2 ? atoi(argv[2]) : getDefaultRespawnTime());
   return true;
}

// The order of values has to match what processArguments reads: team, position, period. Each
// subclass picks the flags for the values it stores, so a flag spawn of team 1 with period 30
// gives "FlagSpawn 1", the position, then "30".
std::string AbstractSpawn::positionAndPeriod(const char *className, F32 gridSize, bool withTeam, bool withPeriod) const
{
   std::string line = className;
   if(withTeam)
      line += " " + intToString(mTeam);
   line += " " + geomToString(gridSize);
   if(withPeriod)
      line += " " + intToString(mPeriod);
   return line;
}

std::string AbstractSpawn::getAttributeString()
{
   if(getDefaultRespawnTime() == -1)
      return "";
   if(mPeriod == 0)
      return "Disabled";
   return "Spawn time: " + intToString(mPeriod) + " sec" + (mPeriod != 1 ? "s" : "");
}

F32 AbstractSpawn::getEditorRadius(F32 scale)
{
   (void)scale;
   return 12;
}

// Cancels the editor's zoom about the spawn's own position, so the icon keeps its size on screen.
// At scale 0.5 the icon is enlarged by 2, and its 13-unit ring ends up at 13 again. The negated
// test also turns away NaN, and zero never reaches the division.
void AbstractSpawn::renderEditor(F32 scale)
{
   if(!(scale > 0))
      return;
   Canvas *canvas = getCanvas();
   canvas->pushTransform();
   canvas->translate(getPos());
   canvas->scale(1 / scale);
   canvas->translate(Point(0, 0) - getPos());
   renderDockIcon();
   canvas->popTransform();
}

// ---- Spawn ---------------------------------------------------------------------------------------

Spawn::Spawn(const Point &pos) : AbstractSpawn(pos, -1)
{
   setObjectTypeNumber(ShipSpawnType);
}

EditorObject *Spawn::clone() const
{
   return new Spawn(*this);
}

S32 Spawn::getDefaultRespawnTime() const
{
   return -1;
}

bool Spawn::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 3)
      return false;
   mTeam = atoi(argv[0]);
   // Skips the team so that the base sees x as its first value.
   return AbstractSpawn::processArguments(argc - 1, argv + 1, game);
}

std::string Spawn::toLevelCode(F32 gridSize) const
{
   return positionAndPeriod("Spawn", gridSize, true, false);
}

void Spawn::renderDockIcon()
{
   getCanvas()->paint(LetterSquareDrawing{getTeamColor(mTeam), getPos(), Color(1, 1, 1), 'S'});
}

const char *Spawn::getEditorHelpString()
{
   return "Location where ships start.  At least one per team is required. [G]";
}
const char *Spawn::getPrettyNamePlural() { return "Spawn Points"; }
const char *Spawn::getOnDockName() { return "Spawn"; }
const char *Spawn::getOnScreenName() { return "Spawn"; }

// ---- FlagSpawn -----------------------------------------------------------------------------------

FlagSpawn::FlagSpawn(const Point &pos, S32 periodSeconds) : AbstractSpawn(pos, periodSeconds)
{
   setObjectTypeNumber(FlagSpawnType);
}

EditorObject *FlagSpawn::clone() const
{
   return new FlagSpawn(*this);
}

S32 FlagSpawn::getDefaultRespawnTime() const
{
   return 30;
}

bool FlagSpawn::processArguments(S32 argc, const char **argv, Game *game)
{
   // Only guards argv[0]; the base call checks for the coordinates, by which time mTeam has been
   // set.
   if(argc < 1)
      return false;
   mTeam = atoi(argv[0]);
   return AbstractSpawn::processArguments(argc - 1, argv + 1, game);
}

std::string FlagSpawn::toLevelCode(F32 gridSize) const
{
   return positionAndPeriod("FlagSpawn", gridSize, true, true);
}

void FlagSpawn::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->paint(FlagDrawing{getPos(), getTeamColor(mTeam)});
   canvas->setColor(Color(1, 1, 1), 1);
   canvas->drawCircle(getPos(), 13);
}

const char *FlagSpawn::getEditorHelpString()
{
   return "Location where flags (or balls in Soccer) spawn after capture.";
}
const char *FlagSpawn::getPrettyNamePlural() { return "Flag Spawn points"; }
const char *FlagSpawn::getOnDockName() { return "FlagSpawn"; }
const char *FlagSpawn::getOnScreenName() { return "FlagSpawn"; }

// ---- AsteroidSpawn -------------------------------------------------------------------------------

AsteroidSpawn::AsteroidSpawn(const Point &pos, S32 periodSeconds) : ItemSpawn(pos, periodSeconds)
{
   setObjectTypeNumber(AsteroidSpawnType);
}

EditorObject *AsteroidSpawn::clone() const
{
   return new AsteroidSpawn(*this);
}

S32 AsteroidSpawn::getDefaultRespawnTime() const
{
   return 30;
}

void AsteroidSpawn::spawn(Game *game, const Point &pos)
{
   Asteroid *asteroid = new Asteroid;
   // Position and direction are set before the asteroid joins the game and its database.
   asteroid->setMovement(pos, randomDirectionAngle());
   asteroid->addToGame(game, game->getGameObjDatabase());
}

std::string AsteroidSpawn::toLevelCode(F32 gridSize) const
{
   return positionAndPeriod("AsteroidSpawn", gridSize, false, true);
}

void AsteroidSpawn::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->paint(AsteroidDrawing{2, getPos(), 0.8f * 0.1f});
   canvas->setColor(Color(1, 1, 1), 1);
   canvas->drawCircle(getPos(), 13);
}

const char *AsteroidSpawn::getEditorHelpString() { return "Periodically spawns a new asteroid."; }
const char *AsteroidSpawn::getPrettyNamePlural() { return "Asteroid Spawn Points"; }
const char *AsteroidSpawn::getOnDockName() { return "ASP"; }
const char *AsteroidSpawn::getOnScreenName() { return "AsteroidSpawn"; }

// ---- CircleSpawn ---------------------------------------------------------------------------------

CircleSpawn::CircleSpawn(const Point &pos, S32 periodSeconds) : ItemSpawn(pos, periodSeconds)
{
   setObjectTypeNumber(CircleSpawnType);
}

EditorObject *CircleSpawn::clone() const
{
   return new CircleSpawn(*this);
}

S32 CircleSpawn::getDefaultRespawnTime() const
{
   return 20;
}

void CircleSpawn::spawn(Game *game, const Point &pos)
{
   // The circles share one starting point, and each draws its own random direction, which spreads
   // them out.
   for(S32 i = 0; i < CirclesPerSpawn; i++) {
      Circle *circle = new Circle;
      circle->setMovement(pos, randomDirectionAngle());
      circle->addToGame(game, game->getGameObjDatabase());
   }
}

std::string CircleSpawn::toLevelCode(F32 gridSize) const
{
   return positionAndPeriod("CircleSpawn", gridSize, false, true);
}

void CircleSpawn::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(1, 0, 0), 1);
   canvas->drawCircle(getPos(), 8 * 0.8f);
   canvas->setColor(Color(1, 1, 1), 1);
   canvas->drawCircle(getPos(), 13);
}

const char *CircleSpawn::getEditorHelpString() { return "Periodically spawns a new circle."; }
const char *CircleSpawn::getPrettyNamePlural() { return "Circle Spawn Points"; }
const char *CircleSpawn::getOnDockName() { return "CSP"; }
const char *CircleSpawn::getOnScreenName() { return "CircleSpawn"; }

bool AbstractSpawn::createAttributeMenu(EditorAttributeList &items)
{
   // Ship spawns have no timer.
   if(getDefaultRespawnTime() == -1)
      return false;
   // The period must stay the first entry, since startEditingAttrs and doneEditingAttrs use
   // items[0].
   items = {EditorAttribute::counter("Spawn Timer:", 1, 0, 1000, "secs", "Never spawns",
                                     "Time it takes for each item to be spawned")};
   return true;
}

void AbstractSpawn::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].value = mPeriod;
}

// Goes through setRespawnTime, so finishing an edit restarts the countdown even if the value is
// unchanged.
void AbstractSpawn::doneEditingAttrs(const EditorAttributeList &items)
{
   if(!items.empty())
      setRespawnTime(items[0].value);
}

}  // namespace Orv
