/*
 * Collects game servers from the master's list and from pings to saved addresses, and shows them
 * in a sortable, paged table above an optional chat. An entry moves through Start, SentPing,
 * ReceivedPing, SentQuery and ReceivedQuery: idle() sends and times out, the answer methods
 * advance it, and after RefreshTime it goes round again. mPendingPings and mPendingQueries count
 * entries in the two Sent states and limit what is in flight, so a state change or removal must
 * adjust them. onActivate() has to run first, since it resets the list and starts the search.
 */
#include "ui/QueryServersUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/MasterServerConnection.h"
#include "net/platform/Platform.h"
#include "ui/ChatUserInterface.h"

#include <algorithm>
#include <cctype>

namespace Orv {

using Wexor::Address;
using Wexor::Nonce;

// The index is the column's number throughout: sort() switches on it and renderRows() places its
// cells by it, so a new order here needs both changed. The numbers are left edges in pixels and
// must rise, because onMouseMoved() takes the last one left of the mouse.
const QueryServersUserInterface::ColumnInfo QueryServersUserInterface::Columns[ColumnCount] = {
   {"SERVER NAME", 3}, {"STAT", 400}, {"PING", 449}, {"PLAYERS BOTS", 493}, {"ADDRESS", 616},
};

namespace {

const Color BandColor(0, 0.35f, 0);
constexpr S32 ButtonTop = 46;
constexpr S32 ButtonHeight = 20;
constexpr S32 ButtonFontSize = 12;

S32 canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

S32 mouseX()
{
   return S32(gScreenInfo.getMousePos().x);
}

S32 mouseY()
{
   return S32(gScreenInfo.getMousePos().y);
}

// A server on the master's list must be one host: the list never makes this client send to a
// whole network (the zero, broadcast, multicast and reserved numbers are refused).
bool isUnicast(const Address &address)
{
   if(!address.isValid() || address.transport != Wexor::IPProtocol)
      return false;
   // The first octet sits in the top byte: 192 passes, while 239 and 255 are 224 or more and fail.
   const U32 top = address.netNum[0] >> 24;
   return top != 0 && top < 224;
}

bool lessByName(const ServerListEntry &a, const ServerListEntry &b)
{
   // The casts to unsigned char are required: std::tolower is undefined for most negative values,
   // which a plain char beyond ASCII can have.
   return std::lexicographical_compare(
      a.serverName.begin(), a.serverName.end(), b.serverName.begin(), b.serverName.end(), [](char x, char y) {
         return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
      });
}

const char *const ButtonTexts[2] = {"PREV", "NEXT"};

}  // namespace

QueryServersUserInterface::QueryServersUserInterface(UIManager *manager) : UserInterface(manager), AbstractChat(manager)
{
   setScreenId(ScreenId::QueryServersScreen);
}

U32 QueryServersUserInterface::getNow() const
{
   return Wexor::getRealMilliseconds();
}

void QueryServersUserInterface::sendPing(const Address &address, const Nonce &nonce)
{
   if(ClientGame *game = getGame())
      game->getNetInterface()->sendPing(address, nonce);
}

void QueryServersUserInterface::sendQuery(const Address &address, const Nonce &nonce, U32 token)
{
   if(ClientGame *game = getGame())
      game->getNetInterface()->sendQuery(address, nonce, token);
}

void QueryServersUserInterface::joinGame(const Address &address, bool viaMaster)
{
   if(ClientGame *game = getGame())
      game->joinGame(address, viaMaster, false);
}

// ---- visiting the screen -----------------------------------------------------------------------

void QueryServersUserInterface::onActivate()
{
   // The list and both pending counters are reset together; a count left over from the last visit
   // would take up room under the limits for good.
   mServers.clear();
   mReceivedListFromMaster = false;
   mMouseSelects = false;
   mMouseUsed = false;
   mDraggingDivider = false;
   mJoinedGlobalChat = false;
   mPingedRecentList = false;
   mPage = 0;
   mSortColumn = 0;
   mHighlightedColumn = 0;
   mPendingPings = 0;
   mPendingQueries = 0;
   mSortAscending = true;
   // A fresh nonce makes late answers from an earlier visit miss the test in gotPingResponse(), so
   // they add no entry.
   mBroadcastNonce.generate();
   // idle() measures from here; otherwise its first step would include the time spent on other
   // screens.
   mLastIdleTime = getNow();
   clearPlayersInGlobalChat();
   contactMasterServer();
}

// Pings the addresses that parse, with one shared nonce, because they need no entry yet;
// gotPingResponse() adds one when an answer comes. unicastOnly also drops what isUnicast()
// refuses.
void QueryServersUserInterface::pingAddressList(const std::vector<std::string> &addresses, bool unicastOnly)
{
   for(const std::string &text : addresses) {
      Address address;
      if(!address.set(text) || (unicastOnly && !isUnicast(address)))
         continue;
      sendPing(address, mBroadcastNonce);
   }
}

// Runs one round of discovery: pings the configured addresses, falls back to the remembered ones
// when the master has been out of reach, then asks the master for its list. It is called on
// activation and again from idle() when a retry is due.
void QueryServersUserInterface::contactMasterServer()
{
   ClientGame *game = getGame();
   GameSettings *settings = getSettings();
   // The ping of a server found through the shared nonce is measured from this moment, so it is
   // set before the pings go out.
   mBroadcastPingTime = getNow();
   if(settings)
      pingAddressList(settings->getIniSettings()->alwaysPingList, false);

   // After more than eight seconds without the master, the list saved by gotServerListFromMaster()
   // stands in for it. The flag keeps idle() from triggering this every frame.
   if(game && settings && game->getTimeUnconnectedToMaster() > 8000) {
      pingAddressList(settings->getIniSettings()->recentForeignServers, true);
      mPingedRecentList = true;
   }

   if(isConnectedToMaster()) {
      MasterServerConnection *master = getMasterConnection();
      if(!mJoinedGlobalChat) {
         master->c2mJoinGlobalChat();
         mJoinedGlobalChat = true;
      }
      master->queryServers();
      mWaitingForMaster = true;
   }
   else {
      // Without a connection the next try comes a second later. While a query is outstanding no
      // timer is set here: the answer sets it to ten seconds.
      mMasterRetryTimer.reset(1000);
      mWaitingForMaster = false;
   }
}

// ---- answers -----------------------------------------------------------------------------------

void QueryServersUserInterface::removeEntry(std::size_t index)
{
   // The ping or query the entry waited for is no longer outstanding.
   if(mServers[index].state == ServerState::SentPing && mPendingPings > 0)
      mPendingPings--;
   else if(mServers[index].state == ServerState::SentQuery && mPendingQueries > 0)
      mPendingQueries--;
   // Later entries move down and references to them become invalid, which is why callers that
   // remove inside a loop walk from the end.
   mServers.erase(mServers.begin() + std::ptrdiff_t(index));
}

// Merges the master's list into the table instead of replacing it, so entries still listed keep
// their state, ping and id. Entries found by the shared nonce stay even if the master does not
// list them.
void QueryServersUserInterface::gotServerListFromMaster(const std::vector<Address> &servers)
{
   std::vector<Address> listed;
   for(const Address &address : servers)
      if(isUnicast(address))
         listed.push_back(address);

   for(std::size_t i = mServers.size(); i-- > 0;)
      if(mServers[i].isFromMaster && std::find(listed.begin(), listed.end(), mServers[i].address) == listed.end())
         removeEntry(i);

   // An empty answer leaves the saved list alone, so the fallback in contactMasterServer() still
   // has addresses to ping.
   if(!listed.empty())
      if(GameSettings *settings = getSettings()) {
         std::vector<std::string> &recent = settings->getIniSettings()->recentForeignServers;
         recent.clear();
         for(const Address &address : listed)
            recent.push_back(address.toString());
      }

   for(const Address &address : listed) {
      const bool known = std::any_of(mServers.begin(), mServers.end(),
                                     [&](const ServerListEntry &entry) { return entry.address == address; });
      // A server already found by a direct ping is not added twice and keeps isFromMaster false,
      // so it will be joined directly.
      if(known)
         continue;
      ServerListEntry entry;
      entry.state = ServerState::Start;
      entry.id = ++mIdCounter;
      entry.nonce.generate();
      entry.isFromMaster = true;
      entry.serverName = "Internet Server";
      entry.serverDescription = "Internet Server -- attempting to connect";
      entry.color = Colors::white;
      entry.address = address;
      mServers.push_back(entry);
      mNeedsSort = true;
   }

   mReceivedListFromMaster = true;
   mMasterRetryTimer.reset(10000);
   mWaitingForMaster = false;
}

// Two kinds of answer arrive here. The shared nonce means an address-list ping without an entry of
// its own, so one is made; another nonce must match an entry that is waiting.
void QueryServersUserInterface::gotPingResponse(const Address &address, const Nonce &nonce, U32 token)
{
   const U32 now = getNow();
   if(nonce == mBroadcastNonce) {
      const bool known = std::any_of(mServers.begin(), mServers.end(),
                                     [&](const ServerListEntry &entry) { return entry.address == address; });
      if(known)
         return;
      ServerListEntry entry;
      // The ping is already answered, so the entry skips SentPing and idle() goes on to the query
      // with the token and nonce stored here. The pending counter was not raised for it and stays
      // as it is.
      entry.state = ServerState::ReceivedPing;
      entry.id = ++mIdCounter;
      entry.ping = now - mBroadcastPingTime;
      entry.nonce = mBroadcastNonce;
      entry.identityToken = token;
      entry.isFromMaster = false;
      entry.serverName = "LAN Server";
      entry.serverDescription = "LAN Server -- attempting to connect";
      entry.color = Colors::white;
      entry.address = address;
      // Stays at the end of the list until the next sort.
      mServers.push_back(entry);
      return;
   }

   for(ServerListEntry &entry : mServers) {
      // State, nonce and address must all agree, so an answer to an attempt that idle() has timed
      // out is ignored. A ping sent at 5000 and answered at 5080 records 80.
      if(entry.state == ServerState::SentPing && entry.nonce == nonce && entry.address == address) {
         entry.ping = now - entry.lastSendTime;
         entry.identityToken = token;
         entry.state = ServerState::ReceivedPing;
         if(mPendingPings > 0)
            mPendingPings--;
         break;
      }
   }
   mNeedsSort = true;
}

void QueryServersUserInterface::gotQueryResponse(const Address &address, const Nonce &nonce, const std::string &name,
                                                 const std::string &description, U32 players, U32 maxPlayers,
                                                 U32 robots, bool dedicated, bool testServer, bool passwordRequired)
{
   const U32 now = getNow();
   for(ServerListEntry &entry : mServers) {
      // Entries found through the shared nonce can carry the same one, so the address is what
      // tells them apart.
      if(entry.state != ServerState::SentQuery || !(entry.nonce == nonce) || entry.address != address)
         continue;
      entry.playerCount = S32(players);
      entry.maxPlayers = S32(maxPlayers);
      entry.botCount = S32(robots);
      entry.dedicated = dedicated;
      entry.test = testServer;
      entry.passwordRequired = passwordRequired;
      if(!entry.isFromMaster)
         entry.pingTimedOut = false;
      // The answer ends this round of attempts, and the next refresh starts with the full
      // allowance.
      entry.sendCount = 0;
      entry.everAnsweredQuery = true;
      // Both texts come from the other host, so their length is limited before they are stored.
      entry.serverName = name.substr(0, MaxServerNameLength);
      entry.serverDescription = description.substr(0, MaxServerDescriptionLength);
      entry.color = Colors::yellow;
      // The query's round trip replaces the ping measured earlier. lastSendTime then moves to now,
      // so that RefreshTime counts from the answer; with the two lines swapped the ping would be
      // 0.
      entry.ping = now - entry.lastSendTime;
      entry.lastSendTime = now;
      entry.state = ServerState::ReceivedQuery;
      if(mPendingQueries > 0)
         mPendingQueries--;
   }
   mNeedsSort = true;
}

// ---- the frame's work --------------------------------------------------------------------------

void QueryServersUserInterface::giveUpPing(ServerListEntry &entry)
{
   // This value puts the entry behind servers with lower pings when sorting, and in the red range
   // of renderRows().
   entry.ping = 999;
   entry.serverName = "Ping Timed Out";
   entry.serverDescription = "No information: Server not responding to pings";
   entry.color = Colors::red;
   entry.playerCount = entry.maxPlayers = entry.botCount = 0;
   entry.pingTimedOut = true;
   // Nothing was received, but this state is where an entry rests until RefreshTime has passed;
   // pingTimedOut then sends it back to Start.
   entry.state = ServerState::ReceivedQuery;
   mNeedsSort = true;
}

// The order of the passes matters: timeouts first free room under the pending limits, pings and
// queries then fill it, and the refresh prepares entries for the next call.
void QueryServersUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   const U32 now = getNow();
   // Measured from the real clock, not from timeDelta. The unsigned subtraction stays right when
   // the millisecond counter wraps.
   const U32 elapsed = now - mLastIdleTime;
   mLastIdleTime = now;

