// The statistics record: result letters, the value forms of its wire form, round trips, damaged and
// cut records, and records of the older versions 0 and 1 built here bit by bit.
#include "core/Color.h"
#include "core/Statistics.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

// Only the name and points are set, so the other fields keep their defaults and a test that cares
// about one must set it itself.
PlayerStats player(const std::string &name, S32 points)
{
   PlayerStats p;
   p.name = name;
   p.points = points;
   return p;
}

// The players are taken by value and moved in, so a braced list can be passed directly. Colour and
// result letter stay at their defaults.
TeamStats team(const std::string &name, S32 score, std::vector<PlayerStats> players)
{
   TeamStats t;
   t.name = name;
   t.score = score;
   t.playerStats = std::move(players);
   return t;
}

/// A record with every field set to something other than its default.
GameStats fullRecord()
{
   GameStats g;
   g.gameType = "Capture the Flag";
   g.levelName = "Bluey's Level";
   g.isOfficial = true;
   g.isTesting = true;
   g.duration = 601;
   g.isTeamGame = true;
   // The negative score checks that the sign survives the plain 32-bit score field.
   TeamStats blue = team("Blue", -3, {});
   blue.setColor(Color(0, 0, 1));
   PlayerStats a = player("Alpha", 128);
   a.isAuthenticated = true;
   a.playerId.generate();
   a.isAdmin = true;
   // 255 and 256 sit on either side of the limit of the short unsigned form: the first takes 10
   // bits on the wire, the second 34.
   a.kills = 255;
   a.deaths = 256;
   a.suicides = 1;
   a.switchedTeamCount = 2;
   a.teamKills = 3;
   a.flagPickups = 4;
   a.flagDrops = 5;
   a.flagReturns = 6;
   a.flagScores = 7;
   a.asteroidCrashes = 8;
   a.loadoutChanges = 9;
   a.teleportUses = 10;
   a.playTime = 70000;
   a.isHostingPlayer = true;
   // The second number of the second entry, 300, needs the long form, while the 12 before it fits
   // the short one, so a single list mixes both widths.
   a.moduleStats = {{0, 12}, {6, 300}};
   a.loadouts = {0x30001, 0x50003};
   a.weaponStats = {{0, 100, 40, 3}, {7, 1, 0, 0}};
   // With Alpha's 128 and Red one's -128, this -129 covers both ends of the short signed form and
   // the first negative value beyond it.
   PlayerStats b = player("Bot", -129);
   b.isRobot = true;
   b.isLevelChanger = true;
   blue.playerStats = {a, b};
   TeamStats red = team("Red", 2147483647, {player("Red one", -128)});
   red.setColor(Color(1, 0.5f, 0));
   g.teamStats = {blue, red};
   // The reader works this number out from the players it reads; the escaped-count test leaves it
   // unset and still gets the right total back. It must match the three players above.
   g.playerCount = 3;
   return g;
}

// The optional bitCount receives the exact length in bits. The returned vector holds whole bytes,
// so its last byte may contain padding that belongs to no field; tests that locate the checksum or
// cut the record need the bit count instead.
std::vector<U8> encode(const GameStats &g, U32 *bitCount = nullptr)
{
   VersionedGameStats v;
   v.gameStats = g;
   BitStream s;
   v.write(&s);
   // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
   // cannot be used in a function that returns one.
   EXPECT_TRUE(s.isValid());
   if(bitCount)
      *bitCount = s.getBitPosition();
   // The bytes are copied out because the stream and its buffer end with this function.
   return std::vector<U8>(s.getBuffer(), s.getBuffer() + s.getBytePosition());
}

// A bitLimit of 0 means no limit, so a record cut to nothing cannot be asked for here. The bytes
// come in by value, which leaves the caller's copy untouched and gives the stream a writable
// buffer.
VersionedGameStats decode(std::vector<U8> bytes, U32 bitLimit = 0)
{
   BitStream s(bytes.data(), U32(bytes.size()));
   // The limit is in bits, so a record can end in the middle of a byte, which shortening the
   // vector could not do.
   if(bitLimit)
      s.setMaxBitSizes(bitLimit, bitLimit);
   VersionedGameStats v;
   v.read(&s);
   return v;
}

