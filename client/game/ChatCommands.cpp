/*
 * Carries out the commands a player types into the game's chat. findChatCommand looks a name up in
 * the chatCommands table, whose row holds the handler to call with the interface, the split words
 * and the typed line. A handler checks its words and, where needed, the player's permission, then
 * either changes local state or sends a c2s request for the server to act on; when it refuses, it
 * returns before sending anything. The game, connection and game type are fetched anew in each
 * call, so the handlers hold no pointers between commands.
 */
#include "client/game/ChatCommands.h"

#include "client/game/GameUserInterface.h"
#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "script/LuaEventManager.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {

// The typed line split into words, with the command name as word 0 and the arguments from word 1
// on. The bot handlers start copying at word 1 or 2, so a handler must not be called with an empty
// list.
typedef std::vector<std::string> Words;

// ---- small readers -----------------------------------------------------------------------------

/// Word n is there and not empty (an empty quoted word counts as absent).
bool present(const Words &words, size_t n)
{
   return words.size() > n && !words[n].empty();
}

// isdigit is undefined for negative values other than EOF, hence the cast to unsigned char.
// addTimeHandler uses this beside leadingInteger to turn away a leading blank or sign, so +5 is
// refused though it reads as 5.
bool startsWithDigit(const std::string &text)
{
   return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

/// The leading decimal integer as atoll reads it (blanks, a sign, digits), held within +-2^62 so
/// that no typed number wraps; 0 when there is none.
S64 leadingInteger(const std::string &text)
{
   const S64 limit = S64(1) << 62;
   size_t i = 0;
   while(i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
      i++;
   // A sign counts only directly before the digits, and what follows them is ignored: -12abc gives
   // -12. Since abc gives 0, callers cannot tell a typed 0 from text without digits.
   bool negative = false;
   if(i < text.size() && (text[i] == '-' || text[i] == '+'))
      negative = text[i++] == '-';
   S64 value = 0;
   for(; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++)
      if(value < limit)
         value = value * 10 + (text[i] - '0');
   if(value > limit)
      value = limit;
   return negative ? -value : value;
}

ClientGame *gameOf(GameUserInterface *ui)
{
   return ui->getGame();
}

// The callers test the result for null and then drop the command without a message.
GameConnection *connectionOf(GameUserInterface *ui)
{
   return ui->getGame()->getConnectionToServer();
}

// The text goes in as the argument of %s, so a percent sign in it is printed and not read as a
// format.
void refuse(GameUserInterface *ui, const char *text)
{
   ui->displayMessagef("%s", text);
}

// Robots have client records too, so they are filtered out. The count includes the player who
// types, which is why suspendHandler compares it with 1.
S32 humanPlayerCount(ClientGame *game)
{
   S32 count = 0;
   for(S32 i = 0; i < game->getClientCount(); i++)
      if(!game->getClientInfoByIndex(i)->isRobot())
         count++;
   return count;
}

Vector<StringTableEntry> toEntries(const std::vector<std::string> &args)
{
   Vector<StringTableEntry> entries;
   for(const std::string &arg : args)
      entries.push_back(StringTableEntry(arg));
   return entries;
}

/// The in-process server game this client plays on when it is a test server, else null.
Game *localTestServer(ClientGame *game)
{
   Game *server = game->getJoinedLocalServerGame();
   return server && server->isTestServer() ? server : nullptr;
}

/// The player the name finds (exactly, else the one whose name differs only in case), spelled
/// as that player spells it; "" when none.
std::string findPlayer(GameUserInterface *ui, const std::string &name)
{
   return gameOf(ui)->matchPlayerName(name);
}

// ---- handlers: everyone ------------------------------------------------------------------------

void passwordHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   if(!present(words, 1))
      return;
   if(GameConnection *connection = connectionOf(ui))
      connection->submitPassword(words[1]);
}

// The four volume commands share handleVolumeCommand and differ in the number alone: 0 is effects,
// 1 music, 2 voice and 3 the server. The words go along whole, so the level is read there.
void serverVolumeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ui->handleVolumeCommand(3, words);
}

void effectsVolumeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ui->handleVolumeCommand(0, words);
}

void musicVolumeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ui->handleVolumeCommand(1, words);
}

void voiceVolumeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ui->handleVolumeCommand(2, words);
}

void getMapHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   GameConnection *connection = connectionOf(ui);
   if(!connection)
      return;
   if(connection->isLocalConnection()) {
      refuse(ui, "!!! Can't download levels from a local server");
      return;
   }
   std::string fileName;
   if(present(words, 1))
      fileName = words[1];
   else {
      // The level name goes through makeFilenameFromString because it may hold characters that do
      // not suit a file name. With no game type to ask, Level stands in for it.
      GameType *gameType = getGameType(game);
      std::string levelName = gameType ? gameType->getLevelName().getString() : "Level";
      fileName = "downloaded_" + makeFilenameFromString(levelName);
   }
   // A dot anywhere counts as an extension: arena becomes arena.level, while arena.txt stays as it
   // is.
   if(fileName.find('.') == std::string::npos)
      fileName += ".level";
   // The name is stored before the request goes out, so that it is in place when the level data
   // comes back.
   game->setRemoteLevelDownloadFilename(fileName);
   connection->c2sRequestCurrentLevel();
}

void suspendHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   if(humanPlayerCount(gameOf(ui)) > 1) {
      refuse(ui, "!!! Can't suspend when others are playing");
      return;
   }
   ui->suspendGame();
}

void privateMessageHandler(GameUserInterface *ui, const Words &words, const std::string &line)
{
   // Fewer than three words means that no message was typed. The words serve for this check and
   // for the name, but not for the message, as splitting loses its spacing.
   if(words.size() < 3) {
      refuse(ui, "!!! Usage: /pm <player name> <message>");
      return;
   }
   std::string name = findPlayer(ui, words[1]);
   if(name.empty()) {
      ui->displayMessagef("!!! Unknown name: %s", words[1].c_str());
      return;
   }
   // The message is the line as typed after the blank that follows the name (a quoted name
   // counts with its quotes and blanks), so that its own spacing survives.
   std::vector<size_t> ends;
   // ends receives where each word ends in the line, so ends[1] is the end of the name. One blank
   // is skipped after it; a second blank typed there stays at the front of the message. A line
   // with nothing beyond that blank gives an empty message.
   parseQuotedWords(line, ends);
   std::string message = ends.size() > 1 && ends[1] + 1 < line.size() ? line.substr(ends[1] + 1) : std::string();
   if(GameType *gameType = getGameType(gameOf(ui)))
      gameType->c2sSendChatPM(StringTableEntry(name), StringPtr(message));
}

/// Toggles the name on the chat (or voice) mute list: the usage and the reports name which.
void toggleMute(GameUserInterface *ui, const Words &words, bool voice)
{
   if(!present(words, 1)) {
      refuse(ui, voice ? "!!! Usage: /vmute <player name>" : "!!! Usage: /mute <player name>");
      return;
   }
   // The lists are searched and changed under the player's own spelling, so that bob and Bob act
   // on the same entry when one player matches both.
   std::string name = findPlayer(ui, words[1]);
   if(name.empty()) {
      ui->displayMessagef("!!! Unknown name: %s", words[1].c_str());
      return;
   }
   ClientGame *game = gameOf(ui);
   // The state is read once before the change, because both the choice of action and the wording
   // of the report depend on the old value.
   const bool muted = voice ? game->isOnVoiceMuteList(StringTableEntry(name)) : game->isOnMuteList(StringTableEntry(name));
   if(voice)
      muted ? game->removeFromVoiceMuteList(name) : game->addToVoiceMuteList(name);
   else
      muted ? game->removeFromMuteList(name) : game->addToMuteList(name);
   const char *format = voice ? (muted ? "Voice for %s has been un-muted" : "Voice for %s has been muted")
                              : (muted ? "Player %s has been un-muted" : "Player %s has been muted");
   ui->displayConfirmationf(format, name.c_str());
}

void muteHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   toggleMute(ui, words, false);
}

void voiceMuteHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   toggleMute(ui, words, true);
}

// ---- handlers: level changers ------------------------------------------------------------------

void addTimeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   if(!present(words, 1)) {
      refuse(ui, "!!! Need to supply a time (in minutes)");
      return;
   }
   S64 minutes = leadingInteger(words[1]);
   // Above 255 minutes is refused rather than taken modulo 256.
   if(!startsWithDigit(words[1]) || minutes < 1 || minutes > 255) {
      refuse(ui, "!!! Invalid value... game time not changed");
      return;
   }
   // The extension is reported only when the server can take it: it changes the clock only for
   // a level changer, in a game that is not over and whose time is not unlimited.
   ClientGame *game = gameOf(ui);
   GameType *gameType = getGameType(game);
   if(!gameType)
      return;
   // hasLevelChange is given the refusal text, so the handlers that call it return without a
   // message of their own.
   if(!game->hasLevelChange("!!! Need level change permission"))
      return;
   if(gameType->isGameOver()) {
      refuse(ui, "!!! The game is over... game time not changed");
      return;
   }
   if(gameType->isTimeUnlimited()) {
      refuse(ui, "!!! Game time is unlimited... game time not changed");
      return;
   }
   ui->displayColoredMessagef(Color(1, 0, 0), "Extended game by %d minute%s", S32(minutes), minutes == 1 ? "" : "s");
   gameType->c2sAddTime(U32(minutes) * 60000);
}

// The three level commands share this path and differ in the negative index they send: -1 for the
// next level, -2 to restart and -3 for the previous one. Being negative, these cannot be taken for
// a position in a list, but the server has to read them the same way.
void levelChangeHandler(GameUserInterface *ui, S32 index)
{
   if(!gameOf(ui)->hasLevelChange("!!! You don't have permission to change levels"))
      return;
   if(GameConnection *connection = connectionOf(ui))
      connection->c2sRequestLevelChange(index, false);
}

void nextLevelHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   levelChangeHandler(ui, -1);
}

void previousLevelHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   levelChangeHandler(ui, -3);
}

void restartLevelHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   levelChangeHandler(ui, -2);
}

void setTimeHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permission"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Enter time in minutes");
      return;
   }
   // Worked out in floating point and checked against what the wire carries (32 bits of ms), so
   // that a large value is refused instead of sent as some other time.
   double minutes = std::strtod(words[1].c_str(), nullptr);
   double ms = std::trunc(minutes * 60000.0);
   // A time of 0 means no limit and has to be asked for by exactly 0, or by unlim in upper or
   // lower case. 0.0, abc or a fraction below one millisecond also come to 0 but are refused.
   bool unlimited = words[1] == "0" || caseInsensitiveEquals(words[1], "unlim");
   // isfinite is needed because the other comparisons are all false for NaN and would let it
   // through. The upper bound passes 71582 minutes (4,294,920,000 ms) and refuses 71583
   // (4,294,980,000 ms). It must hold before the cast, since converting an out-of-range double to
   // U32 is undefined.
   if(!std::isfinite(ms) || ms < 0 || (ms == 0 && !unlimited) || ms > double(U32_MAX_VALUE)) {
      refuse(ui, "!!! Invalid value... game time not changed");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sSetTime(U32(ms));
}

void setScoreHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permission"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Enter winning score limit");
      return;
   }
   S32 score = stringToInt(words[1]);
   // Zero and below are refused before the cast to U32, where a negative score would turn into a
   // huge one.
   if(score <= 0) {
      refuse(ui, "!!! Invalid score... winning score not changed");
      return;
   }
   GameType *gameType = getGameType(game);
   if(!gameType)
      return;
   if(gameType->getGameTypeId() == GameTypeId::CoreGame) {
      refuse(ui, "!!! Cannot change score in Core game type");
      return;
   }
   gameType->c2sSetWinningScore(U32(score));
}

void resetScoreHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permission"))
      return;
   GameType *gameType = getGameType(game);
   if(!gameType)
      return;
   if(gameType->getGameTypeId() == GameTypeId::CoreGame) {
      refuse(ui, "!!! Cannot change score in Core game type");
      return;
   }
   gameType->c2sResetScore();
}

void addBotHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permissions to add a bot"))
      return;
   // The bot's arguments are the words after the command name. There may be none: an empty list
   // passes through normalizeRobotArguments unchanged.
   std::vector<std::string> args(words.begin() + 1, words.end());
   if(GameType *gameType = getGameType(game))
      gameType->c2sAddBot(toEntries(normalizeRobotArguments(args)));
}

void addBotsHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permissions to add a bots"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Enter number of bots to add");
      return;
   }
   S64 count = leadingInteger(words[1]);
   if(count < 1 || count > 65535) {
      refuse(ui, "!!! Invalid number of bots to add");
      return;
   }
   // Word 1 is known to exist by now, so begin() + 2 is at most end().
   std::vector<std::string> args(words.begin() + 2, words.end());
   if(GameType *gameType = getGameType(game))
      gameType->c2sAddBots(U32(count), toEntries(normalizeRobotArguments(args)));
}

void kickBotHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permissions to kick a bot"))
      return;
   if(GameType *gameType = getGameType(game))
      gameType->c2sKickBot();
}

void kickBotsHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasLevelChange("!!! Need level change permissions to kick all bots"))
      return;
   if(GameType *gameType = getGameType(game))
      gameType->c2sKickBots();
}

// ---- handlers: administrators ------------------------------------------------------------------

void kickPlayerHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! You don't have permission to kick players"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Need to specify who to kick");
      return;
   }
   std::string name = findPlayer(ui, words[1]);
   if(name.empty()) {
      ui->displayMessagef("!!! Could not find player: %s", words[1].c_str());
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sKickPlayer(StringTableEntry(name));
}

/// The optional duration in minutes of word n: 0 (the server's default) when absent, false when
/// it is negative (a wrapped number would be a ban of thousands of years).
bool banMinutes(const Words &words, size_t n, U32 &minutes)
{
   // Set before the first return, so the caller's uninitialised variable gets a value even when
   // the word is missing.
   minutes = 0;
   if(!present(words, n))
      return true;
   // Text without digits reads as 0 and so also asks for the server's default.
   S64 value = leadingInteger(words[n]);
   if(value < 0)
      return false;
   // Values over 32 bits are held at the largest U32 instead of being cut to their low bits:
   // 4294967296 would otherwise become 0, the default duration.
   minutes = value > S64(U32_MAX_VALUE) ? U32_MAX_VALUE : U32(value);
   return true;
}

void banPlayerHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! Need admin permission"))
      return;
   U32 minutes;
   // When no player is named, banMinutes is not called and minutes stays unset; the return below
   // keeps it from being read.
   if(!present(words, 1) || !banMinutes(words, 2, minutes)) {
      refuse(ui, "!!! /ban <player name> [duration in minutes]");
      return;
   }
   std::string name = findPlayer(ui, words[1]);
   ClientRecord *target = name.empty() ? nullptr : game->findClientInfo(StringTableEntry(name));
   if(!target) {
      refuse(ui, "!!! Player name not found");
      return;
   }
   if(target->isRobot()) {
      refuse(ui, "!!! Cannot ban robots, you silly fool!");
      return;
   }
   if(target->isAdmin()) {
      refuse(ui, "!!! Cannot ban an admin");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sBanPlayer(StringTableEntry(name), minutes);
}

void banIpHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! Need admin permission"))
      return;
   U32 minutes;
   if(!present(words, 1) || !banMinutes(words, 2, minutes)) {
      refuse(ui, "!!! /banip <ip address> [duration in minutes]");
      return;
   }
   // Numbers only: a name would be looked up, and the server takes none.
   if(!isNumericIpAddress(words[1].c_str())) {
      refuse(ui, "!!! Invalid IP address to ban");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sBanIp(StringTableEntry(words[1]), minutes);
}

void shutdownHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! You don't have permission to shut the server down"))
      return;
   // A missing time and a first word without digits both come to 0 and are handled together:
   // /shutdown back soon runs with 10 seconds and the message back soon, while /shutdown 30 back
   // soon takes 30 seconds with the same message.
   S64 seconds = present(words, 1) ? leadingInteger(words[1]) : 0;
   size_t messageStart = 2;
   if(seconds == 0) {
      seconds = 10;
      messageStart = 1;  // the first word is part of the message
   }
   // The wire carries 16 bits: a longer or negative time is refused instead of sent as another.
   if(seconds < 0 || seconds > 65535) {
      refuse(ui, "!!! Invalid time... shutdown not started");
      return;
   }
   std::string message = joinWords(words, S32(messageStart));
   if(GameConnection *connection = connectionOf(ui))
      connection->c2sRequestShutdown(U16(seconds), StringPtr(message));
}

// The password, name, description, folder and delete commands pass the numbers 0 to 6 to say which
// server setting is meant: 0 to 2 go to changePassword and 3 to 6 to changeServerParam. No number
// is used by both methods, so a new setting should take one that neither uses yet.
void setLevelPasswordHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the level change password"))
      game->changePassword(words, 0, false);
}

// True is passed for the admin password alone. The table says that a blank clears the other two
// passwords, but does not say so for this one.
void setAdminPasswordHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the admin password"))
      game->changePassword(words, 1, true);
}

void setServerPasswordHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the server password"))
      game->changePassword(words, 2, false);
}

void setServerNameHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the server name"))
      game->changeServerParam(words, 3);
}

void setServerDescriptionHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the server description"))
      game->changeServerParam(words, 4);
}

void levelFolderHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to set the leveldir param"))
      game->changeServerParam(words, 5);
}

// This too goes through changeServerParam, though its table row has no argument; the number 6 says
// what is to be done.
void deleteLevelHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(game->hasAdmin("!!! You don't have permission to delete the current level"))
      game->changeServerParam(words, 6);
}

void globalMuteHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! Need admin permission"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Enter player name");
      return;
   }
   std::string name = findPlayer(ui, words[1]);
   if(name.empty()) {
      refuse(ui, "!!! Player name not found");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sGlobalMutePlayer(StringTableEntry(name));
}

void renameHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! Need admin permission"))
      return;
   // Both names are needed, but just the old one is matched against the players; the new one is
   // sent as typed.
   if(!present(words, 1) || !present(words, 2)) {
      refuse(ui, "!!! /rename <from name> <to name>");
      return;
   }
   std::string name = findPlayer(ui, words[1]);
   ClientRecord *target = name.empty() ? nullptr : game->findClientInfo(StringTableEntry(name));
   if(!target) {
      refuse(ui, "!!! Player name not found");
      return;
   }
   if(target->isAuthenticated()) {
      refuse(ui, "!!! Cannot rename authenticated players");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sRenamePlayer(StringTableEntry(name), StringTableEntry(words[2]));
}

void maxBotsHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! Need admin permission"))
      return;
   if(!present(words, 1)) {
      refuse(ui, "!!! Enter maximum number of bots");
      return;
   }
   S32 count = stringToInt(words[1]);
   if(count <= 0) {
      refuse(ui, "!!! Invalid number of bots");
      return;
   }
   if(GameType *gameType = getGameType(game))
      gameType->c2sSetMaxBots(count);
}

void shuffleHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!game->hasAdmin("!!! You don't have permissions to shuffle the teams"))
      return;
   if(game->getTeamCount() < 2) {
      refuse(ui, "!!! Two or more teams required to shuffle");
      return;
   }
   // Nothing is sent here: the command switches the interface to the shuffle mode and leaves the
   // rest to it.
   ui->switchMode(HelperMode::TeamShuffleMode);
}