   // Lost pings and queries are sent again.
   for(ServerListEntry &entry : mServers) {
      if(entry.state == ServerState::SentPing && now - entry.lastSendTime > PingQueryTimeout) {
         entry.state = ServerState::Start;
         if(mPendingPings > 0)
            mPendingPings--;
      }
      else if(entry.state == ServerState::SentQuery && now - entry.lastSendTime > PingQueryTimeout) {
         entry.state = ServerState::ReceivedPing;
         if(mPendingQueries > 0)
            mPendingQueries--;
      }
   }

   for(std::size_t i = 0; i < mServers.size() && mPendingPings < MaxPendingPings; i++) {
      ServerListEntry &entry = mServers[i];
      if(entry.state != ServerState::Start)
         continue;
      entry.sendCount++;
      entry.pingTimedOut = false;
      // The send that would exceed MaxSends is not made: the entry is given up, takes no pending
      // slot, and the loop goes on to the next.
      if(entry.sendCount > MaxSends) {
         giveUpPing(entry);
         continue;
      }
      entry.state = ServerState::SentPing;
      entry.lastSendTime = now;
      // A new nonce per attempt keeps a late answer to the previous one from being taken for this
      // one, which would give too short a ping.
      entry.nonce.generate();
      sendPing(entry.address, entry.nonce);
      mPendingPings++;
   }

