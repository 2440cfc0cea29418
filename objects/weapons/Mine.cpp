/*
 * Builds a planted mine on top of the grenade, sharing its explode and update code but replacing
 * its triggers. On the server idle looks for objects within reach: a clear area arms the mine, and
 * once it is armed an object there sets it off. Projectiles and damage explode it whether armed or
 * not. The armed state, team and owner name travel to clients, where renderItem decides from the
 * local viewer how the mine is painted.
 */
#include "objects/weapons/Mine.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "net/BitStream.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/MineDrawing.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Mine, GameGroupMask, 0)

StringTableEntry ownerNameOf(const GameObject *object)
{
   ClientRecord *owner = object->getOwner();
   return owner ? owner->getName() : StringTableEntry();
}

bool isNamed(const StringTableEntry &name)
{
   // The pointer is tested first, as reading the first character of a null string would crash.
   return name.getString() && name.getString()[0] != 0;
}

PlantedObjectViewer getPlantedObjectViewer(Game *game)
{
   PlantedObjectViewer viewer;
   // The default viewer is unconnected, which renderItem takes as an editor or preview and shows
   // the mine in full.
   if(!game)
      return viewer;
   ClientGameHost *host = getClientGameHost(game);
   GameConnectionBase *connection = host->getConnectionToServer();
   if(!connection)
      return viewer;
   viewer.connected = true;
   // Null when the player controls something that is not a ship, or nothing at all.
   viewer.ship = dynamic_cast<Ship *>(connection->getControlObject());
   viewer.localName = host->getLocalPlayerName();
   viewer.teamGame = game->getGameType() && game->getGameType()->isTeamGame();
   return viewer;
}

Mine::Mine(const Point &pos, Ship *planter) : GrenadeProjectile(pos, Point(0, 0), nullptr)
{
   setObjectTypeNumber(MineType);
   mWeaponType = WeaponType::WeaponMine;
   // The grenade constructor got no shooter, so owner and team are set here. The owner must be set
   // before ownerNameOf reads it.
   if(planter) {
      setOwner(planter->getOwner());
      setTeam(planter->getTeam());
      mOwnerName = ownerNameOf(this);
   }
   else
      setTeam(-2);  // hostile to all
   setKillMessage(StringTableEntry("mine"));
   setExtent(Rect(pos, pos));
}

// PxObject is a virtual base, so this most derived class has to pass it the source itself;
// otherwise it would be default constructed. A copy starts unarmed even when the source is armed.
Mine::Mine(const Mine &other) : PxObject(other), GrenadeProjectile(other), mArmed(false) {}

Mine::~Mine() = default;

EditorObject *Mine::clone() const
{
   return new Mine(*this);
}

bool Mine::isVisibleTo(S32 team, const StringTableEntry &playerName, bool isTeamGame, bool sensorOn) const
{
   // Team numbers count in team games alone; elsewhere a matching team shows nothing.
   if(isTeamGame && team == getTeam())
      return true;
   if(sensorOn)
      return true;
   // Without the isNamed test a viewer with no name would match a mine that has no owner.
   return isNamed(playerName) && playerName == mOwnerName;
}

