// The game type's remote calls that any player uses: chat to everyone, to the team or to one
// player, voice, weapon choice, dropping items, a missed item state, scoreboard updates and team
// changes.
#include "gametypes/GameType.h"
#include "gametypes/GameTypeRpc.h"

#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameSettings.h"
#include "core/MoveObject.h"
#include "core/ScriptEvents.h"
#include "core/ServerGameHost.h"
#include "objects/ship/Ship.h"

namespace Orv {

using namespace Wexor;

namespace {

// The client picks between the first two colours by the call's global flag; no colour travels with
// a chat line.
const Color GlobalChatColor(0.9f, 0.9f, 0.9f);
const Color TeamChatColor(0, 1, 0);
const Color PrivateChatColor(1, 1, 0);

/// The sender's controlled object when it is a ship.
Ship *senderShip(ClientRecord *sender)
{
   // Null when there is no sender, no connection, or the player controls something other than a
   // ship. The weapon and item calls below then do nothing.
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

// The values index the seen and lastTime arrays in isRepeatedRequest, which turns away any kind
// above 1. A third kind needs that check raised too.
enum RequestKind : U32 {
   ItemStatusRequest = 0,
   ScoreboardRequest = 1,
};

}  // namespace

// ---- helpers -----------------------------------------------------------------------------------

ClientRecord *GameType::findClient(const StringTableEntry &name) const
{
   // Gives null both for an unknown name and before a game is attached, so callers test the
   // result.
   return mGame ? mGame->findClientInfo(name) : nullptr;
}

// The whole conditional expression initialises the pointer, so a null player and a player without
// a connection both end in nothing being sent.
void GameType::sendMessageTo(ClientRecord *player, U32 colorIndex, U32 soundIndex, const char *message)
{
   if(GameConnectionBase *connection = player ? player->getConnection() : nullptr)
      connection->sendDisplayMessage(colorIndex, soundIndex, StringTableEntry(message));
}

void GameType::sendErrorTo(ClientRecord *player, const char *message)
{
   if(GameConnectionBase *connection = player ? player->getConnection() : nullptr)
      connection->sendDisplayErrorMessage(StringTableEntry(message));
}

// Limits how often one connection is served for each kind of request. Without a connection or
// game, or with an unknown kind, it answers false and records nothing, so the request counts as
// new.
bool GameType::isRepeatedRequest(GameConnectionBase *connection, U32 kind)
{
   if(!connection || !mGame || kind > 1)
      return false;
   // One pass both drops the entries whose connection has gone and looks for this connection's
   // entry. Erasing moves only the entries behind the erased one, so a match found earlier in the
   // list keeps its address.
   U32 now = mGame->getCurrentTime();
   RequestTimes *times = nullptr;
   for(size_t i = 0; i < mRequestTimes.size();) {
      if(!mRequestTimes[i].connection) {   // the connection has gone
         // The next entry slides into place i, so i must not advance here or that entry would be
         // skipped.
         mRequestTimes.erase(mRequestTimes.begin() + long(i));
         continue;
      }
      if(mRequestTimes[i].connection == connection)
         times = &mRequestTimes[i];
      i++;
   }
   if(!times) {
      // The pointer is taken after the list has grown, because growing can move the entries.
      mRequestTimes.emplace_back();
      times = &mRequestTimes.back();
      times->connection = connection;
   }
   // The subtraction is unsigned and so survives a wrap of the clock: last time 0xFFFFFFFB and now
   // 5 give 10. The seen flag covers the first request, when lastTime holds no real time yet.
   bool repeated = times->seen[kind] && now - times->lastTime[kind] < U32(RequestRepeatIntervalMs);
   // A refused request leaves lastTime alone. A client that keeps asking is therefore still served
   // once per interval instead of pushing its next answer further away.
   if(!repeated) {
      times->seen[kind] = true;
      times->lastTime[kind] = now;
   }
   return repeated;
}

// ---- chat --------------------------------------------------------------------------------------

void GameType::sendChatToClients(bool global, S32 senderTeam, NetEvent *theEvent)
{
   RefPtr<NetEvent> event = theEvent;   // released here when nobody takes it
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      GameConnectionBase *connection = player->getConnection();
      // The sender is not left out, so players see their own lines through the same path. A
      // senderTeam of -1 matches only players whose team index is -1 too.
      if(connection && (global || player->getTeamIndex() == senderTeam))
         connection->postNetEvent(event);
   }
}

void GameType::distributeChat(ClientRecord *sender, bool global, const StringTableEntry &senderName, S32 senderTeam,
                              const StringPtr &message, bool interned)
{
   // The two events show the same line on the client and differ only in how the text travels: as a
   // string table entry or as a plain string. One event is built and posted to every recipient.
   NetEvent *event = interned ? s2cDisplayChatMessageSTE_makeEvent(global, senderName, StringTableEntry(message.getString()))
                              : s2cDisplayChatMessage_makeEvent(global, senderName, message);
   sendChatToClients(global, senderTeam, event);
   // Scripts hear of a line only when it comes from a known player who is not a robot, so a
   // robot's own chat does not raise this event.
   if(sender && !sender->isRobot())
      getScriptEvents()->fireMsgReceivedEvent(message.getString(), sender, global);
}

void GameType::receiveChat(bool global, const StringPtr &message, bool interned)
{
   // Plain and quick chat pass the same mute and flood checks.
   ClientRecord *sender = getRpcSender();
   // The tests run in this order on purpose: a muted player's message never gets as far as
   // checkMessage. The last argument separates the kinds of chat there: 0 for global, 1 for team,
   // and 2 for private messages in c2sSendChatPM.
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   if(!connection || connection->isAdminMuted() || !connection->checkMessage(message.getString(), global ? 0 : 1))
      return;
   distributeChat(sender, global, sender->getName(), sender->getTeamIndex(), message, interned);
}

GAMETYPE_RPC_C2S(c2sSendChat, (bool global, StringPtr message), (global, message), GuaranteedOrdered)
{
   receiveChat(global, message, false);
}

GAMETYPE_RPC_C2S(c2sSendChatSTE, (bool global, StringTableEntry message), (global, message), GuaranteedOrdered)
{
   // The text becomes a plain string for the shared checks; the true flag makes distributeChat
   // turn it into a table entry again for sending.
   receiveChat(global, StringPtr(message.getString()), true);
}

void GameType::broadcastChatMessage(bool global, const StringTableEntry &senderName, const StringPtr &message)
{
   // Takes a name instead of an RPC source and skips the mute and flood checks of receiveChat. The
   // name need not belong to a client: the line then goes out with team -1 and raises no script
   // event.
   ClientRecord *sender = findClient(senderName);
   distributeChat(sender, global, senderName, sender ? sender->getTeamIndex() : -1, message, false);
}

GAMETYPE_RPC_C2S(c2sSendChatPM, (StringTableEntry toName, StringPtr message), (toName, message), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   // The flood check comes first: probing for names is chat like any other.
   if(!connection || connection->isAdminMuted() || !connection->checkMessage(message.getString(), 2))
      return;

   ClientRecord *recipient = nullptr;
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      // Robots are passed over, so a message to a robot's name ends in the same error as an
      // unknown name.
      if(!player->isRobot() && player->getName() == toName) {
         recipient = player;
         break;
      }
   }
   if(!recipient) {
      sendErrorTo(sender, "!!! Player not found");
      return;
   }
   // The reference is held across both posts. The sender gets the event as well, which is how the
   // sent line appears on the sender's own screen.
   RefPtr<NetEvent> event = s2cDisplayChatPM_makeEvent(sender->getName(), toName, message);
   connection->postNetEvent(event);
   GameConnectionBase *recipientConnection = recipient->getConnection();
   // For a message to oneself both connections are the same, and a second post would show the line
   // twice.
   if(recipientConnection && recipientConnection != connection)
      recipientConnection->postNetEvent(event);
}

