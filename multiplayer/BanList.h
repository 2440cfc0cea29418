// The server's bans and its list of recently kicked hosts. A ban names an address, a nickname or
// both (the other field the wildcard "*") and lasts a number of minutes from its start, a local
// date and time in the basic ISO form (20120131T235959). The bans persist as the settings file's
// [ServerBanList] lines, one ban a line, its four fields joined by "|":
//    address|nickname|start|minutes        for example  1.2.3.4|*|20120131T235959|60
// A line is well formed when it has exactly four fields, none empty; the address reads as an
// address or is the wildcard; the start is a real date and time in that form; and the minutes are
// a decimal number above 0. Malformed lines are logged when read, ban nobody, and are kept as they
// were: saving the list writes them back after the bans, so an operator's typo is never lost.
//
// A kicked host may not reconnect for the kick time (30000 ms); the port is not compared.
//
// The connect request and the server tick ask the lists through BanChecks; the game type's ban
// and kick commands reach them through the server game (ServerGameHost).
#pragma once

#include "multiplayer/BanChecks.h"
#include "net/Address.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

struct BanItem {
   std::string address;   ///< "%d.%d.%d.%d" or the wildcard
   std::string nickname;  ///< a player name or the wildcard
   std::string start;     ///< local date and time, basic ISO form
   std::string duration;  ///< whole minutes, decimal
};

struct KickedHost {
   Wexor::Address address;
   Wexor::U32 remainingMs = 0;
};

class BanList : public BanChecks {
public:
   enum {
      DefaultBanDuration = 60,  ///< minutes
      KickDuration = 30000,     ///< ms
   };
   /// The longest ban a line holds (nine digits of minutes, over 1900 years): longer ones are
   /// stored as this, so that they are read back and kept.
   static constexpr Wexor::U32 MaxBanMinutes = 999999999;

   /// The settings whose [ServerBanList] saveBanList rewrites (may be null: nothing is saved).
   explicit BanList(GameSettings *settings = nullptr);
   ~BanList() override;

   /// Appends a ban of the address's host (any nickname) for the minutes (at most MaxBanMinutes),
   /// starting now.
   void addBan(const Wexor::Address &address, Wexor::U32 minutes) override;
   /// The first entry whose address (its text or the wildcard) and nickname (exact, or the
   /// wildcard) match and whose time has not run out decides. The verified-name claim changes
   /// nothing: every entry keeps its address test.
   bool isBanned(const Wexor::Address &address, const std::string &nickname, bool verifiedNameClaim) const override;

   void addKickedHost(const Wexor::Address &address) override;
   bool isKickedHost(const Wexor::Address &address) const override;
   /// An entry with less time left than the elapsed time is removed (the last entry moves into its
   /// place and is looked at next); the others lose the elapsed time. One left at exactly 0 goes at
   /// the next call.
   void updateKickList(Wexor::U32 elapsedMs) override;
   const std::vector<KickedHost> &getKickedHosts() const { return mKickedHosts; }

   Wexor::U32 getDefaultBanDuration() const override { return mDefaultBanDuration; }
   /// The bans, then the malformed lines kept from reading, into the settings' ban lines and the
   /// [ServerBanList] section, and the settings file written.
   void saveBanList() override;

   /// Every ban's text form, in list order.
   std::vector<std::string> toStrings() const;
   /// Parses every line; logs "Loading ban: LINE" for each accepted line and "Ban list item on
   /// line N is malformed: LINE" (N from 1) for the others, which are kept for saving.
   void loadFromStrings(const std::vector<std::string> &lines);
   /// Appends the item when the line is well formed (see the top of this file).
   bool parseBanItem(const std::string &line);
   std::string banItemToString(const BanItem &item) const;
   const std::vector<BanItem> &getBans() const { return mBans; }
   /// The lines loadFromStrings could not parse, in their order.
   const std::vector<std::string> &getMalformedLines() const { return mMalformedLines; }

   const std::string &getDelimiter() const { return mDelimiter; }
   const std::string &getWildcard() const { return mWildcard; }

   /// The address's IPv4 number as "%d.%d.%d.%d", most significant byte first.
   static std::string addressToText(const Wexor::Address &address);
   /// The local time now in the basic ISO form.
   static std::string nowText();
   /// Seconds since 1 January 1970 of a basic-ISO date and time, by calendar arithmetic (local
   /// times compared with local times); false when the text is not in that form or names no real
   /// date and time.
   static bool parseIsoTime(const std::string &text, Wexor::S64 &seconds);

private:
   GameSettings *mSettings;
   std::vector<BanItem> mBans;
   std::vector<std::string> mMalformedLines;
   std::vector<KickedHost> mKickedHosts;
   std::string mDelimiter = "|";
   std::string mWildcard = "*";
   Wexor::U32 mDefaultBanDuration = DefaultBanDuration;
   Wexor::U32 mKickDuration = KickDuration;
};

}  // namespace Orv