void expectSamePlayer(const PlayerStats &a, const PlayerStats &b, bool withAll = true)
{
   EXPECT_EQ(a.name, b.name);
   EXPECT_EQ(a.points, b.points);
   EXPECT_EQ(a.kills, b.kills);
   EXPECT_EQ(a.deaths, b.deaths);
   EXPECT_EQ(a.suicides, b.suicides);
   EXPECT_EQ(a.switchedTeamCount, b.switchedTeamCount);
   EXPECT_EQ(a.isRobot, b.isRobot);
   EXPECT_EQ(a.isAdmin, b.isAdmin);
   EXPECT_EQ(a.isLevelChanger, b.isLevelChanger);
   if(!withAll)
      return;
   EXPECT_EQ(a.isHostingPlayer, b.isHostingPlayer);
   EXPECT_EQ(a.isAuthenticated, b.isAuthenticated);
   // The id is compared only for authenticated players, since it is the flag that decides whether
   // an id follows: the version-1 record built below has the flag off and no id.
   if(a.isAuthenticated) {
      EXPECT_TRUE(a.playerId == b.playerId);
   }
   EXPECT_EQ(a.teamKills, b.teamKills);
   EXPECT_EQ(a.flagPickups, b.flagPickups);
   EXPECT_EQ(a.flagDrops, b.flagDrops);
   EXPECT_EQ(a.flagReturns, b.flagReturns);
   EXPECT_EQ(a.flagScores, b.flagScores);
   EXPECT_EQ(a.asteroidCrashes, b.asteroidCrashes);
   EXPECT_EQ(a.loadoutChanges, b.loadoutChanges);
   EXPECT_EQ(a.teleportUses, b.teleportUses);
   EXPECT_EQ(a.playTime, b.playTime);
   EXPECT_EQ(a.moduleStats, b.moduleStats);
   EXPECT_EQ(a.loadouts, b.loadouts);
   EXPECT_EQ(a.weaponStats, b.weaponStats);
}

}  // namespace

// ---- results ------------------------------------------------------------------------------------

TEST(GameStatsResults, EveryPlayerAndTeamGetsItsLetter)
{
   // In a free-for-all each group is ranked by itself: with {1, 4} and {9}, 4 wins, 1 loses, and 9
   // has no opponent and gets X. In a team game the players take their team's letter, so the
   // player with 9 points still gets T when both teams stand at 3. Points and teamScores need the
   // same number of teams.
   struct Case {
      const char *label;
      bool teamGame;
      std::vector<std::vector<S32>> points;   // per team, its players' points
      std::vector<S32> teamScores;
      std::vector<std::string> playerLetters;   // after marking, players in record order
      std::string teamLetters;
   } cases[] = {
      {"free-for-all tie at the top", false, {{2, 5, 5}}, {0}, {"T", "T", "L"}, "X"},
      {"free-for-all winner", false, {{3, 5, 2}}, {0}, {"W", "L", "L"}, "X"},
      {"free-for-all one player", false, {{7}}, {0}, {"X"}, "X"},
      {"free-for-all all equal", false, {{0, 0, 0, 0}}, {0}, {"T", "T", "T", "T"}, "X"},
      {"free-for-all two groups", false, {{1, 4}, {9}}, {0, 0}, {"W", "L", "X"}, "TT"},
      {"teams tied on 3", true, {{1, 9}, {4}}, {3, 3}, {"T", "T", "T"}, "TT"},
      {"team winner", true, {{1}, {4, 0}, {2}}, {1, 7, 1}, {"W", "W", "L", "L"}, "WLL"},
      {"three teams two tied", true, {{1}, {4}, {2}}, {5, 2, 5}, {"T", "T", "L"}, "TTL"},
      {"one team", true, {{1, 2}}, {10}, {"X", "X"}, "X"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.label);
      GameStats g;
      g.isTeamGame = c.teamGame;
      for(size_t t = 0; t < c.points.size(); t++) {
         TeamStats ts = team("t" + std::to_string(t), c.teamScores[t], {});
         for(S32 p : c.points[t])
            ts.playerStats.push_back(player("p", p));
         g.teamStats.push_back(ts);
      }
      VersionedGameStats::markResults(g);
      std::vector<std::string> letters;
      std::string teamLetters;
      for(const TeamStats &ts : g.teamStats) {
         teamLetters += ts.gameResult;
         for(const PlayerStats &p : ts.playerStats)
            letters.push_back(std::string(1, p.gameResult));
      }
      // Both sides are sorted because marking may reorder the players. This compares how many of
      // each letter were given, not who got which; the next test ties letters to names.
      std::sort(letters.begin(), letters.end());
      std::vector<std::string> expected = c.playerLetters;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(letters, expected);
      std::sort(teamLetters.begin(), teamLetters.end());
      std::string expectedTeams = c.teamLetters;
      std::sort(expectedTeams.begin(), expectedTeams.end());
      EXPECT_EQ(teamLetters, expectedTeams);
   }
}