// ---- handlers: debugging -----------------------------------------------------------------------

void showCoordinatesHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   game->setShowsShipCoordinates(!game->showsShipCoordinates());
}

void showZonesHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   // A server in this process will do here, test server or not, unlike showpaths, pausebots and
   // stepbots, which insist on a test server.
   if(!game->getJoinedLocalServerGame()) {
      refuse(ui, "!!! Zones can only be displayed on a local host");
      return;
   }
   game->setShowsNavigationZones(!game->showsNavigationZones());
}

void showPathsHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   ClientGame *game = gameOf(ui);
   if(!localTestServer(game)) {
      refuse(ui, "!!! Robots can only be shown on a test server");
      return;
   }
   game->setShowsRobotPaths(!game->showsRobotPaths());
}

// The request goes to the server through the game type, so no local server is needed, and no flag
// is changed on this client here.
void showBotsHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   if(GameType *gameType = getGameType(gameOf(ui)))
      gameType->c2sShowBots();
}

void pauseBotsHandler(GameUserInterface *ui, const Words &, const std::string &)
{
   if(!localTestServer(gameOf(ui))) {
      refuse(ui, "!!! Robots can only be frozen on a test server");
      return;
   }
   // Pausing acts on the script manager of this process and sends nothing, which is why the server
   // has to run here as well.
   getLuaEventManager().togglePaused();
}

void stepBotsHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   if(!localTestServer(gameOf(ui))) {
      refuse(ui, "!!! Robots can only be stepped on a test server");
      return;
   }
   S32 steps = present(words, 1) ? stringToInt(words[1]) : 1;
   LuaEventManager &events = getLuaEventManager();
   // Steps are set only while the scripts are paused; when they are running, the command ends
   // without a message. Without an argument it is one step.
   if(events.getPausedFlag())
      events.setStepsLeft(steps);
}

void lineWidthHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   if(!present(words, 1)) {
      refuse(ui, "!!! Need to supply line width");
      return;
   }
   F32 width = F32(std::strtod(words[1].c_str(), nullptr));
   // NaN is not below 0.125 in a comparison, so isfinite has to catch it. Text that is not a
   // number gives 0 and ends at the floor of 0.125 too.
   if(!std::isfinite(width) || width < 0.125f)
      width = 0.125f;
   // The narrow, wide and extra-wide widths follow the standard one.
   setDefaultLineWidth(width);
   // The default is stored whether or not there is a backend to tell. One that exists gets the new
   // width at once, without waiting for a later draw to ask for it.
   if(DrawBackend *backend = getDrawBackend())
      backend->setLineWidth(width);
}

void maxFpsHandler(GameUserInterface *ui, const Words &words, const std::string &)
{
   // A missing argument is turned into 0 so that it shares the usage message with zero and
   // negative rates.
   S32 fps = present(words, 1) ? stringToInt(words[1]) : 0;
   if(fps <= 0) {
      refuse(ui, "!!! Usage: /maxfps <frame rate>, default = 100");
      return;
   }
   if(GameSettings *settings = ui->getSettings())
      settings->getIniSettings()->maxFps = fps;
}

constexpr ChatArgKind P = ChatArgKind::Player;
constexpr ChatArgKind T = ChatArgKind::Team;
constexpr ChatArgKind I = ChatArgKind::Integer;
constexpr ChatArgKind X = ChatArgKind::Text;

}  // namespace

