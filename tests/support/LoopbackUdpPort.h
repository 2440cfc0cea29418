// A UDP socket on a free loopback port, for tests that need an address nobody else uses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {

/// A UDP socket on a free loopback port, standing in for a master server: the tests point the
/// games at it, so that nothing ever looks up or reaches a real master.
class LoopbackUdpPort {
public:
   LoopbackUdpPort()
   {
      mFd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof(a);
      if(mFd >= 0 && bind(mFd, (sockaddr *)&a, sizeof(a)) == 0 && getsockname(mFd, (sockaddr *)&a, &len) == 0)
         mPort = ntohs(a.sin_port);
   }
   ~LoopbackUdpPort()
   {
      if(mFd >= 0)
         close(mFd);
   }
   int port() const { return mPort; }
   std::string address() const { return "IP:127.0.0.1:" + std::to_string(mPort); }
   /// True when a datagram has arrived (waits up to the given time; a safety bound, not a timing test).
   bool receive(int waitMs)
   {
      pollfd p{mFd, POLLIN, 0};
      if(poll(&p, 1, waitMs) <= 0)
         return false;
      char buffer[1500];
      return recv(mFd, buffer, sizeof(buffer), 0) > 0;
   }
   /// Sends the bytes to a loopback port (a raw datagram, for tests that speak a protocol by hand).
   void sendTo(int port, const std::vector<unsigned char> &bytes) const
   {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port);
      sendto(mFd, bytes.data(), bytes.size(), 0, (sockaddr *)&a, sizeof(a));
   }
   /// The datagram waiting now, or nothing.
   std::vector<unsigned char> take() const
   {
      pollfd p{mFd, POLLIN, 0};
      if(poll(&p, 1, 0) <= 0)
         return {};
      unsigned char buffer[1500];
      ssize_t n = recv(mFd, buffer, sizeof(buffer), 0);
      return n > 0 ? std::vector<unsigned char>(buffer, buffer + n) : std::vector<unsigned char>();
   }

private:
   int mFd = -1;
   int mPort = 0;
};

}  // namespace TestSupport