GAMETYPE_RPC_S2C(s2cDisplayChatPM, (StringTableEntry fromName, StringTableEntry toName, StringPtr message),
                 (fromName, toName, message), GuaranteedOrdered)
{
   // Sender and recipient receive the same event, and each client finds its role by comparing
   // names. When Ann writes "hi" to Bob, Ann sees "to Bob: hi" and Bob sees "from Ann: hi".
   ClientGameHost *host = getClientGameHost(mGame);
   StringTableEntry local = host->getLocalPlayerName();
   std::string text;
   // Must be tested first: a message to oneself also satisfies both of the later tests.
   if(toName == local && fromName == local)
      text = gameTypeText("%s: %s", fromName.getString(), message.getString());
   else if(toName == local)
      text = gameTypeText("from %s: %s", fromName.getString(), message.getString());
   else if(fromName == local)
      text = gameTypeText("to %s: %s", toName.getString(), message.getString());
   else
      return;
   host->displayChatMessage(PrivateChatColor, text);
}

namespace {

/// A chat line of a player on the client, unless the client muted that player (quick-chat lines
/// pass the mute list as plain chat does).
void displayChatLine(Game *game, bool global, const StringTableEntry &clientName, const char *message)
{
   // Muting here is local to this client and goes by name; the server still sends the line.
   ClientGameHost *host = getClientGameHost(game);
   if(!host->isOnMuteList(clientName))
      host->displayChatMessage(global ? GlobalChatColor : TeamChatColor,
                               gameTypeText("%s: %s", clientName.getString(), message));
}

}  // namespace

