// The helper menus of the in-game screen, driven by the keys a player presses, on real client
// games joined over UDP on 127.0.0.1 to a server game hosting real level files: quick chat
// (canned team and global messages, commands, odd keys), the loadout menu and the presets, the
// Engineer's menu (a turret built on the wall, a refusal that sends nothing) and the team
// shuffle (the deal, the layout, Enter).
#include "HelperMenuScenes.h"

#include "client/game/EngineerHelper.h"
#include "client/game/LoadoutHelper.h"
#include "client/game/QuickChatHelper.h"
#include "client/game/TeamShuffleHelper.h"
#include "client/gfx/ScreenInfo.h"
#include "config/QuickChatEntry.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"
#include "core/Team.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "objects/engineered/EngineeredItem.h"
#include "objects/engineered/Turret.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

const char *const TwoTeams =
   "GameType 10 8\nLevelName Helpers\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 9 9\n";
const char *const OneTeam = "GameType 10 8\nLevelName Loadouts\nTeam Blue 0 0 1\nSpawn 0 1 1\n";

void pressWith(ScreenedClient *player, InputCode modifier, InputCode code)
{
   setKeyDown(modifier, true);
   player->ui->onKeyDown(code, 0);
   setKeyDown(modifier, false);
}

/// The newest chat-history lines of a player's screen.
bool heard(ScreenedClient *player, const std::string &line)
{
   for(S32 i = 0; i < GameUserInterface::ChatHistoryLineCount; i++)
      if(player->ui->getChatHistoryLine(i) == line)
         return true;
   return false;
}

}  // namespace

// ---- quick chat --------------------------------------------------------------------------------

// Taunts (T) is a global group, Defense (D) a team group: a message reaches everyone, or only the
// sender's team, and the menu closes after it; the group key left the menu open on the group.
TEST(QuickChatMenu, GroupKeysOpenMessagesAndMessageKeysSendTeamOrGlobalChat)
{
   DefaultQuickChat defaults;
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   ScreenedClient *cat = host.play("Cat");
   host.settle();

   press(ann, bound(ann, BoundAction::QuickChat));
   ASSERT_EQ(ann->ui->getHelperMode(), HelperMode::QuickChatMode);
   QuickChatHelper *menu = ann->ui->getQuickChatHelper();
   EXPECT_EQ(menu->getCurrentIndex(), 0);
   press(ann, KeyT);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::QuickChatMode) << "a group opens its messages";
   EXPECT_EQ(quickChatEntries[size_t(menu->getCurrentIndex())].caption, "Taunts");
   press(ann, KeyD);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode) << "a message closes the menu";
   EXPECT_TRUE(host.games->pump([&] { return heard(bob, "Ann: Dance!") && heard(cat, "Ann: Dance!"); }));

   press(ann, bound(ann, BoundAction::QuickChat));
   press(ann, KeyD);
   EXPECT_EQ(quickChatEntries[size_t(menu->getCurrentIndex())].caption, "Defense");
   press(ann, KeyD);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
   host.settle(100);
   const S32 annTeam = ann->game()->getLocalPlayerEntry()->getTeamIndex();
   for(ScreenedClient *other : {bob, cat}) {
      SCOPED_TRACE(other->game()->getLocalPlayerEntry()->getName().getString());
      EXPECT_EQ(heard(other, "Ann: Defending our base."),
                other->game()->getLocalPlayerEntry()->getTeamIndex() == annTeam);
   }
   EXPECT_TRUE(heard(ann, "Ann: Defending our base.")) << "the sender's own team hears it";
}

