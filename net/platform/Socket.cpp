/*
 * Carries datagrams between the program's Address type and the system's IPv4 sockets. The
 * constructor does the whole set-up (create, bind, buffer sizes, broadcast, blocking mode) as a
 * chain that stops at the first failure and leaves a negative handle, which the sending and
 * receiving methods check before they touch the system. Addresses are held in host byte order and
 * converted at this boundary in both directions. Failures come back as result codes or zero
 * counts, and a count of library users, guarded by a mutex, is shared by all sockets.
 */
#include "net/platform/Socket.h"

#include "net/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Wexor {

namespace {
std::mutex gLibraryMutex;
U32 gLibraryUsers = 0;

const char *transportLabel(U16 transport)
{
   switch(transport) {
   case IPProtocol: return "UDP";
   case TCPProtocol: return "TCP";
   case IPXProtocol: return "IPX";
   default: return "Unknown";
   }
}

void toSockAddr(const Address &a, sockaddr_in &sa)
{
   memset(&sa, 0, sizeof(sa));
   sa.sin_family = AF_INET;
   sa.sin_port = htons(a.port);
   sa.sin_addr.s_addr = htonl(a.netNum[0]);
}

void fromSockAddr(const sockaddr_in &sa, U16 transport, Address &a)
{
   a.transport = transport;
   a.port = ntohs(sa.sin_port);
   a.netNum[0] = ntohl(sa.sin_addr.s_addr);
   // The unused parts are cleared so that nothing from the address's earlier contents remains.
   a.netNum[1] = a.netNum[2] = a.netNum[3] = 0;
   a.valid = true;
}
}  // namespace

bool startSocketLibrary()
{
   // POSIX sockets need no start-up; the count keeps the start and release calls paired.
   std::lock_guard<std::mutex> lock(gLibraryMutex);
   if(gLibraryUsers++ == 0)
      WEXOR_LOG(LogNetInterface, "Winsock initialization succeeded.");
   return true;
}

void releaseSocketLibrary()
{
   std::lock_guard<std::mutex> lock(gLibraryMutex);
   // The count is unsigned, so a surplus release must stop at 0 instead of wrapping to a huge
   // number.
   if(gLibraryUsers > 0)
      gLibraryUsers--;
}

bool resolveHostName(const char *name, U32 *netNum)
{
   in_addr a{};
   if(inet_pton(AF_INET, name, &a) == 1) {
      *netNum = ntohl(a.s_addr);
      return true;
   }
   addrinfo hints{};
   hints.ai_family = AF_INET;
   hints.ai_socktype = SOCK_DGRAM;
   addrinfo *result = nullptr;
   if(getaddrinfo(name, nullptr, &hints, &result) != 0 || !result)
      return false;
   bool found = false;
   for(addrinfo *p = result; p; p = p->ai_next) {
      if(p->ai_family == AF_INET && p->ai_addr) {
         *netNum = ntohl(reinterpret_cast<sockaddr_in *>(p->ai_addr)->sin_addr.s_addr);
         found = true;
         break;
      }
   }
   // The list belongs to the resolver's allocation, so the loop breaks out rather than returning,
   // and every path after a successful lookup frees it.
   freeaddrinfo(result);
   return found;
}

