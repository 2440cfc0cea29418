/*
 * Defines the remote calls exchanged between a game and the master server, each with its
 * arguments, delivery guarantee and direction. The game is the connecting side even when it hosts,
 * so both c2m and s2m calls run DirClientToServer, and m2c and m2s calls run DirServerToClient.
 * The bodies are empty defaults: MasterServerConnection overrides the receiving side of the m2c
 * and m2s calls and posts some of the others. The parameter list and the argument list of each
 * entry must name the same values in the same order.
 */
#include "multiplayer/MasterServerInterface.h"

#include "net/Rpc.h"

namespace Orv {

using namespace Wexor;

// The calls in the order of the interface's slots. Every receiving body is empty here, so the
// arguments go unused.
#pragma GCC diagnostic ignored "-Wunused-parameter"

WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mQueryServers,
                    (U32 queryId),
                    (queryId), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// One answer spans several calls under the same queryId, and an empty list ends it. This relies on
// ordered delivery: an end mark overtaking a chunk would deliver the list too short.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cQueryServersResponse,
                    (U32 queryId, const Vector<IPAddress> &servers),
                    (queryId, servers), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// requestId comes back in the accepted or rejected call, where the client compares it with its
// latest one. internalAddress is the address the caller's own interface is bound to.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mRequestArrangedConnection,
                    (U32 requestId, const IPAddress &serverAddress, const IPAddress &internalAddress, const ByteBufferPtr &connectData),
                    (requestId, serverAddress, internalAddress, connectData), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// The receiver answers with s2mAcceptArrangedConnection or s2mRejectArrangedConnection under the
// same requestId, but sends neither when candidates is empty.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2sClientRequestedArrangedConnection,
                    (U32 requestId, const Vector<IPAddress> &candidates, const ByteBufferPtr &connectData),
                    (requestId, candidates, connectData), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// connectionData holds the 48 random bytes from which the hosting side has its nonces and secret.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mAcceptArrangedConnection,
                    (U32 requestId, const IPAddress &internalAddress, const ByteBufferPtr &connectionData),
                    (requestId, internalAddress, connectionData), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// The reason is raw bytes whose length is the buffer's size; no terminator is promised.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mRejectArrangedConnection,
                    (U32 requestId, const ByteBufferPtr &reason),
                    (requestId, reason), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// The client drops this call when connectionData has fewer than 48 bytes or no candidate is given.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cArrangedConnectionAccepted,
                    (U32 requestId, const Vector<IPAddress> &candidates, const ByteBufferPtr &connectionData),
                    (requestId, candidates, connectionData), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cArrangedConnectionRejected,
                    (U32 requestId, const ByteBufferPtr &reason),
                    (requestId, reason), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// Repeats six of the eight facts of the connect request's server part, leaving out host name and
// description. The strings come first here, while the connect request writes the numbers first.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mUpdateServerStatus,
                    (const StringTableEntry &levelName, const StringTableEntry &gameTypeName, U32 robots, U32 players, U32 maxPlayers, U32 infoFlags),
                    (levelName, gameTypeName, robots, players, maxPlayers, infoFlags), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cSetMOTD,
                    (const StringPtr &masterName, const StringPtr &message),
                    (masterName, message), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// Guaranteed but not ordered, so a receiver must not count on its place among the ordered calls.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cSetAuthenticated,
                    (const AuthStatus &status, const Badges &badges, const StringPtr &correctedName),
                    (status, badges, correctedName), MasterGroupMask, Guaranteed, DirServerToClient, 0)
{
}
// Carries the text alone; a sender's name appears only in the master's own m2cSendChat.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mSendChat,
                    (const StringPtr &message),
                    (message), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cSendChat,
                    (const StringTableEntry &senderName, bool isPrivate, const StringPtr &message),
                    (senderName, isPrivate, message), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// The spelling is part of the identifier: the override in MasterServerConnection uses it too, so a
// rename has to cover both.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cSendUpdgradeStatus,
                    (bool needsUpgrade),
                    (needsUpgrade), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// queryServers posts this just before its first query on an established connection, and the shared
// ordered delivery keeps that sequence.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mJoinGlobalChat,
                    (),
                    (), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// Sending this does not reset mHasQueried, so a later queryServers on the same connection does not
// join again.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mLeaveGlobalChat,
                    (),
                    (), MasterGroupMask, GuaranteedOrdered, DirClientToServer, 0)
{
}
// Joins, leaves and the full list are all ordered. If a leave could overtake its join, the player
// would remain listed after going.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cPlayerJoinedGlobalChat,
                    (const StringTableEntry &playerName),
                    (playerName), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cPlayerLeftGlobalChat,
                    (const StringTableEntry &playerName),
                    (playerName), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cPlayersInGlobalChat,
                    (const Vector<StringTableEntry> &playerNames),
                    (playerNames), MasterGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
}
// There is no request number; the answer names the client by repeating clientId and name.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mRequestAuthentication,
                    (const Vector<U8> &clientId, const StringTableEntry &name),
                    (clientId, name), MasterGroupMask, Guaranteed, DirClientToServer, 0)
{
}
// The receiver ignores the call unless clientId has exactly 8 entries, which it copies into a
// Nonce.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2sSetAuthenticated,
                    (const Vector<U8> &clientId, const StringTableEntry &name, const AuthStatus &status, const Badges &badges),
                    (clientId, name, status, badges), MasterGroupMask, Guaranteed, DirServerToClient, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mSendStatistics,
                    (const VersionedGameStats &stats),
                    (stats), MasterGroupMask, GuaranteedOrderedInParts, DirClientToServer, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mAcheivementAchieved,
                    (U8 achievementId, const StringTableEntry &playerName),
                    (achievementId, playerName), MasterGroupMask, Guaranteed, DirClientToServer, 1)
{
}
// The level name is a plain string here but a string-table entry in s2mUpdateServerStatus, so the
// two calls take different argument types for it.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mSendLevelInfo,
                    (const std::string &levelHash, const std::string &levelName, const std::string &creator, const StringTableEntry &gameType, bool hasLevelGenerator, U8 teamCount, S32 winningScore, S32 gameLengthSeconds),
                    (levelHash, levelName, creator, gameType, hasLevelGenerator, teamCount, winningScore, gameLengthSeconds), MasterGroupMask, Guaranteed, DirClientToServer, 1)
{
}
// Takes no id, so the stale-answer test used for server queries cannot be applied to the scores
// that come back.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, c2mRequestHighScores,
                    (),
                    (), MasterGroupMask, Guaranteed, DirClientToServer, 1)
{
}
// All three lists travel in one call, so unlike the server list nothing has to be collected before
// the handler is told.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, m2cSendHighScores,
                    (const Vector<StringTableEntry> &groupNames, const Vector<std::string> &names, const Vector<std::string> &scores),
                    (groupNames, names, scores), MasterGroupMask, Guaranteed, DirServerToClient, 1)
{
}
// Ordered delivery matters when names change in quick succession: the last one sent is also the
// last to arrive.
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mChangeName,
                    (const StringTableEntry &newName),
                    (newName), MasterGroupMask, GuaranteedOrderedInParts, DirClientToServer, 0)
{
}
WEXOR_IMPLEMENT_RPC(MasterServerInterface, s2mServerDescription,
                    (const StringTableEntry &newDescription),
                    (newDescription), MasterGroupMask, GuaranteedOrderedInParts, DirClientToServer, 0)
{
}

}  // namespace Orv