void Mine::idle(IdleCallPath path)
{
   // Calls MoveItem directly: the grenade's idle would explode a resting mine at once, since its
   // speed of 0 is below ExplodeSpeed.
   MoveItem::idle(path);  // no fuse and no drag
   if(path != ServerIdleMainLoop || mExploded)
      return;

   const Point pos = getActualPos();
   Rect area(pos - Point(SensorRadius, SensorRadius), pos + Point(SensorRadius, SensorRadius));
   Vector<DatabaseObject *> found;
   // The square is a coarse search; the loop below checks the real distance.
   findObjects(&isMineTriggerType, found, area);

   bool triggered = false;
   for(U32 i = 0; i < found.size() && !triggered; i++) {
      DatabaseObject *object = found[i];
      Point centre;
      F32 radius;
      // Objects without a collision circle can neither set the mine off nor keep it unarmed.
      if(!object->getCollisionCircle(RenderState, centre, radius))
         continue;
      // The reach is measured to the object's rim: with a radius of 20 it counts at less than 70
      // units between centres, and at exactly 70 it does not.
      if(radius + SensorRadius <= (centre - pos).len())
         continue;
      // Other mines keep no mine unarmed; an armed one they set off.
      if(object->getObjectTypeNumber() != MineType || (mArmed && object != this))
         triggered = true;
   }

   // An unarmed mine with something near it does nothing and checks again next step, which gives
   // the planter time to leave. Arming and exploding thus take separate steps.
   if(triggered) {
      if(mArmed)
         explode(WeaponType::WeaponMine, pos);
   }
   else if(!mArmed) {
      mArmed = true;
      markDirty(ArmedMask);
   }
}

bool Mine::collide(GameObject *other)
{
   // Clients leave this to the server and learn of the explosion through the grenade's exploded
   // flag.
   if(!isGhost() && isProjectileType(other->getObjectTypeNumber()))
      explode(mWeaponType, getActualPos());
   return false;
}

void Mine::damageObject(DamageInfo *info)
{
   // Unlike the grenade, the kind of damage does not matter here, but an amount of zero or less
   // has no effect.
   if(info->amount > 0 && !mExploded)
      explode(mWeaponType, getActualPos());
}

U32 Mine::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   // Team and owner name are sent once, with the first update. readUpdate relies on this exact
   // order: parent part, these two, then the armed flag.
   if(updateMask & InitialMask) {
      writeTeam(stream);
      stream->writeStringTableEntry(ownerNameOf(this));
   }
   stream->writeFlag(mArmed);
   return retMask;
}

void Mine::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   const bool initial = update.initialPart;
   if(initial) {
      readTeam(stream);
      mOwnerName = stream->readStringTableEntry();
   }
   // Kept before the flag is overwritten, so that the change from unarmed to armed can be told
   // from a repeated armed flag.
   const bool wasArmed = mArmed;
   mArmed = stream->readFlag();
   if(!stream->isValid())
      return;
   // A first update with the mine unarmed means it was just laid and plays the deploy sound. One
   // that arrives already armed is silent, as no change was witnessed.
   if(initial) {
      if(!mArmed)
         getSoundSink()->playEffect(SoundProfile::MineDeploy, getActualPos());
   }
   else if(mArmed && !wasArmed)
      getSoundSink()->playEffect(SoundProfile::MineArm, getActualPos());
}

void Mine::renderItem(const Point &pos)
{
   if(mExploded)
      return;
   PlantedObjectViewer viewer = getPlantedObjectViewer(getGame());
   bool armed = true, visible = true;  // the editor and previews show it as it will be
   if(viewer.connected) {
      // A connected player without a ship gets no mines drawn at all.
      if(!viewer.ship)
         return;
      armed = mArmed;
      // A mine the viewer may not see is still painted, with visible false; how it looks then is
      // up to MineDrawing.
      visible = isVisibleTo(viewer.ship->getTeam(), viewer.localName, viewer.teamGame,
                            viewer.ship->isModulePrimaryActive(ShipModule::ModuleSensor));
   }
   getCanvas()->paint(MineDrawing{pos, armed, visible});
}

void Mine::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   // The icon has one fixed grey look and takes no account of arming or of who is watching.
   canvas->setColor(Color(0.7f, 0.7f, 0.7f), 1);
   canvas->drawCircle(getPos(), 9);
   canvas->drawCenteredString(getPos().x, getPos().y - 4, 8, "M");
}

const char *Mine::getEditorHelpString()
{
   return "Mines can be prepositioned, and are are \"hostile to all\". [M]";
}
const char *Mine::getPrettyNamePlural()
{
   return "Mines";
}
const char *Mine::getOnDockName()
{
   return "Mine";
}
const char *Mine::getOnScreenName()
{
   return "Mine";
}

}  // namespace Orv
