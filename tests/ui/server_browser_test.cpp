// The server browser's logic on a clock the test moves: entries from the master's list and from
// the LAN ping answers, the ping and query rounds with their time-outs and limits, refreshing,
// sorting and paging, the keys that join, and the lobby chat's commands. Sends and joins are
// recorded instead of going to the network.
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "support/RecordingDrawBackend.h"
#include "ui/QueryServersUserInterface.h"

#include "RecordingBrowser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace Orv;
using Wexor::Address;
using Wexor::Nonce;

namespace {

struct BrowserFixture {
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   std::unique_ptr<UIManager> manager;
   std::unique_ptr<RecordingBrowser> browser;

   BrowserFixture()
   {
      settings.resolveSettings();
      game = std::make_unique<ClientGame>(Address("IP:127.0.0.1:0"), &settings);
      game->getLocalClientInfo()->setName(Wexor::StringTableEntry("Me"));
      manager = std::make_unique<UIManager>(&settings, game.get());
      browser = std::make_unique<RecordingBrowser>(manager.get());
      AbstractChat::resetChatState();
      browser->activate(false);
   }
   ~BrowserFixture()
   {
      browser.reset();
      manager.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      AbstractChat::resetChatState();
   }
   Nonce broadcastNonce() const { return browser->sends.at(0).nonce; }
   void type(const std::string &text)
   {
      for(char c : text)
         browser->onKeyDown(KeyA, c);
   }
   std::string newestChatLine() const { return AbstractChat::getMessage(AbstractChat::getMessageCount() - 1).message; }
};

Address server(int i)
{
   return Address(("IP:10.0." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200) + ":28000").c_str());
}

}  // namespace

TEST(ServerBrowser, EnteringPingsTheAlwaysPingList)
{
   BrowserFixture f;
   ASSERT_EQ(f.browser->sends.size(), 1u) << "the default list: the local network";
   EXPECT_EQ(f.browser->sends[0].address.toString(), "IP:Broadcast:28000");
   EXPECT_TRUE(f.browser->sends[0].nonce.valid);
   EXPECT_EQ(f.browser->getNoServersText(), std::vector<std::string>{"Contacting master server..."});
   EXPECT_EQ(f.browser->getMasterStatusText(),
             "Couldn't connect to Master Server - Firewall issues? Do you have the latest version?");
   // Without a master the browser tries again every second, pinging the list again.
   f.browser->run(1100);
   EXPECT_EQ(f.browser->pingsTo(Address("IP:Broadcast:28000")).size(), 2u);
}

// One LAN server answering the broadcast twice is listed once; the next idle queries it with its
// token, and the answer fills the row in.
TEST(ServerBrowser, ALanServerIsPingedQueriedAndShown)
{
   BrowserFixture f;
   const Address lan("IP:192.168.1.20:28000");
   f.browser->now += 7;
   f.browser->gotPingResponse(lan, f.broadcastNonce(), 1234);
   f.browser->gotPingResponse(lan, f.broadcastNonce(), 1234);
   ASSERT_EQ(f.browser->getServers().size(), 1u);
   const ServerListEntry &entry = f.browser->getServers()[0];
   EXPECT_EQ(entry.serverName, "LAN Server");
   EXPECT_EQ(entry.serverDescription, "LAN Server -- attempting to connect");
   EXPECT_EQ(entry.state, ServerState::ReceivedPing);
   EXPECT_EQ(entry.ping, 7u);
   EXPECT_FALSE(entry.isFromMaster);

   f.browser->now += 10;
   f.browser->idle(10);
   ASSERT_EQ(f.browser->sends.size(), 2u);
   EXPECT_TRUE(f.browser->sends[1].query);
   EXPECT_EQ(f.browser->sends[1].address, lan);
   EXPECT_EQ(f.browser->sends[1].token, 1234u);
   EXPECT_EQ(f.browser->getPendingQueries(), 1u);

   const std::string longName(45, 'N');
   f.browser->now += 30;
   f.browser->gotQueryResponse(lan, f.broadcastNonce(), longName, std::string(300, 'd'), 3, 8, 2, true, false, true);
   EXPECT_EQ(entry.state, ServerState::ReceivedQuery);
   EXPECT_EQ(entry.serverName, std::string(40, 'N'));
   EXPECT_EQ(entry.serverDescription.size(), 254u);
   EXPECT_EQ(entry.color.r, 1.0f);
   EXPECT_EQ(entry.color.g, 1.0f);
   EXPECT_EQ(entry.color.b, 0.0f);
   EXPECT_EQ(entry.ping, 30u);
   EXPECT_EQ(entry.playerCount, 3);
   EXPECT_EQ(entry.maxPlayers, 8);
   EXPECT_EQ(entry.botCount, 2);
   EXPECT_TRUE(entry.dedicated && entry.passwordRequired && !entry.test && entry.everAnsweredQuery);
   EXPECT_EQ(f.browser->getPendingQueries(), 0u);

   // Answers from elsewhere, or with another nonce, change nothing.
   Nonce stranger;
   stranger.generate();
   f.browser->gotQueryResponse(lan, stranger, "Other", "", 0, 0, 0, false, false, false);
   f.browser->gotPingResponse(Address("IP:192.168.1.21:28000"), stranger, 1);
   EXPECT_EQ(f.browser->getServers().size(), 1u);
   EXPECT_EQ(entry.serverName, std::string(40, 'N'));

   TestSupport::RecordingDrawBackend rec;
   f.browser->render();
   EXPECT_FALSE(rec.primitives.empty());
}

