// The game lobby: the server browser with the lobby chat in its lower half. It lists the servers
// the master names and those that answer the pings sent to the settings' AlwaysPingList (the
// local network by default) and, while the master cannot be reached, to the servers the master
// named last time; it pings and then queries each of them and fills in the table as the answers
// come. The table sorts by a column, pages, and joins the server chosen with the keys or the
// mouse. The chat line takes two commands of its own: "/connect ADDRESS" and "/mute NAME".
//
// At most 15 pings and 10 queries are outstanding at a time; a server that answers no ping three
// times is shown as timed out and tried again every 10 seconds. Only unicast addresses from the
// master are listed and pinged.
#pragma once

#include "client/screen/UserInterface.h"
#include "core/LanListener.h"
#include "core/Timer.h"
#include "net/Address.h"
#include "net/Nonce.h"
#include "ui/AbstractChat.h"

#include <string>
#include <vector>

namespace Orv {

enum class ServerState : U32 {
   Start = 0,  ///< a ping is to be sent
   SentPing = 1,
   ReceivedPing = 2,  ///< a query is to be sent
   SentQuery = 3,
   ReceivedQuery = 4,  ///< complete, or given up
};

struct ServerListEntry {
   ServerState state = ServerState::Start;
   U32 id = 0;             ///< unique in this browser: the selection follows it through sorting
   U32 ping = 9999;        ///< ms; 9999 until measured, 999 after a ping time-out
   U32 identityToken = 0;  ///< from the ping answer, sent back with the query
   U32 lastSendTime = 0;   ///< real ms of the last ping or query sent (and of the last query answer)
   U32 sendCount = 0;      ///< pings and queries since the last reset
   bool isFromMaster = false;
   bool dedicated = false;
   bool test = false;
   bool passwordRequired = false;
   bool pingTimedOut = false;
   bool everAnsweredQuery = false;
   Wexor::Nonce nonce;
   std::string serverName;         ///< at most 40 characters
   std::string serverDescription;  ///< at most 254 characters
   Color color = Colors::white;    ///< of the description: white unknown, yellow answered, red timed out
   Wexor::Address address;
   S32 playerCount = -1;
   S32 maxPlayers = -1;
   S32 botCount = -1;
};

class QueryServersUserInterface : public UserInterface, public AbstractChat, public LanListener {
public:
   static constexpr U32 MaxPendingPings = 15;
   static constexpr U32 MaxPendingQueries = 10;
   static constexpr U32 PingQueryTimeout = 1500;  ///< ms before a ping or query counts as lost
   static constexpr U32 RefreshTime = 10000;      ///< ms after which a complete entry is asked again
   static constexpr U32 MaxSends = 3;             ///< pings or queries before giving up
   static constexpr U32 MaxServerNameLength = 40;
   static constexpr U32 MaxServerDescriptionLength = 254;
   static constexpr U16 DefaultGamePort = 28000;
   static constexpr S32 ColumnCount = 5;
   static constexpr S32 TitleBandBottom = 76;
   static constexpr S32 ColumnTitleTop = 77;
   static constexpr S32 ColumnTitleBottom = 96;
   static constexpr S32 FirstRowY = 101;
   static constexpr S32 RowHeight = 18;

   struct ColumnInfo {
      const char *title;
      S32 x;
   };
   static const ColumnInfo Columns[ColumnCount];

   explicit QueryServersUserInterface(UIManager *manager);

   void render() override;
   void idle(U32 timeDelta) override;
   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override;
   void onMouseMoved() override;
   void onMouseDragged() override;
   /// The lobby chat line with the browser's own commands.
   void sendTypedMessage() override;

