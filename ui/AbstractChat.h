// What every view of the lobby chat shares: the chat line being typed, one ring of the last 80
// lines for the whole run, a colour per sender name (handed out from a palette of 19 on first
// sight), and the players the master says are in the chat. The lobby chat screen, the suspended
// game screen and the server browser show it; a line added in one is there in all of them.
//
// Lines travel through the client game's master connection: typed lines are sent there (and shown
// at once, relayed or not), the master's relayed lines, joins, leaves and player list come back
// through the lobby listener.
#pragma once

#include "client/screen/LineEditor.h"
#include "core/BasicTypes.h"
#include "core/Color.h"

#include <map>
#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class MasterServerConnection;
class UIManager;

struct ChatMessage {
   Color color;  ///< the sender name's colour
   std::string message;
   std::string from;  ///< empty for lines without a sender
   std::string time;  ///< local time it was added, "%H:%M"
   bool isPrivate = false;
   bool isSystem = false;  ///< drawn without sender and ">"
};

class AbstractChat {
public:
   static constexpr U32 MessagesToRetain = 80;
   static constexpr U32 MaxChatMessageLength = 200;
   static constexpr S32 LineHeight = 17;
   static constexpr S32 FontSize = 14;
   static constexpr U32 PaletteSize = 19;

   explicit AbstractChat(UIManager *manager);
   virtual ~AbstractChat();
   AbstractChat(const AbstractChat &) = delete;
   AbstractChat &operator=(const AbstractChat &) = delete;

   /// Enter on the chat line: a non-empty line is sent to the master when a master connection
   /// exists and shown locally in white either way; the line is then emptied and the click plays.
   virtual void sendTypedMessage();

   /// Adds a line to the ring (nothing for a muted sender). Local lines are white, others get
   /// their sender's colour. A private line from elsewhere also shows a notice on the in-game
   /// screen, unless the server browser is current.
   void addMessage(const std::string &from, const std::string &message, bool isPrivate, bool isSystem, bool isLocal);
   /// A player joined the lobby chat: listed, announced with a system line and a sound.
   void onPlayerJoinedChat(const std::string &name);
   /// A listed player left: unlisted (the last entry takes its place), announced, a sound; a
   /// player never listed changes nothing.
   void onPlayerLeftChat(const std::string &name);
   /// Tells the master this player leaves the lobby chat (when a master connection exists).
   void leaveGlobalChat();

   // ---- the shared state ----------------------------------------------------------------------
   /// The ring entry at index mod 80.
   static ChatMessage getMessage(U32 index);
   /// Lines ever added (the newest is at getMessageCount() - 1).
   static U32 getMessageCount() { return sMessageCount; }
   static Color getColorForName(const std::string &name);
   /// The palette entry after the last one handed out (1 first, 0 after 18).
   static Color getNextColor();
   static Color getPaletteColor(U32 index);
   static bool isPlayerInGlobalChat(const std::string &name);
   static const std::vector<std::string> &getPlayersInGlobalChat() { return sPlayersInGlobalChat; }
   /// The master's list replaces the one held (no lines added).
   static void setPlayersInGlobalChat(const std::vector<std::string> &names) { sPlayersInGlobalChat = names; }
   static void clearPlayersInGlobalChat() { sPlayersInGlobalChat.clear(); }
   /// Forgets every line, colour and player, as at the start of the program.
   static void resetChatState();

   // ---- drawing -------------------------------------------------------------------------------
   /// The newest lines of the ring in an area from y of that many 17-pixel lines, word-wrapped;
   /// the block's top edge lies on the area's top.
   void renderMessages(S32 top, U32 lineCount) const;
   /// "> " and the line being typed with its cursor (the shown copy loses its first 25
   /// characters at a time while it is too wide).
   void renderChatLine(S32 y) const;
   /// The players in the chat, each in its colour, or a line saying nobody is there.
   void renderPlayerList(S32 y) const;

   LineEditor &getChatLine() { return mLineEditor; }
   const LineEditor &getChatLine() const { return mLineEditor; }

protected:
   UIManager *getChatManager() const { return mChatManager; }
   ClientGame *getChatGame() const;
   /// The client game's master connection object, when there is one.
   MasterServerConnection *getMasterConnection() const;
   /// Whether that connection is in the connected state.
   bool isConnectedToMaster() const;
   /// The local player's name (the sender of typed lines).
   std::string getLocalPlayerName() const;
   /// The line emptied, its completion reset.
   void clearChatLine();

   LineEditor mLineEditor;

private:
   void playChatSound(bool joined) const;
   /// Where a line's text starts: after its time, sender, "*" and ">".
   static S32 getTextStart(const ChatMessage &message);

   UIManager *mChatManager;

   static ChatMessage sMessages[MessagesToRetain];
   static U32 sMessageCount;
   static std::map<std::string, Color> sNameColors;
   static U32 sNextColorIndex;
   static std::vector<std::string> sPlayersInGlobalChat;
};

}  // namespace Orv