// A server that never answers: three pings 1500 ms apart, then it is shown as timed out, and pinged
// again once the 10000 ms refresh comes round.
TEST(ServerBrowser, ASilentServerTimesOutAndIsTriedAgain)
{
   BrowserFixture f;
   const Address silent = server(1);
   f.browser->gotServerListFromMaster({silent});
   ASSERT_EQ(f.browser->getServers().size(), 1u);
   EXPECT_EQ(f.browser->getServers()[0].serverName, "Internet Server");
   EXPECT_EQ(f.browser->getServers()[0].serverDescription, "Internet Server -- attempting to connect");

   f.browser->run(6000);
   const auto pings = f.browser->pingsTo(silent);
   ASSERT_EQ(pings.size(), 3u);
   for(size_t i = 1; i < pings.size(); i++) {
      EXPECT_GT(pings[i].at - pings[i - 1].at, 1500u);
      EXPECT_LE(pings[i].at - pings[i - 1].at, 1600u);
      EXPECT_FALSE(pings[i].nonce == pings[i - 1].nonce) << "a fresh nonce for each ping";
   }
   const ServerListEntry *entry = f.browser->find(silent);
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->serverName, "Ping Timed Out");
   EXPECT_EQ(entry->serverDescription, "No information: Server not responding to pings");
   EXPECT_EQ(entry->ping, 999u);
   EXPECT_EQ(entry->color.r, 1.0f);
   EXPECT_EQ(entry->color.g, 0.0f);
   EXPECT_EQ(entry->playerCount, 0);
   EXPECT_TRUE(entry->pingTimedOut);
   EXPECT_EQ(entry->state, ServerState::ReceivedQuery);
   EXPECT_EQ(f.browser->getPendingPings(), 0u);

   // The refresh: more than 10000 ms after the last ping, a new round starts.
   const U32 lastPing = pings.back().at;
   while(f.browser->now - lastPing <= 10000) {
      f.browser->run(100);
      ASSERT_EQ(f.browser->pingsTo(silent).size(), 3u);
   }
   f.browser->run(200);
   ASSERT_EQ(f.browser->pingsTo(silent).size(), 4u);
   EXPECT_GT(f.browser->pingsTo(silent).back().at - lastPing, 10000u);
}

