/*
 * Runs both ends of LAN discovery, with the game's isServer() choosing the role. Incoming data
 * passes handlePacket, which filters on the raw first byte; what the library leaves over reaches
 * handleUnconnectedPacket, which picks a handler or passes it to the game. An exchange goes ping,
 * token, query, answer, and the query has to carry back the token that readPingResponse gave to
 * the listener. The server keeps nothing between the two steps, because computeIdentityToken gives
 * the same result again from the same address, nonce and process secret.
 */
#include "core/GameNetInterface.h"

#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/LanListener.h"
#include "core/ServerGameHost.h"
#include "net/Crypto.h"
#include "net/Random.h"
#include "net/platform/Platform.h"

#include <cstring>

namespace Orv {

using namespace Wexor;

namespace {

constexpr size_t SecretBytes = 16;

// The secret under which this process computes its discovery tokens, drawn once.
const U8 *discoverySecret()
{
   static U8 secret[SecretBytes];
   static bool drawn = false;
   if(!drawn) {
      // The library's own generator fills the buffer only when the system source reports failure.
      if(!readSystemRandom(secret, sizeof(secret)))
         randomBytes(secret, sizeof(secret));
      drawn = true;
   }
   return secret;
}

/// Ping, ping response and query: a nonce and one 32-bit word. False when the stream ran short.
bool readNonceAndWord(BitStream *stream, Nonce &nonce, U32 &word)
{
   nonce.read(stream);
   // Cleared first so that the caller gets a defined value even if the read falls short.
   word = 0;
   stream->read(&word);
   return stream->isValid();
}

}  // namespace

GameNetInterface::GameNetInterface(const Address &bindAddress, Game *game) : NetInterface(bindAddress), mGame(game)
{
   // Called for its side effect: the secret is drawn here, and later token computations only read
   // it.
   discoverySecret();
}

U32 GameNetInterface::computeIdentityToken(const Address &address, const Nonce &nonce)
{
   // 16 secret bytes, 8 of nonce, 2 of transport, 2 of port and 16 of address make 44. The writes
   // below must fill the array exactly, since all of it is hashed.
   U8 input[SecretBytes + size_t(Nonce::NonceSize) + 2 + 2 + 16];
   U8 *p = input;
   std::memcpy(p, discoverySecret(), SecretBytes);
   p += SecretBytes;
   std::memcpy(p, nonce.data, Nonce::NonceSize);
   p += Nonce::NonceSize;
   *p++ = U8(address.transport);
   *p++ = U8(address.transport >> 8);
   *p++ = U8(address.port);
   *p++ = U8(address.port >> 8);
   // Shifts put each word in low byte first whatever the host's byte order: 0x11223344 is hashed
   // as 44 33 22 11.
   for(int w = 0; w < 4; w++)
      for(int b = 0; b < 4; b++)
         *p++ = U8(address.netNum[w] >> (8 * b));
   U8 digest[32];
   sha256Digest(input, U32(sizeof(input)), digest);
   return U32(digest[0]) | (U32(digest[1]) << 8) | (U32(digest[2]) << 16) | (U32(digest[3]) << 24);
}

// ---- sending -----------------------------------------------------------------------------------

void GameNetInterface::sendNonceAndWord(const Address &address, U8 type, const Nonce &nonce, U32 word)
{
   PacketStream out;
   out.write(type);
   nonce.write(&out);
   out.write(word);
   sendto(address, &out);
}

void GameNetInterface::sendPing(const Address &address, const Nonce &nonce)
{
   sendNonceAndWord(address, Ping, nonce, ProtocolVersion);
}

void GameNetInterface::sendQuery(const Address &address, const Nonce &nonce, U32 token)
{
   sendNonceAndWord(address, Query, nonce, token);
}

// ---- receiving ---------------------------------------------------------------------------------

void GameNetInterface::handlePacket(const Address &address, BitStream *stream)
{
   // The type is peeked from the buffer without moving the read position, so the library still
   // gets the stream from its start. The bit count makes sure that a first byte exists.
   if(mGame && !mGame->isServer() && stream->getMaxReadBitPosition() >= 8) {
      U8 type = stream->getBuffer()[0];
      if(type == ConnectChallengeRequest || type == ConnectRequest)
         return;
   }
   NetInterface::handlePacket(address, stream);
}

void GameNetInterface::handleUnconnectedPacket(const Address &address, U8 packetType, BitStream *stream)
{
   if(!mGame)
      return;
   const bool server = mGame->isServer();
   // A discovery type meant for the other role ends here and does not reach the game.
   switch(packetType) {
   case Ping:
      if(server)
         answerPing(address, stream);
      return;
   case PingResponse:
      if(!server)
         readPingResponse(address, stream);
      return;
   case Query:
      if(server)
         answerQuery(address, stream);
      return;
   case QueryResponse:
      if(!server)
         readQueryResponse(address, stream);
      return;
   default: mGame->handleUnconnectedPacket(address, packetType, stream);
   }
}

void GameNetInterface::answerPing(const Address &address, BitStream *stream)
{
   Nonce nonce;
   U32 version;
   if(readNonceAndWord(stream, nonce, version) && version == ProtocolVersion)
      sendNonceAndWord(address, PingResponse, nonce, computeIdentityToken(address, nonce));
}

void GameNetInterface::answerQuery(const Address &address, BitStream *stream)
{
   Nonce nonce;
   U32 token;
   // The token is recomputed, not looked up, so the query must come from the same address and port
   // as the ping, with the same nonce. A restarted server draws a new secret and ignores earlier
   // tokens.
   if(!readNonceAndWord(stream, nonce, token) || token != computeIdentityToken(address, nonce))
      return;

   GameSettings *settings = mGame->getSettings();
   PacketStream out;
   out.write(U8(QueryResponse));
   nonce.write(&out);
   // Field order and widths must match readQueryResponse. Without settings the texts go out empty,
   // the player limit as 0 and the password flag as false.
   out.writeString(settings ? settings->getHostName().c_str() : "");
   out.writeString(settings ? settings->getHostDescr().c_str() : "");
   out.write(U32(mGame->getPlayerCount()));
   out.write(U32(settings ? settings->getMaxPlayers() : 0));
   out.write(U32(mGame->getRobotCount()));
   out.writeFlag(getServerGameHost(mGame)->isDedicated());
   out.writeFlag(mGame->isTestServer());
   out.writeFlag(settings && !settings->getServerPassword().empty());
   sendto(address, &out);
}

void GameNetInterface::readPingResponse(const Address &address, BitStream *stream)
{
   Nonce nonce;
   U32 token;
   if(readNonceAndWord(stream, nonce, token) && mLanListener)
      mLanListener->gotPingResponse(address, nonce, token);
}

void GameNetInterface::readQueryResponse(const Address &address, BitStream *stream)
{
   Nonce nonce;
   nonce.read(stream);
   char name[BitStream::StringBufferSize];
   char description[BitStream::StringBufferSize];
   stream->readString(name);
   stream->readString(description);
   U32 players = 0, maxPlayers = 0, robots = 0;
   stream->read(&players);
   stream->read(&maxPlayers);
   stream->read(&robots);
   bool dedicated = stream->readFlag();
   bool test = stream->readFlag();
   bool password = stream->readFlag();
   // Validity is tested once, after all the reads, so a truncated datagram is dropped whole before
   // the listener sees any of it.
   if(!stream->isValid() || !mLanListener)
      return;
   mLanListener->gotQueryResponse(address, nonce, name, description, players, maxPlayers, robots, dedicated, test,
                                  password);
}

}  // namespace Orv
