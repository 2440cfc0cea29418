// plaxor-masterstub: a stand-in master server for tests and developers, on the game's own network
// library and with the game's own master protocol classes (same names and versions, so ids and
// widths agree).
//
//   plaxor-masterstub ADDRESS [options]
//
// ADDRESS is where it listens ("IP:127.0.0.1:0" takes a free port; the first line it prints says
// which). It accepts the master connection of servers and clients, reads their connect request
// data, and prints one JSON line on standard output for every call it receives (and for each
// connect, disconnect and its start and stop). It answers as a master would:
// - a client gets the message of the day and the authentication answer when it connects;
// - a server query is answered with the connected servers' addresses in chunks, then an empty
//   chunk;
// - lobby chat is relayed to the other players in the chat, joins and leaves announced;
// - a server's authentication request is answered with the status of the command line;
// - a high-score request is answered with a fixed table of three groups of three players;
// - an arranged-connection request is relayed to the connection at the requested address (any
//   connection: a client asked to accept answers "Not a server"), and its accept or reject back
//   to the requester; a request for an address nobody is connected from is rejected with an
//   empty reason;
// - statistics arrive reassembled from their parts and are decoded with the game's reader.
// It stops by itself after a bounded time, or on SIGINT or SIGTERM.
//
// Options:
//   -seconds N      stop after N seconds (default 60, at most 3600)
//   -motd TEXT      the message of the day (default "Welcome to the stand-in master")
//   -name TEXT      the master's name sent with it (default "Plaxor stand-in master")
//   -auth STATUS    the authentication status answered (0 confirmed, 1 refused, 2 unsure; default 0)
//   -badges N       the badges answered with it (default 0)
//   -chunk N        server addresses per answer chunk (default 64, at least 1)
//   -version0       agree only on the 25 classes of version 0, as an older master would
#include "multiplayer/MasterServerInterface.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/NetInterface.h"
#include "net/Rpc.h"
#include "net/platform/Platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Wexor;
using Orv::MasterServerInterface;
using Orv::VersionedGameStats;

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int)
{
   gStop = 1;
}

struct Options {
   U32 seconds = 60;
   std::string motd = "Welcome to the stand-in master";
   std::string masterName = "Plaxor stand-in master";
   U32 authStatus = 0;
   U32 badges = 0;
   U32 chunk = 64;
   bool version0 = false;
};
Options gOptions;

// ---- JSON output ----------------------------------------------------------------------------------

std::string quote(const std::string &text)
{
   std::string out = "\"";
   for(unsigned char c : text) {
      switch(c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
         if(c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof(b), "\\u%04x", c);
            out += b;
         } else {
            out += char(c);
         }
      }
   }
   return out + "\"";
}

/// One JSON object built field by field.
class Json {
public:
   Json &add(const char *key, const std::string &value) { return raw(key, quote(value)); }
   Json &add(const char *key, const char *value) { return raw(key, quote(value ? value : "")); }
   Json &add(const char *key, bool value) { return raw(key, value ? "true" : "false"); }
   Json &add(const char *key, U32 value) { return raw(key, std::to_string(value)); }
   Json &add(const char *key, S32 value) { return raw(key, std::to_string(value)); }
   Json &raw(const char *key, const std::string &json)
   {
      mText += (mText.empty() ? "{" : ",") + quote(key) + ":" + json;
      return *this;
   }
   std::string text() const { return mText.empty() ? "{}" : mText + "}"; }
   void print() const
   {
      std::printf("%s\n", text().c_str());
      std::fflush(stdout);
   }

private:
   std::string mText;
};

template <class List, class Item>
std::string jsonList(const List &list, Item item)
{
   std::string out = "[";
   for(U32 i = 0; i < U32(list.size()); i++)
      out += (i ? "," : "") + item(list[i]);
   return out + "]";
}

std::string bytesText(const RefPtr<ByteBuffer> &buffer)
{
   if(!buffer || buffer->getBufferSize() == 0)
      return std::string();
   return std::string(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getBufferSize());
}

std::string hexBytes(const U8 *bytes, U32 count)
{
   std::string out;
   char b[3];
   for(U32 i = 0; i < count; i++) {
      std::snprintf(b, sizeof(b), "%02x", bytes[i]);
      out += b;
   }
   return out;
}