// A server that answers pings but no query: an internet one is marked, then given up as a ping
// time-out in the next pass; a LAN one leaves the list.
TEST(ServerBrowser, ServersAnsweringNoQuery)
{
   BrowserFixture f;
   const Address internet = server(2), lan("IP:192.168.1.30:28000");
   f.browser->gotServerListFromMaster({internet});
   f.browser->gotPingResponse(lan, f.broadcastNonce(), 5);
   for(int round = 0; round < 60; round++) {
      f.browser->run(100);
      // Every ping of the internet server is answered at once.
      for(const auto &s : f.browser->sends)
         if(!s.query && s.address == internet && s.at == f.browser->now)
            f.browser->gotPingResponse(internet, s.nonce, 9);
   }
   EXPECT_EQ(f.browser->find(lan), nullptr) << "the LAN server went";
   const ServerListEntry *entry = f.browser->find(internet);
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->serverName, "Ping Timed Out") << "Query Timed Out, then given up without a ping";
   EXPECT_EQ(f.browser->getPendingQueries(), 0u);
}

// However long the master's list, at most 15 pings and 10 queries are outstanding; servers that
// answer fill in, and those that never answer end up timed out.
TEST(ServerBrowser, AHundredServersStayWithinTheLimits)
{
   BrowserFixture f;
   std::vector<Address> list;
   for(int i = 0; i < 100; i++)
      list.push_back(server(i));
   f.browser->gotServerListFromMaster(list);
   ASSERT_EQ(f.browser->getServers().size(), 100u);

   // Three servers in four answer 200 ms after each ping or query; the fourth never does.
   std::map<std::string, int> number;
   for(int i = 0; i < 100; i++)
      number[list[size_t(i)].toString()] = i;
   size_t answered = 0;
   for(int step = 0; step < 400; step++) {
      f.browser->run(100);
      for(; answered < f.browser->sends.size() && f.browser->sends[answered].at + 200 <= f.browser->now; answered++) {
         const auto s = f.browser->sends[answered];
         if(!number.count(s.address.toString()) || number[s.address.toString()] % 4 == 3)
            continue;  // the local network's broadcast, or a silent server
         if(s.query)
            f.browser->gotQueryResponse(s.address, s.nonce, "Server " + std::to_string(number[s.address.toString()]),
                                        "", 1, 8, 0, true, false, false);
         else
            f.browser->gotPingResponse(s.address, s.nonce, 77);
      }
      ASSERT_LE(f.browser->getPendingPings(), QueryServersUserInterface::MaxPendingPings) << step;
      ASSERT_LE(f.browser->getPendingQueries(), QueryServersUserInterface::MaxPendingQueries) << step;
      // The counts are what is really outstanding.
      U32 pinging = 0, querying = 0;
      for(const ServerListEntry &e : f.browser->getServers()) {
         pinging += e.state == ServerState::SentPing;
         querying += e.state == ServerState::SentQuery;
      }
      ASSERT_EQ(pinging, f.browser->getPendingPings());
      ASSERT_EQ(querying, f.browser->getPendingQueries());
   }
   int named = 0, timedOut = 0;
   for(const ServerListEntry &e : f.browser->getServers()) {
      named += e.serverName.rfind("Server ", 0) == 0;
      timedOut += e.serverName == "Ping Timed Out";
   }
   EXPECT_EQ(named, 75);
   EXPECT_EQ(timedOut, 25);
   for(const ServerListEntry &e : f.browser->getServers())
      if(e.serverName.rfind("Server ", 0) != 0 && e.serverName != "Ping Timed Out")
         ADD_FAILURE() << e.address.toString() << " " << e.serverName << " " << int(e.state) << " " << e.sendCount;
}

