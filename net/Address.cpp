#include "net/Address.h"

#include "net/platform/Platform.h"
#include "net/platform/Socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Wexor {

Address::Address(TransportProtocol transport_, NamedAddress name, U16 port_)
{
   transport = transport_;
   port = port_;
   valid = true;
   // The name is ignored for IPX: any of them gives the all-ones address.
   if(transport == IPXProtocol) {
      for(U32 &w : netNum)
         w = 0xFFFFFFFFu;
      return;
   }
   switch(name) {
   case Localhost:
      netNum[0] = 0x7F000001u;
      break;
   case Broadcast:
      netNum[0] = 0xFFFFFFFFu;
      break;
   case Any:
   case None:
   default:
      netNum[0] = 0;
      break;
   }
}

bool Address::set(const IPAddress &a)
{
   transport = IPProtocol;
   netNum[0] = a.netNum;
   netNum[1] = netNum[2] = netNum[3] = 0;
   port = a.port;
   // The number and port are copied even when the number is 0, but the address then counts as
   // invalid.
   valid = a.netNum != 0;
   return valid;
}

IPAddress Address::toIPAddress() const
{
   IPAddress a;
   a.netNum = netNum[0];
   a.port = port;
   return a;
}

static bool parseIpx(Address &a, const char *rest)
{
   a.transport = IPXProtocol;
   // Set before the tests because both broadcast forms return with these words unchanged.
   for(U32 &w : a.netNum)
      w = 0xFFFFFFFFu;
   a.port = 0;
   if(!compareIgnoringCase(rest, "broadcast"))
      return true;
   if(!compareIgnoringCase(rest, "broadcast:", 10)) {
      a.port = U16(atoi(rest + 10));
      return true;
   }
   unsigned f[11] = {};
   char tail = 0;
   int n = sscanf(rest, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x:%u%c", &f[0], &f[1], &f[2], &f[3], &f[4],
                  &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &tail);
   // 10 fields are an address without a port, 11 one with a port. A character after the port fills
   // tail, makes 12 and is refused.
   if(n != 10 && n != 11)
      return false;
   // Without a port nothing catches trailing text or a one-digit byte, so the length must match
   // exactly: 8 digits, the colon and 12 digits make 21.
   if(n == 10 && strlen(rest) != 21)
      return false;
   a.netNum[0] = (f[0] << 24) | (f[1] << 16) | (f[2] << 8) | f[3];
   a.netNum[1] = (f[4] << 24) | (f[5] << 16) | (f[6] << 8) | f[7];
   a.netNum[2] = (f[8] << 8) | f[9];
   a.netNum[3] = 0;
   a.port = n == 11 ? U16(f[10]) : 0;
   return true;
}

bool Address::set(const char *text)
{
   parse(text);
   return valid;
}

bool Address::parse(const char *text)
{
   // Cleared first, so every refusal below leaves an invalid address. Null or empty text changes
   // nothing else.
   valid = false;
   if(!text || !text[0])
      return false;

   startSocketLibrary();
   // The destructor pairs the start above with a release on each of the return paths below.
   struct Release {
      ~Release() { releaseSocketLibrary(); }
   } release;

   port = 0;
   netNum[0] = netNum[1] = netNum[2] = netNum[3] = 0;

   if(!compareIgnoringCase(text, "ipx:", 4)) {
      if(!parseIpx(*this, text + 4)) {
         netNum[0] = netNum[1] = netNum[2] = netNum[3] = 0;
         return false;
      }
      valid = true;
      return true;
   }

   transport = IPProtocol;
   if(!compareIgnoringCase(text, "ip:", 3))
      text += 3;
   else if(!compareIgnoringCase(text, "tcp:", 4)) {
      text += 4;
      transport = TCPProtocol;
   }
   // 255 characters and the terminator just fill host, so this test must stay ahead of the copy.
   if(strlen(text) > 255)
      return false;

   char host[256];
   strcpy(host, text);
   char *colon = strchr(host, ':');
   if(colon) {
      *colon = 0;
      // Digits only, and no more than a port holds: 99999 is no port, it does not wrap to 34463.
      U32 value = 0;
      for(const char *p = colon + 1; *p; p++) {
         if(*p < '0' || *p > '9')
            return false;
         value = value * 10 + U32(*p - '0');
         // Tested after each digit, so value stays below 655360 and cannot overflow however long
         // the text is. A colon with nothing behind it gives port 0.
         if(value > 65535)
            return false;
      }
      port = U16(value);
   }

   if(!compareIgnoringCase(host, "broadcast"))
      netNum[0] = 0xFFFFFFFFu;
   else if(!compareIgnoringCase(host, "localhost"))
      netNum[0] = 0x7F000001u;
   else if(!compareIgnoringCase(host, "any"))
      netNum[0] = 0;
   else if(!resolveHostName(host, &netNum[0]))
      return false;

   valid = netNum[0] != 0;
   return true;
}