   // Runs from the end because removeEntry() below erases entry i, and the ones still to visit
   // keep their index.
   for(std::size_t i = mServers.size(); i-- > 0 && mPendingQueries < MaxPendingQueries;) {
      ServerListEntry &entry = mServers[i];
      if(entry.state != ServerState::ReceivedPing)
         continue;
      // The count carries on from the pings: a server pinged once in this round makes its first
      // query at 2, so both kinds of send share one allowance.
      entry.sendCount++;
      // Past the allowance, a server from the master stays visible as timed out, while one found
      // by a direct ping is removed; a later address-list ping can bring it back.
      if(entry.sendCount <= MaxSends) {
         entry.state = ServerState::SentQuery;
         entry.lastSendTime = now;
         sendQuery(entry.address, entry.nonce, entry.identityToken);
         mPendingQueries++;
      }
      else if(entry.isFromMaster) {
         // Keeps its send count: the next ping pass gives it up without sending, and the refresh
         // tries it again.
         entry.serverName = "Query Timed Out";
         entry.serverDescription = "No information: Server not responding to status query";
         entry.color = Colors::red;
         entry.playerCount = entry.maxPlayers = entry.botCount = 0;
         entry.state = ServerState::Start;
         mNeedsSort = true;
      }
      else
         removeEntry(i);
   }

