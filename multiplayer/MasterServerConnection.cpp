/*
 * Speaks to the master server for one game, hosting or client, depending on which handler pointer
 * the constructor sets. The server queries and arranged-connection requests of a client draw their
 * ids from a single counter, and an answer with such an id is passed on only while it is still the
 * newest, so starting either kind of request retires the one before. Calls coming in are turned
 * from wire types into standard ones and given to the handler. A call whose handler is null has no
 * effect, except that a game without a server handler refuses a request for an arranged
 * connection.
 */
#include "multiplayer/MasterServerConnection.h"

#include "net/Log.h"
#include "net/NetInterface.h"
#include "net/Random.h"

#include <algorithm>
#include <cstring>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_NETCONNECTION(MasterServerConnection, false)

// ---- the client and server handlers' defaults -----------------------------------------------------

void ClientMasterHandler::onConnectToMasterFailed(U32, const char *) {}
void ClientMasterHandler::onServerListFromMaster(const std::vector<Address> &) {}
// A client that joins through the master must override this, since the nonces and the secret reach
// the game only here.
void ClientMasterHandler::startArrangedConnection(const ArrangedConnectionData &) {}
// The default refusal notice below also ends here, so a handler that overrides neither method
// shows nothing of a refusal.
void ClientMasterHandler::showErrorMessage(const std::string &, const std::vector<std::string> &) {}
// Goes through the virtual showErrorMessage, so a handler with an error screen need override only
// that one. The reason is the last line and stays in place even when it is empty.
void ClientMasterHandler::onArrangedConnectionRejected(const std::string &reason)
{
   showErrorMessage("Connection Terminated",
                    {"Lost connection with the server.", "Unable to join game.  Please try again.", reason});
}
void ClientMasterHandler::setMessageOfTheDay(const std::string &) {}
void ClientMasterHandler::onAuthenticated(U32, U32, const std::string &) {}
void ClientMasterHandler::onGlobalChatMessage(const std::string &, bool, const std::string &) {}
void ClientMasterHandler::onPlayersInGlobalChat(const std::vector<std::string> &) {}
void ClientMasterHandler::onPlayerJoinedGlobalChat(const std::string &) {}
void ClientMasterHandler::onPlayerLeftGlobalChat(const std::string &) {}
void ClientMasterHandler::onUpgradeStatus(bool) {}
void ClientMasterHandler::onHighScores(const std::vector<std::string> &, const std::vector<std::string> &,
                                       const std::vector<std::string> &)
{
}

// ---- construction and requests --------------------------------------------------------------------

MasterServerConnection::MasterServerConnection()
{
   // With neither handler set, isServerConnection is false, and a connect request would take the
   // client branch with empty texts.
   setAdaptive();
}

// The handler is held as a plain pointer and is not deleted here, so it must outlive its use by
// the connection. mClient stays null, which turns the m2c calls below into no-ops.
MasterServerConnection::MasterServerConnection(ServerMasterHandler *server, Game *game)
   : MasterServerInterface(game), mServer(server)
{
   setAdaptive();
}

// The same holds for the client handler. mServer stays null, and that alone decides which layout
// the connect request uses.
MasterServerConnection::MasterServerConnection(ClientMasterHandler *client, Game *game)
   : MasterServerInterface(game), mClient(client)
{
   setAdaptive();
}

bool MasterServerConnection::canPostRpc()
{
   return isEstablished();
}

// Supplies the internalAddress argument of both arranged-connection calls, a default IPAddress
// when the connection has no interface.
IPAddress MasterServerConnection::getOwnAddress()
{
   NetInterface *netInterface = getInterface();
   return netInterface ? netInterface->getBoundAddress().toIPAddress() : IPAddress();
}

U32 MasterServerConnection::queryServers()
{
   // The chat is joined once per connection object. Before the connection is established the flag
   // stays false, so a later query still sends the join.
   if(!mHasQueried && isEstablished()) {
      c2mJoinGlobalChat();
      mHasQueried = true;
   }
   // Raised before sending, so chunks of an older query fail isLatest from here on.
   mLatestRequestId++;
   // Drops the chunks of a query that never reached its end; otherwise they would head the new
   // list.
   mServerList.clear();
   c2mQueryServers(mLatestRequestId);
   return mLatestRequestId;
}

