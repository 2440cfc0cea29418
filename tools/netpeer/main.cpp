// plaxor-netpeer: one end of a library connection, for tests and for trying the protocol by hand.
//
//   plaxor-netpeer server ADDRESS [options]           accepts connections until stopped
//   plaxor-netpeer client ADDRESS [SECONDS] [options] connects, exchanges packets for SECONDS
//                                                     (default 3), then disconnects
// Options: --ping-timeout MS --ping-retries N (the keep-alive schedule of every connection).
// ADDRESS takes the library's address forms ("IP:127.0.0.1:28000", "localhost:28000", ...).
// Everything is logged to standard output.
#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/NetConnection.h"
#include "net/NetInterface.h"
#include "net/platform/Platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Wexor;

namespace {

// The option loop in main overwrites this and the retry count before a connection can exist;
// onConnected then copies both into each connection, so accepted and initiated ones get the same
// schedule.
U32 gPingTimeout = NetConnection::DefaultPingTimeout;
U32 gPingRetries = NetConnection::DefaultPingRetryCount;
// The handler does nothing but set this flag, which is why it has a type that is fit for signal
// handlers; logging and disconnecting stay in the run loops, which test it once per pass.
volatile std::sig_atomic_t gStop = 0;

const U32 ClientDoneReason = 4;

void onSignal(int)
{
   gStop = 1;
}

/// Sends a counter in every packet and reports what happens to the connection.
class PeerConnection : public NetConnection {
public:
   U32 sent = 0;
   U32 received = 0;
   U32 lastValue = 0;
   // Stays true after the connection ends, so runClient can still tell a lost connection from one
   // that never came up.
   bool connected = false;
   // Set on both a failed connect and an ended connection; it is what lets runClient leave its
   // loop without a signal or the time limit.
   bool finished = false;
   U32 endReason = 0;

   void onConnected() override
   {
      NetConnection::onConnected();
      connected = true;
      setPingTimeouts(gPingTimeout, gPingRetries);
      if(isInitiator())
         logMessageAll("Connected to %s", getNetAddressString().c_str());
      else
         logMessageAll("Accepted connection from %s", getNetAddressString().c_str());
   }
   void onConnectionEnded(U32 reason, const char *text) override
   {
      finished = true;
      endReason = reason;
      logMessageAll("Connection %s ended: reason %u (%s); %u packets sent, %u received",
                    getNetAddressString().c_str(), reason, text, sent, received);
   }
   void onConnectFailed(U32 reason, const char *text) override
   {
      finished = true;
      endReason = reason;
      logMessageAll("Connect to %s failed: reason %u (%s)", getNetAddressString().c_str(), reason, text);
   }
   bool isDataToTransmit() override { return true; }
   void writePacket(BitStream *stream, PacketRecord *record) override
   {
      // The base class data goes first and the counter after it. readPacket must mirror this order
      // and the 32-bit width, or both ends lose their place in the stream.
      NetConnection::writePacket(stream, record);
      stream->writeInt(++sent, 32);
   }
   void readPacket(BitStream *stream) override
   {
      NetConnection::readPacket(stream);
      // Holds the sender's count, not ours: if the second of three packets is lost, this ends at 3
      // while received ends at 2.
      lastValue = stream->readInt(32);
      received++;
   }