std::string Address::toString() const
{
   char buf[256];
   if(transport == IPXProtocol) {
      formatToBuffer(buf, sizeof(buf), "IPX:%.2X%.2X%.2X%.2X:%.2X%.2X%.2X%.2X%.2X%.2X:%d",
                     netNum[0] >> 24, (netNum[0] >> 16) & 0xFF, (netNum[0] >> 8) & 0xFF,
                     netNum[0] & 0xFF, netNum[1] >> 24, (netNum[1] >> 16) & 0xFF,
                     (netNum[1] >> 8) & 0xFF, netNum[1] & 0xFF, (netNum[2] >> 8) & 0xFF,
                     netNum[2] & 0xFF, port);
      return buf;
   }
   // A stream address prints like an IP one behind its own label.
   if(transport == TCPProtocol) {
      if(netNum[0] == 0)
         formatToBuffer(buf, sizeof(buf), "TCP:Any:%d", port);
      else if(netNum[0] == 0xFFFFFFFFu)
         formatToBuffer(buf, sizeof(buf), "TCP:Broadcast:%d", port);
      else
         formatToBuffer(buf, sizeof(buf), "TCP:%d.%d.%d.%d:%d", netNum[0] >> 24, (netNum[0] >> 16) & 0xFF,
                        (netNum[0] >> 8) & 0xFF, netNum[0] & 0xFF, port);
      return buf;
   }
   if(netNum[0] == 0)
      formatToBuffer(buf, sizeof(buf), "IP:Any:%d", port);
   else if(netNum[0] == 0xFFFFFFFFu)
      formatToBuffer(buf, sizeof(buf), "IP:Broadcast:%d", port);
   else
      formatToBuffer(buf, sizeof(buf), "IP:%d.%d.%d.%d:%d", netNum[0] >> 24, (netNum[0] >> 16) & 0xFF,
                     (netNum[0] >> 8) & 0xFF, netNum[0] & 0xFF, port);
   return buf;
}

bool Address::operator==(const Address &o) const
{
   // All four words and the transport count, so the same host and port over IP and TCP are
   // different addresses. The valid flag is not compared.
   return transport == o.transport && port == o.port && netNum[0] == o.netNum[0] &&
          netNum[1] == o.netNum[1] && netNum[2] == o.netNum[2] && netNum[3] == o.netNum[3];
}

bool Address::sameHostAs(const Address &o) const
{
   return transport == o.transport && netNum[0] == o.netNum[0] && netNum[1] == o.netNum[1] &&
          netNum[2] == o.netNum[2] && netNum[3] == o.netNum[3];
}

U32 Address::hash() const
{
   U32 w0 = netNum[0], w1 = netNum[1], w2 = netNum[2];
   return ((((U32(port) ^ (w1 << 8)) << 3) ^ w2) << 5) ^ (w1 >> 16) ^ w0;
}

}  // namespace Wexor