   // A server that answered last time is just asked for its status again, while one that timed out
   // has to start over with a ping.
   for(ServerListEntry &entry : mServers)
      if(entry.state == ServerState::ReceivedQuery && now - entry.lastSendTime > RefreshTime) {
         entry.state = entry.pingTimedOut ? ServerState::Start : ServerState::ReceivedPing;
         entry.sendCount = 0;
      }

   // A master that went away while a query was outstanding never answers it: the retry goes on.
   mMasterRetryTimer.update(elapsed);
   const bool retry = mMasterRetryTimer.getCurrent() == 0 && (!mWaitingForMaster || !isConnectedToMaster());
   ClientGame *game = getGame();
   // The second test does not wait for the timer: the saved list is pinged as soon as the eight
   // seconds are over.
   if(retry || (!mPingedRecentList && game && game->getTimeUnconnectedToMaster() > 8000))
      contactMasterServer();

   // Removals can leave the page past the end: with 8 rows, page 2 and 15 entries, 16 >= 15 steps
   // back to page 1, where 8 < 15 stops.
   while(mPage * mRowsPerPage >= S32(mServers.size()) && mPage > 0)
      mPage--;
}

// ---- the table ---------------------------------------------------------------------------------

void QueryServersUserInterface::sort()
{
   // Sorting changes the indexes, so the selection is held as an id and looked up again by
   // getSelectedIndex().
   mNeedsSort = false;
   switch(mSortColumn) {
      case 0: std::stable_sort(mServers.begin(), mServers.end(), lessByName); break;
      case 2:
         std::stable_sort(mServers.begin(), mServers.end(),
                          [](const ServerListEntry &a, const ServerListEntry &b) { return a.ping < b.ping; });
         break;
      case 3:
         // Equal player counts are ordered by capacity: 4/8 comes before 4/16.
         std::stable_sort(mServers.begin(), mServers.end(), [](const ServerListEntry &a, const ServerListEntry &b) {
            if(a.playerCount != b.playerCount)
               return a.playerCount < b.playerCount;
            return a.maxPlayers < b.maxPlayers;
         });
         break;
      case 4:
         std::stable_sort(mServers.begin(), mServers.end(), [](const ServerListEntry &a, const ServerListEntry &b) {
            if(a.address.netNum[0] != b.address.netNum[0])
               return a.address.netNum[0] < b.address.netNum[0];
            return a.address.port < b.address.port;
         });
         break;
      default: break;
   }
   if(!mSortAscending)
      std::reverse(mServers.begin(), mServers.end());
}

// A click on a new column sorts it ascending, and another on the same column turns the order
// round. The highlight stays on its row, not on its server: the row is read before the sort, and
// the id is taken from whichever entry lands there.
void QueryServersUserInterface::clickColumn(S32 column)
{
   const S32 selectedRow = getSelectedIndex();
   mHighlightedColumn = column;
   mSortColumn = column;
   if(mSortColumn == mLastSortColumn)
      mSortAscending = !mSortAscending;
   else {
      mLastSortColumn = mSortColumn;
      mSortAscending = true;
   }
   sort();
   if(selectedRow >= 0 && selectedRow < S32(mServers.size()))
      mSelectedId = mServers[std::size_t(selectedRow)].id;
}

S32 QueryServersUserInterface::getPageCount() const
{
   // Rounds up: 17 servers at 8 a page give 16 / 8 + 1 = 3. An empty list gives -1 / 8 + 1 = 1,
   // since the division truncates toward zero.
   return (S32(mServers.size()) - 1) / mRowsPerPage + 1;
}

S32 QueryServersUserInterface::getRowsShown() const
{
   // With the chat shown the divider sets the number of rows; without it the canvas height does.
   return mShowChat ? mRowsPerPage : (canvasHeight() - 149) / RowHeight;
}

S32 QueryServersUserInterface::findEntryById(U32 id) const
{
   for(std::size_t i = 0; i < mServers.size(); i++)
      if(mServers[i].id == id)
         return S32(i);
   return -1;
}

// The selection has two sources. After a mouse move it is the row under the mouse, held within the
// rows shown; after an arrow or page key it is the entry with mSelectedId. If that entry is gone
// the first one takes over and mSelectedId is changed, so this getter has a side effect. An empty
// list gives -1.
S32 QueryServersUserInterface::getSelectedIndex()
{
   if(mServers.empty())
      return -1;
   const S32 count = S32(mServers.size());
   if(mMouseSelects) {
      S32 index = (mouseY() - 97) / RowHeight;
      // Division truncates toward zero, so a position just above the table would count as row 0.
      // With rows 20 high, y = 90 would give -7 / 20 = 0; the correction makes it -26 / 20 = -1.
      if(mouseY() < 97)
         index = (mouseY() - 97 - (RowHeight - 1)) / RowHeight;  // rounded down
      index += mPage * mRowsPerPage;
      index = std::clamp(index, 0, count - 1);
      const S32 firstShown = mPage * mRowsPerPage;
      const S32 lastShown = std::min((mPage + 1) * getRowsShown() - 1, count - 1);
      return std::clamp(index, std::min(firstShown, count - 1), std::max(lastShown, 0));
   }
   S32 index = findEntryById(mSelectedId);
   if(index < 0) {
      mSelectedId = mServers[0].id;
      index = 0;
   }
   return index;
}

