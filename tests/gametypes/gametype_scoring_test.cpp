// Scoring, kills and the end of the game: the score table, the winning score, ties, the damage
// rule between objects and the bookkeeping of a death.
#include "support/GameTypeFixture.h"

#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// Puts the game type's rules through their cases by calling the server-side methods directly: a
// test loads a level from text, adds players with human(), then reports kills or scores and reads
// back totals, timers and recorded messages. The level has to be loaded before players join, and
// join order decides their teams. Scores and messages pile up within one test, so many expected
// values depend on the steps before them. Two tests leave this fixture: one pumps clients and a
// server until an ending has travelled between them, the other feeds kill lines straight into the
// client's receive handler.
struct RulesFixture : ::testing::Test, RulesWorld {};

}  // namespace

TEST_F(RulesFixture, BaseScoreTable)
{
   load("RecordingGameType\n");
   for(U32 e = 0; e < ScoringEventCount; e++) {
      SCOPED_TRACE(e);
      // Event 0 earns a point, 1, 2, 5 and 6 cost one, 3 and 4 are worth nothing, and every later
      // event must give -99999. The loop runs to ScoringEventCount, so a newly added event is held
      // to that last value until this line is changed.
      S32 expected = e == 0 ? 1 : (e == 1 || e == 2 || e == 5 || e == 6) ? -1 : (e == 3 || e == 4) ? 0 : -99999;
      // Both groups share one expectation, and the 7 passed as the last argument must not
      // influence it.
      for(ScoreGroup group : {ScoreGroup::IndividualScore, ScoreGroup::TeamScore})
         EXPECT_EQ(rules->getEventScore(group, ScoringEvent(e), 7), expected);
   }
   EXPECT_STREQ(GameType::getScoringEventName(ScoringEvent::RabbitHoldsFlag), "Hold flag, per second");
   // A value without a name has to yield this fallback text; a null pointer would fail the
   // comparison.
   EXPECT_STREQ(GameType::getScoringEventName(ScoringEvent(24)), "Unknown event!");
}

// A free-for-all to 8: the eighth point ends the game at once, for everyone, with the winner
// announced; nothing scores afterwards.
TEST_F(RulesFixture, WinningScoreEndsTheGameOnce)
{
   // The second number is the winning score; the test below that loads "10 2" ends after two kills
   // in the same way.
   load("RecordingGameType 10 8\n");
   RefPtr<FixtureConnection> aConnection, bConnection;
   FakeClientInfo *a = human("Ace", 0.5f, &aConnection);
   FakeClientInfo *b = human("Bee", 0.5f, &bConnection);
   ASSERT_FALSE(rules->isTeamGame());
   // Seven kills at one point each stop just short of 8, so the game must still be running and no
   // level switch may be pending, which the timer shows as -1.
   for(int i = 0; i < 7; i++)
      rules->updateScoreForPlayer(a, ScoringEvent::KillEnemy);
   EXPECT_FALSE(rules->isGameOver());
   EXPECT_EQ(game.levelSwitchTimer, -1);

   // The eighth, a real kill by a projectile of Ace's ship.
   Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(a)));
   // Only the victim and the projectile are passed in. The killer has to be found through the ship
   // that fired, and his score goes from 7 to 8 inside this call, so the checks below need no
   // server tick in between.
   rules->onShipKilled(b, shipOf(b), shot);
   EXPECT_EQ(a->getScore(), 8);
   EXPECT_TRUE(rules->isGameOver());
   EXPECT_TRUE(rules->isNotPlaying());
   EXPECT_TRUE(rules->getGameTimer().isOvertime());
   EXPECT_EQ(game.levelSwitchTimer, 5000);
   EXPECT_EQ(game.gameStatsSaved, 1);
   // The loser's connection must receive the same announcement as the winner's.
   for(FixtureConnection *c : {aConnection.getPointer(), bConnection.getPointer()}) {
      // Asserted rather than expected, because back() on an empty vector is undefined behaviour.
      ASSERT_FALSE(c->messages.empty());
      const FixtureConnection::Message &m = c->messages.back();
      EXPECT_EQ(m.kind, "E");
      EXPECT_EQ(m.text, "%e0%e1 wins the game!");
      // The first argument is the prefix "Team " when a team wins and stays empty for a player, so
      // this reads "Ace wins the game!".
      EXPECT_EQ(m.args, (std::vector<std::string>{"", "Ace"}));
      EXPECT_EQ(m.colorIndex, 6u);
      EXPECT_EQ(m.soundIndex, 30u);
   }

   // Later kills in the same tick change nothing.
   rules->updateScoreForPlayer(a, ScoringEvent::KillEnemy);
   // During play this would have taken Bee from 0 to -1.
   rules->updateScoreForPlayer(b, ScoringEvent::KillSelf);
   EXPECT_EQ(a->getScore(), 8);
   EXPECT_EQ(b->getScore(), 0);
   // A repeated call must neither announce again nor save the statistics a second time.
   rules->endGame();
   EXPECT_EQ(aConnection->messages.size(), 1u);   // announced once
   EXPECT_EQ(game.gameStatsSaved, 1);

   // The scoreboard's order.
   std::vector<ClientRecord *> sorted;
   // The level names no teams, yet both players are listed under index 0, highest score first.
   rules->getSortedPlayerScores(0, sorted);
   ASSERT_EQ(sorted.size(), 2u);
   EXPECT_EQ(sorted[0], a);
}

