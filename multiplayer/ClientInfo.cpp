#include "multiplayer/ClientInfo.h"

#include "gametypes/GameType.h"

#include "multiplayer/GameConnection.h"
#include "multiplayer/ServerGame.h"

namespace Orv {

using namespace Wexor;

// ---- ClientInfo --------------------------------------------------------------------------------

const std::vector<U8> &ClientInfo::getDefaultLoadout()
{
   static const std::vector<U8> loadout = {1, 0, 0, 5, 3};
   return loadout;
}

ClientInfo::ClientInfo(Game *game, bool isRobot) : mIsRobot(isRobot), mGame(game) {}

ClientInfo::~ClientInfo() = default;

GameConnection *ClientInfo::getGameConnection() const
{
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
   std::vector<U8> previous = mLoadout;
   mSpawnLoadout.clear();
   mLoadout = getDefaultLoadout();
   if(requestAgain)
      requestLoadout(previous);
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
   return F32(mScore) / F32(mTotalScore);
}

void FullClientInfo::setAuthenticated(bool authenticated, U32 badges)
{
   ClientInfo::setAuthenticated(authenticated, badges);

   GameConnection *ownConnection = getGameConnection();
   if(!ownConnection || !mGame || !mGame->isServer())
      return;

   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      ClientInfo *other = dynamic_cast<ClientInfo *>(mGame->getClientInfoByIndex(i));
      if(!other || other->getName() == mName)
         continue;
      if(GameConnection *connection = other->getGameConnection())
         connection->s2cSetAuthenticated(mName, authenticated, Int<32>(badges));
   }

   if(authenticated) {
      mIsLevelChanger = true;
      ownConnection->s2cSetIsLevelChanger(true, false);
   }
}

// ---- RemoteClientInfo --------------------------------------------------------------------------

RemoteClientInfo::RemoteClientInfo(Game *game, const StringTableEntry &name, bool isAuthenticated, U32 badges,
                                   bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy)
   : ClientInfo(game, isRobot)
{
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