std::string addressText(const IPAddress &address)
{
   return Address(address).toString();
}

std::string statsJson(const VersionedGameStats &v)
{
   const Orv::GameStats &g = v.gameStats;
   Json j;
   j.add("valid", v.valid).add("version", U32(v.version)).add("gameType", g.gameType).add("levelName", g.levelName);
   j.add("isOfficial", g.isOfficial).add("isTesting", g.isTesting).add("buildVersion", g.buildVersion);
   j.add("duration", g.duration).add("isTeamGame", g.isTeamGame).add("playerCount", g.playerCount);
   j.raw("teams", jsonList(g.teamStats, [](const Orv::TeamStats &t) {
      Json tj;
      tj.add("name", t.name).add("score", t.score).add("hexColor", t.hexColor);
      tj.raw("players", jsonList(t.playerStats, [](const Orv::PlayerStats &p) {
         Json pj;
         pj.add("name", p.name).add("points", p.points).add("kills", p.kills).add("deaths", p.deaths);
         pj.add("suicides", p.suicides).add("isRobot", p.isRobot).add("isAuthenticated", p.isAuthenticated);
         pj.add("teamKills", p.teamKills).add("playTime", p.playTime);
         pj.add("weapons", U32(p.weaponStats.size())).add("loadouts", U32(p.loadouts.size()));
         return pj.text();
      }));
      return tj.text();
   }));
   return j.text();
}

// ---- the master's side of one connection --------------------------------------------------------

/// The pending arranged connection of one relayed request.
struct ArrangedRequest {
   SafePtr<NetConnection> requester;
   U32 requesterId = 0;
   SafePtr<NetConnection> target;
};
std::map<U32, ArrangedRequest> gArranged;
U32 gNextArrangedId = 0;
NetInterface *gInterface = nullptr;

}  // namespace

namespace Stub {

/// Registered as "MasterServerConnection", the class the game names in its connect request.
class MasterServerConnection : public MasterServerInterface {
public:
   bool isServer = false;
   bool inChat = false;
   std::string playerName;

   std::string from() const { return getNetAddressString(); }

   Json call(const char *name) const
   {
      Json j;
      j.add("call", name).add("from", from());
      return j;
   }

   static std::vector<MasterServerConnection *> connections()
   {
      std::vector<MasterServerConnection *> result;
      for(const RefPtr<NetConnection> &c : gInterface->getConnectionList())
         if(auto *m = dynamic_cast<MasterServerConnection *>(c.getPointer()))
            if(m->isEstablished())
               result.push_back(m);
      return result;
   }

   bool readConnectRequest(BitStream *stream, U32 &reason) override
   {
      if(!MasterServerInterface::readConnectRequest(stream, reason))
         return false;
      if(gOptions.version0 && getEventClassCount() > 25)
         setEventClassCount(25);

      Json j;
      j.add("event", "connect").add("from", from());
      j.add("masterProtocol", stream->readInt(32));
      j.add("gameProtocol", stream->readInt(32));
      j.add("build", stream->readInt(32));
      isServer = stream->readFlag();
      j.add("isServer", isServer);
      char text[BitStream::StringBufferSize];
      if(isServer) {
         j.add("robots", stream->readInt(32)).add("players", stream->readInt(32));
         j.add("maxPlayers", stream->readInt(32)).add("infoFlags", stream->readInt(32));
         for(const char *key : {"levelName", "gameType", "hostName", "description"}) {
            stream->readString(text);
            j.add(key, text);
         }
      } else {
         stream->readString(text);
         j.add("joystick", text);
         stream->readString(text);
         playerName = text;
         j.add("playerName", playerName);
         stream->readString(text);
         j.add("passwordLength", U32(std::strlen(text)));   // never printed itself
         U8 id[8] = {};
         stream->readBits(64, id);
         j.add("clientId", hexBytes(id, 8));
      }
      j.add("eventClasses", getEventClassCount()).add("eventClassBits", getEventClassBitSize());
      if(!stream->isValid()) {
         j.add("error", "connect request cut short");
         j.print();
         reason = 12;
         return false;
      }
      j.print();
      return true;
   }