   // ---- what the master connection and the network interface report ---------------------------
   /// The master's whole answer: its entries no longer listed go, new addresses are added, and the
   /// settings' list of recent servers becomes this list (when it is not empty).
   void gotServerListFromMaster(const std::vector<Wexor::Address> &servers);
   void gotPingResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, U32 token) override;
   void gotQueryResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, const std::string &name,
                         const std::string &description, U32 players, U32 maxPlayers, U32 robots, bool dedicated,
                         bool testServer, bool passwordRequired) override;
   /// The name of the server the player last joined from the list (the key of its saved password).
   std::string getLastSelectedServerName() const { return mLastSelectedServer.serverName; }

   // ---- the table -----------------------------------------------------------------------------
   const std::vector<ServerListEntry> &getServers() const { return mServers; }
   U32 getPendingPings() const { return mPendingPings; }
   U32 getPendingQueries() const { return mPendingQueries; }
   bool hasReceivedListFromMaster() const { return mReceivedListFromMaster; }
   /// Sorts by the sort column (0 name, 2 ping, 3 players, 4 address; 1 keeps the order), reversed
   /// when the order is descending.
   void sort();
   /// A click on the column's title: that column sorts, twice in a row the other way round.
   void clickColumn(S32 column);
   S32 getSortColumn() const { return mSortColumn; }
   bool isSortAscending() const { return mSortAscending; }
   S32 getPage() const { return mPage; }
   S32 getPageCount() const;
   /// Rows per page while the chat shows (4..18, dragging the divider), and the rows shown.
   S32 getRowsPerPage() const { return mRowsPerPage; }
   S32 getRowsShown() const;
   S32 getChatLineCount() const { return mChatLines; }
   S32 getDividerY() const { return mRowsPerPage * RowHeight + 149; }
   bool isChatShown() const { return mShowChat; }
   /// The index of the selected entry (-1 with no entries); in keyboard mode the first entry
   /// becomes selected when none is.
   S32 getSelectedIndex();
   U32 getSelectedId() const { return mSelectedId; }
   /// PREV (-1) and NEXT (+1): the page steps round, the selection stays on the same row of the
   /// new page (its last entry when the page is shorter).
   void stepPage(S32 step);
   /// The divider dragged to a canvas y.
   void dragDividerTo(S32 y);

   /// The red or blue line under the title about the master connection.
   std::string getMasterStatusText() const;
   /// The box shown without entries (one or two lines).
   std::vector<std::string> getNoServersText() const;

protected:
   // What the browser does to the world, made virtual so that tests can watch it.
   virtual U32 getNow() const;
   virtual void sendPing(const Wexor::Address &address, const Wexor::Nonce &nonce);
   virtual void sendQuery(const Wexor::Address &address, const Wexor::Nonce &nonce, U32 token);
   virtual void joinGame(const Wexor::Address &address, bool viaMaster);

private:
   void contactMasterServer();
   void joinSelectedServer();
   /// Sends a ping to every text of the list that reads as an address, with the broadcast nonce.
   void pingAddressList(const std::vector<std::string> &addresses, bool unicastOnly);
   /// Takes the entry out of the list, with the ping or query it was waiting for.
   void removeEntry(std::size_t index);
   void giveUpPing(ServerListEntry &entry);
   bool isOverDivider() const;
   S32 findEntryById(U32 id) const;
   void runLobbyCommand(const std::vector<std::string> &words);

   void renderTitleBand();
   void renderButtons();
   void renderRows();
   void renderColumnHeads();
   void renderNoServersBox();
   bool isMouseOverButton(S32 index) const;

   std::vector<ServerListEntry> mServers;
   ServerListEntry mLastSelectedServer;
   S32 mPage = 0;
   S32 mRowsPerPage = 8;
   U32 mSelectedId = 0xFFFFFF;
   bool mMouseSelects = false;
   bool mMouseUsed = false;
   bool mDraggingDivider = false;
   bool mShowChat = true;
   S32 mChatLines = 16;
   S32 mSortColumn = 0;
   S32 mHighlightedColumn = 0;
   S32 mLastSortColumn = 0;
   bool mSortAscending = true;
   bool mNeedsSort = false;
   bool mWaitingForMaster = false;
   bool mReceivedListFromMaster = false;
   bool mJoinedGlobalChat = false;
   bool mPingedRecentList = false;
   Wexor::Nonce mBroadcastNonce;
   U32 mBroadcastPingTime = 0;
   U32 mPendingPings = 0;
   U32 mPendingQueries = 0;
   U32 mIdCounter = 0;
   Timer mMasterRetryTimer;
   U32 mLastIdleTime = 0;
};

}  // namespace Orv
