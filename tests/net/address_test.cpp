#include "net/Address.h"
#include "net/Log.h"
#include "net/platform/Socket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexor;

namespace {
struct CaptureConsumer : LogConsumer {
   std::vector<std::string> lines;
   void output(const char *t) override { lines.push_back(t); }
   bool has(const std::string &line) const
   {
      for(const std::string &l : lines)
         if(l == line + "\n")
            return true;
      return false;
   }
};

struct ParseCase {
   const char *text;
   bool valid;
   U16 transport;
   const char *printed;  // nullptr: not compared
};
}  // namespace

TEST(Address, ParseAndPrintTable)
{
   const ParseCase cases[] = {
      {"localhost:28000", true, IPProtocol, "IP:127.0.0.1:28000"},
      {"IP:localhost:28000", true, IPProtocol, "IP:127.0.0.1:28000"},
      {"ip:BROADCAST:28000", true, IPProtocol, "IP:Broadcast:28000"},
      {"any:28000", false, IPProtocol, "IP:Any:28000"},
      {"Any", false, IPProtocol, "IP:Any:0"},
      {"10.1.2.3", true, IPProtocol, "IP:10.1.2.3:0"},
      {"192.168.0.200:65535", true, IPProtocol, "IP:192.168.0.200:65535"},
      {"tcp:1.2.3.4:80", true, TCPProtocol, "TCP:1.2.3.4:80"},
      {"ipx:broadcast", true, IPXProtocol, "IPX:FFFFFFFF:FFFFFFFFFFFF:0"},
      {"IPX:Broadcast:1234", true, IPXProtocol, "IPX:FFFFFFFF:FFFFFFFFFFFF:1234"},
      {"ipx:0a0b0c0d:010203040506:99", true, IPXProtocol, "IPX:0A0B0C0D:010203040506:99"},
      {"ipx:0a0b0c0d:010203040506", true, IPXProtocol, "IPX:0A0B0C0D:010203040506:0"},
      {"ipx:nonsense", false, IPXProtocol, nullptr},
      {"", false, IPProtocol, nullptr},
      // A port is digits up to 65535: no wrap, no trailing text.
      {"127.0.0.1:65536", false, IPProtocol, nullptr},
      {"127.0.0.1:99999", false, IPProtocol, nullptr},
      {"127.0.0.1:28000x", false, IPProtocol, nullptr},
      {"127.0.0.1:-1", false, IPProtocol, nullptr},
      {"127.0.0.1:", true, IPProtocol, "IP:127.0.0.1:0"},
   };
   for(const ParseCase &c : cases) {
      SCOPED_TRACE(c.text);
      Address a;
      EXPECT_EQ(a.set(c.text), c.valid);
      EXPECT_EQ(a.isValid(), c.valid);
      if(c.text[0]) {
         EXPECT_EQ(a.transport, c.transport);
      }
      if(c.printed) {
         EXPECT_EQ(a.toString(), c.printed);
      }
   }

   std::string tooLong = "ip:" + std::string(256, 'a');
   EXPECT_FALSE(Address().set(tooLong));
}

