// Shared pieces of the network tests: a driven clock, a log recorder, a connection class that
// counts what it sends and hears, and an interface that records and can drop datagrams.
#pragma once

#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/NetConnection.h"
#include "net/NetInterface.h"

#include <functional>
#include <string>
#include <vector>

namespace NetTest {

using namespace Wexor;

struct LogRecorder : LogConsumer {
   std::vector<std::string> lines;
   void output(const char *t) override
   {
      std::string s(t);
      if(!s.empty() && s.back() == '\n')
         s.pop_back();
      lines.push_back(s);
   }
   bool has(const std::string &line) const
   {
      for(const std::string &l : lines)
         if(l == line)
            return true;
      return false;
   }
   size_t count(const std::string &line) const
   {
      size_t n = 0;
      for(const std::string &l : lines)
         n += l == line;
      return n;
   }
   bool hasPrefix(const std::string &prefix) const
   {
      for(const std::string &l : lines)
         if(l.rfind(prefix, 0) == 0)
            return true;
      return false;
   }
   /// Index of the first line equal to text at or after from, or -1.
   int find(const std::string &text, int from = 0) const
   {
      for(size_t i = size_t(from); i < lines.size(); i++)
         if(lines[i] == text)
            return int(i);
      return -1;
   }
   int findPrefix(const std::string &prefix, int from = 0) const
   {
      for(size_t i = size_t(from); i < lines.size(); i++)
         if(lines[i].rfind(prefix, 0) == 0)
            return int(i);
      return -1;
   }
};

/// A clock the tests move by hand.
struct TestClock {
   U32 now = 100000;
   std::function<U32()> source()
   {
      return [this] { return now; };
   }
};

/// Counts callbacks and carries one U32 a packet so that data keeps flowing.
class TestConnection : public NetConnection {
public:
   bool connected = false;
   int connectedCount = 0;
   bool ended = false;
   bool failed = false;
   U32 reason = 0xFFFFFFFF;
   std::string text;
   bool sendData = true;
   U32 sent = 0;
   U32 received = 0;
   U32 delivered = 0;
   U32 dropped = 0;
   U32 refuseRequestWith = 0;

   void onConnected() override
   {
      NetConnection::onConnected();
      connected = true;
      connectedCount++;
   }
   void onConnectionEnded(U32 r, const char *t) override
   {
      ended = true;
      reason = r;
      text = t;
   }
   void onConnectFailed(U32 r, const char *t) override
   {
      failed = true;
      reason = r;
      text = t;
   }
   bool readConnectRequest(BitStream *stream, U32 &r) override
   {
      if(!NetConnection::readConnectRequest(stream, r))
         return false;
      if(refuseRequestWith) {
         r = refuseRequestWith;
         return false;
      }
      return true;
   }
   bool isDataToTransmit() override { return sendData; }
   void writePacket(BitStream *stream, PacketRecord *record) override
   {
      NetConnection::writePacket(stream, record);
      stream->writeInt(++sent, 32);
   }
   void readPacket(BitStream *stream) override
   {
      NetConnection::readPacket(stream);
      stream->readInt(32);
      received++;
   }
   void packetReceived(PacketRecord *record) override
   {
      NetConnection::packetReceived(record);
      delivered++;
   }
   void packetDropped(PacketRecord *record) override
   {
      NetConnection::packetDropped(record);
      dropped++;
   }

   WEXOR_DECLARE_CLASS(TestConnection)
};

// Each test program is one source file, so the class is registered here, once for each program
// that uses it.
WEXOR_IMPLEMENT_NETCONNECTION(TestConnection, true);

/// An interface that records the first byte of every datagram it handles and can drop some.
class TestInterface : public NetInterface {
public:
   std::vector<U8> firstBytes;
   /// Returns true to drop the datagram before it is handled.
   std::function<bool(const Address &, U8)> filter;
   /// Runs before a datagram is handled (after the filter).
   std::function<void(U8)> before;
   std::function<void(U8)> after;
   /// Returns true to drop the datagram (sees its bytes).
   std::function<bool(BitStream *)> dropPacket;
   /// May change a datagram before it is handled.
   std::function<void(BitStream *)> mutate;

   TestInterface(const Address &a, TestClock &clock) : NetInterface(a) { setTimeSource(clock.source()); refreshCurrentTime(); }

   void handlePacket(const Address &address, BitStream *stream) override
   {
      U8 first = stream->getMaxReadBitPosition() >= 8 ? stream->getBuffer()[0] : 0xFF;
      if(filter && filter(address, first))
         return;
      if(dropPacket && dropPacket(stream))
         return;
      firstBytes.push_back(first);
      if(mutate)
         mutate(stream);
      if(before)
         before(first);
      NetInterface::handlePacket(address, stream);
      if(after)
         after(first);
   }
};

/// Runs both interfaces for `steps` ticks of `stepMs` each.
inline void pump(TestClock &clock, std::vector<NetInterface *> interfaces, int steps, U32 stepMs = 10)
{
   for(int i = 0; i < steps; i++) {
      clock.now += stepMs;
      for(NetInterface *n : interfaces)
         n->receivePackets();
      for(NetInterface *n : interfaces)
         n->serviceConnections();
   }
}

/// Runs until the predicate holds or the steps are used up; true when it held.
inline bool pumpUntil(TestClock &clock, std::vector<NetInterface *> interfaces,
                      const std::function<bool()> &done, int maxSteps = 3000, U32 stepMs = 10)
{
   for(int i = 0; i < maxSteps; i++) {
      if(done())
         return true;
      pump(clock, interfaces, 1, stepMs);
   }
   return done();
}

}  // namespace NetTest