   void onConnected() override
   {
      MasterServerInterface::onConnected();
      Json j;
      j.add("event", "connected").add("from", from()).add("isServer", isServer).print();
      if(!isServer) {
         m2cSetMOTD(gOptions.masterName.c_str(), gOptions.motd.c_str());
         m2cSetAuthenticated(gOptions.authStatus, gOptions.badges, playerName.c_str());
      }
   }

   void onConnectionEnded(U32 reason, const char *text) override
   {
      MasterServerInterface::onConnectionEnded(reason, text);
      Json j;
      j.add("event", "disconnected").add("from", from()).add("reason", reason).add("text", text).print();
      leaveChat();
   }

   void leaveChat()
   {
      if(!inChat)
         return;
      inChat = false;
      for(MasterServerConnection *other : connections())
         if(other != this && other->inChat)
            other->m2cPlayerLeftGlobalChat(StringTableEntry(playerName.c_str()));
   }

   // ---- calls from clients -----------------------------------------------------------------------

   void c2mQueryServers_receive(U32 queryId) override
   {
      call("c2mQueryServers").add("queryId", queryId).print();
      Vector<IPAddress> chunk;
      for(MasterServerConnection *c : connections()) {
         if(!c->isServer)
            continue;
         chunk.push_back(c->getNetAddress().toIPAddress());
         if(chunk.size() >= gOptions.chunk) {
            m2cQueryServersResponse(queryId, chunk);
            chunk.clear();
         }
      }
      if(chunk.size())
         m2cQueryServersResponse(queryId, chunk);
      m2cQueryServersResponse(queryId, Vector<IPAddress>());
   }

   void c2mJoinGlobalChat_receive() override
   {
      call("c2mJoinGlobalChat").print();
      if(inChat)
         return;
      Vector<StringTableEntry> names;
      for(MasterServerConnection *other : connections()) {
         if(other == this || !other->inChat)
            continue;
         names.push_back(StringTableEntry(other->playerName.c_str()));
         other->m2cPlayerJoinedGlobalChat(StringTableEntry(playerName.c_str()));
      }
      inChat = true;
      m2cPlayersInGlobalChat(names);
   }

   void c2mLeaveGlobalChat_receive() override
   {
      call("c2mLeaveGlobalChat").print();
      leaveChat();
   }

   void c2mSendChat_receive(const StringPtr &message) override
   {
      call("c2mSendChat").add("message", message.getString()).print();
      for(MasterServerConnection *other : connections())
         if(other != this && other->inChat)
            other->m2cSendChat(StringTableEntry(playerName.c_str()), false, message);
   }

   void c2mRequestArrangedConnection_receive(U32 requestId, const IPAddress &serverAddress,
                                             const IPAddress &internalAddress, const ByteBufferPtr &connectData) override
   {
      call("c2mRequestArrangedConnection")
         .add("requestId", requestId)
         .add("serverAddress", addressText(serverAddress))
         .add("internalAddress", addressText(internalAddress))
         .add("connectData", hexBytes(connectData ? connectData->getBuffer() : nullptr,
                                      connectData ? connectData->getBufferSize() : 0))
         .print();
      Address wanted(serverAddress);
      for(MasterServerConnection *target : connections()) {
         if(target == this || target->getNetAddress() != wanted)
            continue;
         U32 id = ++gNextArrangedId;
         gArranged[id] = {this, requestId, target};
         Vector<IPAddress> candidates;
         candidates.push_back(getNetAddress().toIPAddress());
         candidates.push_back(internalAddress);
         target->m2sClientRequestedArrangedConnection(id, candidates, connectData);
         return;
      }
      m2cArrangedConnectionRejected(requestId, new ByteBuffer());
   }

   /// The fixture table: three groups of three players.
   void c2mRequestHighScores_receive() override
   {
      call("c2mRequestHighScores").print();
      Vector<StringTableEntry> titles;
      for(const char *title : {"Official Wins Last Week", "Official Wins This Week, So Far", "Games Played Last Week"})
         titles.push_back(StringTableEntry(title));
      Vector<std::string> names, scores;
      const char *players[] = {"Ace", "Bishop", "Comet", "Dart", "Ember", "Flux", "Gale", "Halo", "Ion"};
      const char *points[] = {"42", "17", "9", "12", "8", "3", "120", "77", "5"};
      for(int i = 0; i < 9; i++) {
         names.push_back(players[i]);
         scores.push_back(points[i]);
      }
      m2cSendHighScores(titles, names, scores);
   }