// The master's list decides about its own entries only; addresses that are not one host are never
// listed or pinged; the remembered list follows the master's.
TEST(ServerBrowser, TheMastersListReplacesItsEntries)
{
   BrowserFixture f;
   const Address a = server(1), b = server(2), lan("IP:192.168.1.40:28000");
   f.browser->gotPingResponse(lan, f.broadcastNonce(), 1);
   f.browser->gotServerListFromMaster(
      {a, b, Address("IP:255.255.255.255:28000"), Address("IP:224.0.0.1:28000"), Address("IP:0.0.0.7:28000")});
   EXPECT_EQ(f.browser->getServers().size(), 3u);
   EXPECT_TRUE(f.browser->hasReceivedListFromMaster());
   EXPECT_EQ(f.settings.getIniSettings()->recentForeignServers, (std::vector<std::string>{a.toString(), b.toString()}));
   f.browser->run(100);  // the two are pinged now
   EXPECT_EQ(f.browser->getPendingPings(), 2u);

   f.browser->gotServerListFromMaster({a});
   EXPECT_NE(f.browser->find(a), nullptr);
   EXPECT_EQ(f.browser->find(b), nullptr) << "dropped by the master";
   EXPECT_NE(f.browser->find(lan), nullptr) << "LAN entries stay";
   EXPECT_EQ(f.browser->getPendingPings(), 1u) << "the dropped entry's ping is no longer waited for";

   f.browser->gotServerListFromMaster({});
   EXPECT_EQ(f.browser->getServers().size(), 1u) << "an empty list drops every master entry";
   EXPECT_EQ(f.settings.getIniSettings()->recentForeignServers, std::vector<std::string>{a.toString()})
      << "an empty answer leaves the remembered list";
   for(const auto &s : f.browser->sends)
      EXPECT_EQ(s.address.netNum[0] >> 24 == 255 || s.address.netNum[0] >> 24 == 224 || s.address.netNum[0] >> 24 == 0,
                s.address.toString() == "IP:Broadcast:28000")
         << s.address.toString();
}

TEST(ServerBrowser, AnEmptyListFromTheMaster)
{
   BrowserFixture f;
   f.browser->gotServerListFromMaster({});
   EXPECT_EQ(f.browser->getNoServersText(),
             (std::vector<std::string>{"There are currently no games online.", "Why don't you host one?"}));
   TestSupport::RecordingDrawBackend rec;
   f.browser->render();
   EXPECT_FALSE(rec.primitives.empty());
}

TEST(ServerBrowser, SortingPagingAndTheDivider)
{
   BrowserFixture f;
   const char *names[] = {"delta", "Alpha", "charlie", "Bravo"};
   for(int i = 0; i < 4; i++)
      f.browser->gotPingResponse(server(i), f.broadcastNonce(), 1);
   f.browser->run(100);
   for(const auto &s : f.browser->sends)
      if(s.query)
         for(int i = 0; i < 4; i++)
            if(s.address == server(i))
               f.browser->gotQueryResponse(s.address, s.nonce, names[i], "", U32(i), 8, 0, false, false, false);
   const auto order = [&] {
      std::string text;
      for(const ServerListEntry &e : f.browser->getServers())
         text += e.serverName + " ";
      return text;
   };

   f.browser->clickColumn(0);  // the sort column already: the order turns round
   EXPECT_EQ(order(), "delta charlie Bravo Alpha ");
   f.browser->clickColumn(0);
   EXPECT_EQ(order(), "Alpha Bravo charlie delta ");
   f.browser->clickColumn(3);  // players, ascending first
   EXPECT_EQ(order(), "delta Alpha charlie Bravo ");
   f.browser->clickColumn(1);  // STAT keeps the order, only ascending
   EXPECT_EQ(order(), "delta Alpha charlie Bravo ");
   f.browser->clickColumn(1);
   EXPECT_EQ(order(), "Bravo charlie Alpha delta ") << "twice: reversed";

   // The divider: 4 to 18 rows.
   f.browser->dragDividerTo(100);
   EXPECT_EQ(f.browser->getRowsPerPage(), 4);
   f.browser->dragDividerTo(149 + 18 * 6 + 5);
   EXPECT_EQ(f.browser->getRowsPerPage(), 6);
   f.browser->dragDividerTo(590);
   EXPECT_EQ(f.browser->getRowsPerPage(), 18);
   EXPECT_EQ(f.browser->getChatLineCount(), (600 - 7 - (18 * 18 + 149) - 15) / 17 - 1);

   // Paging: 4 entries at 4 rows is one page; at 4 rows with 6 entries, two.
   f.browser->dragDividerTo(100);
   EXPECT_EQ(f.browser->getPageCount(), 1);
   f.browser->gotPingResponse(server(10), f.broadcastNonce(), 1);
   f.browser->gotPingResponse(server(11), f.broadcastNonce(), 1);
   EXPECT_EQ(f.browser->getPageCount(), 2);
   ASSERT_EQ(f.browser->getSelectedIndex(), 0);
   f.browser->onKeyDown(KeyDown, 0);
   EXPECT_EQ(f.browser->getSelectedIndex(), 1);
   f.browser->onKeyDown(KeyPageDown, 0);
   EXPECT_EQ(f.browser->getPage(), 1);
   EXPECT_EQ(f.browser->getSelectedIndex(), 5) << "the same row of a page that is short: its last entry";
   f.browser->onKeyDown(KeyPageDown, 0);
   EXPECT_EQ(f.browser->getPage(), 0) << "round";
   f.browser->onKeyDown(KeyUp, 0);
   f.browser->onKeyDown(KeyUp, 0);
   EXPECT_EQ(f.browser->getSelectedIndex(), 5) << "Up from the first entry goes to the last";
   EXPECT_EQ(f.browser->getPage(), 1);
}