// Keys that match nothing at the open level, unknown codes among them, are not the menu's and
// send nothing: the root's Incoming group has no button (268), and code 268 never picks it.
TEST(QuickChatMenu, OddKeysAndUnknownCodesChooseNothing)
{
   DefaultQuickChat defaults;
   InGameHost host({}, {{"a.level", OneTeam}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();

   press(ann, bound(ann, BoundAction::QuickChat));
   QuickChatHelper *menu = ann->ui->getQuickChatHelper();
   for(InputCode code : {KeyUnknown, KeyNone, ButtonUnknown, KeyK, InputCode(267)}) {
      SCOPED_TRACE(code);
      EXPECT_FALSE(menu->handleKey(code));
      EXPECT_EQ(menu->getCurrentIndex(), 0);
   }
   press(ann, KeyS);  // the Incoming group's own key still opens it
   EXPECT_EQ(quickChatEntries[size_t(menu->getCurrentIndex())].caption, "Incoming Enemies - Direction");
   EXPECT_FALSE(menu->handleKey(KeyUnknown)) << "its messages have no button either";
   host.settle(100);
   EXPECT_EQ(ann->ui->getChatHistoryLine(0), "") << "nothing was sent";
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::QuickChatMode);
   press(ann, KeyEscape);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
}

// A command entry runs as a typed command line, with the command's own permission check; an
// empty list takes no key but the cancel keys.
TEST(QuickChatMenu, CommandEntriesRunWithTheirChecksAndAnEmptyListTakesNothing)
{
   InGameHost host({"-levelchangepassword", "pw"}, {{"a.level", OneTeam}, {"b.level", OneTeam}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();

   QuickChatEntry marker, next;
   next.depth = 1;
   next.keyCode = KeyN;
   next.isCommand = true;
   next.isMessage = true;
   next.caption = "Next level";
   next.message = "next";
   quickChatEntries = {marker, next, marker};
   press(ann, bound(ann, BoundAction::QuickChat));
   press(ann, KeyN);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
   EXPECT_TRUE(ann->shows("!!! You don't have permission to change levels"));

   quickChatEntries.clear();
   press(ann, bound(ann, BoundAction::QuickChat));
   QuickChatHelper *menu = ann->ui->getQuickChatHelper();
   EXPECT_FALSE(menu->handleKey(KeyN));
   EXPECT_FALSE(menu->handleKey(KeyA));
   EXPECT_TRUE(menu->handleKey(KeyEscape));
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
}

// Every cancel key closes every menu; with VerboseHelpMessages on the menu's notice follows in
// (1, 0.5, 0.5), off it does not; the loadout menu's own key closes it in keyboard mode only.
TEST(HelperMenus, CancelKeysCloseEveryMenuWithItsNotice)
{
   DefaultQuickChat defaults;
   LoneScreen s;
   GameUserInterface *ui = s.ui();
   IniSettings *ini = s.client.settings.getIniSettings();
   struct Case {
      HelperMode mode;
      const char *notice;
   } menus[] = {
      {HelperMode::QuickChatMode, ""},
      {HelperMode::LoadoutMode, "Modifications canceled -- ship design unchanged."},
      {HelperMode::EngineerMode, "Engineered item not deployed"},
      {HelperMode::TeamShuffleMode, "Shuffle canceled -- teams unchanged"},
   };
   for(const Case &menu : menus)
      for(InputCode key : {KeyLeft, KeyBackspace, KeyEscape, ButtonBack, ButtonDPadLeft})
         for(bool verbose : {true, false}) {
            SCOPED_TRACE(std::to_string(S32(menu.mode)) + " " + getInputCodeName(key) + (verbose ? " verbose" : ""));
            ini->verboseHelpMessages = verbose;
            ui->displayMessage(Color(1, 1, 1), "before");
            ui->switchMode(menu.mode);
            ASSERT_NE(ui->getCurrentHelper(), nullptr);
            EXPECT_TRUE(ui->getCurrentHelper()->handleKey(key));
            EXPECT_EQ(ui->getHelperMode(), HelperMode::PlayMode);
            const bool shown = verbose && menu.notice[0];
            EXPECT_EQ(ui->getMessageLine(0), shown ? menu.notice : "before");
            if(shown) {
               EXPECT_EQ(ui->getMessageColor(0), Color(1, 0.5f, 0.5f));
            }
         }

   ini->verboseHelpMessages = true;
   KeyBindings *bindings = s.client.settings.getKeyBindings();
   const InputCode toggle = bindings->getBinding(BoundAction::ShowLoadoutMenu);
   ui->switchMode(HelperMode::LoadoutMode);
   EXPECT_EQ(ui->getCurrentHelper()->getToggleKey(), toggle);
   EXPECT_TRUE(ui->getCurrentHelper()->handleKey(toggle));
   EXPECT_EQ(ui->getHelperMode(), HelperMode::PlayMode);
   bindings->inputMode = InputModeJoystick;
   ui->switchMode(HelperMode::LoadoutMode);
   EXPECT_FALSE(
      ui->getCurrentHelper()->handleKey(bindings->getSet(InputModeKeyboard).getBinding(BoundAction::ShowLoadoutMenu)));
   EXPECT_EQ(ui->getHelperMode(), HelperMode::LoadoutMode) << "no toggle key with a controller";
   bindings->inputMode = InputModeKeyboard;
   // No other menu has a toggle key, nor takes Space, say, as one.
   ui->switchMode(HelperMode::EngineerMode);
   EXPECT_EQ(ui->getCurrentHelper()->getToggleKey(), KeyNone);
}

// ---- the loadout menu and the presets ------------------------------------------------------------

// 2, 2, 1 picks Shield and Turbo (the second 2 ignored); 1, 1, 2, 5 Phaser, Bouncer and Mine Layer,
// and the server has the request. Keys the phase does not offer are not the menu's.
TEST(LoadoutMenu, FivePicksRequestTheLoadout)
{
   InGameHost host({}, {{"a.level", OneTeam}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();

   press(ann, bound(ann, BoundAction::ShowLoadoutMenu));
   ASSERT_EQ(ann->ui->getHelperMode(), HelperMode::LoadoutMode);
   LoadoutHelper *menu = ann->ui->getLoadoutHelper();
   EXPECT_FALSE(menu->handleKey(Key7)) << "no Engineer on this level";
   EXPECT_FALSE(menu->handleKey(Key8));
   const InputCode keys[] = {Key2, Key2, Key1, Key1, Key1, Key2};
   const S32 counts[] = {1, 1, 2, 3, 3, 4};
   for(size_t i = 0; i < 6; i++) {
      press(ann, keys[i]);
      EXPECT_EQ(menu->getPickCount(), counts[i]) << "after key " << i;
   }
   EXPECT_FALSE(menu->handleKey(Key6)) << "no sixth weapon";
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::LoadoutMode);
   press(ann, Key5);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
   const std::vector<U8> wanted = {0, 1, 0, 1, 5};
   EXPECT_TRUE(
      host.games->pump([&] { return serverRecord(host, ann) && serverRecord(host, ann)->getLoadout() == wanted; }));
   // The menu opens afresh.
   press(ann, bound(ann, BoundAction::ShowLoadoutMenu));
   EXPECT_EQ(menu->getPickCount(), 0);
}

TEST(LoadoutMenu, TheEngineerIsOfferedWhereTheLevelAllowsIt)
{
   InGameHost host({}, {{"a.level", EngineerLevel}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();
   ASSERT_EQ(LoadoutHelper::getModules().size(), 7u);
   EXPECT_EQ(LoadoutHelper::getModules()[6].text, "Engineer");
   press(ann, bound(ann, BoundAction::ShowLoadoutMenu));
   LoadoutHelper *menu = ann->ui->getLoadoutHelper();
   EXPECT_TRUE(menu->handleKey(Key7));
   for(InputCode key : {Key6, Key5, Key4, Key3})
      press(ann, key);
   const std::vector<U8> wanted = {4, 6, 5, 3, 2};
   EXPECT_TRUE(
      host.games->pump([&] { return serverRecord(host, ann) && serverRecord(host, ann)->getLoadout() == wanted; }));

   LoadoutHelper::initialize(false);
   EXPECT_EQ(LoadoutHelper::getModules().size(), 6u);
}

// Ctrl+n keeps the ship's loadout in preset n, Alt+n requests it; an empty preset and one the
// level refuses are reported in red and nothing is sent.
TEST(LoadoutPresets, CtrlSavesAltLoadsAndRefusalsAreShown)
{
   InGameHost host({}, {{"a.level", OneTeam}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();
   GameSettings &settings = ann->client->settings;

   pressWith(ann, KeyAlt, Key2);
   EXPECT_EQ(ann->newestMessage(), "Preset 2 is undefined -- to define it, try Ctrl-2");
   EXPECT_EQ(ann->ui->getMessageColor(0), Color(1, 0, 0));

   Ship *ship = dynamic_cast<Ship *>(ann->game()->getConnectionToServer()->getControlObject());
   ASSERT_NE(ship, nullptr);
   std::vector<U8> current;
   ship->getLoadout(current);
   pressWith(ann, KeyCtrl, Key1);
   EXPECT_EQ(ann->newestMessage(), "Current loadout saved as preset 1");
   EXPECT_EQ(ann->ui->getMessageColor(0), Color(0.6f, 1, 0.8f));
   std::vector<U8> preset;
   ASSERT_TRUE(settings.getLoadoutPreset(0, preset));
   EXPECT_EQ(preset, current);

   // Preset 3 another loadout: Alt+3 requests it (the verbose notice says when it takes effect).
   const std::vector<U8> other = {U8(ShipModule::ModuleCloak), U8(ShipModule::ModuleRepair), 3, 2, 5};
   settings.setLoadoutPreset(2, other);
   pressWith(ann, KeyAlt, Key3);
   EXPECT_EQ(ann->newestMessage(), "Ship design changed -- changes will be activated when you respawn");
   EXPECT_TRUE(host.games->pump([&] { return serverRecord(host, ann)->getLoadout() == other; }));

   // The preset equal to the current design: said so, and asked all the same.
   pressWith(ann, KeyAlt, Key1);
   EXPECT_EQ(ann->newestMessage(), "Preset same as the current design");
   EXPECT_TRUE(host.games->pump([&] { return serverRecord(host, ann)->getLoadout() == current; }));

   // The Engineer where the level has none: refused here with the rules' reason.
   settings.setLoadoutPreset(1, {U8(ShipModule::ModuleEngineer), 0, 0, 1, 2});
   pressWith(ann, KeyAlt, Key2);
   EXPECT_EQ(ann->newestMessage(), "Engineer module not allowed here; loadout not set");
   host.settle(100);
   EXPECT_EQ(serverRecord(host, ann)->getLoadout(), current);

   // Ctrl with another modifier as well is no preset key.
   setKeyDown(KeyShift, true);
   pressWith(ann, KeyCtrl, Key2);
   setKeyDown(KeyShift, false);
   ASSERT_TRUE(settings.getLoadoutPreset(1, preset));
   EXPECT_EQ(preset[0], U8(ShipModule::ModuleEngineer));
}

// ---- the Engineer's menu -------------------------------------------------------------------------

TEST(EngineerMenu, TurretChosenAimedAndBuiltOnTheWall)
{
   Workshop w;
   press(w.ann, w.moduleKey());
   ASSERT_EQ(w.ann->ui->getHelperMode(), HelperMode::EngineerMode);
   EngineerHelper *menu = w.ann->ui->getEngineerHelper();
   EXPECT_TRUE(menu->wantsDeployMarker());
   EXPECT_TRUE(w.markerColors().empty()) << "no marker before a choice";
   EXPECT_FALSE(menu->handleKey(Key3)) << "3 builds nothing";
   press(w.ann, Key1);
   EXPECT_EQ(menu->getSelectedIndex(), 0);
   EXPECT_EQ(w.markerColors(), std::vector<Color>{Color(0, 1, 0)}) << "a green marker on the wall";
   EXPECT_FALSE(menu->handleKey(KeyK)) << "other keys are not the menu's";

   press(w.ann, w.moduleKey());
   EXPECT_EQ(w.ann->ui->getHelperMode(), HelperMode::PlayMode);
   ASSERT_TRUE(w.host.games->pump([&] { return w.turrets(w.host.games->server.get()) == 1; }));
   ASSERT_TRUE(w.host.games->pump([&] { return w.turrets(w.ann->game()) == 1; })) << "the client sees its turret";
   Vector<DatabaseObject *> found;
   w.ann->game()->getGameObjDatabase()->findObjects(TurretType, found);
   const Point at = dynamic_cast<EngineeredItem *>(found[0])->getPos();
   EXPECT_NEAR(at.x, 195, 2) << "on the wall's face";
   EXPECT_NEAR(at.y, 0, 2);
}

TEST(EngineerMenu, ARedMarkerRefusesWithTheReasonAndTheModuleKeyBeforeAChoiceCloses)
{
   Workshop w;
   // The module key twice: the menu opens and closes, nothing is built.
   press(w.ann, w.moduleKey());
   ASSERT_EQ(w.ann->ui->getHelperMode(), HelperMode::EngineerMode);
   press(w.ann, w.moduleKey());
   EXPECT_EQ(w.ann->ui->getHelperMode(), HelperMode::PlayMode);

   // Chosen, then the energy is spent: the marker turns red and the module key shows why.
   press(w.ann, w.moduleKey());
   press(w.ann, Key1);
   w.serverShip()->setEnergy(0);
   ASSERT_TRUE(w.host.games->pump([&] { return w.clientShip()->getEnergy() < 20000; }));
   EXPECT_EQ(w.markerColors(), std::vector<Color>{Color(1, 0, 0)});
   EngineerModuleDeployer deployer;
   EXPECT_FALSE(deployer.canCreateObjectAtLocation(w.ann->game()->getGameObjDatabase(), w.clientShip(), 0));
   press(w.ann, w.moduleKey());
   EXPECT_EQ(w.ann->ui->getHelperMode(), HelperMode::PlayMode);
   EXPECT_EQ(w.ann->newestMessage(), deployer.getErrorMessage());
   EXPECT_EQ(w.ann->ui->getMessageColor(0), Color(1, 0, 0));
   w.host.settle(100);
   EXPECT_EQ(w.turrets(w.host.games->server.get()), 0u);
}

// ---- the team shuffle ----------------------------------------------------------------------------

namespace {

/// A client game without a server holding the teams and players given.
struct ShuffleTable {
   LoneScreen s;
   explicit ShuffleTable(S32 teams, S32 players)
   {
      ClientGame *game = s.client.game.get();
      game->clearTeams();
      for(S32 t = 0; t < teams; t++) {
         Team *team = new Team;
         team->setName(("Team " + std::to_string(t)).c_str());
         team->setColor(0, 0, 1);
         game->addTeam(team);
      }
      for(S32 p = 0; p < players; p++)
         game->addToClientList(game->createRemoteClientInfo(StringTableEntry("P" + std::to_string(p)), false, 0, false,
                                                            false, false, false));
   }
   TeamShuffleHelper *open()
   {
      s.ui()->switchMode(HelperMode::TeamShuffleMode);
      return s.ui()->getTeamShuffleHelper();
   }
};

}  // namespace

TEST(TeamShuffleMenu, FivePlayersOnTwoTeamsAreDealtThreeAndTwo)
{
   ShuffleTable table(2, 5);
   TeamShuffleHelper *menu = table.open();
   EXPECT_EQ(menu->getMaxPerTeam(), 3);
   std::set<std::string> firstTeams;
   for(int deal = 0; deal < 1000; deal++) {
      menu->handleKey(KeySpace);
      const auto &teams = menu->getProposal();
      ASSERT_EQ(teams.size(), 2u);
      ASSERT_EQ(teams[0].size() + teams[1].size(), 5u);
      ASSERT_TRUE(teams[0].size() == 3 || teams[1].size() == 3) << "deal " << deal;
      std::string names;
      for(const StringTableEntry &name : teams[0])
         names += name.getString();
      firstTeams.insert(names);
   }
   EXPECT_GT(firstTeams.size(), 10u) << "the deals differ";
   EXPECT_TRUE(table.s.ui()->getCurrentHelper()->freezesShip());
}

TEST(TeamShuffleMenu, PanelsAreLaidOutByTheTeamCount)
{
   struct Case {
      S32 teams, players, columns, rows;
   } cases[] = {{1, 3, 1, 1}, {2, 3, 2, 1}, {3, 3, 3, 1}, {4, 8, 2, 2}, {5, 5, 3, 2}, {9, 9, 3, 3}, {10, 20, 1, 10}};
   for(const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.teams) + " teams");
      ShuffleTable table(c.teams, c.players);
      TeamShuffleHelper *menu = table.open();
      EXPECT_EQ(menu->getColumns(), c.columns);
      EXPECT_EQ(menu->getRows(), c.rows);
      const S32 perTeam = (c.players + c.teams - 1) / c.teams;
      EXPECT_EQ(menu->getPanelHeight(), 20 + S32(1.2 * 22 * (perTeam + 1)));
      EXPECT_EQ(menu->getMaxColumnWidth(), (800 - 100) / c.columns);
      // Centred on the names' width (the panels are 18 wider): as much room left as right, above
      // as below.
      const S32 width = menu->getColumns() * (menu->getColumnWidth() - 28 + 10) - 10;
      EXPECT_NEAR(menu->getLeftX() * 2 + width, 800, 1);
      EXPECT_NEAR(menu->getTopY() * 2 + menu->getRows() * (menu->getPanelHeight() + 10) - 10, 600, 2);
   }
}

// Enter asks the server to move exactly the players whose team changes: the moved one is told,
// and a deal equal to the present teams sends nothing. Every key is taken while the menu is open.
TEST(TeamShuffleMenu, EnterMovesOnlyThePlayersWhoseTeamChanges)
{
   InGameHost host({"-adminpassword", "pw"}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   ScreenedClient *bob = host.play("Bob");
   host.settle();
   ann->ui->runCommand("/password pw");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getLocalClientInfo()->isAdmin(); }));
   const char *const moved = "An admin has shuffled you to a different team";

   auto dealEqualToTeams = [&](bool equal, TeamShuffleHelper *menu) {
      for(int i = 0; i < 200; i++) {
         const auto &teams = menu->getProposal();
         bool same = true;
         for(size_t t = 0; t < teams.size(); t++)
            for(const StringTableEntry &name : teams[t])
               same = same && ann->game()->findClientInfo(name)->getTeamIndex() == S32(t);
         if(same == equal)
            return true;
         menu->handleKey(KeySpace);
      }
      return false;
   };

   ann->ui->runCommand("/shuffle");
   ASSERT_EQ(ann->ui->getHelperMode(), HelperMode::TeamShuffleMode);
   TeamShuffleHelper *menu = ann->ui->getTeamShuffleHelper();
   for(InputCode key : {KeyK, KeyW, Key1, MouseLeft})
      EXPECT_TRUE(menu->handleKey(key)) << "every key is the menu's";
   ASSERT_TRUE(dealEqualToTeams(true, menu));
   press(ann, KeyEnter);
   EXPECT_EQ(ann->ui->getHelperMode(), HelperMode::PlayMode);
   host.settle(100);
   EXPECT_FALSE(ann->shows(moved));
   EXPECT_FALSE(bob->shows(moved));

   const S32 annTeam = serverRecord(host, ann)->getTeamIndex();
   ann->ui->runCommand("/shuffle");
   ASSERT_TRUE(dealEqualToTeams(false, menu));
   press(ann, KeyEnter);
   EXPECT_TRUE(host.games->pump([&] { return ann->shows(moved) && bob->shows(moved); }));
   EXPECT_NE(serverRecord(host, ann)->getTeamIndex(), annTeam);
}

// A player who joins while the menu is open is dealt at once.
TEST(TeamShuffleMenu, APlayerJoiningIsDealtAtOnce)
{
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();
   ann->ui->switchMode(HelperMode::TeamShuffleMode);
   TeamShuffleHelper *menu = ann->ui->getTeamShuffleHelper();
   auto dealt = [&] {
      size_t n = 0;
      for(const auto &team : menu->getProposal())
         n += team.size();
      return n;
   };
   EXPECT_EQ(dealt(), 1u);
   host.play("Bob");
   EXPECT_TRUE(host.games->pump([&] { return dealt() == 2; }));
   EXPECT_EQ(menu->getMaxPerTeam(), 1);
}

// With a controller, entries are picked by their buttons; one without a button is hidden but its
// keyboard key still picks it.
TEST(QuickChatMenu, ButtonsPickEntriesAndHiddenEntriesKeepTheirKeys)
{
   DefaultQuickChat defaults;
   LoneScreen s;
   s.client.settings.getKeyBindings()->inputMode = InputModeJoystick;
   s.client.settings.getIniSettings()->showKeyboardKeysInStickMode = false;
   s.ui()->switchMode(HelperMode::QuickChatMode);
   QuickChatHelper *menu = s.ui()->getQuickChatHelper();
   EXPECT_TRUE(menu->handleKey(Button1));
   EXPECT_EQ(quickChatEntries[size_t(menu->getCurrentIndex())].caption, "Taunts");
   EXPECT_TRUE(menu->handleKey(ButtonBack));
   s.ui()->switchMode(HelperMode::QuickChatMode);
   EXPECT_TRUE(menu->handleKey(Button1 + 5));
   EXPECT_EQ(quickChatEntries[size_t(menu->getCurrentIndex())].caption, "Global");
   EXPECT_TRUE(menu->handleKey(KeyX)) << "You idiot! has no button";
   EXPECT_EQ(s.ui()->getHelperMode(), HelperMode::PlayMode) << "sent (without a game: nothing goes out) and closed";
}

// A new level's lists arrive while the menu is open: the picks start again, so that a pick from
// the old lists (the Engineer, seventh) never names an entry the new ones lack.
TEST(LoadoutMenu, NewListsWhileOpenStartThePicksAgain)
{
   LoneScreen s;
   s.ui()->onLevelInfoReceived(true);
   s.ui()->switchMode(HelperMode::LoadoutMode);
   LoadoutHelper *menu = s.ui()->getLoadoutHelper();
   EXPECT_TRUE(menu->handleKey(Key7));
   EXPECT_EQ(menu->getPickCount(), 1);
   s.ui()->onLevelInfoReceived(false);
   EXPECT_EQ(menu->getPickCount(), 0);
   for(InputCode key : {Key1, Key2, Key1, Key2, Key3})
      EXPECT_TRUE(menu->handleKey(key));
   EXPECT_EQ(s.ui()->getHelperMode(), HelperMode::PlayMode);
   LoadoutHelper::initialize(false);
}