// Uses up an id without sending anything: with request 7 pending the latest becomes 8, and an
// answer to 7 no longer matches. As the counter is shared, a server list still being collected is
// dropped too.
void MasterServerConnection::cancelArrangedConnectionAttempt()
{
   mLatestRequestId++;
}

U32 MasterServerConnection::requestArrangedConnection(const Address &serverAddress)
{
   // Also retires a running server query, whose remaining chunks and end mark are then ignored.
   mLatestRequestId++;
   static const char connectData[] = "ORV!";   // sent with its terminator: 5 bytes
   RefPtr<ByteBuffer> data = new ByteBuffer(U32(sizeof(connectData)));
   std::memcpy(data->getBuffer(), connectData, sizeof(connectData));
   c2mRequestArrangedConnection(mLatestRequestId, serverAddress.toIPAddress(), getOwnAddress(), data);
   return mLatestRequestId;
}

// ---- connect request ------------------------------------------------------------------------------

static void writeText(BitStream *stream, const std::string &text)
{
   // Passing c_str() means that a zero byte inside the text ends it on the wire.
   stream->writeString(text.c_str(), BitStream::MaxStringLength);
}

// The fields carry no tags, so their order and widths are the format. A change here must be
// matched by the master's reader.
void MasterServerConnection::writeConnectRequest(BitStream *stream)
{
   MasterServerInterface::writeConnectRequest(stream);
   stream->writeInt(MasterProtocolVersion, 32);
   stream->writeInt(GameProtocolVersion, 32);
   stream->writeInt(BuildVersion, 32);
   // The value written is also the branch condition, so the flag on the wire cannot disagree with
   // the fields that follow it.
   if(stream->writeFlag(mServer != nullptr)) {
      ServerMasterHandler::ServerInfo info = mServer->getServerInfoForMaster();
      stream->writeInt(info.robots, 32);
      stream->writeInt(info.players, 32);
      stream->writeInt(info.maxPlayers, 32);
      stream->writeInt(info.infoFlags, 32);
      writeText(stream, info.levelName);
      writeText(stream, info.gameTypeName);
      writeText(stream, info.hostName);
      writeText(stream, info.description);
   } else {
      // Without a handler the client fields are still written from a default ClientInfo, which
      // keeps the layout complete.
      ClientMasterHandler::ClientInfo info;
      if(mClient)
         info = mClient->getClientInfoForMaster();
      writeText(stream, info.joystickName);
      writeText(stream, info.playerName);
      writeText(stream, info.password);
      info.clientId.write(stream);
   }
}

void MasterServerConnection::onConnectFailed(U32 reason, const char *text)
{
   // The base deals with the failure first; the handler hears of it afterwards.
   MasterServerInterface::onConnectFailed(reason, text);
   if(mClient)
      mClient->onConnectToMasterFailed(reason, text);
}

// ---- helpers --------------------------------------------------------------------------------------

std::vector<Address> MasterServerConnection::toAddresses(const Vector<IPAddress> &addresses)
{
   std::vector<Address> result;
   for(U32 i = 0; i < addresses.size(); i++)
      result.push_back(Address(addresses[i]));
   return result;
}

// Needs at least two nonces' worth of bytes, as nothing is checked here and the size subtraction
// is unsigned. Both callers ensure 48 or more. Everything is copied, so the result does not depend
// on the incoming buffer.
ArrangedConnectionData MasterServerConnection::parseArrangedData(const std::vector<Address> &candidates,
                                                                 const ByteBuffer &data)
{
   ArrangedConnectionData result;
   result.candidates = candidates;
   const U8 *bytes = data.getBuffer();
   std::memcpy(result.clientNonce.data, bytes, Nonce::NonceSize);
   // Copying the raw bytes does not touch the valid mark, so it is set by hand for each nonce.
   result.clientNonce.valid = true;
   std::memcpy(result.serverNonce.data, bytes + Nonce::NonceSize, Nonce::NonceSize);
   result.serverNonce.valid = true;
   // Whatever follows the nonces is the secret: 48 - 2 * 8 = 32 bytes, and more if the data is
   // longer.
   U32 secretSize = data.getBufferSize() - 2 * Nonce::NonceSize;
   result.secret = new ByteBuffer(secretSize);
   std::memcpy(result.secret->getBuffer(), bytes + 2 * Nonce::NonceSize, secretSize);
   return result;
}