// Enter joins the selected server: directly when it answered a query, through the master when it
// came from the master and never did (or the settings say never to connect directly).
TEST(ServerBrowser, EnterJoinsTheSelectedServer)
{
   for(bool neverDirect : {false, true}) {
      SCOPED_TRACE(neverDirect);
      BrowserFixture f;
      f.settings.getIniSettings()->neverConnectDirect = neverDirect;
      const Address a = server(1), b = server(2);
      f.browser->gotServerListFromMaster({a, b});
      f.browser->run(100);
      for(const auto &s : std::vector<RecordingBrowser::Send>(f.browser->sends))
         if(s.address == a)
            f.browser->gotPingResponse(a, s.nonce, 3);
      f.browser->run(100);
      for(const auto &s : std::vector<RecordingBrowser::Send>(f.browser->sends))
         if(s.query && s.address == a)
            f.browser->gotQueryResponse(a, s.nonce, "Answered", "", 0, 8, 0, true, false, false);
      f.browser->clickColumn(4);  // by address: a first

      f.browser->onKeyDown(KeyEnter, 0);
      f.browser->activate(false);
      f.browser->gotServerListFromMaster({a, b});
      f.browser->onKeyDown(KeyDown, 0);
      f.browser->onKeyDown(KeyEnter, 0);
      ASSERT_EQ(f.browser->joins.size(), 2u);
      EXPECT_EQ(f.browser->joins[0].first, a);
      EXPECT_EQ(f.browser->joins[0].second, neverDirect) << "it answered: direct unless never";
      EXPECT_EQ(f.browser->getLastSelectedServerName(), "Internet Server");
      EXPECT_EQ(f.browser->joins[1].first, b);
      EXPECT_TRUE(f.browser->joins[1].second) << "never answered: through the master";
      EXPECT_TRUE(f.browser->getServers().empty()) << "joining empties the list";
   }
}