TEST_F(RulesFixture, WinnerOrTie)
{
   // Only a tie for the highest score counts: 5,3,3 has a winner, while 3,5,5 is a tie although
   // the equal pair comes last. The row with -2, -1, -3 catches a search for the maximum that
   // starts from 0, since -1 must win.
   struct Case {
      bool teams;
      // Position i belongs to player Pi or to the team on the i-th Team line.
      S32 scores[3];
      const char *message;
      // Empty for a tie, which the sound check at the end of the loop relies on.
      std::vector<std::string> args;
   } cases[] = {
      {false, {5, 5, 3}, "The game ended in a tie.", {}},
      {false, {5, 3, 3}, "%e0%e1 wins the game!", {"", "P0"}},
      {false, {3, 5, 5}, "The game ended in a tie.", {}},
      {false, {3, 5, 4}, "%e0%e1 wins the game!", {"", "P1"}},
      {true, {5, 5, 3}, "The game ended in a tie.", {}},
      {true, {5, 3, 3}, "%e0%e1 wins the game!", {"Team ", "Red"}},
      {true, {3, 5, 5}, "The game ended in a tie.", {}},
      {true, {-2, -1, -3}, "%e0%e1 wins the game!", {"Team ", "Green"}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::string(c.teams ? "teams " : "players ") + std::to_string(c.scores[0]) + "," +
                   std::to_string(c.scores[1]) + "," + std::to_string(c.scores[2]));
      // Each case needs its own world, because a game ends only once and its messages would
      // otherwise carry over.
      RulesWorld f;
      f.load(c.teams ? "RecordingGameType\nTeam Red 1 0 0\nTeam Green 0 1 0\nTeam Blue 0 0 1\n" : "RecordingGameType\n");
      RefPtr<FixtureConnection> watcher;
      FakeClientInfo *players[3];
      for(int i = 0; i < 3; i++)
         players[i] = f.human(("P" + std::to_string(i)).c_str(), 0.5f, i == 0 ? &watcher : nullptr);
      // setScore is used instead of updateScoreForPlayer, and nothing here refreshes the leaders,
      // so endGame has to work from the scores as they stand. In team cases the players' own
      // scores are left alone, so the winner must come from the team totals.
      for(int i = 0; i < 3; i++) {
         if(c.teams)
            f.team(i)->setScore(c.scores[i]);
         else
            players[i]->setScore(c.scores[i]);
      }
      f.rules->endGame();
      ASSERT_FALSE(watcher->messages.empty());
      const FixtureConnection::Message &m = watcher->messages.back();
      EXPECT_EQ(m.text, c.message);
      EXPECT_EQ(m.args, c.args);
      EXPECT_EQ(m.soundIndex, c.args.empty() ? 31u : 30u);
   }
}