Socket::Socket(const Address &bindAddress, U32 sendBufferSize, U32 recvBufferSize,
               bool acceptsBroadcast, bool nonblockingIO)
{
   // Runs before any early return, because the destructor releases the library even for a socket
   // that failed to initialise.
   startSocketLibrary();
   // Cleared so that noteFailure does not report a stale error from an earlier, unrelated call.
   errno = 0;
   mTransport = bindAddress.transport;
   const char *label = transportLabel(mTransport);

   if(mTransport == IPProtocol)
      mHandle = socket(AF_INET, SOCK_DGRAM, 0);
   else if(mTransport == TCPProtocol)
      mHandle = socket(AF_INET, SOCK_STREAM, 0);
   else if(mTransport == IPXProtocol) {
#ifdef AF_IPX
      mHandle = socket(AF_IPX, SOCK_DGRAM, 1000);
#else
      mHandle = -1;
#endif
   } else {
      mFailureReason = "invalid transport";
      WEXOR_LOG(LogError, "Attempted to create a socket bound to an invalid transport.");
      return;
   }

   // The system's reason for the first step that fails, taken before anything is logged.
   auto noteFailure = [this] {
      // Later failures do not overwrite the first reason, so calling this again is harmless.
      if(mFailureReason.empty())
         mFailureReason = errno ? std::strerror(errno) : "the system offers no such socket";
   };
   bool ok = mHandle >= 0;
   if(!ok)
      noteFailure();
   if(ok && mTransport == IPXProtocol) {
      // The system offers no IPX binding that this library knows how to address.
      ok = false;
   }
   if(ok) {
      sockaddr_in sa;
      toSockAddr(bindAddress, sa);
      ok = bind(mHandle, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) == 0;
      if(!ok)
         noteFailure();
      if(ok) {
         // The address is read back from the system because binding to port 0 lets the system pick
         // the port.
         Address bound = getBoundAddress();
         WEXOR_LOG(LogUDP, "%s socket created - bound to address: %s", label,
                    bound.toString().c_str());
      }
   }
   auto setBufferSize = [&](int option, U32 bytes, const char *which) {
      int size = int(bytes);
      bool set = setsockopt(mHandle, SOL_SOCKET, option, &size, sizeof(size)) == 0;
      if(!set)
         noteFailure();
      if(set)
         WEXOR_LOG(LogUDP, "%s socket %s buffer size set to %d.", label, which, size);
      else
         WEXOR_LOG(LogError, "%s socket error: unable to set the %s buffer size on socket.", label, which);
      return set;
   };
   if(ok)
      ok = setBufferSize(SO_RCVBUF, recvBufferSize, "receive");
   if(ok)
      ok = setBufferSize(SO_SNDBUF, sendBufferSize, "send");
   // Broadcasting applies to datagrams, so a TCP socket skips this step.
   if(ok && mTransport != TCPProtocol) {
      int flag = acceptsBroadcast ? 1 : 0;
      ok = setsockopt(mHandle, SOL_SOCKET, SO_BROADCAST, &flag, sizeof(flag)) == 0;
      if(!ok)
         noteFailure();
      if(!ok)
         WEXOR_LOG(LogError, "%s socket error: unable to set broadcast mode on socket.", label);
   }
   if(ok) {
      // The current flags are read first so that only O_NONBLOCK changes and the others survive.
      int flags = fcntl(mHandle, F_GETFL, 0);
      if(flags >= 0) {
         flags = nonblockingIO ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
         ok = fcntl(mHandle, F_SETFL, flags) == 0;
      } else
         ok = false;
      if(!ok)
         noteFailure();
      if(ok)
         WEXOR_LOG(LogUDP, "%s socket non-blocking IO set.  Socket initialized.", label);
   }
   if(!ok) {
      // Covers the IPX branch, which clears ok without noting a reason; after any other failure
      // the reason is already set and stays.
      noteFailure();
      WEXOR_LOG(LogError, "Error prevented successful initialization of %s socket.", label);
      if(mHandle >= 0)
         close(mHandle);
      // The negative handle marks the socket as unusable and keeps the destructor from closing the
      // descriptor a second time.
      mHandle = -1;
   }
}

Socket::~Socket()
{
   if(mHandle >= 0)
      close(mHandle);
   mHandle = -1;
   releaseSocketLibrary();
}

SocketResult Socket::sendto(const Address &address, const U8 *bytes, U32 length)
{
   if(address.transport != mTransport)
      return SocketResult::WrongTransport;
   if(mHandle < 0)
      return SocketResult::Failed;
   sockaddr_in sa;
   toSockAddr(address, sa);
   ssize_t n = ::sendto(mHandle, bytes, length, 0, reinterpret_cast<sockaddr *>(&sa), sizeof(sa));
   if(n < 0) {
      // A full send buffer is told apart from a real error, so the caller can try again later.
      if(errno == EAGAIN || errno == EWOULDBLOCK)
         return SocketResult::WouldBlock;
      return SocketResult::Failed;
   }
   return SocketResult::Ok;
}

