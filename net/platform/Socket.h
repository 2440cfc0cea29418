// The datagram socket that a network interface owns (POSIX sockets).
#pragma once

#include "net/Address.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Wexor {

enum class SocketResult {
   Ok = 0,
   WrongTransport = 1,
   WouldBlock = 2,
   Failed = 3,
};

/// One datagram of a batch sent by Socket::sendBatch: its destination and bytes.
struct OutgoingDatagram {
   Address address;
   const U8 *bytes = nullptr;
   U32 length = 0;
};

/// One datagram taken by Socket::recvBatch into its own buffer: the result recvfrom would have
/// given for it, its source and length.
struct IncomingDatagram {
   U8 *buffer = nullptr;  ///< where the bytes go (the caller's, bufferSize bytes)
   SocketResult result = SocketResult::WouldBlock;
   Address address;
   U32 length = 0;
};

class Socket {
public:
   /// Creates and sets up a socket bound to bindAddress; on any failure the handle stays invalid
   /// (and the failure is logged).
   Socket(const Address &bindAddress, U32 sendBufferSize = 32768, U32 recvBufferSize = 32768,
          bool acceptsBroadcast = true, bool nonblockingIO = true);
   ~Socket();
   Socket(const Socket &) = delete;
   Socket &operator=(const Socket &) = delete;

   bool isValid() const { return mHandle >= 0; }
   /// The system's reason when the socket could not be set up ("Address already in use", ...);
   /// "" for a valid socket.
   const std::string &getFailureReason() const { return mFailureReason; }
   U16 getTransport() const { return mTransport; }

   SocketResult sendto(const Address &address, const U8 *bytes, U32 length);
   /// One datagram and its source; WouldBlock when nothing is waiting or on any error.
   SocketResult recvfrom(Address *address, U8 *buffer, U32 bufferSize, U32 *length);
   /// Sends the datagrams in their order, exactly as `count` calls of sendto would (each one
   /// tried once; one that fails does not stop the rest), with as few calls into the system as
   /// it can; results[i] is what sendto would have answered for datagram i.
   void sendBatch(const OutgoingDatagram *datagrams, U32 count, SocketResult *results);
   /// Takes up to `count` waiting datagrams (each into its item's buffer of bufferSize bytes) in
   /// one call into the system, and returns how many were taken. Handed out in order, the items
   /// give what as many recvfrom calls would have: an item whose result is not Ok stands for a
   /// recvfrom that answered WouldBlock after taking a datagram (a source that is not an IPv4
   /// address); none is taken when nothing waits or the system reports an error.
   U32 recvBatch(IncomingDatagram *datagrams, U32 count, U32 bufferSize);
   Address getBoundAddress();

   /// Asks for a receive buffer of at least the given bytes (past the system's limit for ordinary
   /// users where the process may go past it) and returns the bytes the system granted for the
   /// datagrams themselves; 0 without a socket.
   U32 setReceiveBufferSize(U32 bytes);
   /// The receive buffer the system grants the datagrams (half of what it books for them).
   U32 getReceiveBufferSize() const;

private:
   int mHandle = -1;
   U16 mTransport = IPProtocol;
   std::string mFailureReason;
};

/// Starts the system's socket library on first use; each start is matched by a release.
bool startSocketLibrary();
void releaseSocketLibrary();

/// Appends every IPv4 address of the machine's interfaces except 0.0.0.0 and 127.0.0.1, port 0.
void getInterfaceAddresses(std::vector<Address> &list);

/// Looks a dotted quad or host name up (IPv4, host byte order); false when it does not resolve.
bool resolveHostName(const char *name, U32 *netNum);

/// The smallest power of two not below n.
U32 nextPowerOfTwo(U32 n);

}  // namespace Wexor