static std::vector<std::string> toTexts(const Vector<StringTableEntry> &entries)
{
   std::vector<std::string> result;
   for(U32 i = 0; i < entries.size(); i++)
      result.push_back(entries[i].getString());
   return result;
}

// Overload for plain strings, so that the high-score lists of both element types convert under one
// name.
static std::vector<std::string> toTexts(const Vector<std::string> &texts)
{
   std::vector<std::string> result;
   for(U32 i = 0; i < texts.size(); i++)
      result.push_back(texts[i]);
   return result;
}

// ---- the master's calls ---------------------------------------------------------------------------

void MasterServerConnection::m2cQueryServersResponse_receive(U32 queryId, const Vector<IPAddress> &servers)
{
   // Chunks of a retired query must not mix with those of the current one.
   if(!isLatest(queryId) || !mClient)
      return;
   if(servers.size() != 0) {
      for(U32 i = 0; i < servers.size(); i++)
         mServerList.push_back(Address(servers[i]));
      return;
   }
   // An empty chunk ends the answer.
   std::vector<Address> list;
   // Swapping empties the member before the handler runs, so the handler may call queryServers at
   // once without disturbing the list it was given. Chunks of 20, 20, 5 and 0 servers deliver one
   // list of 45; a lone empty chunk delivers an empty list.
   list.swap(mServerList);
   mClient->onServerListFromMaster(list);
}

// The request id here is the master's and is only echoed in the answer, so isLatest does not
// apply.
void MasterServerConnection::m2sClientRequestedArrangedConnection_receive(U32 requestId,
                                                                          const Vector<IPAddress> &candidates,
                                                                          const ByteBufferPtr &)
{
   std::vector<Address> addresses = toAddresses(candidates);
   // A request naming no address cannot be answered either way.
   if(addresses.empty())
      return;

   if(!mServer) {
      logMessage(LogConnection, "Rejecting arranged connection from %s, We're not a server!",
                 addresses[0].toString().c_str());
      static const char reason[] = "Not a server";
      // The 12 characters go without a terminator, so a reader has to rely on the buffer size.
      RefPtr<ByteBuffer> data = new ByteBuffer(U32(sizeof(reason) - 1));
      std::memcpy(data->getBuffer(), reason, sizeof(reason) - 1);
      s2mRejectArrangedConnection(requestId, data);
      return;
   }

   // The same bytes go out in the acceptance and into parseArrangedData below, which is how both
   // ends come to hold equal nonces and an equal secret.
   RefPtr<ByteBuffer> data = new ByteBuffer(ArrangedDataSize);
   randomBytes(data->getBuffer(), ArrangedDataSize);
   s2mAcceptArrangedConnection(requestId, getOwnAddress(), data);
   logMessage(LogConnection, "Accepting arranged connection from %s", addresses[0].toString().c_str());
   mServer->acceptArrangedConnection(parseArrangedData(addresses, *data));
}

void MasterServerConnection::m2cArrangedConnectionAccepted_receive(U32 requestId, const Vector<IPAddress> &candidates,
                                                                   const ByteBufferPtr &connectionData)
{
   // The size test is what parseArrangedData relies on; shorter data would make its secret size
   // wrap around.
   if(!mClient || !isLatest(requestId) || !connectionData || connectionData->getBufferSize() < ArrangedDataSize)
      return;
   std::vector<Address> addresses = toAddresses(candidates);
   // The handler can count on at least one candidate.
   if(addresses.empty())
      return;
   logMessage(LogConnection, "Remote host accepted arranged connection.");
   mClient->startArrangedConnection(parseArrangedData(addresses, *connectionData));
}