// Turns the page and keeps the selection on the same row where it can. With 20 entries, 8 a page
// and row 6 of page 0 selected, a step of -1 gives (-1 % 3 + 3) % 3 = page 2, and index 16 + 6 =
// 22 is cut to 19.
void QueryServersUserInterface::stepPage(S32 step)
{
   const S32 pages = getPageCount();
   if(mServers.empty())
      return;
   const S32 selected = getSelectedIndex();
   const S32 row = selected >= 0 ? selected - mPage * mRowsPerPage : 0;
   mPage = ((mPage + step) % pages + pages) % pages;
   const S32 index = std::min(mPage * mRowsPerPage + std::max(row, 0), S32(mServers.size()) - 1);
   mSelectedId = mServers[std::size_t(index)].id;
}

void QueryServersUserInterface::dragDividerTo(S32 y)
{
   mRowsPerPage = std::clamp((y - 149) / RowHeight, 4, 18);
   if(y < 149)
      mRowsPerPage = 4;
   // The chat takes the space left under the divider. The result can be negative on a low canvas,
   // which render() raises to 0.
   mChatLines = (canvasHeight() - vertMargin / 2 - getDividerY() - 15) / LineHeight - 1;
}

bool QueryServersUserInterface::isOverDivider() const
{
   // The line is thin, so four pixels to either side also count as a hit.
   return mShowChat && std::abs(mouseY() - getDividerY()) <= 4;
}

// ---- input -------------------------------------------------------------------------------------

void QueryServersUserInterface::joinSelectedServer()
{
   const S32 index = getSelectedIndex();
   if(index < 0)
      return;
   // A copy, because the list is cleared below while the entry is still needed for
   // mLastSelectedServer and the join.
   const ServerListEntry entry = mServers[std::size_t(index)];
   leaveGlobalChat();
   GameSettings *settings = getSettings();
   const bool neverDirect = settings && settings->getIniSettings()->neverConnectDirect;
   mLastSelectedServer = entry;
   mServers.clear();
   mPendingPings = 0;
   mPendingQueries = 0;
   // A server from the master is joined through it when the setting demands that, or when the
   // server has never answered a status query and so may not be reachable directly. One found by a
   // direct ping is joined directly.
   joinGame(entry.address, entry.isFromMaster && (neverDirect || !entry.everAnsweredQuery));
}

bool QueryServersUserInterface::isMouseOverButton(S32 index) const
{
   // Same position and width as in renderButtons(); the two must change together, or clicks miss
   // the drawn buttons.
   const S32 x = index == 0 ? horizMargin : canvasWidth() - horizMargin - 50;
   const S32 width = 8 + getStringWidth(ButtonFontSize, ButtonTexts[index]);
   return mouseX() >= x && mouseX() <= x + width && mouseY() >= ButtonTop && mouseY() <= ButtonTop + ButtonHeight;
}

// The chat key comes first, then the base class, then this screen's own keys. Other characters end
// up in the chat line, and every path reports the key as handled.
bool QueryServersUserInterface::onKeyDown(InputCode code, char ascii)
{
   code = mapControllerToKeyboard(code);
   // A key press turns the buttons' hover colour off until the mouse is used again.
   mMouseUsed = code == MouseLeft || code == MouseMiddle || code == MouseRight;
   mDraggingDivider = false;

   if(checkInputCode(getSettings(), BoundAction::OutOfGameChat, code)) {
      mShowChat = !mShowChat;
      if(mShowChat)
         if(UIManager *manager = getUIManager())
            if(auto *chat = dynamic_cast<ChatUserInterface *>(manager->getScreenById(ScreenId::GlobalChatScreen))) {
               chat->activate(true);
               chat->setRenderUnderlying(false);
            }
      return true;
   }
   if(UserInterface::onKeyDown(code, ascii))
      return true;

   if(code == KeyEnter) {
      // Enter belongs to a typed line first; the selected server is joined if the line is empty.
      if(!mLineEditor.empty())
         sendTypedMessage();
      else
         joinSelectedServer();
   }
   else if(code == MouseLeft) {
      const S32 y = mouseY();
      // The screen is tested from top to bottom. The divider comes before the rows, so a press on
      // it starts a drag instead of joining a server.
      if(y < ColumnTitleTop) {
         if(getPageCount() > 1)
            for(S32 i = 0; i < 2; i++)
               if(isMouseOverButton(i)) {
                  stepPage(i == 0 ? -1 : 1);
                  playBoop();
               }
      }
      else if(y < ColumnTitleBottom) {
         // Relies on onMouseMoved() having set the highlighted column from the mouse position.
         clickColumn(mHighlightedColumn);
         playBoop();
      }
      else if(isOverDivider())
         mDraggingDivider = true;
      else if(y <= std::min(getRowsShown() + 2, S32(mServers.size()) + 1) * RowHeight + ColumnTitleTop)
         joinSelectedServer();
   }
   else if(code == KeyEscape) {
      playBoop();
      leaveGlobalChat();
      if(UIManager *manager = getUIManager())
         if(UserInterface *menu = manager->getMainMenuUserInterface())
            menu->activate(true);
   }
   else if(code == KeyLeft || code == KeyRight) {
      mHighlightedColumn = std::clamp(mHighlightedColumn + (code == KeyLeft ? -1 : 1), 0, ColumnCount - 1);
   }
   else if(code == KeyUp || code == KeyDown) {
      if(!mServers.empty()) {
         const S32 count = S32(mServers.size());
         S32 index = getSelectedIndex() + (code == KeyUp ? -1 : 1);
         // Adding count before the remainder lets Up wrap too: from 0 of 5, (-1 + 5) % 5 = 4.
         index = (index + count) % count;
         mSelectedId = mServers[std::size_t(index)].id;
         mPage = index / getRowsShown();
      }
      setCursor(CursorKind::Arrow);
      // Cleared after the step, because getSelectedIndex() above still needs the mouse's row as
      // its starting point; from here on mSelectedId decides.
      mMouseSelects = false;
   }
   else if(code == KeyPageUp || code == KeyPageDown) {
      stepPage(code == KeyPageUp ? -1 : 1);
      setCursor(CursorKind::Arrow);
      mMouseSelects = false;
   }
   else if(code == KeyBackspace || code == KeyDelete)
      mLineEditor.backspace();
   else if(ascii)
      mLineEditor.addChar(ascii);
   return true;
}