   WEXOR_DECLARE_CLASS(PeerConnection)
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(PeerConnection, true);

namespace {

int usage()
{
   fprintf(stderr, "usage: plaxor-netpeer server ADDRESS [--ping-timeout MS] [--ping-retries N]\n"
                   "       plaxor-netpeer client ADDRESS [SECONDS] [--ping-timeout MS] [--ping-retries N]\n");
   return 2;
}

void tick(NetInterface &netInterface)
{
   netInterface.receivePackets();
   netInterface.serviceConnections();
   // Keeps the polling loops from spinning, and limits how finely they can time reports, the
   // disconnect and a stop request.
   sleepMilliseconds(5);
}

int runServer(const Address &address)
{
   NetInterface netInterface(address);
   if(!netInterface.getSocket().isValid()) {
      logMessageAll("Could not open %s", address.toString().c_str());
      return 1;
   }
   logMessageAll("Server listening on %s", netInterface.getSocket().getBoundAddress().toString().c_str());
   U32 lastReport = getRealMilliseconds();
   while(!gStop) {
      tick(netInterface);
      U32 now = getRealMilliseconds();
      // Unsigned subtraction stays correct when the millisecond clock wraps: from 4294967000 to
      // 704 gives 1000, so the report is due.
      if(now - lastReport >= 1000) {
         lastReport = now;
         for(const RefPtr<NetConnection> &c : netInterface.getConnectionList()) {
            // The cast is unchecked and holds only while every connection on this interface is a
            // PeerConnection.
            PeerConnection *p = static_cast<PeerConnection *>(c.getPointer());
            logMessageAll("%s: %u packets sent, %u received", p->getNetAddressString().c_str(),
                          p->sent, p->received);
         }
      }
   }
   logMessageAll("Server stopping");
   return 0;
}

int runClient(const Address &address, U32 seconds)
{
   // Port 0 lets the system pick a free local port, so several clients can run on one machine.
   NetInterface netInterface(Address(IPProtocol, Address::Any, 0));
   if(!netInterface.getSocket().isValid())
      return 1;
   // This reference keeps the object alive for the reads of its flags and counters after the
   // connection has ended.
   RefPtr<PeerConnection> connection = new PeerConnection;
   connection->connect(&netInterface, address);
   // Zero means not connected yet. The run time counts from the pass that first sees the
   // connection up, so time spent connecting is not deducted.
   U32 connectedAt = 0;
   while(!gStop && !connection->finished) {
      tick(netInterface);
      if(connection->connected && !connectedAt)
         connectedAt = getRealMilliseconds();
      if(connectedAt && getRealMilliseconds() - connectedAt >= seconds * 1000) {
         logMessageAll("Disconnecting after %u s; %u packets sent, %u received", seconds,
                       connection->sent, connection->received);
         connection->disconnect(ClientDoneReason, "Client finished");
         return 0;
      }
   }
   if(gStop && connection->connected && !connection->finished) {
      connection->disconnect(ClientDoneReason, "Client stopped");
      return 0;
   }
   // Gives 3 when an established connection ended before the client chose to leave, and 1 when
   // none was established, including a stop while still connecting.
   return connection->connected ? 3 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
   // Must come before any output. Line buffering lets a test reading through a pipe see each line
   // as it is logged.
   setvbuf(stdout, nullptr, _IOLBF, 0);
   StdoutLogConsumer out;
   out.setTypeMask(0xFFFFFFFFu & ~U32(LogConnectionProtocol | LogNetConnection));

   if(argc < 3)
      return usage();
   std::string mode = argv[1];
   Address address;
   if(!address.set(argv[2]) && !(mode == "server" && address.netNum[0] == 0 && address.port)) {
      // "IP:Any:port" parses as invalid but binds fine for a server.
      if(mode != "server") {
         fprintf(stderr, "bad address: %s\n", argv[2]);
         return 2;
      }
   }
   U32 seconds = 3;
   for(int i = 3; i < argc; i++) {
      std::string a = argv[i];
      if(a == "--ping-timeout" && i + 1 < argc)
         gPingTimeout = U32(strtoul(argv[++i], nullptr, 10));
      else if(a == "--ping-retries" && i + 1 < argc)
         gPingRetries = U32(strtoul(argv[++i], nullptr, 10));
      else if(mode == "client" && i == 3 && a[0] != '-')
         seconds = U32(strtoul(a.c_str(), nullptr, 10));
      else
         return usage();
   }

   signal(SIGINT, onSignal);
   signal(SIGTERM, onSignal);

   if(mode == "server")
      return runServer(address);
   if(mode == "client")
      return runClient(address, seconds);
   return usage();
}