void MasterServerConnection::m2cArrangedConnectionRejected_receive(U32 requestId, const ByteBufferPtr &reason)
{
   if(!mClient || !isLatest(requestId))
      return;
   // The bytes as text, up to a terminator of their own.
   std::string text;
   // strnlen stops at the buffer's end, because the text may arrive unterminated. A null or empty
   // buffer leaves the reason empty.
   if(reason && reason->getBufferSize() != 0)
      text.assign(reinterpret_cast<const char *>(reason->getBuffer()),
                  strnlen(reinterpret_cast<const char *>(reason->getBuffer()), reason->getBufferSize()));
   logMessage(LogConnection, "Arranged connection rejected: %s", text.c_str());
   // Cut only after logging, so the log line is built from the whole text while the handler gets
   // at most 128 bytes.
   if(text.size() > MaxRejectReasonLength)
      text.resize(MaxRejectReasonLength);
   mClient->onArrangedConnectionRejected(text);
}

void MasterServerConnection::m2cSetMOTD_receive(const StringPtr &masterName, const StringPtr &message)
{
   if(!mClient)
      return;
   // Stored before the handler is called, so getMasterName already gives the new name during
   // setMessageOfTheDay.
   mMasterName = masterName.getString();
   std::string text = message.getString();
   if(text.size() > MaxMessageOfTheDayLength)
      text.resize(MaxMessageOfTheDayLength);
   mClient->setMessageOfTheDay(text);
}

void MasterServerConnection::m2cSetAuthenticated_receive(const AuthStatus &status, const Badges &badges,
                                                         const StringPtr &correctedName)
{
   if(mClient)
      mClient->onAuthenticated(status.value, badges.value, correctedName.getString());
}

void MasterServerConnection::m2sSetAuthenticated_receive(const Vector<U8> &clientId, const StringTableEntry &name,
                                                         const AuthStatus &status, const Badges &badges)
{
   // Only a 64-bit id names a client.
   if(!mServer || clientId.size() != ClientIdSize)
      return;
   Nonce id;
   // The id arrives as a list of single bytes and is copied in order; the size test above keeps
   // the reads within the list.
   for(U32 i = 0; i < ClientIdSize; i++)
      id.data[i] = clientId[i];
   id.valid = true;
   mServer->onClientAuthenticated(id, name, status.value, badges.value);
}

void MasterServerConnection::m2cSendChat_receive(const StringTableEntry &senderName, bool isPrivate,
                                                 const StringPtr &message)
{
   if(mClient)
      mClient->onGlobalChatMessage(senderName.getString(), isPrivate, message.getString());
}

void MasterServerConnection::m2cPlayersInGlobalChat_receive(const Vector<StringTableEntry> &playerNames)
{
   if(mClient)
      mClient->onPlayersInGlobalChat(toTexts(playerNames));
}

void MasterServerConnection::m2cPlayerJoinedGlobalChat_receive(const StringTableEntry &playerName)
{
   if(mClient)
      mClient->onPlayerJoinedGlobalChat(playerName.getString());
}

void MasterServerConnection::m2cPlayerLeftGlobalChat_receive(const StringTableEntry &playerName)
{
   if(mClient)
      mClient->onPlayerLeftGlobalChat(playerName.getString());
}

void MasterServerConnection::m2cSendUpdgradeStatus_receive(bool needsUpgrade)
{
   if(mClient)
      mClient->onUpgradeStatus(needsUpgrade);
}

void MasterServerConnection::m2cSendHighScores_receive(const Vector<StringTableEntry> &groupNames,
                                                       const Vector<std::string> &names,
                                                       const Vector<std::string> &scores)
{
   // The group names are string-table entries and the other two lists plain strings, so two
   // different toTexts overloads are at work here.
   if(mClient)
      mClient->onHighScores(toTexts(groupNames), toTexts(names), toTexts(scores));
}

}  // namespace Orv