void QueryServersUserInterface::onKeyUp(InputCode code)
{
   (void)code;
   // Releasing whichever key or button ends the drag; the code is not looked at.
   if(mDraggingDivider) {
      mDraggingDivider = false;
      setCursor(CursorKind::Arrow);
   }
}

void QueryServersUserInterface::onMouseMoved()
{
   UserInterface::onMouseMoved();
   // With the left button held the move is a drag, and the column highlight is not updated.
   if(isKeyDown(MouseLeft)) {
      onMouseDragged();
      return;
   }
   setCursor(CursorKind::Arrow);
   const S32 y = mouseY();
   if(y >= ColumnTitleTop && y <= ColumnTitleBottom) {
      // The last column that starts left of the mouse wins: at x = 450 the edges 3, 400 and 449
      // qualify, so it is column 2.
      for(S32 i = 0; i < ColumnCount; i++)
         if(Columns[i].x < mouseX())
            mHighlightedColumn = i;
   }
   else if(isOverDivider())
      setCursor(CursorKind::VerticalArrow);
   else
      mHighlightedColumn = mSortColumn;
   mMouseSelects = true;
   mMouseUsed = true;
}

void QueryServersUserInterface::onMouseDragged()
{
   if(!mDraggingDivider)
      return;
   dragDividerTo(mouseY());
}

// ---- the chat line's commands ------------------------------------------------------------------

void QueryServersUserInterface::sendTypedMessage()
{
   std::vector<std::string> words;
   std::string word;
   // The added space ends the last word, so no extra step is needed after the loop. Repeated
   // spaces give no empty words.
   for(char c : mLineEditor.getString() + " ") {
      if(c != ' ') {
         word += c;
         continue;
      }
      if(!word.empty() && words.size() < 32)
         words.push_back(word);
      word.clear();
   }

   if(!words.empty() && (caseInsensitiveEquals(words[0], "/connect") || caseInsensitiveEquals(words[0], "/mute")))
      runLobbyCommand(words);
   else
      AbstractChat::sendTypedMessage();
}

void QueryServersUserInterface::runLobbyCommand(const std::vector<std::string> &words)
{
   const std::string self = getLocalPlayerName();
   if(caseInsensitiveEquals(words[0], "/connect")) {
      // The address starts at position 9, after the eight characters of the command and a space.
      // The length test must come before substr(9), which would throw on a string of eight.
      const std::string &line = mLineEditor.getString();
      Address address;
      // "/connect" alone names no address either.
      if(line.size() <= 9 || !address.set(line.substr(9))) {
         addMessage(self, "INVALID ADDRESS", false, true, true);
         // The typed line stays, so the address can be corrected.
         return;
      }
      if(address.port == 0)
         address.port = DefaultGamePort;
      clearChatLine();
      joinGame(address, false);
      return;
   }

   if(words.size() < 2)
      addMessage(self, "USAGE: /mute <player name>", false, true, true);
   else if(!isPlayerInGlobalChat(words[1]))
      addMessage(self, "PLAYER NOT FOUND", false, true, true);
   else if(ClientGame *game = getGame()) {
      // The command is a toggle: a name already on the list is taken off it.
      if(game->isOnMuteList(Wexor::StringTableEntry(words[1].c_str()))) {
         game->removeFromMuteList(words[1]);
         addMessage(self, "PLAYER " + words[1] + " UN-MUTED", false, true, true);
      }
      else {
         game->addToMuteList(words[1]);
         addMessage(self, "PLAYER " + words[1] + " MUTED", false, true, true);
      }
   }
   // Unlike a bad address, a failed mute clears the line as well.
   clearChatLine();
}