void Socket::sendBatch(const OutgoingDatagram *datagrams, U32 count, SocketResult *results)
{
   // A run of datagrams the socket can carry goes to the system in one call (sendmmsg); the
   // system stops a call at the first datagram it refuses, which is then answered alone, as
   // sendto would have answered it, and the rest of the run goes on after it.
   constexpr U32 MaxRun = 64;
   // The message headers hold pointers into pieces and targets, so the three arrays share an index
   // and must outlive the sendmmsg calls. A batch of 150 sendable datagrams goes out in runs of
   // 64, 64 and 22.
   mmsghdr messages[MaxRun];
   iovec pieces[MaxRun];
   sockaddr_in targets[MaxRun];
   U32 i = 0;
   while(i < count) {
      if(datagrams[i].address.transport != mTransport) {
         results[i++] = SocketResult::WrongTransport;
         continue;
      }
      if(mHandle < 0) {
         results[i++] = SocketResult::Failed;
         continue;
      }
      U32 run = 0;
      // The checks above have already passed datagram i, so a run holds at least one and the outer
      // loop always advances. A datagram of another transport ends the run and is answered on the
      // next pass.
      for(; run < MaxRun && i + run < count && datagrams[i + run].address.transport == mTransport; run++) {
         const OutgoingDatagram &d = datagrams[i + run];
         toSockAddr(d.address, targets[run]);
         // iov_base is not const because receiving uses the same structure; sending only reads the
         // bytes.
         pieces[run].iov_base = const_cast<U8 *>(d.bytes);
         pieces[run].iov_len = d.length;
         memset(&messages[run], 0, sizeof(messages[run]));
         messages[run].msg_hdr.msg_name = &targets[run];
         messages[run].msg_hdr.msg_namelen = sizeof(targets[run]);
         messages[run].msg_hdr.msg_iov = &pieces[run];
         messages[run].msg_hdr.msg_iovlen = 1;
      }
      // Suppose the third of five is refused: the first call returns 2, the next fails and marks
      // index 2 alone, and a last call sends the remaining two. Stepping past the refused one
      // keeps the loop from retrying it forever.
      for(U32 done = 0; done < run;) {
         int n = ::sendmmsg(mHandle, messages + done, run - done, 0);
         if(n <= 0) {
            results[i + done] =
               n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? SocketResult::WouldBlock : SocketResult::Failed;
            done++;
            continue;
         }
         for(int k = 0; k < n; k++)
            results[i + done + U32(k)] = SocketResult::Ok;
         done += U32(n);
      }
      i += run;
   }
}

U32 Socket::recvBatch(IncomingDatagram *datagrams, U32 count, U32 bufferSize)
{
   constexpr U32 MaxRun = 64;
   if(mHandle < 0)
      return 0;
   // The arrays below hold 64 entries, so a larger request is cut and the caller has to call again
   // for the rest.
   count = std::min(count, MaxRun);
   mmsghdr messages[MaxRun];
   iovec pieces[MaxRun];
   sockaddr_in sources[MaxRun];
   for(U32 i = 0; i < count; i++) {
      pieces[i].iov_base = datagrams[i].buffer;
      pieces[i].iov_len = bufferSize;
      // A zeroed family differs from AF_INET, so a datagram for which the system fills in no
      // source address is recognised below.
      memset(&sources[i], 0, sizeof(sources[i]));
      memset(&messages[i], 0, sizeof(messages[i]));
      messages[i].msg_hdr.msg_name = &sources[i];
      messages[i].msg_hdr.msg_namelen = sizeof(sources[i]);
      messages[i].msg_hdr.msg_iov = &pieces[i];
      messages[i].msg_hdr.msg_iovlen = 1;
   }
   // Waits for nothing on a non-blocking socket; on a blocking one, for the first datagram only,
   // as recvfrom would.
   int n;
   do
      n = ::recvmmsg(mHandle, messages, count, MSG_WAITFORONE, nullptr);
   while(n < 0 && errno == EINTR);
   if(n <= 0)
      return 0;
   for(int i = 0; i < n; i++) {
      IncomingDatagram &d = datagrams[i];
      // Such a slot still counts in the returned total, so the caller must look at each result
      // before using the address or the buffer.
      if(sources[i].sin_family != AF_INET) {
         d.result = SocketResult::WouldBlock;
         d.length = 0;
         continue;
      }
      d.result = SocketResult::Ok;
      fromSockAddr(sources[i], mTransport, d.address);
      d.length = messages[i].msg_len;
   }
   return U32(n);
}