   // ---- calls from servers ---------------------------------------------------------------------

   /// The requester of a relayed arranged connection that this connection answers, or null.
   MasterServerConnection *takeRequester(U32 id, U32 *requesterId)
   {
      auto it = gArranged.find(id);
      if(it == gArranged.end() || it->second.target.getPointer() != this)
         return nullptr;
      auto *requester = dynamic_cast<MasterServerConnection *>(it->second.requester.getPointer());
      *requesterId = it->second.requesterId;
      gArranged.erase(it);
      return requester && requester->isEstablished() ? requester : nullptr;
   }

   void s2mAcceptArrangedConnection_receive(U32 requestId, const IPAddress &internalAddress,
                                            const ByteBufferPtr &connectionData) override
   {
      call("s2mAcceptArrangedConnection")
         .add("requestId", requestId)
         .add("internalAddress", addressText(internalAddress))
         .add("dataLength", U32(connectionData ? connectionData->getBufferSize() : 0))
         .print();
      U32 requesterId = 0;
      if(MasterServerConnection *requester = takeRequester(requestId, &requesterId)) {
         Vector<IPAddress> candidates;
         candidates.push_back(getNetAddress().toIPAddress());
         candidates.push_back(internalAddress);
         requester->m2cArrangedConnectionAccepted(requesterId, candidates, connectionData);
      }
   }

   void s2mRejectArrangedConnection_receive(U32 requestId, const ByteBufferPtr &reason) override
   {
      call("s2mRejectArrangedConnection").add("requestId", requestId).add("reason", bytesText(reason)).print();
      U32 requesterId = 0;
      if(MasterServerConnection *requester = takeRequester(requestId, &requesterId))
         requester->m2cArrangedConnectionRejected(requesterId, reason);
   }

   void s2mUpdateServerStatus_receive(const StringTableEntry &levelName, const StringTableEntry &gameTypeName,
                                      U32 robots, U32 players, U32 maxPlayers, U32 infoFlags) override
   {
      call("s2mUpdateServerStatus")
         .add("levelName", levelName.getString())
         .add("gameType", gameTypeName.getString())
         .add("robots", robots)
         .add("players", players)
         .add("maxPlayers", maxPlayers)
         .add("infoFlags", infoFlags)
         .print();
   }

   void s2mRequestAuthentication_receive(const Vector<U8> &clientId, const StringTableEntry &name) override
   {
      std::vector<U8> id(clientId.begin(), clientId.end());
      call("s2mRequestAuthentication")
         .add("clientId", hexBytes(id.data(), U32(id.size())))
         .add("name", name.getString())
         .print();
      m2sSetAuthenticated(clientId, name, gOptions.authStatus, gOptions.badges);
   }

   void s2mSendStatistics_receive(const VersionedGameStats &stats) override
   {
      call("s2mSendStatistics").raw("stats", statsJson(stats)).print();
   }

   void s2mAcheivementAchieved_receive(U8 achievementId, const StringTableEntry &playerName) override
   {
      call("s2mAcheivementAchieved").add("achievement", U32(achievementId)).add("player", playerName.getString()).print();
   }

   void s2mSendLevelInfo_receive(const std::string &levelHash, const std::string &levelName,
                                 const std::string &creator, const StringTableEntry &gameType, bool hasLevelGenerator,
                                 U8 teamCount, S32 winningScore, S32 gameLengthSeconds) override
   {
      call("s2mSendLevelInfo")
         .add("hash", levelHash)
         .add("levelName", levelName)
         .add("creator", creator)
         .add("gameType", gameType.getString())
         .add("hasLevelGenerator", hasLevelGenerator)
         .add("teamCount", U32(teamCount))
         .add("winningScore", winningScore)
         .add("gameLength", gameLengthSeconds)
         .print();
   }