TEST(Address, ParseTellsTheUnspecifiedHostFromTextThatDoesNotRead)
{
   struct Case {
      const char *text;
      bool parses;
      const char *printed;
   };
   const Case cases[] = {
      {"IP:Any:28000", true, "IP:Any:28000"},
      {"any", true, "IP:Any:0"},
      {"127.0.0.1:28001", true, "IP:127.0.0.1:28001"},
      {"IP:Any:99999", false, nullptr},
      {"IP:Any:port", false, nullptr},
      {"", false, nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      Address a;
      EXPECT_EQ(a.parse(c.text), c.parses);
      if(c.printed) {
         EXPECT_EQ(a.toString(), c.printed);
      }
   }
}

// Host names other than the few the parser knows go to the system's resolver; a machine without
// one (no hosts file, no name service) skips this.
TEST(Address, HostNamesGoThroughTheSystemResolver)
{
   U32 netNum = 0;
   if(!resolveHostName("localhost", &netNum))
      GTEST_SKIP() << "no name resolver on this machine";
   EXPECT_EQ(netNum >> 24, 127u);
   EXPECT_FALSE(Address().set("no-such-host.invalid:5"));
   EXPECT_TRUE(resolveHostName("10.1.2.3", &netNum));  // a dotted quad needs no resolver
   EXPECT_EQ(netNum, 0x0A010203u);
}

TEST(Address, IpxWordsAndNamedAddresses)
{
   Address a("ipx:0a0b0c0d:010203040506:7");
   EXPECT_EQ(a.netNum[0], 0x0A0B0C0Du);
   EXPECT_EQ(a.netNum[1], 0x01020304u);
   EXPECT_EQ(a.netNum[2], 0x0506u);

   Address lo(IPProtocol, Address::Localhost, 5);
   EXPECT_EQ(lo.netNum[0], 0x7F000001u);
   EXPECT_TRUE(lo.isValid());
   EXPECT_EQ(lo.toString(), "IP:127.0.0.1:5");
   Address ipxb(IPXProtocol, Address::Localhost, 5);
   EXPECT_EQ(ipxb.netNum[3], 0xFFFFFFFFu);
}

TEST(Address, ToStringResultsAreIndependent)
{
   Address a("1.2.3.4:5"), b("5.6.7.8:9");
   std::string sa = a.toString();
   std::string sb = b.toString();
   EXPECT_EQ(sa, "IP:1.2.3.4:5");
   EXPECT_EQ(sb, "IP:5.6.7.8:9");
}

TEST(Address, EqualityHostAndPackedForm)
{
   Address a("1.2.3.4:5"), b("1.2.3.4:6");
   EXPECT_FALSE(a == b);
   EXPECT_TRUE(a.sameHostAs(b));
   Address invalidCopy = a;
   invalidCopy.valid = false;
   EXPECT_TRUE(a == invalidCopy);  // the valid flag is not compared

   IPAddress p = a.toIPAddress();
   EXPECT_EQ(p.netNum, 0x01020304u);
   EXPECT_EQ(p.port, 5);
   Address back(p);
   EXPECT_TRUE(back == a);
   EXPECT_FALSE(Address(IPAddress{0, 5}).isValid());
   // ((((port ^ (w1 << 8)) << 3) ^ w2) << 5) ^ (w1 >> 16) ^ w0
   EXPECT_EQ(a.hash(), ((5u << 3) << 5) ^ 0x01020304u);
}

TEST(Socket, NextPowerOfTwo)
{
   EXPECT_EQ(nextPowerOfTwo(1), 1u);
   EXPECT_EQ(nextPowerOfTwo(5), 8u);
   EXPECT_EQ(nextPowerOfTwo(8), 8u);
   EXPECT_EQ(nextPowerOfTwo(1000), 1024u);
}

TEST(Socket, BindLoopbackLogsSetupAndExchangesDatagrams)
{
   CaptureConsumer log;
   Socket s(Address("127.0.0.1:0"), 32768, 16384, true, true);
   ASSERT_TRUE(s.isValid());
   Address bound = s.getBoundAddress();
   EXPECT_EQ(bound.netNum[0], 0x7F000001u);
   EXPECT_NE(bound.port, 0);
   EXPECT_TRUE(log.has("UDP socket created - bound to address: " + bound.toString()));
   EXPECT_TRUE(log.has("UDP socket receive buffer size set to 16384."));
   EXPECT_TRUE(log.has("UDP socket send buffer size set to 32768."));
   EXPECT_TRUE(log.has("UDP socket non-blocking IO set.  Socket initialized."));

   U8 buf[1500];
   U32 len = 0;
   Address from;
   EXPECT_EQ(s.recvfrom(&from, buf, sizeof(buf), &len), SocketResult::WouldBlock);

   Socket t(Address("127.0.0.1:0"));
   const U8 msg[] = {9, 8, 7};
   EXPECT_EQ(t.sendto(bound, msg, 3), SocketResult::Ok);
   SocketResult r = SocketResult::WouldBlock;
   for(int i = 0; i < 1000 && r == SocketResult::WouldBlock; i++)
      r = s.recvfrom(&from, buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   EXPECT_EQ(len, 3u);
   EXPECT_EQ(buf[2], 7);
   EXPECT_TRUE(from == t.getBoundAddress());

   EXPECT_EQ(s.sendto(Address("ipx:broadcast:5"), msg, 3), SocketResult::WrongTransport);
}

TEST(Socket, FailuresLeaveAnInvalidSocket)
{
   CaptureConsumer log;
   Socket ipx(Address("ipx:broadcast:5"));
   EXPECT_FALSE(ipx.isValid());
   EXPECT_TRUE(log.has("Error prevented successful initialization of IPX socket."));

   Socket first(Address("127.0.0.1:0"));
   Socket second(first.getBoundAddress());  // the port is taken
   EXPECT_FALSE(second.isValid());
   EXPECT_TRUE(log.has("Error prevented successful initialization of UDP socket."));
   U8 buf[16];
   U32 len;
   Address from;
   EXPECT_EQ(second.recvfrom(&from, buf, sizeof(buf), &len), SocketResult::WouldBlock);
   EXPECT_EQ(second.sendto(Address("127.0.0.1:1"), buf, 1), SocketResult::Failed);

   Address weird;
   weird.transport = 7;
   Socket bad(weird);
   EXPECT_FALSE(bad.isValid());
   EXPECT_TRUE(log.has("Attempted to create a socket bound to an invalid transport."));
}

TEST(Socket, InterfaceListSkipsAnyAndLoopback)
{
   std::vector<Address> list;
   getInterfaceAddresses(list);
   for(const Address &a : list) {
      EXPECT_NE(a.netNum[0], 0u);
      EXPECT_NE(a.netNum[0], 0x7F000001u);
      EXPECT_EQ(a.port, 0);
   }
}

TEST(Socket, BroadcastPermissionFollowsTheFlag)
{
   Socket allowed(Address("IP:Any:0"), 32768, 32768, true, true);
   Socket refused(Address("IP:Any:0"), 32768, 32768, false, true);
   ASSERT_TRUE(allowed.isValid());
   ASSERT_TRUE(refused.isValid());
   Socket listener(Address("IP:Any:0"));
   // The loopback network's broadcast address keeps the datagram on this machine.
   Address target("127.255.255.255");
   target.port = listener.getBoundAddress().port;
   const U8 msg[] = {11};
   // Without permission the system refuses a broadcast outright.
   EXPECT_EQ(refused.sendto(target, msg, 1), SocketResult::Failed);
   SocketResult r = allowed.sendto(target, msg, 1);
   if(r != SocketResult::Ok)
      GTEST_SKIP() << "no loopback broadcast route on this machine";
   U8 buf[16];
   U32 len = 0;
   Address from;
   SocketResult got = SocketResult::WouldBlock;
   for(int i = 0; i < 20000 && got != SocketResult::Ok; i++)
      got = listener.recvfrom(&from, buf, sizeof(buf), &len);
   if(got != SocketResult::Ok)
      GTEST_SKIP() << "broadcast not delivered back to this machine";
   EXPECT_EQ(buf[0], 11);
}