SocketResult Socket::recvfrom(Address *address, U8 *buffer, U32 bufferSize, U32 *length)
{
   if(mHandle < 0)
      return SocketResult::WouldBlock;
   sockaddr_in sa{};
   socklen_t len = sizeof(sa);
   ssize_t n;
   do
      n = ::recvfrom(mHandle, buffer, bufferSize, 0, reinterpret_cast<sockaddr *>(&sa), &len);
   while(n < 0 && errno == EINTR);
   // An empty socket and a receive error give the same answer. An empty datagram (n of 0) is a
   // success with length 0.
   if(n < 0 || sa.sin_family != AF_INET)
      return SocketResult::WouldBlock;
   if(address)
      fromSockAddr(sa, mTransport, *address);
   if(length)
      *length = U32(n);
   return SocketResult::Ok;
}

U32 Socket::getReceiveBufferSize() const
{
   if(mHandle < 0)
      return 0;
   int size = 0;
   socklen_t len = sizeof(size);
   // A buffer requested as 65536 is reported here as 131072 and returned as 65536.
   if(getsockopt(mHandle, SOL_SOCKET, SO_RCVBUF, &size, &len) != 0 || size < 0)
      return 0;
   // The system books twice the asked size, for its own records beside the datagrams.
   return U32(size) / 2;
}

U32 Socket::setReceiveBufferSize(U32 bytes)
{
   if(mHandle < 0)
      return 0;
   // The system doubles the value: 0x3fffffff twice is 0x7ffffffe, which still fits a signed int.
   int size = int(std::min<U32>(bytes, 0x3fffffff));
   setsockopt(mHandle, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
#ifdef SO_RCVBUFFORCE
   // The ordinary request is cut at the system's limit (net.core.rmem_max); a process with the
   // right to go past it gets the full size.
   if(getReceiveBufferSize() < bytes)
      setsockopt(mHandle, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size));
#endif
   // The size is read back because either request may be refused or cut; the caller gets what is
   // in force, not what was asked.
   U32 granted = getReceiveBufferSize();
   WEXOR_LOG(LogUDP, "%s socket receive buffer size set to %u.", transportLabel(mTransport), granted);
   return granted;
}

Address Socket::getBoundAddress()
{
   // This address without a host and with port 0 is the answer when the socket is closed or the
   // query fails.
   Address a(TransportProtocol(mTransport), Address::None, 0);
   if(mHandle < 0)
      return a;
   sockaddr_in sa{};
   socklen_t len = sizeof(sa);
   if(getsockname(mHandle, reinterpret_cast<sockaddr *>(&sa), &len) == 0 && sa.sin_family == AF_INET)
      fromSockAddr(sa, mTransport, a);
   return a;
}

void getInterfaceAddresses(std::vector<Address> &list)
{
   ifaddrs *addrs = nullptr;
   if(getifaddrs(&addrs) != 0)
      return;
   for(ifaddrs *p = addrs; p; p = p->ifa_next) {
      // An interface may have no address at all, so the pointer is tested before its family.
      if(!p->ifa_addr || p->ifa_addr->sa_family != AF_INET)
         continue;
      U32 net = ntohl(reinterpret_cast<sockaddr_in *>(p->ifa_addr)->sin_addr.s_addr);
      if(net == 0 || net == 0x7F000001u)
         continue;
      Address a(IPProtocol, Address::None, 0);
      a.netNum[0] = net;
      list.push_back(a);
   }
   freeifaddrs(addrs);
}

U32 nextPowerOfTwo(U32 n)
{
   if(n <= 1)
      return 1;
   U32 p = 1;
   // Stopping at 2^31 matters: one more shift would make p 0 and the loop endless. So 5 gives 8
   // and 8 gives 8, but anything above 2^31 gives 2^31, which is smaller than n.
   while(p < n && p < 0x80000000u)
      p <<= 1;
   return p;
}

}  // namespace Wexor