GAMETYPE_RPC_S2C(s2cDisplayChatMessage, (bool global, StringTableEntry clientName, StringPtr message),
                 (global, clientName, message), GuaranteedOrdered)
{
   displayChatLine(mGame, global, clientName, message.getString());
}

GAMETYPE_RPC_S2C(s2cDisplayChatMessageSTE, (bool global, StringTableEntry clientName, StringTableEntry message),
                 (global, clientName, message), GuaranteedOrdered)
{
   displayChatLine(mGame, global, clientName, message.getString());
}

// ---- voice -------------------------------------------------------------------------------------

GAMETYPE_RPC_C2S(c2sVoiceChat, (bool echo, RefPtr<ByteBuffer> compressedVoice), (echo, compressedVoice), Unguaranteed)
{
   // Voice tests isChatMuted, where text chat tests isAdminMuted, and does not pass through
   // checkMessage.
   ClientRecord *sender = getRpcSender();
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   if(!connection || connection->isChatMuted() || !compressedVoice)
      return;
   // Nothing to play, or more than a voice packet holds.
   if(compressedVoice->getBufferSize() == 0 || compressedVoice->getBufferSize() > U32(MaxVoiceBytes))
      return;
   RefPtr<NetEvent> event = s2cVoiceChat_makeEvent(sender->getName(), compressedVoice);
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      GameConnectionBase *target = player->getConnection();
      // Voice reaches the speaker's team only, and there only the clients that have voice chat
      // enabled.
      if(!target || !target->isVoiceChatEnabled() || player->getTeamIndex() != sender->getTeamIndex())
         continue;
      // The speaker hears the packet back only after asking for it with the echo flag.
      if(target == connection && !echo)
         continue;
      target->postNetEvent(event);
   }
}

GAMETYPE_RPC_S2C(s2cVoiceChat, (StringTableEntry client, RefPtr<ByteBuffer> compressedVoice), (client, compressedVoice),
                 Unguaranteed)
{
   // The event is unguaranteed and has no fixed order against the ordered join and leave calls, so
   // the speaker may be unknown here. The packet is then dropped.
   ClientRecord *player = findClient(client);
   ClientGameHost *host = getClientGameHost(mGame);
   if(player && compressedVoice && !host->isOnVoiceMuteList(client))
      host->playVoice(player, *compressedVoice);
}

// ---- weapons and items -------------------------------------------------------------------------

GAMETYPE_RPC_C2S(c2sChooseNextWeapon, (), (), GuaranteedOrdered)
{
   // The neighbouring index is passed on without wrapping, here and in c2sChoosePrevWeapon: from
   // index 0 the previous one is -1. selectWeapon has to cope with values outside the slots.
   if(Ship *ship = senderShip(getRpcSender()))
      ship->selectWeapon(ship->getActiveWeaponIndex() + 1);
}

GAMETYPE_RPC_C2S(c2sChoosePrevWeapon, (), (), GuaranteedOrdered)
{
   if(Ship *ship = senderShip(getRpcSender()))
      ship->selectWeapon(ship->getActiveWeaponIndex() - 1);
}

GAMETYPE_RPC_C2S(c2sSelectWeapon, (RangedU32<0, 3> index), (index), GuaranteedOrdered)
{
   // The ranged type limits the index to 0 to 3. It is read as U32 first and only then made signed
   // for selectWeapon.
   if(Ship *ship = senderShip(getRpcSender()))
      ship->selectWeapon(S32(U32(index)));
}

GAMETYPE_RPC_C2S(c2sDropItem, (), (), GuaranteedOrdered)
{
   Ship *ship = senderShip(getRpcSender());
   if(!ship)
      return;
   // Dropping takes the item off the list: work on a copy, from the last item to the first.
   std::vector<SafePtr<MoveItem>> items = ship->getMountedItems();
   // The size is made signed before 1 is taken off, so an empty list starts at -1 and the loop
   // does not run. The entries are safe pointers, tested each time because an earlier drop may
   // have removed an item.
   for(S32 i = S32(items.size()) - 1; i >= 0; i--)
      if(MoveItem *item = items[size_t(i)])
         item->onItemDropped();
}

