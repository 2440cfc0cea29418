/*
 * Checks how address text is parsed, printed, compared and packed, then sends real datagrams
 * between UDP sockets on this machine. The address tests are mostly tables whose rows run through
 * one loop. The socket tests bind to port 0, read back the address the system gave and send to it,
 * so no fixed port is needed. Receiving does not block, so a test that expects a datagram polls a
 * bounded number of times. A log capture declared before the sockets records their setup messages.
 * The batch calls are held to what the single calls answer for the same datagrams.
 */
#include "net/Address.h"
#include "net/Log.h"
#include "net/platform/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Wexor;

namespace {
// Keeps every logged text as it came, trailing newline included. Tests declare it ahead of the
// sockets so that it already exists when their constructors log.
struct CaptureConsumer : LogConsumer {
   std::vector<std::string> lines;
   void output(const char *t) override { lines.push_back(t); }
   bool has(const std::string &line) const
   {
      // The stored text ends in a newline, so one is added here and callers pass the bare line.
      // The match is on the whole line, not on a part.
      for(const std::string &l : lines)
         if(l == line + "\n")
            return true;
      return false;
   }
};

// One row of the parse table. The valid field is the expected answer of both set() and isValid(),
// and the transport is compared only for text that is not empty.
struct ParseCase {
   const char *text;
   bool valid;
   U16 transport;
   const char *printed;  // nullptr: not compared
};
}  // namespace

TEST(Address, ParseAndPrintTable)
{
   // The "any" rows print a full address although set() answers false: the text is understood, but
   // an unspecified host does not count as valid. A missing port reads as 0, and so does a colon
   // with nothing after it.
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
      // For empty text only the two validity answers are pinned, not the transport.
      if(c.text[0]) {
         EXPECT_EQ(a.transport, c.transport);
      }
      if(c.printed) {
         EXPECT_EQ(a.toString(), c.printed);
      }
   }

   // A host name of 256 characters must be refused, not cut to some shorter name or written past a
   // buffer.
   std::string tooLong = "ip:" + std::string(256, 'a');
   EXPECT_FALSE(Address().set(tooLong));
}

// parse() answers whether the text could be read, while set() answers whether the result is a
// usable host. So "any" passes here, though set() gives false for it in the table above. Text with
// a bad port fails both.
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
   // The number is in host order with the first part of the quad in the top byte, so 127.x.y.z
   // shifted right by 24 leaves 127.
   EXPECT_EQ(netNum >> 24, 127u);
   // The .invalid top-level domain is reserved and has no hosts, so this lookup has to fail.
   EXPECT_FALSE(Address().set("no-such-host.invalid:5"));
   EXPECT_TRUE(resolveHostName("10.1.2.3", &netNum));  // a dotted quad needs no resolver
   EXPECT_EQ(netNum, 0x0A010203u);
}

TEST(Address, IpxWordsAndNamedAddresses)
{
   // The network number fills the first word. The six node bytes follow: 01020304 in the second
   // word and 0506 in the low half of the third.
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

// Two addresses are equal when transport numbers and port agree, while sameHostAs() leaves the
// port out. In the hash check the second and third words are 0, so only port and first word count:
// 5 shifted left by 8 is 0x500, and with 0x01020304 that gives 0x01020604.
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
   // Host number 0 is the unspecified host, so an address built from it is not valid even with a
   // port.
   EXPECT_FALSE(Address(IPAddress{0, 5}).isValid());
   // ((((port ^ (w1 << 8)) << 3) ^ w2) << 5) ^ (w1 >> 16) ^ w0
   EXPECT_EQ(a.hash(), ((5u << 3) << 5) ^ 0x01020304u);
}

TEST(Socket, NextPowerOfTwo)
{
   // A value that is already a power of two comes back unchanged, 8 as 8, and others go up to the
   // next one, 5 to 8.
   EXPECT_EQ(nextPowerOfTwo(1), 1u);
   EXPECT_EQ(nextPowerOfTwo(5), 8u);
   EXPECT_EQ(nextPowerOfTwo(8), 8u);
   EXPECT_EQ(nextPowerOfTwo(1000), 1024u);
}