// Each row ties a command name to its handler, its argument descriptions and its help text. The
// count must equal the number of argument kinds and of hints: addbots has 4 of each. The category
// follows the handler sections above, 0 for everyone, 1 for level changers, 2 for administrators
// and 3 for debugging, but changing it does not change who may run a command, as the permission
// tests are in the handlers. The kinds do not limit input there either: settime is marked Integer,
// yet its handler takes 1.5 and unlim.
const ChatCommandInfo chatCommands[ChatCommandCount] = {
   // name, handler, argument kinds, count, category, group, lines, hints, help
   {"password", passwordHandler, {X}, 1, 0, 0, 1, {"<password>"}, "Request admin or level change permissions"},
   {"servvol", serverVolumeHandler, {I}, 1, 0, 0, 1, {"<0-10>"}, "Set volume of server"},
   {"getmap", getMapHandler, {X}, 1, 0, 1, 1, {"[file]"}, "Save currently playing level in [file], if allowed"},
   {"suspend", suspendHandler, {}, 0, 0, 1, 1, {}, "Place game on hold while waiting for players"},
   {"pm", privateMessageHandler, {P, X}, 2, 0, 1, 1, {"<name>", "<message>"}, "Send private message to player"},
   {"mvol", musicVolumeHandler, {I}, 1, 0, 2, 1, {"<0-10>"}, "Set music volume"},
   {"svol", effectsVolumeHandler, {I}, 1, 0, 2, 1, {"<0-10>"}, "Set SFX volume"},
   {"vvol", voiceVolumeHandler, {I}, 1, 0, 2, 1, {"<0-10>"}, "Set voice chat volume"},
   {"mute", muteHandler, {P}, 1, 0, 3, 1, {"<name>"}, "Toggle hiding chat messages from <name>"},
   {"vmute", voiceMuteHandler, {P}, 1, 0, 3, 1, {"<name>"}, "Toggle muting voice chat from <name>"},

   {"add", addTimeHandler, {I}, 1, 1, 0, 1, {"<time in minutes>"}, "Add time to the current game"},
   {"next", nextLevelHandler, {}, 0, 1, 0, 1, {}, "Start next level"},
   {"prev", previousLevelHandler, {}, 0, 1, 0, 1, {}, "Replay previous level"},
   {"restart", restartLevelHandler, {}, 0, 1, 0, 1, {}, "Restart current level"},
   {"settime", setTimeHandler, {I}, 1, 1, 0, 1, {"<time in minutes>"}, "Set play time for the level"},
   {"setscore", setScoreHandler, {I}, 1, 1, 0, 1, {"<score>"}, "Set score to win the level"},
   {"resetscore", resetScoreHandler, {}, 0, 1, 0, 1, {}, "Reset all scores to zero"},
   {"addbot", addBotHandler, {X, T, X}, 3, 1, 1, 2, {"[file]", "[team num]", "[args]"},
    "Add bot from [file] to [team num], pass [args] to bot"},
   {"addbots", addBotsHandler, {I, X, T, X}, 4, 1, 1, 2, {"[count]", "[file]", "[team num]", "[args]"},
    "Add [count] bots from [file] to [team num], pass [args] to bot"},
   {"kickbot", kickBotHandler, {}, 0, 1, 1, 1, {}, "Kick most recently added bot"},
   {"kickbots", kickBotsHandler, {}, 0, 1, 1, 1, {}, "Kick all bots"},

   {"kick", kickPlayerHandler, {P}, 1, 2, 0, 1, {"<name>"}, "Kick a player from the game"},
   {"ban", banPlayerHandler, {P, I}, 2, 2, 0, 1, {"<name>", "[duration]"},
    "Ban a player from the server (IP-based, def. = 60 mins)"},
   {"banip", banIpHandler, {X, I}, 2, 2, 0, 1, {"<ip>", "[duration]"}, "Ban an IP address from the server (def. = 60 mins)"},
   {"shutdown", shutdownHandler, {I, X}, 2, 2, 0, 1, {"[time]", "[message]"}, "Start orderly shutdown of server (def. = 10 secs)"},
   {"setlevpass", setLevelPasswordHandler, {X}, 1, 2, 0, 1, {"[passwd]"}, "Set level change password (use blank to clear)"},
   {"setadminpass", setAdminPasswordHandler, {X}, 1, 2, 0, 1, {"<passwd>"}, "Set admin password"},
   {"setserverpass", setServerPasswordHandler, {X}, 1, 2, 0, 1, {"[passwd]"}, "Set server password (use blank to clear)"},
   {"leveldir", levelFolderHandler, {X}, 1, 2, 0, 1, {"<new level folder>"},
    "Set leveldir param on the server (changes levels available)"},
   {"setservername", setServerNameHandler, {X}, 1, 2, 0, 1, {"<name>"}, "Set server name"},
   {"setserverdescr", setServerDescriptionHandler, {X}, 1, 2, 0, 1, {"<descr>"}, "Set server description"},
   {"deletecurrentlevel", deleteLevelHandler, {}, 0, 2, 0, 1, {}, "Remove current level from server"},
   {"gmute", globalMuteHandler, {P}, 1, 2, 0, 1, {"<name>"}, "Globally mute/unmute a player"},
   {"rename", renameHandler, {P, X}, 2, 2, 0, 1, {"<from>", "<to>"}, "Give a player a new name"},
   {"maxbots", maxBotsHandler, {I}, 1, 2, 0, 1, {"<count>"}, "Set the maximum bots allowed for this server"},
   {"shuffle", shuffleHandler, {}, 0, 2, 0, 1, {}, "Randomly reshuffle teams"},

   {"showcoords", showCoordinatesHandler, {}, 0, 3, 0, 1, {}, "Show ship coordinates"},
   {"showzones", showZonesHandler, {}, 0, 3, 0, 1, {}, "Show bot nav mesh zones"},
   {"showpaths", showPathsHandler, {}, 0, 3, 0, 1, {}, "Show robot paths"},
   {"showbots", showBotsHandler, {}, 0, 3, 0, 1, {}, "Show all robots"},
   {"pausebots", pauseBotsHandler, {}, 0, 3, 0, 1, {}, "Pause all bots. Reissue to start again"},
   {"stepbots", stepBotsHandler, {I}, 1, 3, 1, 1, {"[steps]"}, "Advance bots by number of steps (default = 1)"},
   {"linewidth", lineWidthHandler, {I}, 1, 3, 1, 1, {"[number]"}, "Change width of all lines (default = 2)"},
   {"maxfps", maxFpsHandler, {I}, 1, 3, 1, 1, {"<number>"}, "Set maximum speed of game in frames per second"},
};

