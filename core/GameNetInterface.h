// The game's network interface: bound to the game's address, it knows its game, answers the LAN
// discovery datagrams and hands the other unconnected packets that the network library does not
// handle itself to the game.
//
// LAN discovery (each datagram a type byte, then its fields in bit-stream order, unaligned):
//    Ping 8           client: nonce (64 bits), protocol version (U32, 35)
//    PingResponse 9   server: nonce (echoed), identity token (U32)
//    Query 10         client: nonce, identity token (as received)
//    QueryResponse 11 server: nonce (echoed), name, description (strings of at most 255
//                     characters), players, maximum players, robots (U32 each), dedicated, test
//                     server, password required (flags)
// A server game answers pings of version 35 and queries whose token is right; a client game hands
// the answers to its LAN listener (the server browser, core/LanListener.h) when it has one. A
// datagram for the other role, of another version or with a wrong token draws nothing.
//
// The identity token is a keyed digest (SHA-256 under a random secret of this process) over the
// nonce and the asker's address: a server needs no memory per asker, and a query answers only an
// address that received a token, so a datagram with a forged source cannot draw the long answer to
// someone else.
//
// A client game never accepts connections: connect challenges and connect requests (types 0 and 2)
// reaching it are dropped before the library sees them.
#pragma once

#include "net/NetInterface.h"
#include "net/Nonce.h"

namespace Orv {

class Game;
class LanListener;

class GameNetInterface : public Wexor::NetInterface {
public:
   enum LanPacketType : Wexor::U8 {
      Ping = 8,
      PingResponse = 9,
      Query = 10,
      QueryResponse = 11,
   };
   enum { ProtocolVersion = 35 };

   GameNetInterface(const Wexor::Address &bindAddress, Game *game);

   Game *getGame() const { return mGame; }

   /// Where the answers to this interface's pings and queries go (null drops them); the caller
   /// keeps ownership.
   void setLanListener(LanListener *listener) { mLanListener = listener; }
   LanListener *getLanListener() const { return mLanListener; }

   /// A Ping to the address (a broadcast address asks every server of the network).
   void sendPing(const Wexor::Address &address, const Wexor::Nonce &nonce);
   /// A Query with the token the server gave in its ping response.
   void sendQuery(const Wexor::Address &address, const Wexor::Nonce &nonce, Wexor::U32 token);
   /// The token of a ping from that address with that nonce.
   static Wexor::U32 computeIdentityToken(const Wexor::Address &address, const Wexor::Nonce &nonce);

   void handlePacket(const Wexor::Address &address, Wexor::BitStream *stream) override;
   /// The four discovery types (above); every other type goes to Game::handleUnconnectedPacket.
   void handleUnconnectedPacket(const Wexor::Address &address, Wexor::U8 packetType, Wexor::BitStream *stream) override;

private:
   void sendNonceAndWord(const Wexor::Address &address, Wexor::U8 type, const Wexor::Nonce &nonce, Wexor::U32 word);
   void answerPing(const Wexor::Address &address, Wexor::BitStream *stream);
   void answerQuery(const Wexor::Address &address, Wexor::BitStream *stream);
   void readPingResponse(const Wexor::Address &address, Wexor::BitStream *stream);
   void readQueryResponse(const Wexor::Address &address, Wexor::BitStream *stream);

   Game *mGame;
   LanListener *mLanListener = nullptr;
};

}  // namespace Orv