// Players who never moved during the level are sent home with reason 1 at its end, on the game
// type's next server tick; players over a connection of this process stay.
TEST(GameOver, IdlePlayersAreDisconnected)
{
   GameTypeWorld world("RecordingGameType 10 2\n");
   S32 mover = world.joinClient("Mover");
   S32 idler = world.joinClient("Idler");
   // Has to come before the game ends; Idler gets no such call and so counts as never having
   // moved.
   world.serverConnection("Mover")->setActivity(true);
   world.gameType()->updateScoreForPlayer(world.serverPlayer("Mover"), ScoringEvent::KillEnemy);
   world.gameType()->updateScoreForPlayer(world.serverPlayer("Mover"), ScoringEvent::KillEnemy);
   ASSERT_TRUE(world.gameType()->isGameOver());
   // Reaching the winning score does not itself drop the connection; that is left to the tick
   // below.
   EXPECT_EQ(world.serverPlayer("Idler")->getConnection()->getConnectionState(), Wexor::NetConnection::Connected);
   // No time needs to pass: a tick of 0 is enough to send idle players away.
   world.gameType()->serverIdle(0);
   EXPECT_TRUE(world.pumpUntil([&] { return world.toServer[size_t(idler)]->endedReason == 1; }));
   // -1 means the connection has not ended.
   EXPECT_EQ(world.toServer[size_t(mover)]->endedReason, -1);
   // Both clients heard of the end; the mover's ghost of the game type knows the game is over.
   EXPECT_TRUE(world.pumpUntil([&] { return world.clientGameType(mover)->isGameOver(); }));
   // One call for each of the two kills.
   EXPECT_EQ(world.clientGameType(mover)->countCalls("s2cSetPlayerScore"), 2);
   EXPECT_EQ(world.client(mover).closedHelpers, std::vector<S32>{5});
   EXPECT_TRUE(world.clientGameType(mover)->getGameTimer().isOvertime());
}

TEST_F(RulesFixture, TeamScoresAndLeaders)
{
   // A limit of 50 keeps the few kills here from ending the game.
   load("RecordingGameType 10 50\nTeam Red 1 0 0\nTeam Blue 0 0 1\n");
   FakeClientInfo *red = human("Red1");
   FakeClientInfo *blue = human("Blue1");
   // Teams are handed out by balance, not by name: the first player gets team 0 and the second the
   // still empty team 1. The asserts stop the test if that ever changes.
   ASSERT_EQ(red->getTeamIndex(), 0);
   ASSERT_EQ(blue->getTeamIndex(), 1);
   ASSERT_TRUE(rules->isTeamGame());
   rules->updateScoreForPlayer(blue, ScoringEvent::KillEnemy);
   rules->updateScoreForPlayer(blue, ScoringEvent::KillEnemy);
   // A player's points are credited to his team as well, and the leading team is brought up to
   // date without a separate call.
   EXPECT_EQ(team(1)->getScore(), 2);
   EXPECT_EQ(blue->getScore(), 2);
   EXPECT_EQ(rules->getLeadingTeam(), 1);
   EXPECT_EQ(rules->getLeadingTeamScore(), 2);

   // A team outside the list (the soccer ball's -1 and -2) is no team: nothing happens to any team.
   rules->updateScore(nullptr, -1, ScoringEvent::KillEnemy);
   rules->updateScore(nullptr, -2, ScoringEvent::KillEnemy);
   // With two teams, 2 is the first index past the end.
   rules->updateScore(nullptr, 2, ScoringEvent::KillEnemy);
   EXPECT_EQ(team(0)->getScore(), 0);
   EXPECT_EQ(team(1)->getScore(), 2);

   // Digits of the widest score: -12 takes two digits and a sign.
   team(0)->setScore(-12);
   team(1)->setScore(7);
   rules->updateLeadingTeam();
   EXPECT_EQ(rules->getDigitsNeeded(), 3);
   EXPECT_EQ(rules->getLeadingTeam(), 1);
   team(0)->setScore(0);
   team(1)->setScore(0);
   rules->updateLeadingTeam();
   // Zero still takes one digit, a case that a count based on logarithms would miss.
   EXPECT_EQ(rules->getDigitsNeeded(), 1);
   EXPECT_EQ(rules->getLeadingTeam(), 0);   // ties keep the earlier team

   // Leading players: a later equal score never displaces an earlier one.
   red->setScore(4);
   blue->setScore(4);
   rules->updateLeadingPlayers();
   // Leaders are given as positions in join order, so at 4 each Red1 stays ahead of Blue1.
   EXPECT_EQ(rules->getLeadingPlayer(), 0);
   EXPECT_EQ(rules->getSecondLeadingPlayer(), 1);
}