// Marking also sorts the players in place, highest points first: c 2, a 5, b 3 becomes a, b, c.
// Code that holds an index or reference into playerStats across the call would then see another
// player.
TEST(GameStatsResults, FreeForAllPlayersAreRankedByPoints)
{
   GameStats g;
   g.teamStats.push_back(team("all", 0, {player("c", 2), player("a", 5), player("b", 3)}));
   VersionedGameStats::markResults(g);
   const std::vector<PlayerStats> &p = g.teamStats[0].playerStats;
   ASSERT_EQ(p.size(), 3u);
   // The result is a single character, so appending it to the name checks order and letter in one
   // comparison.
   EXPECT_EQ(p[0].name + p[0].gameResult, "aW");
   EXPECT_EQ(p[1].name + p[1].gameResult, "bL");
   EXPECT_EQ(p[2].name + p[2].gameResult, "cL");
}

// ---- filling from the counters --------------------------------------------------------------------

TEST(GameStatsRecord, CountersComeFromThePlayersStatistics)
{
   Statistics s;
   s.addShot(0);
   s.addShot(0);
   s.addHit(0);
   s.addHitBy(3);   // a weapon never fired but that hit the player still counts
   s.addModuleUsed(1, 999);    // less than a second: left out
   s.addModuleUsed(2, 4500);
   // A loadout of 0 is left out of the record; only 0x10002 is expected back.
   s.addLoadout(0);
   s.addLoadout(0x10002);
   s.addKill();
   s.addDeath();
   s.addDeath();
   s.addSuicide();
   s.addTeamKill();
   s.addFlagScore();
   s.addTeleport();
   // Times are counted in milliseconds and stored as whole seconds, rounded down: 61999 becomes
   // 61, and the 4500 of module 2 becomes 4.
   s.addPlayTime(61999);

   PlayerStats p;
   p.setCounters(s);
   EXPECT_EQ(p.kills, 1u);
   EXPECT_EQ(p.deaths, 2u);
   EXPECT_EQ(p.suicides, 1u);
   EXPECT_EQ(p.teamKills, 1u);
   EXPECT_EQ(p.flagScores, 1u);
   EXPECT_EQ(p.teleportUses, 1u);
   EXPECT_EQ(p.playTime, 61u);
   // Each entry is weapon, shots, hits, hits taken. Weapon 0 fired twice and hit once; weapon 3
   // appears only for its one hit taken; weapons with nothing counted have no entry.
   EXPECT_EQ(p.weaponStats, (std::vector<WeaponStats>{{0, 2, 1, 0}, {3, 0, 0, 1}}));
   EXPECT_EQ(p.moduleStats, (std::vector<ModuleStats>{{2, 4}}));
   EXPECT_EQ(p.loadouts, (std::vector<U32>{0x10002}));
}

// Channels are scaled by 255 and cut, not rounded: 0.5 gives 127 (7F) and 0.25 gives 63 (3F). The
// packed number has red in its low byte, 0x3F7FFF, while the hex text puts red first, so the two
// read in opposite orders.
TEST(GameStatsRecord, TeamColourIsPackedBlueGreenRed)
{
   TeamStats t;
   t.setColor(Color(1, 0.5f, 0.25f));
   EXPECT_EQ(t.color, (63u << 16) | (127u << 8) | 255u);
   EXPECT_EQ(t.hexColor, "FF7F3F");
}