// Searches the rows in order and returns a pointer into the constant table, which stays valid for
// the whole run and must not be freed; null means that there is no such command. The name has to
// match in full: serv does not find servvol.
const ChatCommandInfo *findChatCommand(const std::string &name, bool ignoreCase)
{
   for(const ChatCommandInfo &row : chatCommands)
      if(ignoreCase ? caseInsensitiveEquals(name, row.name) : name == row.name)
         return &row;
   return nullptr;
}

// Puts the team number in front of the bot file when the two were typed the other way round:
// scout, 2, fast becomes 2, scout, fast. A list that already starts with a number is returned as
// it came. addBotHandler and addBotsHandler both send the result, so the server sees one order.
std::vector<std::string> normalizeRobotArguments(const std::vector<std::string> &args)
{
   // Accepts digits alone, so a signed value such as -3 does not count as a number here.
   auto isNumber = [](const std::string &text) {
      for(char c : text)
         if(!std::isdigit(static_cast<unsigned char>(c)))
            return false;
      return true;
   };
   std::vector<std::string> out = args;
   if(!out.empty() && isNumber(out[0]))
      return out;
   // A lone word at this point is not a number, so it is taken as the file and -3 is put in the
   // team's place: scout becomes -3, scout. With two or more words and no number among the first
   // two, the list stays as typed.
   if(out.size() >= 2 && isNumber(out[1]))
      std::swap(out[0], out[1]);
   else if(out.size() == 1)
      out.insert(out.begin(), "-3");
   return out;
}

}  // namespace Orv
