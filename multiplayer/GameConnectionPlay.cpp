// The game connection's calls about the running game: suspending and resuming, a delayed respawn,
// an engineer's deployment, the commander map and loadouts, busy players, the alert volume and
// renaming.
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameConnectionRpc.h"

#include "core/SoundSink.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"

namespace Orv {

using namespace Wexor;

// ---- suspension --------------------------------------------------------------------------------

ORV_GAME_RPC(c2sSuspendGame, (bool suspend), (suspend), GuaranteedOrdered, DirClientToServer)
{
   if(!mServerGame)
      return;
   if(suspend) {
      // A player may suspend only while being the sole human: a count of 1 passes, 2 or more is
      // ignored without an answer. Resuming has no such check.
      if(serverHumanCount() > 1)
         return;
      mServerGame->suspendGame(this);
   }
   else
      mServerGame->unsuspendGame(true);
}

ORV_GAME_RPC(s2cSuspendGame, (bool clockRuns), (clockRuns), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   // Both values are set together, so a clock setting left from an earlier suspension does not
   // carry over.
   mClientGame->setSuspended(true);
   mClientGame->setClockRunsWhileSuspended(clockRuns);
}

ORV_GAME_RPC(s2cUnsuspend, (), (), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   // Only the suspended flag is reset; the clock setting is replaced by the next s2cSuspendGame.
   // The player hears the resumption as the PlayerJoined sound.
   mClientGame->setSuspended(false);
   mClientGame->getSoundSink()->playEffect(SoundProfile::PlayerJoined, 1);
}

// ---- respawn delay -----------------------------------------------------------------------------

ORV_GAME_RPC(s2cPlayerSpawnDelayed, (), (), Guaranteed, DirServerToClient)
{
   if(mClientGame)
      mClientGame->setSpawnDelayed(true);
}

ORV_GAME_RPC(c2sPlayerSpawnUndelayed, (), (), Guaranteed, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   // Asking to come back counts as activity, so the idle time starts again from zero.
   setIdleTime(0);
   record->setSpawnDelayed(false);
   // The delay is lifted and the game resumed before the ship is spawned. The argument is false
   // here, where a player's explicit resume in c2sSuspendGame passes true.
   mServerGame->unsuspendGame(false);
   if(GameType *gameType = getGameType(mServerGame))
      gameType->spawnShip(record);
}

ORV_GAME_RPC(c2sEngineerDeployObject, (DeployKind objectType), (objectType), GuaranteedOrdered, DirClientToServer)
{
   // Only the connection's own client record is needed; a request without one is ignored.
   if(ClientInfo *record = mClientInfo)
      record->sEngineerDeployObject(U32(objectType));
}

// ---- commander map and loadouts ----------------------------------------------------------------

ORV_GAME_RPC(c2sRequestCommanderMap, (), (), GuaranteedOrdered, DirClientToServer)
{
   setInCommanderMap(true);
}

ORV_GAME_RPC(c2sReleaseCommanderMap, (), (), GuaranteedOrdered, DirClientToServer)
{
   setInCommanderMap(false);
}

ORV_GAME_RPC(c2sRequestLoadout, (Vector<U8> loadout), (loadout), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   // The list is passed on as received, with no check of its length or values at this point.
   std::vector<U8> list;
   for(U32 i = 0; i < loadout.size(); i++)
      list.push_back(loadout[i]);
   record->requestLoadout(list);
}

// ---- busy, alerts, renaming --------------------------------------------------------------------

ORV_GAME_RPC(s2cSetIsBusy, (StringTableEntry name, bool busy), (name, busy), Guaranteed, DirServerToClient)
{
   if(!mClientGame)
      return;
   // The player is found by name; a name this client does not know, or a record of another type,
   // gives null and the call is dropped.
   if(ClientInfo *record = dynamic_cast<ClientInfo *>(mClientGame->findClientInfo(name)))
      record->setIsBusy(busy);
}

ORV_GAME_RPC(c2sSetIsBusy, (bool busy), (busy), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record)
      return;
   // Tested before checkStatusChange, so a request that changes nothing does not consult it. It
   // also cancels a held change: not busy, then a held "busy", then "not busy" again ends with
   // nothing sent.
   if(busy == record->isBusy()) {
      mHeldBusy = -1;  // back where the players know it to be
      return;
   }
   // A refused change is kept rather than lost: 1 holds busy, 0 holds not busy and -1 means
   // nothing is held. A later refused request overwrites it, so only the latest wish remains.
   if(!checkStatusChange()) {
      mHeldBusy = busy ? 1 : 0;
      return;
   }
   mHeldBusy = -1;
   applyBusy(busy);
}

// Tells the human players first and changes the record last. The conditions are tested again here,
// so a call that would change nothing sends nothing.
void GameConnection::applyBusy(bool busy)
{
   ClientInfo *record = mClientInfo;
   if(!mServerGame || !record || busy == record->isBusy())
      return;
   for(S32 k = 0; k < mServerGame->getClientCount(); k++) {
      ClientInfo *client = dynamic_cast<ClientInfo *>(mServerGame->getClientInfoByIndex(k));
      // Robots are passed over; the player whose state changes is not, and gets the message too if
      // connected.
      if(!client || client->isRobot())
         continue;
      if(GameConnection *connection = client->getGameConnection())
         connection->s2cSetIsBusy(record->getName(), busy);
   }
   record->setIsBusy(busy);
}

ORV_GAME_RPC(c2sSetServerAlertVolume, (S8 volume), (volume), GuaranteedOrdered, DirClientToServer)
{
   (void)volume;  // accepted and ignored
}

ORV_GAME_RPC(c2sRenameClient, (StringTableEntry newName), (newName), GuaranteedOrdered, DirClientToServer)
{
   ClientInfo *record = mClientInfo;
   // Unlike a busy change, a rename refused by checkStatusChange is dropped and not held. The
   // check comes last, so it is consulted only when there is a game and a record.
   if(!mServerGame || !record || !checkStatusChange())
      return;
   StringTableEntry oldName = record->getName();
   // A renamed player's name is cleaned as a connect name is (it reaches logs and clients).
   std::string cleaned = cleanName(newName.getString());
   // The record's name is emptied while the unique name is sought, so that the player's own
   // present name does not count as taken by this record.
   record->setName(StringTableEntry(""));
   std::string unique = mServerGame->makeUniqueName(cleaned.c_str());
   // The old name is put back before the rename, so renameClient still finds it on the record.
   record->setName(oldName);

   // Keeps the cleaned name as asked for, which may differ from the unique one the players see.
   mClientNameNonUnique = StringTableEntry(cleaned);
   // Authentication belongs to the former name, so it is withdrawn even when the unique name turns
   // out equal to the old one.
   record->setAuthenticated(false, 0);
   record->setNeedToCheckAuthenticationWithMaster(false);

   // An unchanged name causes no rename. Otherwise the game type does it when there is one, and
   // the record is set directly when there is none.
   if(unique != oldName.getString()) {
      if(GameType *gameType = getGameType(mServerGame))
         gameType->renameClient(record, StringTableEntry(unique));
      else
         record->setName(StringTableEntry(unique));
   }
}

}  // namespace Orv