// ---- value forms ----------------------------------------------------------------------------------

TEST(GameStatsWire, ValueFormsAndTheirWidths)
{
   // Zero costs one flag bit. Other values cost two flag bits plus 8 or 32 bits of value, hence 10
   // and 34. The short signed form reaches from -128 to 128, one further up than a plain signed
   // byte, because zero never needs a place in it.
   struct Case {
      const char *label;
      bool isSigned;
      S64 value;
      U32 bits;
   } cases[] = {
      {"unsigned 0", false, 0, 1},
      {"unsigned 1", false, 1, 10},
      {"unsigned 255", false, 255, 10},
      {"unsigned 256 (a duration of 256)", false, 256, 34},
      {"unsigned max", false, 0xFFFFFFFFll, 34},
      {"signed 0", true, 0, 1},
      {"signed 128", true, 128, 10},
      {"signed -128", true, -128, 10},
      {"signed 1", true, 1, 10},
      {"signed -1", true, -1, 10},
      {"signed 129", true, 129, 34},
      {"signed -129", true, -129, 34},
      {"signed min", true, -2147483647ll - 1, 34},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.label);
      BitStream s;
      if(c.isSigned)
         VersionedGameStats::writeCompactSigned(&s, S32(c.value));
      else
         VersionedGameStats::writeCompactUnsigned(&s, U32(c.value));
      EXPECT_EQ(s.getBitPosition(), c.bits);
      U32 end = s.getBitPosition();
      // The stream is closed at the last bit written, so a reader that takes more bits than the
      // writer produced fails the isValid check below.
      s.setMaxBitSizes(end, end);
      s.setBitPosition(0);
      // Both results are widened to 64 bits so that 0xFFFFFFFF stays positive and one comparison
      // serves both kinds.
      S64 back = c.isSigned ? S64(VersionedGameStats::readCompactSigned(&s))
                            : S64(VersionedGameStats::readCompactUnsigned(&s));
      EXPECT_EQ(back, c.value);
      EXPECT_TRUE(s.isValid());
   }
}

// 1 to 128 are stored as 0 to 127 and -128 to -1 as 128 to 255, so the two halves fill the byte
// without overlapping. The test reads raw bits, because a round trip alone would also pass if
// writer and reader shared a different shift.
TEST(GameStatsWire, EightBitFormsHoldTheShiftedValue)
{
   BitStream s;
   VersionedGameStats::writeCompactSigned(&s, 128);
   VersionedGameStats::writeCompactSigned(&s, -128);
   VersionedGameStats::writeCompactSigned(&s, 129);
   s.setMaxBitSizes(s.getBitPosition(), s.getBitPosition());
   s.setBitPosition(0);
   // The first flag says the value is not zero, the second that the 8-bit form follows.
   EXPECT_TRUE(s.readFlag());
   EXPECT_TRUE(s.readFlag());
   EXPECT_EQ(s.readInt(8), 127u);   // v - 1
   EXPECT_TRUE(s.readFlag());
   EXPECT_TRUE(s.readFlag());
   EXPECT_EQ(s.readInt(8), 128u);   // v + 256
   EXPECT_TRUE(s.readFlag());
   // 129 is just past the short range, so the second flag is off and the value follows unshifted
   // in 32 bits.
   EXPECT_FALSE(s.readFlag());
   EXPECT_EQ(s.readInt(32), 129u);
}