// ---- drawing -----------------------------------------------------------------------------------

std::string QueryServersUserInterface::getMasterStatusText() const
{
   if(isConnectedToMaster())
      return "Connected to " + getMasterConnection()->getMasterName();
   GameSettings *settings = getSettings();
   if(mPingedRecentList && settings && !settings->getIniSettings()->recentForeignServers.empty())
      return "Couldn't connect to Master Server - Using server list from last successful connect.";
   return "Couldn't connect to Master Server - Firewall issues? Do you have the latest version?";
}

std::vector<std::string> QueryServersUserInterface::getNoServersText() const
{
   // Tested first: once a list has come, an empty table is reported as no games, even if the
   // master is lost later.
   if(mReceivedListFromMaster)
      return {"There are currently no games online.", "Why don't you host one?"};
   if(!isConnectedToMaster() && mPingedRecentList)
      return {"Unable to connect to master"};
   return {"Contacting master server..."};
}

void QueryServersUserInterface::renderTitleBand()
{
   const S32 w = canvasWidth();
   setColor(BandColor);
   drawFilledRect(0.0f, 0.0f, F32(w), F32(TitleBandBottom));
   setColor(Colors::white);
   drawCenteredString(vertMargin + 7, 35, "PLAXOR GAME LOBBY");
   drawStringf(horizMargin, vertMargin, 12, "SERVERS: %d", S32(mServers.size()));
   // Pages count from 0 inside and from 1 on the screen.
   drawStringfRightAligned(w - horizMargin, vertMargin, 12, "PAGE %d/%d", mPage + 1, getPageCount());

   if(isConnectedToMaster())
      setColor(Color(0.8f, 0.8f, 1));
   else
      setColor(Colors::red);
   drawCenteredString(vertMargin - 8, 12, getMasterStatusText().c_str());
}

void QueryServersUserInterface::renderButtons()
{
   if(getPageCount() <= 1)
      return;
   for(S32 i = 0; i < 2; i++) {
      const S32 x = i == 0 ? horizMargin : canvasWidth() - horizMargin - 50;
      const S32 width = 8 + getStringWidth(ButtonFontSize, ButtonTexts[i]);
      const bool over = mMouseUsed && isMouseOverButton(i);
      drawFilledRect(x, ButtonTop, x + width, ButtonTop + ButtonHeight, BandColor,
                     over ? Colors::yellow : Colors::white);
      setColor(over ? Colors::yellow : Colors::white);
      drawString(x + 4, 50, ButtonFontSize, ButtonTexts[i]);
   }
}

void QueryServersUserInterface::renderRows()
{
   if(mServers.empty())
      return;
   const S32 w = canvasWidth();
   const S32 rows = getRowsShown();
   const S32 first = mPage * mRowsPerPage;
   const S32 last = std::min((mPage + 1) * rows - 1, S32(mServers.size()) - 1);
   const S32 selected = getSelectedIndex();

   if(selected >= first && selected <= last) {
      const S32 k = selected - first;
      // The last argument is true while a chat line is being typed and the mouse was not used
      // last, when Enter would send the line rather than join.
      drawMenuItemHighlight(0, 99 + RowHeight * k, w, 99 + RowHeight * (k + 1), !mLineEditor.empty() && !mMouseUsed);
   }

   for(S32 i = first; i <= last; i++) {
      const ServerListEntry &entry = mServers[std::size_t(i)];
      const S32 y = FirstRowY + RowHeight * (i - first);
      const bool unknown = entry.pingTimedOut || !entry.everAnsweredQuery;

      if(i == selected) {
         setColor(entry.color);
         // The description goes on the line under the table's last row, so one place serves
         // whichever entry is selected.
         drawString(horizMargin, rows * RowHeight + FirstRowY, 18, entry.serverDescription.c_str());
      }

      // The name, cut to stay left of the STAT column.
      std::string name = entry.serverName;
      // Shortens a copy until it fits 400 - 3 = 397 pixels; the stored name keeps its length for
      // sorting.
      while(!name.empty() && getStringWidth(14, name.c_str()) >= Columns[1].x - Columns[0].x)
         name.pop_back();
      setColor(Colors::white);
      drawString(Columns[0].x, y, 14, name.c_str());

      setColor(Colors::green);
      // One letter has to do: unknown outranks test, and test outranks dedicated.
      if(entry.dedicated || entry.test || unknown)
         drawString(Columns[1].x + 5, y + 2, 14, unknown ? "?" : entry.test ? "T" : "D");
      if(entry.passwordRequired || unknown) {
         if(unknown)
            drawString(Columns[1].x + 25, y + 2, 14, "?");
         else {
            // Draws a small padlock, a box with a bow above it. The box is 3 by 2 units, scaled to
            // about 11 by 7 pixels. Without the matching popMatrix() the rest of the table would
            // be shifted and enlarged.
            getDrawBackend()->pushMatrix();
            translateBy(Point(F32(Columns[1].x + 25), F32(y + 2)));
            scaleUniform(3.65f);
            drawRect(0.0f, 2.0f, 3.0f, 4.0f, PrimitiveMode::LineLoop);
            getDrawBackend()->begin(PrimitiveMode::LineStrip);
            for(const Point &p :
                {Point(0.6f, 2), Point(0.6f, 1), Point(1.1f, 0.3f), Point(1.9f, 0.3f), Point(2.4f, 1), Point(2.4f, 2)})
               emitVertex(p);
            getDrawBackend()->end();
            getDrawBackend()->popMatrix();
         }
      }

      // A ping of 99 is green, 100 to 249 yellow, and from 250 red, which includes the 999 of
      // giveUpPing().
      setColor(entry.ping < 100 ? Colors::green : entry.ping < 250 ? Colors::yellow : Colors::red);
      drawStringf(Columns[2].x, y, 14, "%d", S32(entry.ping));

      // Full is tested first, so 0 of 0, as after a timeout, is red and not yellow.
      const Color playerColor = entry.playerCount == entry.maxPlayers ? Colors::red
         : entry.playerCount > 0                                      ? Colors::green
                                                                      : Colors::yellow;
      setColor(playerColor);
      drawStringf(Columns[3].x, y, 14, "%d", entry.playerCount);
      setColor(Color(playerColor.r * 0.5f, playerColor.g * 0.5f, playerColor.b * 0.5f));
      drawStringf(Columns[3].x + 30, y, 14, "/%d", entry.maxPlayers);
      setColor(playerColor);
      drawStringf(Columns[3].x + 78, y, 14, "%d", entry.botCount);

      setColor(Colors::white);
      drawString(Columns[4].x, y, 14, entry.address.toString().c_str());
   }
}

