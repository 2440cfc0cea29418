/*
 * Decides whether a connecting player is turned away, from two separate lists: bans held as four
 * text fields, and kicked hosts held in memory with a countdown. Ban lines enter through
 * loadFromStrings, where parseBanItem accepts or refuses each one; addBan adds entries built in
 * the same form. isBanned turns the stored start and minutes back into numbers at each check, so
 * an expired ban stays in the list and simply stops matching. saveBanList writes the bans and the
 * refused lines back to the settings. The kick list runs down through updateKickList and is not
 * saved.
 */
#include "multiplayer/BanList.h"

#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "net/Log.h"
#include "net/platform/Platform.h"

#include <algorithm>
#include <cstdio>

namespace Orv {

using namespace Wexor;

namespace {

bool isLeapYear(S64 year)
{
   return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 January 1970 to the date (proleptic Gregorian calendar).
S64 daysFromCivil(S64 year, S64 month, S64 day)
{
   // The year is counted from March, so January and February belong to the year before and the
   // leap day comes last, where it shifts no other month.
   year -= month <= 2;
   // Integer division truncates towards zero; taking 399 off a negative year makes it round down
   // instead.
   const S64 era = (year >= 0 ? year : year - 399) / 400;
   const S64 yearOfEra = year - era * 400;
   // With March as month 0, (153 * m + 2) / 5 gives the days before the month: 0 for March, 31 for
   // April, 61 for May.
   const S64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
   const S64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
   // 719468 is the day number of 1 January 1970 counted from 1 March of year 0. For that date the
   // era is 4 and dayOfEra 135080, and 4 * 146097 + 135080 - 719468 is 0.
   return era * 146097 + dayOfEra - 719468;
}

// The digits of text[from, from + count) as a number; false unless all are digits.
bool readDigits(const std::string &text, size_t from, size_t count, S64 &value)
{
   value = 0;
   for(size_t i = from; i < from + count; i++) {
      if(text[i] < '0' || text[i] > '9')
         return false;
      value = value * 10 + (text[i] - '0');
   }
   return true;
}

// A whole number of minutes above 0 written as decimal digits only.
bool readDuration(const std::string &text, S64 &minutes)
{
   // Nine digits is the length of MaxBanMinutes, so what addBan writes can be read back and the
   // sum in seconds stays far inside 64 bits.
   if(text.empty() || text.size() > 9)
      return false;
   return readDigits(text, 0, text.size(), minutes) && minutes > 0;
}

// Empty fields are kept, so "a||b" gives three fields and a line with a trailing delimiter gives
// one more; parseBanItem relies on this to refuse them.
std::vector<std::string> splitAt(const std::string &line, char delimiter)
{
   std::vector<std::string> fields;
   size_t start = 0;
   for(;;) {
      size_t at = line.find(delimiter, start);
      fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if(at == std::string::npos)
         return fields;
      start = at + 1;
   }
}

}  // namespace

BanList::BanList(GameSettings *settings) : mSettings(settings) {}

BanList::~BanList() = default;

std::string BanList::addressToText(const Address &address)
{
   const U32 ip = address.netNum[0];
   char text[20];
   std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
   return text;
}

std::string BanList::nowText()
{
   return formatLocalTime("%Y%m%dT%H%M%S");
}

bool BanList::parseIsoTime(const std::string &text, S64 &seconds)
{
   // YYYYMMDDTHHMMSS
   if(text.size() != 15 || text[8] != 'T')
      return false;
   S64 year, month, day, hour, minute, second;
   if(!readDigits(text, 0, 4, year) || !readDigits(text, 4, 2, month) || !readDigits(text, 6, 2, day) ||
      !readDigits(text, 9, 2, hour) || !readDigits(text, 11, 2, minute) || !readDigits(text, 13, 2, second))
      return false;
   static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
   if(month < 1 || month > 12 || day < 1)
      return false;
   // 29 February is accepted in 2012 and 2000 but refused in 1900.
   const S64 daysInMonth = monthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
   if(day > daysInMonth || hour > 23 || minute > 59 || second > 59)
      return false;
   seconds = ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
   return true;
}

// ---- bans --------------------------------------------------------------------------------------

void BanList::addBan(const Address &address, U32 minutes)
{
   mBans.push_back({addressToText(address), mWildcard, nowText(), std::to_string(std::min(minutes, MaxBanMinutes))});
}

bool BanList::isBanned(const Address &address, const std::string &nickname, bool verifiedNameClaim) const
{
   (void)verifiedNameClaim;  // every entry keeps its address test (see the header)
   const std::string ip = addressToText(address);
   S64 now = 0;
   if(!parseIsoTime(nowText(), now))
      return false;

   for(const BanItem &item : mBans) {
      if(item.address != ip && item.address != mWildcard)
         continue;
      if(item.nickname != nickname && item.nickname != mWildcard)
         continue;
      S64 start = 0, minutes = 0;
      if(!parseIsoTime(item.start, start) || !readDuration(item.duration, minutes))
         continue;
      // A 60 minute ban from 20120131T235959 still holds 3599 seconds later and has ended at 3600,
      // as the comparison is strict.
      if(start + minutes * 60 > now)
         return true;
   }
   return false;
}

std::string BanList::banItemToString(const BanItem &item) const
{
   return item.address + mDelimiter + item.nickname + mDelimiter + item.start + mDelimiter + item.duration;
}

std::vector<std::string> BanList::toStrings() const
{
   std::vector<std::string> lines;
   for(const BanItem &item : mBans)
      lines.push_back(banItemToString(item));
   return lines;
}

bool BanList::parseBanItem(const std::string &line)
{
   std::vector<std::string> fields = splitAt(line, mDelimiter[0]);
   if(fields.size() != 4)
      return false;
   for(const std::string &field : fields)
      if(field.empty())
         return false;

   if(fields[0] != mWildcard && !Address().set(fields[0]))
      return false;
   S64 start = 0, minutes = 0;
   if(!parseIsoTime(fields[2], start) || !readDuration(fields[3], minutes))
      return false;

   mBans.push_back({fields[0], fields[1], fields[2], fields[3]});
   return true;
}

void BanList::loadFromStrings(const std::vector<std::string> &lines)
{
   for(size_t i = 0; i < lines.size(); i++) {
      if(parseBanItem(lines[i]))
         logMessageAll("Loading ban: %s", lines[i].c_str());
      else {
         logMessageAll("Ban list item on line %d is malformed: %s", int(i + 1), lines[i].c_str());
         mMalformedLines.push_back(lines[i]);
      }
   }
}

void BanList::saveBanList()
{
   if(!mSettings)
      return;
   std::vector<std::string> lines = toStrings();
   lines.insert(lines.end(), mMalformedLines.begin(), mMalformedLines.end());
   mSettings->getBanListLines() = lines;
   writeBanListSection(mSettings->getBanListLines(), mDelimiter, mWildcard);
   settingsIniFile.writeFile();
}

// ---- kicks -------------------------------------------------------------------------------------

void BanList::addKickedHost(const Address &address)
{
   mKickedHosts.push_back({address, mKickDuration});
}

bool BanList::isKickedHost(const Address &address) const
{
   for(const KickedHost &host : mKickedHosts)
      if(host.address.sameHostAs(address))
         return true;
   return false;
}

void BanList::updateKickList(U32 elapsedMs)
{
   for(size_t i = 0; i < mKickedHosts.size();) {
      // The test comes before the subtraction because remainingMs is unsigned and would wrap to a
      // huge time.
      if(mKickedHosts[i].remainingMs < elapsedMs) {
         mKickedHosts[i] = mKickedHosts.back();
         mKickedHosts.pop_back();
         continue;
      }
      mKickedHosts[i].remainingMs -= elapsedMs;
      i++;
   }
}

}  // namespace Orv
