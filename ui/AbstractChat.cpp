/*
 * Keeps one message ring, one table of sender colours and one list of present players in static
 * members, so all objects derived from AbstractChat read and change the same data. Typed lines,
 * lines from other players and join or leave notices all end in addMessage, which drops muted
 * senders, fills the next ring slot and may put a notice on the in-game screen. The drawing
 * methods work from that state on each call and keep no layout between calls. The game is reached
 * through the UIManager given at construction, and the lookup helpers return null or an empty name
 * when no game is there.
 */
#include "ui/AbstractChat.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "client/screen/UserInterface.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/SoundSink.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/MasterServerConnection.h"
#include "net/StringTable.h"

#include <ctime>

namespace Orv {

using Wexor::NetConnection;
using Wexor::StringTableEntry;

ChatMessage AbstractChat::sMessages[AbstractChat::MessagesToRetain];
// Counts lines rather than filled slots: it goes on past 80, and the remainder by 80 gives the
// slot. Line number 80, the 81st added, overwrites slot 0.
U32 AbstractChat::sMessageCount = 0;
std::map<std::string, Color> AbstractChat::sNameColors;
// Index of the entry handed out last, not of the next one, which is why entry 0 is reached only
// after a full round.
U32 AbstractChat::sNextColorIndex = 0;
std::vector<std::string> AbstractChat::sPlayersInGlobalChat;

namespace {

const Color Palette[AbstractChat::PaletteSize] = {
   {0.55f, 0.55f, 0},      {1, 0.55f, 0.55f}, {0, 0.6f, 0},         {0.68f, 1, 0.25f},     {0, 0.63f, 0.63f},
   {0.275f, 0.51f, 0.71f}, {1, 1, 0},         {0.5f, 0.81f, 0.37f}, {0, 0.75f, 1},         {0.93f, 0.91f, 0.67f},
   {1, 0.5f, 1},           {1, 0.73f, 0.53f}, {0.86f, 0.078f, 1},   {0.78f, 0.08f, 0.52f}, {0.93f, 0.5f, 0},
   {0.63f, 0.32f, 0.18f},  {0.5f, 1, 1},      {1, 0.73f, 1},        {0.48f, 0.41f, 0.93f},
};

// The text is stored with the line when it is added, so it does not change on later draws. "09:05"
// and its terminator take 6 of the 16 bytes.
std::string getTimeString()
{
   std::time_t now = std::time(nullptr);
   std::tm local{};
   localtime_r(&now, &local);
   char text[16];
   std::strftime(text, sizeof(text), "%H:%M", &local);
   return text;
}

S32 canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

}  // namespace

AbstractChat::AbstractChat(UIManager *manager) : mLineEditor(MaxChatMessageLength), mChatManager(manager) {}

AbstractChat::~AbstractChat() = default;

ClientGame *AbstractChat::getChatGame() const
{
   return mChatManager ? mChatManager->getGame() : nullptr;
}

// Null without a game, without a connection, or when the connection is of another type, since
// dynamic_cast gives null in the last two cases. A non-null result does not mean connected;
// isConnectedToMaster tests that.
MasterServerConnection *AbstractChat::getMasterConnection() const
{
   ClientGame *game = getChatGame();
   return game ? dynamic_cast<MasterServerConnection *>(game->getConnectionToMaster()) : nullptr;
}

bool AbstractChat::isConnectedToMaster() const
{
   MasterServerConnection *master = getMasterConnection();
   return master && master->getConnectionState() == NetConnection::Connected;
}

std::string AbstractChat::getLocalPlayerName() const
{
   ClientGame *game = getChatGame();
   if(game && game->getLocalClientInfo())
      return game->getLocalClientInfo()->getName().getString();
   return "";
}

void AbstractChat::clearChatLine()
{
   mLineEditor.clear();
   mLineEditor.resetCompletion();
}

// ---- the shared state --------------------------------------------------------------------------

ChatMessage AbstractChat::getMessage(U32 index)
{
   return sMessages[index % MessagesToRetain];
}

Color AbstractChat::getPaletteColor(U32 index)
{
   return Palette[index % PaletteSize];
}

Color AbstractChat::getNextColor()
{
   sNextColorIndex++;
   if(sNextColorIndex >= PaletteSize)
      sNextColorIndex = 0;
   return Palette[sNextColorIndex];
}

// A name keeps its colour until resetChatState. If nothing else draws from getNextColor, the first
// name gets entry 1, the 19th entry 0, and the 20th shares entry 1 with the first.
Color AbstractChat::getColorForName(const std::string &name)
{
   auto found = sNameColors.find(name);
   if(found == sNameColors.end())
      found = sNameColors.emplace(name, getNextColor()).first;
   return found->second;
}

bool AbstractChat::isPlayerInGlobalChat(const std::string &name)
{
   for(const std::string &player : sPlayersInGlobalChat)
      if(player == name)
         return true;
   return false;
}

void AbstractChat::resetChatState()
{
   for(ChatMessage &message : sMessages)
      message = ChatMessage();
   sMessageCount = 0;
   sNameColors.clear();
   sNextColorIndex = 0;
   sPlayersInGlobalChat.clear();
}

// ---- lines -------------------------------------------------------------------------------------

void AbstractChat::addMessage(const std::string &from, const std::string &message, bool isPrivate, bool isSystem,
                              bool isLocal)
{
   ClientGame *game = getChatGame();
   // Tested before a slot is taken, so a muted sender's line neither pushes out an old line nor
   // uses up a colour.
   if(game && game->isOnMuteList(StringTableEntry(from.c_str())))
      return;

   ChatMessage &line = sMessages[sMessageCount % MessagesToRetain];
   // Only one branch is evaluated, so a local line does not take a palette entry for the player's
   // own name.
   line.color = isLocal ? Colors::white : getColorForName(from);
   line.message = message;
   line.from = from;
   line.time = getTimeString();
   line.isPrivate = isPrivate;
   line.isSystem = isSystem;
   sMessageCount++;

   // The line is already in the ring here; what follows is only the notice. The test for a game
   // also guards the uses of game below.
   if(!isPrivate || isLocal || !game)
      return;
   // A private line reaches the player in a game too, unless the browser shows it already.
   if(UserInterface::current && UserInterface::current->getScreenId() == ScreenId::QueryServersScreen)
      return;
   const InputCode chatKey = UserInterface::getInputCode(game->getSettings(), BoundAction::OutOfGameChat);
   const Color blue(0, 0, 1);
   game->getGameScreen()->displayChatMessage(
      blue, "Private message from " + from + ": Press [" + getInputCodeName(chatKey) + "] to enter chat mode");
   game->getGameScreen()->displayChatMessage(blue, "> " + message);
}

void AbstractChat::sendTypedMessage()
{
   // An empty line is neither sent nor stored, but the clearing and the click below still happen.
   if(!mLineEditor.empty()) {
      if(MasterServerConnection *master = getMasterConnection())
         master->c2mSendChat(Wexor::StringPtr(mLineEditor.getString()));
      addMessage(getLocalPlayerName(), mLineEditor.getString(), false, false, true);
   }
   clearChatLine();
   UserInterface::playBoop();
}

void AbstractChat::playChatSound(bool joined) const
{
   ClientGame *game = getChatGame();
   if(!game)
      return;
   const F32 volume = game->getSettings() ? game->getSettings()->getIniSettings()->effectsVolume : 1.0f;
   game->getSoundSink()->playEffect(joined ? SoundProfile::PlayerJoined : SoundProfile::PlayerLeft, volume);
}

void AbstractChat::onPlayerJoinedChat(const std::string &name)
{
   // The system line carries the local player's name as its sender. That name is used for the mute
   // test but not drawn.
   sPlayersInGlobalChat.push_back(name);
   addMessage(getLocalPlayerName(), "----- Player " + name + " joined the conversation -----", false, true, true);
   playChatSound(true);
}

void AbstractChat::onPlayerLeftChat(const std::string &name)
{
   for(std::size_t i = 0; i < sPlayersInGlobalChat.size(); i++) {
      if(sPlayersInGlobalChat[i] != name)
         continue;
      // Overwriting with the last entry avoids shifting the rest but changes the order: when A
      // leaves A, B, C, the list becomes C, B. Only the first match is removed.
      sPlayersInGlobalChat[i] = sPlayersInGlobalChat.back();
      sPlayersInGlobalChat.pop_back();
      addMessage(getLocalPlayerName(), "----- Player " + name + " left the conversation -----", false, true, true);
      playChatSound(false);
      return;
   }
}

void AbstractChat::leaveGlobalChat()
{
   // Only the master is told. The held player list stays as it is until something replaces or
   // clears it.
   if(MasterServerConnection *master = getMasterConnection())
      master->c2mLeaveGlobalChat();
}

// ---- drawing -----------------------------------------------------------------------------------

S32 AbstractChat::getTextStart(const ChatMessage &message)
{
   // Adds up the same pieces, at the same font sizes, that renderMessages draws before the text. A
   // change to one must be made in the other, or text and sender will overlap or drift apart. The
   // final 5 pixels are the gap after the label.
   S32 x = UserInterface::horizMargin / 2 + UserInterface::getStringWidthf(8, "[%s] ", message.time.c_str());
   if(!message.isSystem)
      x += UserInterface::getStringWidth(FontSize, message.from.c_str());
   if(message.isPrivate)
      x += UserInterface::getStringWidth(FontSize, "*");
   if(!message.isSystem)
      x += UserInterface::getStringWidth(FontSize, ">");
   return x + 5;
}

// Works in two passes because wrapped heights are known only after measuring. With top 60 and 10
// lines, bottom is 230; three one-row messages bring y to 179, and the second pass starts at 230 +
// (60 - 179) = 111, so the rows fill 60 to 111. lineCount must not exceed MessagesToRetain, or
// older indexes would read slots that already hold newer lines.
void AbstractChat::renderMessages(S32 top, U32 lineCount) const
{
   const U32 count = sMessageCount;
   const U32 first = count > lineCount ? count - lineCount : 0;
   const S32 bottom = top + LineHeight * S32(lineCount);
   const S32 margin = UserInterface::horizMargin;

   // Measure from the newest line upwards, then draw the measured block moved so that its top edge
   // lies on the area's top (up when the lines leave room below).
   S32 y = bottom;
   for(S32 i = S32(lineCount) - 1; i >= 0 && y > top; i--) {
      // With fewer lines than rows, the high indexes have no message yet; they are skipped without
      // moving y.
      if(U32(i) >= count)
         continue;
      const ChatMessage message = getMessage(first + U32(i));
      const S32 x = getTextStart(message);
      y -= LineHeight *
         UserInterface::drawWrapText(message.message, x, y, canvasWidth() - 2 * margin - x, top, LineHeight, FontSize,
                                     0, true, false);
   }

   // Lines above the top are never counted, so the block only ever moves up.
   y = bottom + (top - y);
   const S32 limit = top;
   for(S32 i = S32(lineCount) - 1; i >= 0 && y > limit; i--) {
      if(U32(i) >= count)
         continue;
      const ChatMessage message = getMessage(first + U32(i));
      const S32 x = getTextStart(message);
      const S32 width = canvasWidth() - 2 * margin - x;
      // The row count is needed before drawing, because y is the block's lower edge while the time
      // and sender go on its top row. The width has to match the first pass, or the measured total
      // would be wrong.
      const S32 lines =
         UserInterface::drawWrapText(message.message, x, y, width, limit, LineHeight, FontSize, 0, true, false);
      const S32 lineTop = y - LineHeight * lines;

      setColor(message.color);
      S32 px = margin / 2;
      px += UserInterface::drawStringfAndGetWidth(px, lineTop + 5, 8, "[%s] ", message.time.c_str());
      if(!message.isSystem)
         px += UserInterface::drawStringAndGetWidth(px, lineTop, FontSize, message.from.c_str());
      if(message.isPrivate)
         px += UserInterface::drawStringAndGetWidth(px, lineTop, FontSize, "*");
      if(!message.isSystem)
         UserInterface::drawStringAndGetWidth(px, lineTop, FontSize, ">");

      setColor(Colors::white);
      UserInterface::drawWrapText(message.message, x, y, width, limit, LineHeight, FontSize, 0, true, true);
      y = lineTop;
   }
}

void AbstractChat::renderChatLine(S32 y) const
{
   const S32 margin = UserInterface::horizMargin;
   setColor(Colors::cyan);
   const S32 promptWidth = UserInterface::drawStringAndGetWidth(margin, y, FontSize, "> ");

   std::string shown = mLineEditor.getString();
   // Cuts a copy, so the editor keeps the full text. A 60-character line that is too wide is tried
   // at 35, then 10, then empty; it shrinks each time, so the loop ends.
   while(!shown.empty() &&
         UserInterface::getStringWidth(FontSize, shown.c_str()) > canvasWidth() - 2 * margin - promptWidth)
      shown.erase(0, std::min<std::size_t>(25, shown.size()));

   setColor(Colors::white);
   const S32 width = UserInterface::drawStringAndGetWidth(margin + promptWidth, y, FontSize, shown.c_str());
   LineEditor::drawCursorAt(margin + promptWidth, y + FontSize, FontSize, width);
}

void AbstractChat::renderPlayerList(S32 y) const
{
   S32 x = UserInterface::horizMargin;
   if(sPlayersInGlobalChat.empty()) {
      setColor(Colors::white);
      UserInterface::drawString(x, y, 11, "No other players currently in lobby/chat room");
      return;
   }
   for(std::size_t i = 0; i < sPlayersInGlobalChat.size(); i++) {
      const std::string &name = sPlayersInGlobalChat[i];
      // Drawing can hand out a colour: a player who has not written yet gets one here and keeps it
      // for later lines.
      setColor(getColorForName(name));
      x += UserInterface::drawStringfAndGetWidth(x, y, 11, "%s%s", name.c_str(),
                                                 i + 1 < sPlayersInGlobalChat.size() ? "; " : "");
   }
}

}  // namespace Orv