TEST(GameStatsWire, TwoHundredFiftyFivePlayersUseTheEscapedCount)
{
   // 254 is the last count that fits in the byte itself. 255 is written as 255 followed by 0 in 16
   // bits, and 256 as 255 followed by 1, so a byte of 255 is always followed by the extra part.
   for(U32 count : {254u, 255u, 256u}) {
      SCOPED_TRACE(count);
      GameStats g;
      g.teamStats.push_back(team("many", 0, {}));
      for(U32 i = 0; i < count; i++)
         g.teamStats[0].playerStats.push_back(player("p" + std::to_string(i), S32(i)));
      std::vector<U8> bytes = encode(g);

      // Find the player count after the fixed head: version, flag, duration 0, flag, build, flag,
      // two strings, team count, team name, score, colour.
      BitStream s(bytes.data(), U32(bytes.size()));
      // The fields carry no markers, so these reads must match the written order and widths
      // exactly; a change to the head of the record has to be repeated here.
      s.readInt(8);
      s.readFlag();
      VersionedGameStats::readCompactUnsigned(&s);
      s.readFlag();
      s.readInt(32);
      s.readFlag();
      char text[256];
      s.readString(text);
      s.readString(text);
      EXPECT_EQ(VersionedGameStats::readArrayCount(&s), 1u);
      s.readString(text);
      s.readInt(32);
      s.readInt(24);
      U32 first = s.readInt(8);
      if(count < 255) {
         EXPECT_EQ(first, count);
      } else {
         EXPECT_EQ(first, 255u);
         EXPECT_EQ(s.readInt(16), count - 255);
      }

      VersionedGameStats v = decode(bytes);
      EXPECT_TRUE(v.valid);
      EXPECT_EQ(v.gameStats.playerCount, S32(count));
      ASSERT_EQ(v.gameStats.teamStats[0].playerStats.size(), count);
      // The last name comes out right only if the reader stays in step through the escaped count
      // and all the players before it.
      EXPECT_EQ(v.gameStats.teamStats[0].playerStats.back().name, "p" + std::to_string(count - 1));
   }
}

// ---- whole records --------------------------------------------------------------------------------

TEST(GameStatsWire, ARecordSurvivesTheRoundTrip)
{
   GameStats g = fullRecord();
   VersionedGameStats v = decode(encode(g));
   // Fatal, since the comparisons below mean nothing for a record that was refused.
   ASSERT_TRUE(v.valid);
   EXPECT_EQ(v.version, 2);
   const GameStats &r = v.gameStats;
   EXPECT_EQ(r.gameType, g.gameType);
   EXPECT_EQ(r.levelName, g.levelName);
   EXPECT_EQ(r.isOfficial, g.isOfficial);
   EXPECT_EQ(r.isTesting, g.isTesting);
   EXPECT_EQ(r.duration, g.duration);
   // fullRecord sets no build number, so the expected value is a literal here rather than a field
   // of g.
   EXPECT_EQ(r.buildVersion, 4537);
   EXPECT_EQ(r.isTeamGame, g.isTeamGame);
   EXPECT_EQ(r.playerCount, 3);
   ASSERT_EQ(r.teamStats.size(), 2u);
   for(size_t t = 0; t < 2; t++) {
      SCOPED_TRACE(t);
      EXPECT_EQ(r.teamStats[t].name, g.teamStats[t].name);
      EXPECT_EQ(r.teamStats[t].score, g.teamStats[t].score);
      EXPECT_EQ(r.teamStats[t].color, g.teamStats[t].color);
      EXPECT_EQ(r.teamStats[t].hexColor, g.teamStats[t].hexColor);
      // Reading does not assign result letters. They stay 0 until markResults is called on the
      // record.
      EXPECT_EQ(r.teamStats[t].gameResult, 0);
      ASSERT_EQ(r.teamStats[t].playerStats.size(), g.teamStats[t].playerStats.size());
      for(size_t i = 0; i < g.teamStats[t].playerStats.size(); i++)
         expectSamePlayer(r.teamStats[t].playerStats[i], g.teamStats[t].playerStats[i]);
   }
   EXPECT_EQ(r.teamStats[0].hexColor, "0000FF");
   EXPECT_EQ(r.teamStats[1].hexColor, "FF7F00");
}