void GameType::requestItemStatus(U16 itemId)
{
   // Runs on the client; the call is carried out on the server, where it ends in markItemStatus.
   c2sResendItemStatus(itemId);
}

void GameType::itemDropped(ItemCarrier *carrier, MoveItem *item)
{
   (void)carrier, (void)item;
}

// Marks the item's position as changed rather than answering the caller, so the new state goes out
// with the normal object updates. The cache is tried first, then the whole database; an unknown id
// has no effect.
void GameType::markItemStatus(U16 itemId)
{
   if(!mGame)
      return;
   // The cache gets its memory at the first request. Its size must be at least 1024, since the
   // highest index used below is 3 * 256 + 255 = 1023.
   if(mItemStatusCache.empty())
      mItemStatusCache.resize(ItemStatusCacheSize);
   // The low byte picks the slot, and each of the four banks has one entry for it. Id 0x0305 gives
   // slot 5 and the entries 5, 261, 517 and 773.
   const size_t slot = itemId & 0xff;
   for(size_t bank = 0; bank < 4; bank++) {
      MoveItem *cached = dynamic_cast<MoveItem *>(mItemStatusCache[bank * 256 + slot].getPointer());
      // Ids that differ only in the high byte share a slot, so the full id is compared before the
      // entry is used.
      if(cached && cached->getItemId() == itemId) {
         cached->markDirty(MoveItem::PositionMask);
         return;
      }
   }
   GridDatabase *database = mGame->getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++) {
      MoveItem *item = dynamic_cast<MoveItem *>(database->getObjectByIndex(i));
      if(item && item->getItemId() == itemId) {
         item->markDirty(MoveItem::PositionMask);
         // Only an empty entry is filled; an item already cached there is not pushed out.
         if(!mItemStatusCache[slot])
            mItemStatusCache[slot] = item;
         return;
      }
   }
}

GAMETYPE_RPC_C2S(c2sResendItemStatus, (U16 itemId), (itemId), Guaranteed)
{
   // The limit is per connection and not per item: a request for a second item within the interval
   // is dropped as well.
   GameConnectionBase *connection = dynamic_cast<GameConnectionBase *>(getRpcSourceConnection());
   if(!connection || isRepeatedRequest(connection, ItemStatusRequest))
      return;
   markItemStatus(itemId);
}

// ---- scoreboard and teams ----------------------------------------------------------------------

GAMETYPE_RPC_C2S(c2sRequestScoreboardUpdates, (bool wantUpdates), (wantUpdates), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   if(!connection)
      return;
   // The wish is stored before the repeat check, so quick toggling always leaves the latest choice
   // in force. Only the immediate update is limited.
   connection->setWantsScoreboardUpdates(wantUpdates);
   if(wantUpdates && !isRepeatedRequest(connection, ScoreboardRequest))
      sendScoreboardUpdate(sender);
}

GAMETYPE_RPC_C2S(c2sChangeTeams, (S32 team), (team), GuaranteedOrdered)
{
   ClientRecord *sender = getRpcSender();
   GameConnectionBase *connection = sender ? sender->getConnection() : nullptr;
   if(!connection || !mGame)
      return;
   // The server enforces the lockout with its own timer, whatever the client shows. Admins are
   // exempt.
   if(!sender->isAdmin() && connection->getTeamSwitchTimer().getCurrent() != 0)
      return;
   if(team >= mGame->getTeamCount())
      return;   // no such team: nothing would change

   // A level changer skips the vote only while a level change password is set; with an empty
   // password even a level changer needs one.
   bool voteNeeded = !(sender->isLevelChanger() && !mGame->getSettings()->getLevelChangePassword().empty());
   // When startVote returns true the change is left to the vote and nothing more happens here. If
   // it returns false, or the sender is the only player, the switch is made at once.
   if(voteNeeded && mGame->getPlayerCount() > 1 && getServerGameHost(mGame)->startVote(4, sender, team))
      return;

   switchClientTeam(sender, team);

   // No lockout for admins or for a player alone in the game.
   if(!sender->isAdmin() && mGame->getPlayerCount() >= 2) {
      // The destination is state of the game type, not an argument of the call. Left set, it would
      // also steer later s2c calls to this one client.
      setRpcDestinationConnection(connection);
      s2cCanSwitchTeams(false);
      setRpcDestinationConnection(nullptr);
      // This is the timer tested at the top; the message above only informs the client.
      connection->getTeamSwitchTimer().reset(TeamSwitchLockoutMs);
   }
}

}  // namespace Orv