TEST(Socket, BindLoopbackLogsSetupAndExchangesDatagrams)
{
   CaptureConsumer log;
   // The send buffer size comes before the receive size. The two differ here so that swapping them
   // would show in the log lines below. Port 0 asks the system for a free port.
   Socket s(Address("127.0.0.1:0"), 32768, 16384, true, true);
   ASSERT_TRUE(s.isValid());
   // getBoundAddress() gives the port the system chose, not the 0 that was asked for; the sends
   // below depend on that.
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
   // Nothing has been sent yet, so a non-blocking read has to return at once with WouldBlock.
   EXPECT_EQ(s.recvfrom(&from, buf, sizeof(buf), &len), SocketResult::WouldBlock);

   Socket t(Address("127.0.0.1:0"));
   const U8 msg[] = {9, 8, 7};
   EXPECT_EQ(t.sendto(bound, msg, 3), SocketResult::Ok);
   SocketResult r = SocketResult::WouldBlock;
   // A sent datagram need not be readable at once, so the read is repeated, up to 1000 times,
   // while it answers WouldBlock.
   for(int i = 0; i < 1000 && r == SocketResult::WouldBlock; i++)
      r = s.recvfrom(&from, buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   EXPECT_EQ(len, 3u);
   EXPECT_EQ(buf[2], 7);
   // The reported source must match the sender's bound address, port included, since equality
   // compares the port.
   EXPECT_TRUE(from == t.getBoundAddress());

   // An address of another transport has its own answer, distinct from a failed send.
   EXPECT_EQ(s.sendto(Address("ipx:broadcast:5"), msg, 3), SocketResult::WrongTransport);
}

TEST(Socket, FailuresLeaveAnInvalidSocket)
{
   CaptureConsumer log;
   Socket ipx(Address("ipx:broadcast:5"));
   EXPECT_FALSE(ipx.isValid());
   EXPECT_TRUE(log.has("Error prevented successful initialization of IPX socket."));

   Socket first(Address("127.0.0.1:0"));
   // The first socket stays open through the test, so its port remains held and the second bind
   // must fail.
   Socket second(first.getBoundAddress());  // the port is taken
   EXPECT_FALSE(second.isValid());
   EXPECT_TRUE(log.has("Error prevented successful initialization of UDP socket."));
   U8 buf[16];
   U32 len;
   Address from;
   // On an invalid socket a read answers as if nothing were waiting, while a send reports failure.
   // A caller that polls sees no error from the read.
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
   // A machine without any other interface may give an empty list, and then the loop checks
   // nothing.
   for(const Address &a : list) {
      EXPECT_NE(a.netNum[0], 0u);
      EXPECT_NE(a.netNum[0], 0x7F000001u);
      EXPECT_EQ(a.port, 0);
   }
}

TEST(Socket, BroadcastPermissionFollowsTheFlag)
{
   // The two sockets differ only in the fourth argument, the broadcast permission, so a different
   // answer to the same send comes from that flag.
   Socket allowed(Address("IP:Any:0"), 32768, 32768, true, true);
   Socket refused(Address("IP:Any:0"), 32768, 32768, false, true);
   ASSERT_TRUE(allowed.isValid());
   ASSERT_TRUE(refused.isValid());
   Socket listener(Address("IP:Any:0"));
   // The loopback network's broadcast address keeps the datagram on this machine.
   Address target("127.255.255.255");
   // The address text carries no port, so the listener's chosen one is filled in here.
   target.port = listener.getBoundAddress().port;
   const U8 msg[] = {11};
   // Without permission the system refuses a broadcast outright.
   EXPECT_EQ(refused.sendto(target, msg, 1), SocketResult::Failed);
   SocketResult r = allowed.sendto(target, msg, 1);
   // The refusal has been checked by now, so a machine without the route skips only the delivery
   // half.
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

namespace {
/// Every datagram waiting at the socket (tried until a long quiet spell): length and bytes.
std::vector<std::vector<U8>> drainSocket(Socket &s)
{
   std::vector<std::vector<U8>> out;
   U8 buf[1500];
   U32 len = 0;
   Address from;
   // Counts empty reads. It waits up to 2000 of them for the first datagram, and each datagram
   // sets the count to 1900, so 100 empty reads in a row after the last one end the loop.
   for(int quiet = 0; quiet < 2000;) {
      if(s.recvfrom(&from, buf, sizeof(buf), &len) == SocketResult::Ok) {
         out.emplace_back(buf, buf + len);
         quiet = 1900;
      } else
         quiet++;
   }
   return out;
}
}  // namespace

TEST(Socket, ABatchSendsEveryDatagramInOrderAndAnswersEachAsSendtoWould)
{
   // A socket without broadcast permission: the system refuses a broadcast, so one datagram of
   // the batch fails in the middle of a run; an IPX address is refused before the system.
   Socket sender(Address("127.0.0.1:0"), 32768, 32768, false, true);
   // Both receivers ask for a buffer of 1 MiB because a whole round, up to 70 datagrams of at most
   // 1400 bytes, waits unread until it is drained.
   Socket a(Address("127.0.0.1:0"), 32768, 1 << 20, true, true), b(Address("127.0.0.1:0"), 32768, 1 << 20, true, true);
   ASSERT_TRUE(sender.isValid());
   Address broadcast("127.255.255.255");
   broadcast.port = a.getBoundAddress().port;
   const Address toA = a.getBoundAddress(), toB = b.getBoundAddress(), ipx("ipx:broadcast:5");

   struct Case {
      const Address *to;
      U32 length;
   };
   // 70 datagrams: more than one system call's run, a refused one at several places (first,
   // inside a run, at a run's end, last), two foreign transports side by side, empty datagrams.
   std::vector<Case> cases;
   // Multiples of 3 go to b and the rest to a, before the overrides. Number 1 goes to a with 1 +
   // 37 = 38 bytes, and number 3 to b with 1 + 111 = 112. Numbers 0, 11, 22 and so on are empty.
   for(U32 i = 0; i < 70; i++) {
      const Address *to = i % 3 == 0 ? &toB : &toA;
      if(i == 0 || i == 17 || i == 63 || i == 69)
         to = &broadcast;
      if(i == 30 || i == 31)
         to = &ipx;
      cases.push_back({to, i % 11 == 0 ? 0 : 1 + (i * 37) % 1400});
   }
   std::vector<std::vector<U8>> payloads;
   std::vector<OutgoingDatagram> batch;
   for(size_t i = 0; i < cases.size(); i++) {
      std::vector<U8> bytes(cases[i].length);
      // Each payload starts at its own value, 7 more than the one before, so swapped or mixed-up
      // datagrams with content show in the comparison.
      for(size_t k = 0; k < bytes.size(); k++)
         bytes[k] = U8(i * 7 + k);
      payloads.push_back(bytes);
   }
   // The batch entries hold pointers into payloads, which must stay alive and unchanged through
   // both rounds of sending. An empty payload may give a null pointer with length 0.
   for(size_t i = 0; i < cases.size(); i++)
      batch.push_back({*cases[i].to, payloads[i].data(), cases[i].length});

   // What sendto answers for each, one at a time (the receivers are drained after).
   std::vector<SocketResult> expected;
   for(const OutgoingDatagram &d : batch)
      expected.push_back(sender.sendto(d.address, d.bytes, d.length));
   // Draining here keeps the two rounds apart; otherwise datagrams sent singly would be counted
   // among those of the batch.
   std::vector<std::vector<U8>> plainA = drainSocket(a), plainB = drainSocket(b);

   std::vector<SocketResult> results(batch.size(), SocketResult::Ok);
   sender.sendBatch(batch.data(), U32(batch.size()), results.data());
   std::vector<std::vector<U8>> gotA = drainSocket(a), gotB = drainSocket(b);
   for(size_t i = 0; i < batch.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(results[i], expected[i]);
   }
   // These fixed answers keep the comparison above from passing when both ways of sending fail
   // alike.
   EXPECT_EQ(expected[0], SocketResult::Failed);
   EXPECT_EQ(expected[30], SocketResult::WrongTransport);
   EXPECT_EQ(expected[1], SocketResult::Ok);
   EXPECT_EQ(gotA, plainA);
   EXPECT_EQ(gotB, plainB);
   size_t wantA = 0, wantB = 0;
   // Destinations are counted by pointer. Of the 24 multiples of 3, four were redirected, which
   // leaves 20 for b; of the other 46, two were, which leaves 44 for a.
   for(size_t i = 0; i < cases.size(); i++)
      wantA += cases[i].to == &toA, wantB += cases[i].to == &toB;
   EXPECT_EQ(gotA.size(), wantA);
   EXPECT_EQ(gotB.size(), wantB);

   // A socket that could not be set up fails every datagram, a foreign transport still first.
   Socket taken(toA);
   ASSERT_FALSE(taken.isValid());
   // Entry 1 goes to a, and entry 30 has the IPX address. Even on a dead socket the transport is
   // judged before the socket's state.
   std::vector<OutgoingDatagram> two = {batch[1], batch[30]};
   SocketResult answers[2];
   taken.sendBatch(two.data(), 2, answers);
   EXPECT_EQ(answers[0], SocketResult::Failed);
   EXPECT_EQ(answers[1], SocketResult::WrongTransport);
}

TEST(Socket, ABatchReadTakesTheWaitingDatagramsInOrderCutToTheBuffer)
{
   Socket s(Address("127.0.0.1:0"), 32768, 1 << 20, true, true);
   Socket t(Address("127.0.0.1:0"));
   ASSERT_TRUE(s.isValid());
   // Five buffers of 64 bytes for ten datagrams, so at least two batch reads are needed.
   U8 buffers[5][64];
   IncomingDatagram items[5];
   for(int i = 0; i < 5; i++)
      items[i].buffer = buffers[i];
   EXPECT_EQ(s.recvBatch(items, 5, 64), 0u);  // nothing waiting

   // Lengths around the buffer's size: a datagram longer than it is cut to it, as recvfrom cuts.
   const U32 lengths[] = {0, 1, 63, 64, 65, 200, 7, 64, 3, 1};
   std::vector<std::vector<U8>> sent;
   for(U32 n = 0; n < 10; n++) {
      std::vector<U8> bytes(lengths[n]);
      for(U32 k = 0; k < lengths[n]; k++)
         bytes[k] = U8(n * 31 + k);
      ASSERT_EQ(t.sendto(s.getBoundAddress(), bytes.data(), U32(bytes.size())), SocketResult::Ok);
      sent.push_back(bytes);
   }
   size_t next = 0;
   // A batch read may return fewer than five, or none yet, so the loop runs until all ten have
   // come or the tries run out.
   for(int tries = 0; tries < 100000 && next < sent.size(); tries++) {
      U32 got = s.recvBatch(items, 5, 64);
      ASSERT_LE(got, 5u);
      for(U32 i = 0; i < got; i++, next++) {
         SCOPED_TRACE(next);
         // Guards the index into sent in case more datagrams arrive than were sent.
         ASSERT_LT(next, sent.size());
         EXPECT_EQ(items[i].result, SocketResult::Ok);
         EXPECT_TRUE(items[i].address == t.getBoundAddress());
         const std::vector<U8> &want = sent[next];
         // The datagrams of 65 and 200 bytes arrive as 64 bytes, and the result is still Ok: the
         // cut is not reported as an error.
         ASSERT_EQ(items[i].length, std::min<U32>(U32(want.size()), 64));
         EXPECT_TRUE(std::equal(want.begin(), want.begin() + items[i].length, items[i].buffer));
      }
   }
   EXPECT_EQ(next, sent.size());
   // The cut-off bytes are gone: they do not turn up as a further datagram.
   EXPECT_EQ(s.recvBatch(items, 5, 64), 0u);
}