TEST(GameStatsWire, AnyChangedBitBeforeTheChecksumMakesTheRecordInvalid)
{
   U32 bits = 0;
   std::vector<U8> bytes = encode(fullRecord(), &bits);
   // The checksum is the last 32 bits written. It follows the body directly and need not start on
   // a byte boundary.
   const U32 checksumStart = bits - 32;
   for(U32 bit = 0; bit < checksumStart; bit++) {
      std::vector<U8> damaged = bytes;
      // Bits are numbered from the low end of each byte: bit 10 is byte 1, mask 4.
      damaged[bit / 8] ^= U8(1u << (bit % 8));
      VersionedGameStats v = decode(damaged);
      if(v.valid)
         ADD_FAILURE() << "bit " << bit << " of " << checksumStart << " changed, still valid";
   }
   // And one in the checksum itself.
   std::vector<U8> damaged = bytes;
   // The target is the last bit written, not the top bit of the last byte, which could be padding
   // outside the checksum.
   damaged[(bits - 1) / 8] ^= U8(1u << ((bits - 1) % 8));
   EXPECT_FALSE(decode(damaged).valid);
}

TEST(GameStatsWire, ARecordCutAtAnyBitIsInvalid)
{
   U32 bits = 0;
   std::vector<U8> bytes = encode(fullRecord(), &bits);
   // Starts at 1 because decode takes 0 as no limit.
   for(U32 limit = 1; limit < bits; limit++) {
      VersionedGameStats v = decode(bytes, limit);
      if(v.valid)
         ADD_FAILURE() << "cut at bit " << limit << " of " << bits << ", still valid";
   }
   // The same bytes at full length are accepted, which shows that the refusals above come from the
   // cut alone.
   EXPECT_TRUE(decode(bytes, bits).valid);
}

TEST(GameStatsWire, RecordsWithoutTeamsOrOfANewerVersionAreInvalid)
{
   // The encoded record is complete and has its checksum; it is refused because it contains no
   // team.
   GameStats empty;
   EXPECT_FALSE(decode(encode(empty)).valid);

   std::vector<U8> bytes = encode(fullRecord());
   bytes[0] = 3;   // the version byte
   VersionedGameStats v = decode(bytes);
   EXPECT_FALSE(v.valid);
   // The version is kept even when it is refused, so a caller can tell what arrived, but nothing
   // after it is turned into teams.
   EXPECT_EQ(v.version, 3);
   EXPECT_TRUE(v.gameStats.teamStats.empty());
}

TEST(GameStatsWire, HugeCountsFromTheWireReserveNothing)
{
   // A version-1 head followed by a team count of 255 + 65535 and nothing else.
   BitStream s;
   s.writeInt(1, 8);
   s.writeFlag(false);
   // This single bit is the whole duration: zero in compact form. The flags around it are official
   // and testing.
   s.writeFlag(false);
   s.writeFlag(false);
   s.writeInt(0, 32);
   s.writeFlag(true);
   s.writeString("Nexus");
   s.writeString("L");
   // 255 announces the 16-bit extension, so the two values together claim 65790 teams, the highest
   // count this form can express.
   s.writeInt(255, 8);
   s.writeInt(65535, 16);
   std::vector<U8> bytes(s.getBuffer(), s.getBuffer() + s.getBytePosition());
   VersionedGameStats v = decode(bytes);
   EXPECT_FALSE(v.valid);
   EXPECT_TRUE(v.gameStats.teamStats.empty());
}

// ---- older versions, built here by their description -------------------------------------------

namespace {

/// The checksum by its description, one bit at a time.
U32 checksumOf(const std::vector<U8> &bytes, U32 bits)
{
   // The sum starts from the length in bits, so bodies that differ only in trailing zero bits
   // still get different sums.
   U64 sum = bits;
   U32 pos = 0;
   while(pos < bits) {
      // The subtraction is signed because bits may be below 64, where an unsigned one would wrap
      // to a huge number. The last group takes what is left: 100 bits split into 64 and 36, and
      // 128 bits into 64 and 64.
      U32 group = S64(pos) < S64(bits) - 64 ? 64 : bits - pos;
      U64 value = 0;
      for(U32 i = 0; i < group; i++)
         if(bytes[(pos + i) / 8] & (1u << ((pos + i) % 8)))
            value |= U64(1) << i;
      sum += value;
      pos += group;
   }
   // The upper half is folded onto the lower with 32-bit wraparound, so carries beyond 32 bits
   // still count: 0x100000005 becomes 6.
   return U32(sum) + U32(sum >> 32);
}

}  // namespace