   void s2mChangeName_receive(const StringTableEntry &newName) override
   {
      call("s2mChangeName").add("name", newName.getString()).print();
   }

   void s2mServerDescription_receive(const StringTableEntry &newDescription) override
   {
      call("s2mServerDescription").add("description", newDescription.getString()).print();
   }

   WEXOR_DECLARE_CLASS(MasterServerConnection)
};

WEXOR_IMPLEMENT_NETCONNECTION(MasterServerConnection, true)

}  // namespace Stub

namespace {

void printClassListing(const Address &bound)
{
   NetClassRep::initialize();
   U32 count = NetClassRep::getNetClassCount(MasterGroup, EventType);
   std::string classes = "[";
   for(U32 id = 0; id < count; id++) {
      NetClassRep *rep = NetClassRep::getClass(MasterGroup, EventType, id);
      Json c;
      c.add("id", id).add("name", rep->getClassName()).add("version", rep->getClassVersion());
      classes += (id ? "," : "") + c.text();
   }
   classes += "]";
   Json j;
   j.add("event", "listening").add("address", bound.toString()).add("port", U32(bound.port));
   j.add("eventClasses", count).add("eventClassBits", NetClassRep::getNetClassBitSize(MasterGroup, EventType));
   j.raw("classes", classes).print();
}

bool parseNumber(const char *text, U32 *value)
{
   char *end = nullptr;
   unsigned long v = std::strtoul(text, &end, 10);
   if(!*text || *end || v > 0xFFFFFFFFul)
      return false;
   *value = U32(v);
   return true;
}

int usage()
{
   std::fprintf(stderr, "usage: plaxor-masterstub ADDRESS [-seconds N] [-motd TEXT] [-name TEXT] [-auth STATUS]\n"
                        "                          [-badges N] [-chunk N] [-version0]\n");
   return 2;
}

}  // namespace

int main(int argc, char **argv)
{
   if(argc < 2)
      return usage();
   Address bindAddress(argv[1]);
   if(!bindAddress.isValid()) {
      std::fprintf(stderr, "plaxor-masterstub: not an address: %s\n", argv[1]);
      return usage();
   }
   for(int i = 2; i < argc; i++) {
      std::string option = argv[i];
      bool hasValue = i + 1 < argc;
      if(option == "-version0") {
         gOptions.version0 = true;
      } else if(option == "-motd" && hasValue) {
         gOptions.motd = argv[++i];
      } else if(option == "-name" && hasValue) {
         gOptions.masterName = argv[++i];
      } else if(option == "-seconds" && hasValue && parseNumber(argv[i + 1], &gOptions.seconds) &&
                gOptions.seconds <= 3600) {
         i++;
      } else if(option == "-auth" && hasValue && parseNumber(argv[i + 1], &gOptions.authStatus) &&
                gOptions.authStatus <= MasterServerInterface::AuthStatusMax) {
         i++;
      } else if(option == "-badges" && hasValue && parseNumber(argv[i + 1], &gOptions.badges)) {
         i++;
      } else if(option == "-chunk" && hasValue && parseNumber(argv[i + 1], &gOptions.chunk) && gOptions.chunk >= 1) {
         i++;
      } else {
         std::fprintf(stderr, "plaxor-masterstub: bad option or value: %s\n", option.c_str());
         return usage();
      }
   }

   std::signal(SIGINT, onSignal);
   std::signal(SIGTERM, onSignal);

   RefPtr<NetInterface> netInterface = new NetInterface(bindAddress);
   gInterface = netInterface.getPointer();
   Address bound = netInterface->getBoundAddress();
   if(bound.port == 0) {
      std::fprintf(stderr, "plaxor-masterstub: cannot listen on %s\n", argv[1]);
      return 1;
   }
   printClassListing(bound);

   const U32 start = getRealMilliseconds();
   while(!gStop && getRealMilliseconds() - start < gOptions.seconds * 1000) {
      netInterface->receivePackets();
      netInterface->serviceConnections();
      sleepMilliseconds(5);
   }
   Json j;
   j.add("event", "stopped").add("reason", gStop ? "signal" : "time").print();
   gInterface = nullptr;
   return 0;
}