TEST(ServerBrowser, LobbyCommands)
{
   BrowserFixture f;
   struct Case {
      const char *line;
      const char *shown;  // the newest chat line afterwards ("" for none)
      bool keepsLine;
   } cases[] = {
      {"/connect 127.0.0.1", "", false},           {"/connect xyz:port", "INVALID ADDRESS", true},
      {"/connect", "INVALID ADDRESS", true},       {"/mute", "USAGE: /mute <player name>", false},
      {"/mute Carol", "PLAYER NOT FOUND", false},  {"/mute Bob", "PLAYER Bob MUTED", false},
      {"/mute Bob", "PLAYER Bob UN-MUTED", false}, {"/CONNECT 10.1.2.3:28123", "", false},
   };
   AbstractChat::setPlayersInGlobalChat({"Bob", "Dave"});
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      const U32 lines = AbstractChat::getMessageCount();
      f.type(c.line);
      f.browser->onKeyDown(KeyEnter, 0);
      if(*c.shown) {
         ASSERT_EQ(AbstractChat::getMessageCount(), lines + 1);
         EXPECT_EQ(f.newestChatLine(), c.shown);
         EXPECT_TRUE(AbstractChat::getMessage(lines).isSystem);
      }
      else
         EXPECT_EQ(AbstractChat::getMessageCount(), lines);
      EXPECT_EQ(f.browser->getChatLine().getString(), c.keepsLine ? c.line : "");
      f.browser->getChatLine().clear();
      if(std::string(c.shown) == "PLAYER Bob MUTED") {
         EXPECT_TRUE(f.game->isOnMuteList(Wexor::StringTableEntry("Bob")));
      }
   }
   EXPECT_FALSE(f.game->isOnMuteList(Wexor::StringTableEntry("Bob")));
   ASSERT_EQ(f.browser->joins.size(), 2u);
   EXPECT_EQ(f.browser->joins[0].first.toString(), "IP:127.0.0.1:28000") << "no port: the game's own";
   EXPECT_FALSE(f.browser->joins[0].second);
   EXPECT_EQ(f.browser->joins[1].first.toString(), "IP:10.1.2.3:28123");

   // Any other line is chat, shown locally (no master to send it to).
   f.type("hello all");
   f.browser->onKeyDown(KeyEnter, 0);
   EXPECT_EQ(f.newestChatLine(), "hello all");
   EXPECT_FALSE(AbstractChat::getMessage(AbstractChat::getMessageCount() - 1).isSystem);
}

// The mouse: the pointer over a column title picks it and a click sorts by it; PREV and NEXT turn
// the pages; a click on a row joins its server, one below the last row does nothing; the divider
// is dragged with the button held and let go with it.
TEST(ServerBrowser, TheMouse)
{
   BrowserFixture f;
   for(int i = 0; i < 10; i++)
      f.browser->gotPingResponse(server(i), f.broadcastNonce(), 1);
   const auto pointAt = [&](S32 x, S32 y) {
      gScreenInfo.setCanvasMousePos(x, y, 0);
      f.browser->onMouseMoved();
   };
   const auto click = [&] {
      getKeyState().setKeyDown(MouseLeft, true);
      f.browser->onKeyDown(MouseLeft, 0);
   };
   const auto release = [&] {
      getKeyState().setKeyDown(MouseLeft, false);
      f.browser->onKeyUp(MouseLeft);
   };

   pointAt(455, 85);  // over PING
   click();
   release();
   EXPECT_EQ(f.browser->getSortColumn(), 2);

   ASSERT_EQ(f.browser->getPageCount(), 2);
   pointAt(800 - 15 - 50 + 10, 55);  // NEXT
   click();
   release();
   EXPECT_EQ(f.browser->getPage(), 1);
   pointAt(15 + 10, 55);  // PREV
   click();
   release();
   EXPECT_EQ(f.browser->getPage(), 0);

   // The divider at 8 x 18 + 149: pressed, dragged down to 12 rows, let go.
   pointAt(400, f.browser->getDividerY());
   EXPECT_EQ(getCurrentCursor(), CursorKind::VerticalArrow);
   click();
   gScreenInfo.setCanvasMousePos(400, 149 + 18 * 12 + 5, 0);
   f.browser->onMouseMoved();
   EXPECT_EQ(f.browser->getRowsPerPage(), 12);
   release();
   gScreenInfo.setCanvasMousePos(400, 149 + 18 * 6 + 5, 0);
   f.browser->onMouseMoved();
   EXPECT_EQ(f.browser->getRowsPerPage(), 12) << "let go: moving no longer drags";

   // Rows: 10 entries, 12 rows a page; a click further down than the last row plus one does nothing.
   pointAt(200, (10 + 1) * 18 + 77 + 3);
   click();
   release();
   EXPECT_TRUE(f.browser->joins.empty());
   pointAt(200, 101 + 18 * 2 + 5);  // the third row
   const Address third = f.browser->getServers()[2].address;
   click();
   release();
   ASSERT_EQ(f.browser->joins.size(), 1u);
   EXPECT_EQ(f.browser->joins[0].first, third);
}
