/*
 * Turns a finished game's counters into a record, ranks it and carries it through a bit stream.
 * The record is filled first, then markResults sorts and letters it, then write sends it and read
 * rebuilds it on the other side. The result letters are not sent, so a receiver that needs them
 * has to call markResults after read. write and read walk the same fields in the same order with
 * the same value forms, so a change to one side needs its match on the other and a thought for the
 * older versions read accepts.
 */
#include "multiplayer/stats/VersionedGameStats.h"

#include "core/Color.h"
#include "core/Statistics.h"

#include <algorithm>
#include <cstdio>

namespace Orv {

using namespace Wexor;

// ---- filling the record ---------------------------------------------------------------------------

void PlayerStats::setCounters(const Statistics &statistics)
{
   kills = statistics.getKills();
   deaths = statistics.getDeaths();
   suicides = statistics.getSuicides();
   teamKills = statistics.getTeamKills();
   flagPickups = statistics.getFlagPickups();
   flagDrops = statistics.getFlagDrops();
   flagReturns = statistics.getFlagReturns();
   flagScores = statistics.getFlagScores();
   asteroidCrashes = statistics.getAsteroidCrashes();
   loadoutChanges = statistics.getLoadoutChanges();
   teleportUses = statistics.getTeleportUses();
   playTime = statistics.getPlayTime() / 1000;

   // The lists are emptied first, so a second call replaces the entries instead of adding to them.
   // A weapon is kept when any one of its three counters is set: one that only hit this player
   // still gets an entry with 0 shots.
   weaponStats.clear();
   for(U32 i = 0; i < Statistics::WeaponCount; i++) {
      WeaponStats w;
      w.weapon = U8(i);
      w.shots = statistics.getShots(i);
      w.hits = statistics.getHits(i);
      w.hitBy = statistics.getHitBy(i);
      if(w.shots != 0 || w.hits != 0 || w.hitBy != 0)
         weaponStats.push_back(w);
   }
   moduleStats.clear();
   for(U32 i = 0; i < Statistics::ModuleCount; i++) {
      // The division truncates, so 1999 is stored as 1, while 999 becomes 0 and the module gets no
      // entry.
      U32 seconds = statistics.getModuleUsed(i) / 1000;
      if(seconds != 0)
         moduleStats.push_back({U8(i), seconds});
   }
   loadouts.clear();
   for(U32 loadout : statistics.getRecordedList())
      if(loadout != 0)
         loadouts.push_back(loadout);
}

static U32 colorByte(F32 component)
{
   // The bounds are tested before the cast because converting a floating value outside the range
   // of U32 is undefined. A component of 0.5 gives 127.5 and is stored as 127.
   F64 v = F64(component) * 255;
   if(!(v > 0))   // also NaN
      return 0;
   if(v >= 255)
      return 255;
   return U32(v);   // truncated
}

void TeamStats::setColor(const Color &c)
{
   // Red sits in the low byte and blue in the high one: pure red is 0x0000FF, pure blue 0xFF0000.
   // read depends on this layout when it rebuilds hexColor from the number.
   color = (colorByte(c.b) << 16) | (colorByte(c.g) << 8) | colorByte(c.r);
   hexColor = c.toHexString();
}

// ---- results --------------------------------------------------------------------------------------

// The letters of a ranked group (scores highest first): one entry is 'X'; when the first two are
// equal every entry with the top score is 'T' and the others 'L'; otherwise the first is 'W' and
// the others 'L'. Every entry gets a letter (read literally, the tie branch left the others 0).
template <class T, class Score, class Letter>
static void markRanked(std::vector<T> &entries, Score score, Letter letter)
{
   // This reorders the caller's own vector, so a record written afterwards carries its entries in
   // rank order. Equal scores keep the order they had.
   std::stable_sort(entries.begin(), entries.end(),
                    [&](const T &a, const T &b) { return score(a) > score(b); });
   if(entries.empty())
      return;
   if(entries.size() == 1) {
      letter(entries[0]) = ResultLoneEntry;
      return;
   }
   const S32 top = score(entries[0]);
   // After the sort a shared top score must show in the second entry, so one comparison is enough.
   // Scores 5, 5, 3 give tie, tie, loss; 5, 3, 3 give win, loss, loss, since equal scores below
   // the top are no tie.
   const bool tie = score(entries[1]) == top;
   for(size_t i = 0; i < entries.size(); i++) {
      if(tie)
         letter(entries[i]) = score(entries[i]) == top ? ResultTie : ResultLoss;
      else
         letter(entries[i]) = i == 0 ? ResultWin : ResultLoss;
   }
}

void VersionedGameStats::markResults(GameStats &stats)
{
   // Teams are ranked in both kinds of game so that every team row has a letter.
   markRanked(
      stats.teamStats, [](const TeamStats &t) { return t.score; },
      [](TeamStats &t) -> char & { return t.gameResult; });

   // The teams must have their letters before this loop, because in a team game each player takes
   // over the letter of the team. Otherwise players are ranked by points, and only against the
   // others in the same team entry.
   for(TeamStats &team : stats.teamStats) {
      if(stats.isTeamGame) {
         for(PlayerStats &player : team.playerStats)
            player.gameResult = team.gameResult;
      } else {
         markRanked(
            team.playerStats, [](const PlayerStats &p) { return p.points; },
            [](PlayerStats &p) -> char & { return p.gameResult; });
      }
   }
}

// ---- value forms ----------------------------------------------------------------------------------

void VersionedGameStats::writeCompactUnsigned(BitStream *s, U32 value)
{
   // The size depends on the value: 0 takes 1 bit, 1 to 255 take 10 bits, and anything larger
   // takes 34.
   if(s->writeFlag(value != 0)) {
      if(s->writeFlag(value <= 0xFF))
         s->writeInt(value, 8);
      else
         s->writeInt(value, 32);
   }
}

U32 VersionedGameStats::readCompactUnsigned(BitStream *s)
{
   if(!s->readFlag())
      return 0;
   return s->readFlag() ? s->readInt(8) : s->readInt(32);
}

void VersionedGameStats::writeCompactSigned(BitStream *s, S32 value)
{
   if(s->writeFlag(value != 0)) {
      // Zero has its own flag, so positive values shift down by one and 128 still fits. 1 to 128
      // become 0 to 127, and -128 to -1 become 128 to 255.
      if(s->writeFlag(value >= -128 && value <= 128))
         s->writeInt(U32(value > 0 ? value - 1 : value + 256), 8);
      else
         s->writeInt(U32(value), 32);
   }
}

S32 VersionedGameStats::readCompactSigned(BitStream *s)
{
   if(!s->readFlag())
      return 0;
   if(s->readFlag()) {
      S32 v = S32(s->readInt(8));
      // The top bit of the byte tells the sign: 127 comes back as 128, 128 as -128 and 255 as -1.
      return v < 128 ? v + 1 : v - 256;
   }
   return S32(s->readInt(32));
}

void VersionedGameStats::writeArrayCount(BitStream *s, U32 count)
{
   // 255 is the mark for the long form and never a complete count by itself: 254 is one byte, 255
   // is sent as 255 then 0, and 300 as 255 then 45. The count must not exceed MaxArrayCount, or
   // the remainder would not fit in 16 bits; cutCount sees to that for the writer.
   if(count < 255) {
      s->writeInt(count, 8);
   } else {
      s->writeInt(255, 8);
      s->writeInt(count - 255, 16);
   }
}

U32 VersionedGameStats::readArrayCount(BitStream *s)
{
   U32 count = s->readInt(8);
   if(count == 255)
      count += s->readInt(16);
   return count;
}

static U32 cutCount(size_t size)
{
   // The comparison is made in size_t, before narrowing, so a huge size cannot wrap to a small
   // count. Callers use the result both as the written count and as the loop limit, which keeps
   // the two in step.
   return size > VersionedGameStats::MaxArrayCount ? U32(VersionedGameStats::MaxArrayCount) : U32(size);
}

U32 VersionedGameStats::computeChecksum(const U8 *data, U32 byteCount, U32 startBit, U32 endBit)
{
   // An empty or reversed range, or one that ends past the buffer, gives 0. The product is taken
   // in 64 bits so that a large byteCount cannot overflow.
   if(endBit <= startBit || U64(endBit) > U64(byteCount) * 8)
      return 0;
   BitStream view(const_cast<U8 *>(data), byteCount, 0);
   view.setBitPosition(startBit);
   const S64 bits = S64(endBit) - startBit;
   // The sum starts from the length in bits, so the length of the range counts as well as its
   // content.
   U64 sum = U64(bits);
   S64 offset = 0;
   // The loop stops while 1 to 64 bits are left, and the read after it takes exactly those. With
   // 130 bits it reads 64 twice and then (129 % 64) + 1 = 2; with 128 bits it reads 64 once and
   // the last read takes the other 64.
   while(offset < bits - 64) {
      sum += view.readInt64(64);
      offset += 64;
   }
   sum += view.readInt64(U32((bits - 1) % 64 + 1));
   // Both halves of the 64-bit sum are added, so the carries collected in the upper half also
   // affect the 32-bit result.
   return U32(sum) + U32(sum >> 32);
}

// ---- writer ---------------------------------------------------------------------------------------

static void writePlayer(BitStream *s, const PlayerStats &p)
{
   s->writeString(p.name.c_str());
   VersionedGameStats::writeCompactSigned(s, p.points);
   VersionedGameStats::writeCompactUnsigned(s, p.kills);
   VersionedGameStats::writeCompactUnsigned(s, p.deaths);
   VersionedGameStats::writeCompactUnsigned(s, p.suicides);
   VersionedGameStats::writeCompactUnsigned(s, p.switchedTeamCount);
   s->writeFlag(p.isRobot);
   s->writeFlag(p.isAdmin);
   s->writeFlag(p.isLevelChanger);
   s->writeFlag(p.isHostingPlayer);
   // The id follows only when the flag is set; readPlayer tests the same flag, otherwise every
   // later field would be read from the wrong position.
   if(s->writeFlag(p.isAuthenticated))
      s->writeBits(Nonce::NonceSize * 8, p.playerId.data);
   // The order of this list is part of the format and must equal the list of pointers in
   // readPlayer.
   for(U32 v : {p.teamKills, p.flagPickups, p.flagDrops, p.flagReturns, p.flagScores, p.asteroidCrashes,
                p.loadoutChanges, p.teleportUses, p.playTime})
      VersionedGameStats::writeCompactUnsigned(s, v);

   U32 count = cutCount(p.moduleStats.size());
   VersionedGameStats::writeArrayCount(s, count);
   for(U32 i = 0; i < count; i++) {
      s->writeInt(p.moduleStats[i].module, 8);
      VersionedGameStats::writeCompactUnsigned(s, p.moduleStats[i].seconds);
   }
   count = cutCount(p.loadouts.size());
   VersionedGameStats::writeArrayCount(s, count);
   for(U32 i = 0; i < count; i++)
      VersionedGameStats::writeCompactUnsigned(s, p.loadouts[i]);
   count = cutCount(p.weaponStats.size());
   VersionedGameStats::writeArrayCount(s, count);
   for(U32 i = 0; i < count; i++) {
      const WeaponStats &w = p.weaponStats[i];
      s->writeInt(w.weapon, 8);
      VersionedGameStats::writeCompactUnsigned(s, w.shots);
      VersionedGameStats::writeCompactUnsigned(s, w.hits);
      VersionedGameStats::writeCompactUnsigned(s, w.hitBy);
   }
}

void VersionedGameStats::write(BitStream *s) const
{
   // The record may begin anywhere in the stream, so its start is kept for the checksum.
   const U32 start = s->getBitPosition();
   const GameStats &g = gameStats;
   s->writeInt(CurrentVersion, 8);
   s->writeFlag(g.isOfficial);
   writeCompactUnsigned(s, g.duration);
   s->writeFlag(g.isTesting);
   s->writeInt(U32(g.buildVersion), 32);
   s->writeFlag(g.isTeamGame);
   s->writeString(g.gameType.c_str());
   s->writeString(g.levelName.c_str());

   U32 teamCount = cutCount(g.teamStats.size());
   writeArrayCount(s, teamCount);
   for(U32 t = 0; t < teamCount; t++) {
      const TeamStats &team = g.teamStats[t];
      s->writeString(team.name.c_str());
      s->writeInt(U32(team.score), 32);
      s->writeInt(team.color & 0xFFFFFF, 24);
      U32 playerCount = cutCount(team.playerStats.size());
      writeArrayCount(s, playerCount);
      for(U32 i = 0; i < playerCount; i++)
         writePlayer(s, team.playerStats[i]);
   }

   // The end is taken before the checksum is written, so the sum does not cover itself. If the
   // stream has already failed, no checksum is added.
   const U32 end = s->getBitPosition();
   if(!s->isValid())
      return;
   s->writeInt(computeChecksum(s->getBuffer(), s->getBytePosition(), start, end), 32);
}

// ---- reader ---------------------------------------------------------------------------------------

static std::string readText(BitStream *s)
{
   char text[BitStream::StringBufferSize];
   s->readString(text);
   return text;
}

static void readPlayer(BitStream *s, U32 version, PlayerStats &p)
{
   p.name = readText(s);
   // Version 0 uses fixed widths and always carries the id. It has no hosting or authenticated
   // flag, event counters, hitBy, modules or loadouts, so those members keep the values p came
   // with.
   if(version == 0) {
      p.points = S32(s->readInt(32));
      p.kills = s->readInt(16);
      p.deaths = s->readInt(16);
      p.suicides = s->readInt(16);
      p.switchedTeamCount = s->readInt(8);
      p.isRobot = s->readFlag();
      p.isAdmin = s->readFlag();
      p.isLevelChanger = s->readFlag();
      p.playerId.read(s);
      U32 count = VersionedGameStats::readArrayCount(s);
      for(U32 i = 0; i < count && s->isValid(); i++) {
         WeaponStats w;
         w.weapon = U8(s->readInt(8));
         w.shots = s->readInt(16);
         w.hits = s->readInt(16);
         // Tested again after the reads, so an element cut off by the end of the stream is not
         // added.
         if(s->isValid())
            p.weaponStats.push_back(w);
      }
      return;
   }

   p.points = VersionedGameStats::readCompactSigned(s);
   p.kills = VersionedGameStats::readCompactUnsigned(s);
   p.deaths = VersionedGameStats::readCompactUnsigned(s);
   p.suicides = VersionedGameStats::readCompactUnsigned(s);
   p.switchedTeamCount = VersionedGameStats::readCompactUnsigned(s);
   p.isRobot = s->readFlag();
   p.isAdmin = s->readFlag();
   p.isLevelChanger = s->readFlag();
   p.isHostingPlayer = s->readFlag();
   p.isAuthenticated = s->readFlag();
   if(p.isAuthenticated)
      p.playerId.read(s);
   for(U32 *v : {&p.teamKills, &p.flagPickups, &p.flagDrops, &p.flagReturns, &p.flagScores, &p.asteroidCrashes,
                 &p.loadoutChanges, &p.teleportUses, &p.playTime})
      *v = VersionedGameStats::readCompactUnsigned(s);

   U32 count = VersionedGameStats::readArrayCount(s);
   for(U32 i = 0; i < count && s->isValid(); i++) {
      ModuleStats m;
      m.module = U8(s->readInt(8));
      m.seconds = VersionedGameStats::readCompactUnsigned(s);
      if(s->isValid())
         p.moduleStats.push_back(m);
   }
   // Version 1 goes straight from modules to weapons. Reading a loadout array there would take the
   // weapon count for a loadout count and shift all that follows.
   if(version >= 2) {
      count = VersionedGameStats::readArrayCount(s);
      for(U32 i = 0; i < count && s->isValid(); i++) {
         U32 loadout = VersionedGameStats::readCompactUnsigned(s);
         if(s->isValid())
            p.loadouts.push_back(loadout);
      }
   }
   count = VersionedGameStats::readArrayCount(s);
   for(U32 i = 0; i < count && s->isValid(); i++) {
      WeaponStats w;
      w.weapon = U8(s->readInt(8));
      w.shots = VersionedGameStats::readCompactUnsigned(s);
      w.hits = VersionedGameStats::readCompactUnsigned(s);
      w.hitBy = VersionedGameStats::readCompactUnsigned(s);
      if(s->isValid())
         p.weaponStats.push_back(w);
   }
}

void VersionedGameStats::read(BitStream *s)
{
   const U32 start = s->getBitPosition();
   // Cleared before anything is read, so each early return leaves the record marked invalid.
   valid = false;
   GameStats &g = gameStats;
   g.teamStats.clear();
   g.playerCount = 0;

   version = U8(s->readInt(8));
   // The layout of a higher version is unknown, so nothing more is read; the version member still
   // shows the refused number.
   if(!s->isValid() || version > CurrentVersion)
      return;

   g.isOfficial = s->readFlag();
   if(version == 0) {
      // These 16 bits are read and dropped only to reach the duration behind them.
      s->readInt(16);
      g.duration = s->readInt(16);
      g.isTesting = false;
      g.buildVersion = 0;
   } else {
      g.duration = readCompactUnsigned(s);
      g.isTesting = s->readFlag();
      g.buildVersion = S32(s->readInt(32));
   }
   g.isTeamGame = s->readFlag();
   g.gameType = readText(s);
   g.levelName = readText(s);

   U32 teamCount = readArrayCount(s);
   for(U32 t = 0; t < teamCount && s->isValid(); t++) {
      TeamStats team;
      team.name = readText(s);
      team.score = S32(s->readInt(32));
      U32 color = s->readInt(24);
      team.color = color;
      char hex[8];
      // Red comes first in the text although it is the low byte: 0x0000FF gives "FF0000".
      std::snprintf(hex, sizeof(hex), "%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
      team.hexColor = hex;
      U32 playerCount = readArrayCount(s);
      for(U32 i = 0; i < playerCount && s->isValid(); i++) {
         PlayerStats player;
         readPlayer(s, version, player);
         if(!s->isValid())
            break;
         team.playerStats.push_back(std::move(player));
         g.playerCount++;
      }
      // A failure inside a team drops that whole team, but the teams before it stay in gameStats.
      // Callers must therefore test valid before using the content.
      if(!s->isValid())
         break;
      g.teamStats.push_back(std::move(team));
   }
   if(!s->isValid() || g.teamStats.empty())
      return;
   // Version 0 carries no checksum, so a read without error and at least one team are enough.
   if(version == 0) {
      valid = true;
      return;
   }
   const U32 end = s->getBitPosition();
   U32 expected = computeChecksum(s->getBuffer(), s->getBytePosition(), start, end);
   U32 checksum = s->readInt(32);
   valid = s->isValid() && checksum == expected;
}

void writeRpcArg(BitStream *stream, const VersionedGameStats &stats) { stats.write(stream); }
// Nothing is returned here, so a damaged or refused record shows only in stats.valid.
void readRpcArg(BitStream *stream, VersionedGameStats &stats) { stats.read(stream); }

}  // namespace Orv