TEST(GameStatsWire, VersionZeroRecordIsRead)
{
   BitStream s;
   s.writeInt(0, 8);          // version
   s.writeFlag(true);         // official
   s.writeInt(0xBEEF, 16);    // skipped
   // Durations and counters have fixed widths in this version; the compact forms do not occur in
   // it.
   s.writeInt(300, 16);       // duration
   s.writeFlag(false);        // team game
   s.writeString("Bitmatch");
   s.writeString("Old Level");
   s.writeInt(1, 8);          // teams
   s.writeString("Solo");
   // Negative numbers travel as their 32-bit two's complement pattern, and the reader turns it
   // back into -4.
   s.writeInt(U32(-4), 32);
   s.writeInt(0x0000FF, 24);  // red
   s.writeInt(2, 8);          // players
   for(int i = 0; i < 2; i++) {
      s.writeString(i == 0 ? "Old One" : "Old Two");
      s.writeInt(U32(i == 0 ? 12 : -1), 32);
      s.writeInt(3, 16);
      s.writeInt(4, 16);
      s.writeInt(5, 16);
      s.writeInt(6, 8);
      s.writeFlag(i == 1);   // robot
      s.writeFlag(false);
      s.writeFlag(true);
      // The id is present for both players here, with no flag in front of it. Its last byte is 8
      // or 9, which tells the two players apart.
      U8 id[8] = {1, 2, 3, 4, 5, 6, 7, U8(8 + i)};
      s.writeBits(64, id);
      s.writeInt(1, 8);      // weapons
      s.writeInt(4, 8);
      // A weapon entry holds only shots and hits in this version; hits taken are read as 0.
      s.writeInt(70, 16);
      s.writeInt(9, 16);
   }
   // No checksum is appended: a version-0 record is valid without one.
   std::vector<U8> bytes(s.getBuffer(), s.getBuffer() + s.getBytePosition());

   VersionedGameStats v = decode(bytes);
   ASSERT_TRUE(v.valid);
   EXPECT_EQ(v.version, 0);
   const GameStats &g = v.gameStats;
   EXPECT_TRUE(g.isOfficial);
   EXPECT_EQ(g.duration, 300u);
   // Version 0 has no testing flag or build number, so they read as false and 0.
   EXPECT_FALSE(g.isTesting);
   EXPECT_EQ(g.buildVersion, 0);
   EXPECT_EQ(g.gameType, "Bitmatch");
   EXPECT_EQ(g.levelName, "Old Level");
   EXPECT_EQ(g.playerCount, 2);
   ASSERT_EQ(g.teamStats.size(), 1u);
   EXPECT_EQ(g.teamStats[0].score, -4);
   EXPECT_EQ(g.teamStats[0].hexColor, "FF0000");
   ASSERT_EQ(g.teamStats[0].playerStats.size(), 2u);
   // The second player is the one examined, because reaching it correctly requires the first to
   // have been consumed to the exact bit.
   const PlayerStats &p = g.teamStats[0].playerStats[1];
   EXPECT_EQ(p.name, "Old Two");
   EXPECT_EQ(p.points, -1);
   EXPECT_EQ(p.kills, 3u);
   EXPECT_EQ(p.deaths, 4u);
   EXPECT_EQ(p.suicides, 5u);
   EXPECT_EQ(p.switchedTeamCount, 6u);
   EXPECT_TRUE(p.isRobot);
   EXPECT_TRUE(p.isLevelChanger);
   // The id is read and kept, but having one does not make a version-0 player authenticated.
   EXPECT_FALSE(p.isAuthenticated);
   EXPECT_EQ(p.playerId.data[7], 9);
   EXPECT_EQ(p.weaponStats, (std::vector<WeaponStats>{{4, 70, 9, 0}}));
}