void QueryServersUserInterface::renderColumnHeads()
{
   const S32 w = canvasWidth();
   const S32 bottom = getRowsShown() * RowHeight + FirstRowY;
   setColor(Color(0.7f, 0.7f, 0.7f));
   for(S32 i = 1; i < ColumnCount; i++)
      drawVerticalLine(Columns[i].x - 4, ColumnTitleTop, bottom);
   drawHorizontalLine(0, w, ColumnTitleTop);
   drawHorizontalLine(0, w, 98);

   // A head ends five pixels before the next column, or at the canvas edge for the last: column 2
   // ends at 493 - 5 = 488.
   const auto headRight = [w](S32 column) { return column + 1 < ColumnCount ? Columns[column + 1].x - 5 : w - 1; };
   drawFilledRect(std::max(Columns[mSortColumn].x - 3, 1), ColumnTitleTop, headRight(mSortColumn), 98,
                  Color(0.4f, 0.4f, 0), Colors::white);
   setColor(Colors::white);
   for(const ColumnInfo &column : Columns)
      drawString(column.x, 80, 14, column.title);
   // The sorted column is already filled and framed, so an outline is drawn just for a different
   // highlighted one.
   if(mHighlightedColumn != mSortColumn) {
      setColor(Colors::white);
      drawHollowRect(std::max(Columns[mHighlightedColumn].x - 3, 1), ColumnTitleTop, headRight(mHighlightedColumn), 98);
   }
}

void QueryServersUserInterface::renderNoServersBox()
{
   // Every path of getNoServersText() gives at least one line, so lines[0] exists.
   const std::vector<std::string> lines = getNoServersText();
   const S32 n = S32(lines.size());
   S32 base = mShowChat ? (2 * getDividerY() - 198) / 5 + 124 : canvasHeight() / 2;
   // Shifts a single line up by 12 (-25 / 2 truncated) and leaves two lines where they are.
   base += (25 * n - 50) / 2;
   // The first line alone sets the width, so a longer second line would stick out of the box.
   const S32 halfWidth = getStringWidth(20, lines[0].c_str()) / 2 + 20;
   const S32 centre = canvasWidth() / 2;
   drawFilledRect(centre - halfWidth, base - 25 * n - 20, centre + halfWidth, base + 20, Color(0.4f, 0, 0),
                  Colors::red);
   setColor(Colors::white);
   drawCenteredString(base - 25 * n, 20, lines[0].c_str());
   if(n > 1)
      drawCenteredString(base - 25, 20, lines[1].c_str());
}

void QueryServersUserInterface::render()
{
   // Answers just set the flag, so many of them between two frames cost one sort, and the rows are
   // in order before they are drawn.
   if(mNeedsSort)
      sort();

   renderTitleBand();
   renderButtons();

   const S32 w = canvasWidth();
   const S32 h = canvasHeight();
   // Without the chat the canvas bottom takes the divider's place, and the help text below moves
   // down with it.
   const S32 divider = mShowChat ? getDividerY() : h;
   if(mShowChat) {
      setColor(Colors::white);
      drawHorizontalLine(horizMargin, w - horizMargin, divider);
      renderMessages(divider + 3, U32(std::max(mChatLines, 0)));
      renderChatLine(h - vertMargin / 2 - 31);
      renderPlayerList(h - vertMargin / 2 - 11);
   }
   setColor(Colors::white);
   drawCenteredString(divider - 27, 18, "UP, DOWN to select, ENTER to join | Click on column to sort | ESC exits");

   if(mServers.empty())
      renderNoServersBox();
   else
      renderRows();
   renderColumnHeads();
}

}  // namespace Orv
