// The remote calls exchanged with the master server: the contract with another program, so the
// names, versions, argument order and wire forms here never change without the master's.
//
// Each call registers the event class "RPC_MasterServerInterface_" + its name in MasterGroup only.
// Prefixes give the direction: c2m from a client and s2m from a game server (DirClientToServer:
// the game always initiates the master connection), m2c and m2s from the master
// (DirServerToClient). Within MasterGroup the ids follow from (version, name): the library's
// EventConnection::s2rWexorSendDataParts is 0, the 24 calls of version 0 take 1..24 and the four of
// version 1 take 25..28, so the group holds 29 classes (5-bit ids); a master that knows only the
// version-0 classes agrees on the first 25. Calls sent GuaranteedOrderedInParts travel as parts
// and arrive as one call.
//
// Every receiving operation here does nothing: the game's MasterServerConnection overrides the
// m2c and m2s calls, and a master (the stand-in in tools/masterstub) the c2m and s2m calls.
#pragma once

#include "core/MasterConnection.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/Address.h"
#include "net/ByteBuffer.h"
#include "net/EventConnection.h"
#include "net/NetClassRep.h"
#include "net/Object.h"
#include "net/RpcArgs.h"
#include "net/StringTable.h"
#include "net/Vector.h"

#include <string>

namespace Orv {

class MasterServerInterface : public MasterConnection {
public:
   enum {
      MasterProtocolVersion = 5,
      AuthStatusMax = 4,
   };
   /// m2cSetAuthenticated / m2sSetAuthenticated status values.
   enum class AuthenticationStatus : Wexor::U32 {
      Authenticated = 0,
      UnknownUser = 1,
      Unsure = 2,
   };

   using IPAddress = Wexor::IPAddress;
   using ByteBufferPtr = Wexor::RefPtr<Wexor::ByteBuffer>;
   using AuthStatus = Wexor::RangedU32<0, AuthStatusMax>;
   using Badges = Wexor::Int<32>;
   using StringTableEntry = Wexor::StringTableEntry;
   using StringPtr = Wexor::StringPtr;
   using U8 = Wexor::U8;
   using U32 = Wexor::U32;
   using S32 = Wexor::S32;
   template <class T>
   using Vector = Wexor::Vector<T>;

   explicit MasterServerInterface(Game *game = nullptr) : MasterConnection(game) {}

   U32 getNetClassGroup() const override { return Wexor::MasterGroup; }

   /// The game rules' report of an earned achievement goes out as its remote call.
   void sendAcheivementAchieved(U8 achievementId, const StringTableEntry &playerName) override
   {
      s2mAcheivementAchieved(achievementId, playerName);
   }

   // The calls, in slot order (each: sender, make-event operation, receiving operation).
   WEXOR_DECLARE_RPC(c2mQueryServers, (U32 queryId));
   WEXOR_DECLARE_RPC(m2cQueryServersResponse, (U32 queryId, const Vector<IPAddress> &servers));
   WEXOR_DECLARE_RPC(c2mRequestArrangedConnection, (U32 requestId, const IPAddress &serverAddress,
                                                    const IPAddress &internalAddress, const ByteBufferPtr &connectData));
   WEXOR_DECLARE_RPC(m2sClientRequestedArrangedConnection,
                     (U32 requestId, const Vector<IPAddress> &candidates, const ByteBufferPtr &connectData));
   WEXOR_DECLARE_RPC(s2mAcceptArrangedConnection,
                     (U32 requestId, const IPAddress &internalAddress, const ByteBufferPtr &connectionData));
   WEXOR_DECLARE_RPC(s2mRejectArrangedConnection, (U32 requestId, const ByteBufferPtr &reason));
   WEXOR_DECLARE_RPC(m2cArrangedConnectionAccepted,
                     (U32 requestId, const Vector<IPAddress> &candidates, const ByteBufferPtr &connectionData));
   WEXOR_DECLARE_RPC(m2cArrangedConnectionRejected, (U32 requestId, const ByteBufferPtr &reason));
   WEXOR_DECLARE_RPC(s2mUpdateServerStatus, (const StringTableEntry &levelName, const StringTableEntry &gameTypeName,
                                             U32 robots, U32 players, U32 maxPlayers, U32 infoFlags));
   WEXOR_DECLARE_RPC(m2cSetMOTD, (const StringPtr &masterName, const StringPtr &message));
   WEXOR_DECLARE_RPC(m2cSetAuthenticated, (const AuthStatus &status, const Badges &badges, const StringPtr &correctedName));
   WEXOR_DECLARE_RPC(c2mSendChat, (const StringPtr &message));
   WEXOR_DECLARE_RPC(m2cSendChat, (const StringTableEntry &senderName, bool isPrivate, const StringPtr &message));
   WEXOR_DECLARE_RPC(m2cSendUpdgradeStatus, (bool needsUpgrade));
   WEXOR_DECLARE_RPC(c2mJoinGlobalChat, ());
   WEXOR_DECLARE_RPC(c2mLeaveGlobalChat, ());
   WEXOR_DECLARE_RPC(m2cPlayerJoinedGlobalChat, (const StringTableEntry &playerName));
   WEXOR_DECLARE_RPC(m2cPlayerLeftGlobalChat, (const StringTableEntry &playerName));
   WEXOR_DECLARE_RPC(m2cPlayersInGlobalChat, (const Vector<StringTableEntry> &playerNames));
   WEXOR_DECLARE_RPC(s2mRequestAuthentication, (const Vector<U8> &clientId, const StringTableEntry &name));
   WEXOR_DECLARE_RPC(m2sSetAuthenticated, (const Vector<U8> &clientId, const StringTableEntry &name,
                                           const AuthStatus &status, const Badges &badges));
   WEXOR_DECLARE_RPC(s2mSendStatistics, (const VersionedGameStats &stats));
   WEXOR_DECLARE_RPC(s2mAcheivementAchieved, (U8 achievementId, const StringTableEntry &playerName));
   WEXOR_DECLARE_RPC(s2mSendLevelInfo, (const std::string &levelHash, const std::string &levelName,
                                        const std::string &creator, const StringTableEntry &gameType,
                                        bool hasLevelGenerator, U8 teamCount, S32 winningScore,
                                        S32 gameLengthSeconds));
   WEXOR_DECLARE_RPC(c2mRequestHighScores, ());
   WEXOR_DECLARE_RPC(m2cSendHighScores, (const Vector<StringTableEntry> &groupNames,
                                         const Vector<std::string> &names, const Vector<std::string> &scores));
   WEXOR_DECLARE_RPC(s2mChangeName, (const StringTableEntry &newName));
   WEXOR_DECLARE_RPC(s2mServerDescription, (const StringTableEntry &newDescription));
};

}  // namespace Orv