TEST(GameStatsWire, VersionOneRecordIsReadWithItsChecksum)
{
   BitStream s;
   s.writeInt(1, 8);
   s.writeFlag(false);
   VersionedGameStats::writeCompactUnsigned(&s, 95);
   s.writeFlag(true);   // testing
   s.writeInt(3000, 32);
   s.writeFlag(true);
   s.writeString("Zone Control");
   s.writeString("Zones");
   s.writeInt(1, 8);
   s.writeString("Green");
   s.writeInt(9, 32);
   s.writeInt(0x00FF00, 24);
   s.writeInt(1, 8);
   s.writeString("Greeny");
   VersionedGameStats::writeCompactSigned(&s, -7);
   for(U32 v : {1u, 2u, 3u, 4u})
      VersionedGameStats::writeCompactUnsigned(&s, v);
   s.writeFlag(false);
   s.writeFlag(true);   // admin
   s.writeFlag(false);
   s.writeFlag(true);   // hosting
   s.writeFlag(false);  // not authenticated: no id
   // Nine counters in a row get the values 10 to 18. Checking the first, teamKills, and the last,
   // playTime, is enough to reveal a counter read too many or too few.
   for(U32 v = 10; v < 19; v++)
      VersionedGameStats::writeCompactUnsigned(&s, v);
   s.writeInt(1, 8);    // modules
   s.writeInt(3, 8);
   VersionedGameStats::writeCompactUnsigned(&s, 44);
   // no loadouts in version 1
   s.writeInt(1, 8);    // weapons
   s.writeInt(2, 8);
   VersionedGameStats::writeCompactUnsigned(&s, 5);
   VersionedGameStats::writeCompactUnsigned(&s, 0);
   VersionedGameStats::writeCompactUnsigned(&s, 1000);
   // The length must be taken before the checksum is written, since the checksum covers only the
   // bits in front of it.
   U32 bits = s.getBitPosition();
   std::vector<U8> body(s.getBuffer(), s.getBuffer() + s.getBytePosition());
   s.writeInt(checksumOf(body, bits), 32);
   // Copied a second time, because the first copy was made before the checksum was appended.
   std::vector<U8> bytes(s.getBuffer(), s.getBuffer() + s.getBytePosition());

   VersionedGameStats v = decode(bytes);
   ASSERT_TRUE(v.valid);
   EXPECT_EQ(v.version, 1);
   EXPECT_EQ(v.gameStats.duration, 95u);
   EXPECT_TRUE(v.gameStats.isTesting);
   EXPECT_EQ(v.gameStats.buildVersion, 3000);
   ASSERT_EQ(v.gameStats.teamStats.size(), 1u);
   EXPECT_EQ(v.gameStats.teamStats[0].hexColor, "00FF00");
   const PlayerStats &p = v.gameStats.teamStats[0].playerStats.at(0);
   EXPECT_EQ(p.points, -7);
   EXPECT_EQ(p.switchedTeamCount, 4u);
   EXPECT_TRUE(p.isAdmin);
   EXPECT_TRUE(p.isHostingPlayer);
   EXPECT_EQ(p.teamKills, 10u);
   EXPECT_EQ(p.playTime, 18u);
   EXPECT_EQ(p.moduleStats, (std::vector<ModuleStats>{{3, 44}}));
   EXPECT_TRUE(p.loadouts.empty());
   EXPECT_EQ(p.weaponStats, (std::vector<WeaponStats>{{2, 5, 0, 1000}}));

   // The checksum written by our writer follows the same description.
   U32 ourBits = 0;
   std::vector<U8> ours = encode(fullRecord(), &ourBits);
   BitStream check(ours.data(), U32(ours.size()));
   // Reading starts exactly 32 bits before the end, which need not be a byte boundary. The
   // comparison ties the writer to the bit-by-bit sum above, so an error shared by writer and
   // reader would still show.
   check.setBitPosition(ourBits - 32);
   EXPECT_EQ(check.readInt(32), checksumOf(ours, ourBits - 32));

   // A changed bit in the version-1 body is caught too.
   bytes[5] ^= 0x10;
   // The changed bit is bit 44. Version, flag, duration and testing flag take 8 + 1 + 10 + 1 = 20
   // bits, so it lies inside the 32-bit build number. The rest of the record still parses, and
   // only the checksum can reveal the change.
   EXPECT_FALSE(decode(bytes).valid);
}