TEST_F(RulesFixture, DamageRule)
{
   load("RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n");
   FakeClientInfo *red1 = human("Red1");
   FakeClientInfo *blue1 = human("Blue1");
   // With one player on each side, the third is expected back on team 0, which makes him Red1's
   // teammate.
   FakeClientInfo *red2 = human("Red2");
   ASSERT_EQ(red1->getTeamIndex(), 0);
   ASSERT_EQ(red2->getTeamIndex(), 0);
   Ship *self = shipOf(red1), *mate = shipOf(red2), *enemy = shipOf(blue1);
   FixtureCarriable *rock = game.add(new FixtureCarriable(AsteroidType));
   // Has an owner but is neither a projectile nor a grenade, so it shows that ownership alone does
   // not let an object do damage.
   FixtureCarriable *crate = game.add(new FixtureCarriable(ResourceItemType));
   crate->setOwner(red1);
   FixtureCarriable *ownerless = game.add(new FixtureCarriable(ResourceItemType));

   // The weapon decides as much as the shooter. Bouncer shots and grenades may hurt the one who
   // fired them, Phaser and Triple may not; a grenade that can hurt its thrower still spares his
   // teammate. The turret bullet is fired here by Red1's own ship and passes all the same, so its
   // weapon type is what lifts the teammate rule. An asteroid is allowed although it is no weapon.
   struct Case {
      const char *name;
      GameObject *damager;
      GameObject *victim;
      bool allowed;
   } cases[] = {
      {"no damager", nullptr, self, true},
      {"victim without owner", game.add(new Projectile(WeaponType::WeaponPhaser, self)), ownerless, true},
      {"asteroid", rock, self, true},
      {"self, Phaser", game.add(new Projectile(WeaponType::WeaponPhaser, self)), self, false},
      {"self, Bouncer", game.add(new Projectile(WeaponType::WeaponBounce, self)), self, true},
      {"self, Triple", game.add(new Projectile(WeaponType::WeaponTriple, self)), self, false},
      {"self, grenade", game.add(new GrenadeProjectile(Point(), Point(), self)), self, true},
      {"teammate, Phaser", game.add(new Projectile(WeaponType::WeaponPhaser, self)), mate, false},
      {"teammate, grenade", game.add(new GrenadeProjectile(Point(), Point(), self)), mate, false},
      {"teammate, turret bullet", game.add(new Projectile(WeaponType::WeaponTurret, self)), mate, true},
      {"enemy, Phaser", game.add(new Projectile(WeaponType::WeaponPhaser, self)), enemy, true},
      {"not a weapon", crate, enemy, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(rules->canDamageObject(c.damager, c.victim), c.allowed);
   }

   // Without teams the teammate rule does not apply.
   RulesWorld solo;
   solo.load("RecordingGameType\n");
   FakeClientInfo *one = solo.human("One");
   FakeClientInfo *two = solo.human("Two");
   Projectile *shot = solo.game.add(new Projectile(WeaponType::WeaponPhaser, solo.shipOf(one)));
   // The same Phaser shot was refused against a teammate above.
   EXPECT_TRUE(solo.rules->canDamageObject(shot, solo.shipOf(two)));
}

TEST_F(RulesFixture, DeathsCountAndScore)
{
   load("RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n");
   FakeClientInfo *red1 = human("Red1");
   FakeClientInfo *blue1 = human("Blue1");
   FakeClientInfo *red2 = human("Red2");

   // Suicide, team kill, enemy kill.
   rules->onShipKilled(red1, shipOf(red1), game.add(new Projectile(WeaponType::WeaponBounce, shipOf(red1))));
   // The score runs on through the three deaths: -1 for the suicide, -2 after the team kill, back
   // to -1 with the enemy kill.
   EXPECT_EQ(red1->getScore(), -1);
   EXPECT_EQ(red1->getStatistics()->getSuicides(), 1u);
   EXPECT_EQ(red1->getStatistics()->getDeaths(), 1u);
   // The respawn delay is started by onShipKilled itself.
   EXPECT_EQ(red1->getRespawnTimer().getCurrent(), 1500u);
   rules->onShipKilled(red2, shipOf(red2), game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(red1))));
   EXPECT_EQ(red1->getScore(), -2);
   EXPECT_EQ(red1->getStatistics()->getTeamKills(), 1u);
   rules->onShipKilled(blue1, shipOf(blue1), game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(red1))));
   EXPECT_EQ(red1->getScore(), -1);
   EXPECT_EQ(red1->getStatistics()->getKills(), 1u);
   // The team's total follows the same sum, -1 - 1 + 1, as Red2 has scored nothing.
   EXPECT_EQ(team(0)->getScore(), -1);

   // Without a killer: an asteroid costs the victim a point, a turret's bullet too; anything else
   // costs nothing.
   FixtureCarriable *rock = game.add(new FixtureCarriable(AsteroidType));
   rules->onShipKilled(blue1, shipOf(blue1), rock);
   // Blue1 was still at 0 here, because being killed by an enemy costs the victim nothing.
   EXPECT_EQ(blue1->getScore(), -1);
   FixtureCarriable *turret = game.add(new FixtureCarriable(TurretType));
   // The bullet does have a shooter, but the turret was given no owner, so no player can be
   // credited.
   rules->onShipKilled(blue1, shipOf(blue1), game.add(new Projectile(WeaponType::WeaponTurret, turret)));
   EXPECT_EQ(blue1->getScore(), -2);
   rules->onShipKilled(blue1, shipOf(blue1), nullptr);
   EXPECT_EQ(blue1->getScore(), -2);
   // The enemy kill, the asteroid, the turret and the death without any cause: each counts as a
   // death, even where no point is lost.
   EXPECT_EQ(blue1->getStatistics()->getDeaths(), 4u);
}

