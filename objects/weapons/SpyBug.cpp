/*
 * Turns a grenade into a resting sensor: it sets team and owner name, registers the bug with the
 * game rules on the server and decides who sees it drawn. The name is kept in mOwnerName, filled
 * by the constructor for a planted bug and by readUpdate() on clients, and isVisibleToPlayer()
 * compares it with the viewer's name. A shot or other harm leads to the inherited explode().
 * Several overrides call MoveItem or MoveObject directly and so pass over GrenadeProjectile.
 */
#include "objects/weapons/SpyBug.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Mine.h"
#include "objects/weapons/SpyBugDrawing.h"

#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {
constexpr F32 Pi = 3.14159265358979323846f;
}

ORV_IMPLEMENT_LEVEL_CLASS(SpyBug, GameGroupMask, 0)

SpyBug::SpyBug(const Point &pos, Ship *planter) : GrenadeProjectile(pos, Point(0, 0), nullptr)
{
   setObjectTypeNumber(SpyBugType);
   mWeaponType = WeaponType::WeaponSpyBug;
   if(planter) {
      setOwner(planter->getOwner());
      setTeam(planter->getTeam());
      mOwnerName = ownerNameOf(this);
   }
   else
      setTeam(-1);                            // neutral
   setKillMessage(StringTableEntry("mine"));  // as the mine's: a spy bug never kills
   setExtent(Rect(pos, pos));
}

// PxObject is a virtual base, so this class must copy it itself; left out, it would be
// default-built and its state lost.
SpyBug::SpyBug(const SpyBug &other) : PxObject(other), GrenadeProjectile(other) {}

SpyBug::~SpyBug() = default;

EditorObject *SpyBug::clone() const
{
   return new SpyBug(*this);
}

bool SpyBug::isVisibleToPlayer(S32 team, const StringTableEntry &playerName, bool isTeamGame) const
{
   // Sharing a team number counts in team games alone; elsewhere a bug of team 0 is hidden from a
   // team 0 player who did not plant it.
   return (team == getTeam() && isTeamGame) || (isNamed(playerName) && playerName == mOwnerName) || getTeam() == -1;
}

bool SpyBug::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 3)
      return false;
   setTeam(std::atoi(argv[0]));
   return MoveItem::processArguments(argc - 1, argv + 1, game);
}

std::string SpyBug::toLevelCode(F32 gridSize) const
{
   return "SpyBug " + intToString(getTeam()) + " " + geomToString(gridSize);
}

void SpyBug::onAddedToGame(Game *game)
{
   MoveObject::onAddedToGame(game);
   if(isGhost() || !game)
      return;
   addToAlwaysInScopeList();
   if(GameRules *rules = game->getGameType())
      rules->addSpyBug(this);
}

void SpyBug::removeFromGame()
{
   // The game is fetched first because the parent call may clear it, and the list is rebuilt after
   // that call so that this bug is no longer found.
   Game *game = getGame();
   Parent::removeFromGame();
   if(game && !isGhost() && game->getGameType())
      game->getGameType()->rebuildSpyBugList();
}

void SpyBug::idle(IdleCallPath path)
{
   MoveItem::idle(path);
}

bool SpyBug::collide(GameObject *other)
{
   if(!isGhost() && isProjectileType(other->getObjectTypeNumber()))
      explode(mWeaponType, getActualPos());
   // Returning false lets a bullet fly on: Projectile::idle() then skips the bug and searches
   // further along its path.
   return false;
}

void SpyBug::damageObject(DamageInfo *info)
{
   // An exploded bug ignores further harm, so one blast cannot start another here; amounts of zero
   // or less do nothing.
   if(info->amount > 0 && !mExploded)
      explode(mWeaponType, getActualPos());
}

U32 SpyBug::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   // This block follows the parent's data, so readUpdate() must call its parent first too. Team
   // and name go out with the initial state only.
   if(stream->writeFlag(updateMask & InitialMask)) {
      writeTeam(stream);
      stream->writeStringTableEntry(ownerNameOf(this));
   }
   return retMask;
}

void SpyBug::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   if(stream->readFlag()) {
      readTeam(stream);
      mOwnerName = stream->readStringTableEntry();
      if(stream->isValid())
         getSoundSink()->playEffect(SoundProfile::SpyBugDeploy, getActualPos());
   }
}

void SpyBug::renderItem(const Point &pos)
{
   if(mExploded)
      return;
   Game *game = getGame();
   PlantedObjectViewer viewer = getPlantedObjectViewer(game);
   bool visible = true;  // the editor and previews show it
   if(viewer.connected) {
      // A connected player without a ship has no team or sensor to judge by, so nothing is drawn.
      if(!viewer.ship)
         return;
      visible = isVisibleToPlayer(viewer.ship->getTeam(), viewer.localName, viewer.teamGame) ||
         viewer.ship->isModulePrimaryActive(ShipModule::ModuleSensor);
   }
   Color color = game && game->getGameType() ? game->getGameType()->getObjectTeamColor(this) : getTeamColor(getTeam());
   getCanvas()->paint(SpyBugDrawing{pos, color, visible});
}

void SpyBug::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   const Point pos = getPos();
   canvas->setColor(getTeamColor(getTeam()), 1);
   std::vector<Point> disc;
   // A 32-sided polygon stands for the disc; i = 8 is a quarter turn, at (0, 9) from the centre.
   for(S32 i = 0; i < 32; i++) {
      const F32 angle = F32(i) * 2 * Pi / 32;
      disc.push_back(pos + Point(std::cos(angle), std::sin(angle)) * 9);
   }
   canvas->drawFilledPolygon(disc);
   canvas->setColor(Color(0.7f, 0.7f, 0.7f), 1);
   canvas->drawCircle(pos, 9);
   const F32 grey = getTeam() < 0 ? 0.5f : 0.7f;
   canvas->setColor(Color(grey, grey, grey), 1);
   canvas->drawCenteredString(pos.x, pos.y - 4, 8, "S");
}

const char *SpyBug::getEditorHelpString()
{
   return "Remote monitoring device that shows enemy ships on the commander's map. [Ctrl-B]";
}
const char *SpyBug::getPrettyNamePlural()
{
   return "Spy Bugs";
}
const char *SpyBug::getOnDockName()
{
   return "Bug";
}
const char *SpyBug::getOnScreenName()
{
   return "Spy Bug";
}

}  // namespace Orv
