/*
 * Keeps one player's record and passes its changes on to that player's connection, the other
 * clients and the running game type. The base class handles loadouts and Engineer builds for both
 * kinds of record, reaching the player through the virtual getConnection. FullClientInfo holds its
 * connection weakly, so each use tests for null first. Its setters that announce a change also
 * call the base setter, which does the storing.
 */
#include "multiplayer/ClientInfo.h"

#include "gametypes/GameType.h"

#include "multiplayer/GameConnection.h"
#include "multiplayer/ServerGame.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/ship/Ship.h"

namespace Orv {

using namespace Wexor;

// ---- ClientInfo --------------------------------------------------------------------------------

const std::vector<U8> &ClientInfo::getDefaultLoadout()
{
   // Built on the first call and shared afterwards, so the returned reference stays valid for
   // callers that keep it.
   static const std::vector<U8> loadout = {1, 0, 0, 5, 3};
   return loadout;
}

ClientInfo::ClientInfo(Game *game, bool isRobot) : mIsRobot(isRobot), mGame(game) {}

ClientInfo::~ClientInfo() = default;

GameConnection *ClientInfo::getGameConnection() const
{
   // An unchecked downcast: it is correct only while getConnection returns null, which stays null,
   // or a real GameConnection.
   return static_cast<GameConnection *>(getConnection());
}

void ClientInfo::setAuthenticated(bool authenticated, U32 badges)
{
   mIsAuthenticated = authenticated;
   mBadges = badges;
   mNeedToCheckAuthenticationWithMaster = false;
}

void ClientInfo::requestLoadout(const std::vector<U8> &loadout)
{
   mLoadout = loadout;
   if(GameType *gameType = getGameType(mGame))
      gameType->applyLoadoutIfInZone(this, loadout);
}

void ClientInfo::resetLoadout(bool requestAgain)
{
   // Copied before mLoadout is overwritten, because the old list is what gets requested again.
   std::vector<U8> previous = mLoadout;
   mSpawnLoadout.clear();
   mLoadout = getDefaultLoadout();
   if(requestAgain)
      requestLoadout(previous);
}

bool ClientInfo::sEngineerDeployObject(U32 objectType)
{
   Ship *ship = dynamic_cast<Ship *>(getShip());
   GameType *gameType = getGameType(mGame);
   if(!ship || !gameType || !gameType->isEngineerEnabled())
      return false;
   // The module itself is checked as well: a client may ask without having it.
   if(!ship->hasModule(ShipModule::ModuleEngineer))
      return false;

   EngineerModuleDeployer deployer;
   // The check runs before the build, and its reason is read back from the same deployer.
   if(!deployer.canCreateObjectAtLocation(mGame->getGameObjDatabase(), ship, S32(objectType))) {
      GameConnectionBase *connection = getConnection();
      if(!isRobot() && connection && !deployer.getErrorMessage().empty())
         connection->sendDisplayErrorMessage(deployer.getErrorMessage());
      return false;
   }
   if(!deployer.deployEngineeredItem(this, S32(objectType)))
      return false;

   const char *kind = objectType == U32(EngineeredObjectType::EngineeredTurret) ? "turret" : "force field";
   gameType->broadcastMessage(4, 1, StringTableEntry("%e0 has engineered a %e1."),
                              {getName(), StringTableEntry(kind)});
   return true;
}

// ---- FullClientInfo ----------------------------------------------------------------------------

FullClientInfo::FullClientInfo(Game *game, GameConnection *connection, bool isRobot)
   : ClientInfo(game, isRobot), mClientConnection(connection)
{
}

FullClientInfo::~FullClientInfo() = default;

GameConnectionBase *FullClientInfo::getConnection() const
{
   return mClientConnection.getPointer();
}

void FullClientInfo::setConnection(GameConnection *connection)
{
   mClientConnection = connection;
}

void FullClientInfo::setSpawnDelayed(bool delayed)
{
   if(delayed == mSpawnDelayed)
      return;
   if(delayed)
      if(GameConnection *connection = getGameConnection())
         connection->s2cPlayerSpawnDelayed();
   if(GameType *gameType = getGameType(mGame))
      gameType->s2cSetIsSpawnDelayed(mName, delayed);
   // Stored last, since the comparison at the top needs the old value; the messages take the new
   // one from the parameter.
   ClientInfo::setSpawnDelayed(delayed);
}

void FullClientInfo::setRating(F32 rating)
{
   (void)rating;  // a full record computes its rating
}

F32 FullClientInfo::getRating() const
{
   if(mTotalScore == 0)
      return 0.5f;
   // The conversion to F32 keeps the fraction: a score of 3 out of 4 gives 0.75, where integer
   // division would give 0.
   return F32(mScore) / F32(mTotalScore);
}

void FullClientInfo::setAuthenticated(bool authenticated, U32 badges)
{
   ClientInfo::setAuthenticated(authenticated, badges);

   GameConnection *ownConnection = getGameConnection();
   if(!ownConnection || !mGame || !mGame->isServer())
      return;

   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      // Players are told apart by name here, so a record sharing this name is skipped like the
      // player's own.
      ClientInfo *other = dynamic_cast<ClientInfo *>(mGame->getClientInfoByIndex(i));
      if(!other || other->getName() == mName)
         continue;
      if(GameConnection *connection = other->getGameConnection())
         connection->s2cSetAuthenticated(mName, authenticated, Int<32>(badges));
   }

   if(authenticated) {
      // Only granted here: a later call with false leaves the right as it was.
      mIsLevelChanger = true;
      ownConnection->s2cSetIsLevelChanger(true, false);
   }
}

// ---- RemoteClientInfo --------------------------------------------------------------------------

RemoteClientInfo::RemoteClientInfo(Game *game, const StringTableEntry &name, bool isAuthenticated, U32 badges,
                                   bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy)
   : ClientInfo(game, isRobot)
{
   // These fields belong to the base classes, so they are assigned in the body and not in the
   // initializer list.
   mName = name;
   mIsAuthenticated = isAuthenticated;
   mBadges = badges;
   mIsAdmin = isAdmin;
   mSpawnDelayed = isSpawnDelayed;
   mIsBusy = isBusy;
   mVoiceSfx = new SoundEffect(SoundProfile::Voice, 1, Point(), Point());
}

RemoteClientInfo::~RemoteClientInfo() = default;

}  // namespace Orv