// The client's kill lines.
TEST(KillMessages, ClientTexts)
{
   GameSettings settings;
   FixtureGame client(&settings, false);
   GameType *ghost = new GameType;
   // Must precede the first message, since the text is read back from the game the type was added
   // to.
   ghost->addToGame(&client, client.getGameObjDatabase());
   struct Case {
      // The killer's name is compared with the victim's: different, equal or empty selects the
      // form of the sentence. The description "mine" has its own wording in all three, while
      // another description without a killer simply follows the victim's name.
      const char *victim, *killer, *description, *text;
   } cases[] = {
      {"Vic", "Kat", "", "Kat zapped Vic"},
      {"Vic", "Kat", "mine", "Vic was destroyed by mine laid by Kat"},
      {"Vic", "Vic", "", "Vic zapped self"},
      {"Vic", "Vic", "mine", "Vic was destroyed by own mine"},
      {"Vic", "", "mine", "Vic got blown up by a mine"},
      {"Vic", "", "crashed into an asteroid", "Vic crashed into an asteroid"},
      {"Vic", "", "", "Vic got zapped"},
      {"100%s", "%n", "", "%n zapped 100%s"},   // names are never formats
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      ghost->s2cKillMessage_receive(StringTableEntry(c.victim), StringTableEntry(c.killer), StringTableEntry(c.description));
      ASSERT_FALSE(client.messages.empty());
      // Messages accumulate over the cases, so only the newest is compared.
      EXPECT_EQ(client.messages.back(), c.text);
   }
}
