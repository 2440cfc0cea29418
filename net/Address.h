// Network addresses as values with a text form.
#pragma once

#include "net/Types.h"

#include <string>

namespace Wexor {

enum TransportProtocol : U16 {
   IPProtocol = 0,   // UDP datagrams
   TCPProtocol = 1,
   IPXProtocol = 2,
};

/// The packed form of an IP address used in remote-call arguments.
struct IPAddress {
   U32 netNum = 0;
   U16 port = 0;
};

class Address {
public:
   enum NamedAddress {
      Any = 0,
      Localhost = 1,
      Broadcast = 2,
      None = 3,
   };

   bool valid = false;
   U16 transport = IPProtocol;
   U16 port = 0;
   U32 netNum[4] = {0, 0, 0, 0};

   Address(TransportProtocol transport = IPProtocol, NamedAddress name = None, U16 port = 0);
   explicit Address(const char *text) { set(text); }
   explicit Address(const std::string &text) { set(text); }
   explicit Address(const IPAddress &a) { set(a); }

   /// Parses a text form ("IP:1.2.3.4:28000", "localhost:28000", "ipx:broadcast:5", ...); the valid
   /// flag is the result.
   bool set(const char *text);
   bool set(const std::string &text) { return set(text.c_str()); }
   /// The same parse; true when the text reads as an address, the unspecified host ("any")
   /// included. False for text that does not parse, a host that does not resolve, or a port that
   /// is not a number up to 65535.
   bool parse(const char *text);
   bool set(const IPAddress &a);

   IPAddress toIPAddress() const;

   /// The text form of this address.
   std::string toString() const;

   bool operator==(const Address &other) const;
   bool operator!=(const Address &other) const { return !(*this == other); }
   /// Transport and network number equal, any port.
   bool sameHostAs(const Address &other) const;
   bool isValid() const { return valid; }
   U32 hash() const;
};

}  // namespace Wexor
