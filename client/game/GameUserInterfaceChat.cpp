// The in-game screen's chat line and command line: opening and closing it, its keys, Tab
// completion, and what Enter does with the line (chat to the server, or a command).
#include "client/game/GameUserInterface.h"

#include "client/game/ChatCommands.h"
#include "core/StringUtils.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "net/platform/Platform.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

// The names are copied out of the table and the copy is sorted, so the table keeps its own order.
// The list is static, so the returned reference stays good until the program ends.
const std::vector<std::string> &GameUserInterface::getCommandNames()
{
   // Built once for the program: a second client game's screen adds no second copy.
   static const std::vector<std::string> names = [] {
      std::vector<std::string> list;
      for(const ChatCommandInfo &row : chatCommands)
         list.push_back(row.name);
      // Being stable, the sort leaves names that differ only in case in table order.
      std::stable_sort(list.begin(), list.end(), [](const std::string &a, const std::string &b) {
         return compareIgnoringCase(a.c_str(), b.c_str()) < 0;
      });
      return list;
   }();
   return names;
}

bool GameUserInterface::isCommandLine() const
{
   const std::string &text = mLineEditor.getString();
   // In CmdChatMode the slash is optional: "kick Bob" is a command there, but plain chat in the
   // other modes.
   return (!text.empty() && text[0] == '/') || mChatMode == ChatMode::CmdChatMode;
}

void GameUserInterface::openChat(ChatMode mode)
{
   // The mode is set even without a connection; only the busy report needs one.
   mChatMode = mode;
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      game->getConnectionToServer()->c2sSetIsBusy(true);
}

void GameUserInterface::processChatModeKey(InputCode code, char ascii)
{
   // The editing keys are tested before ascii, so a control key that also carries a character is
   // never typed into the line.
   if(code == KeyEnter || code == KeyKeypadEnter)
      issueChat();
   else if(code == KeyBackspace || code == KeyDelete)
      mLineEditor.backspace();
   else if(code == KeyEscape || code == ButtonBack)
      cancelChat();
   else if(code == KeyTab) {
      // In a chat line Tab is swallowed: it neither completes nor reaches addChar.
      if(isCommandLine())
         completeCommandLine();
   }
   else if(ascii) {
      ClientGame *game = getGame();
      if(game && game->isConnectedToServer())
         mLineEditor.addChar(ascii);
   }
}

void GameUserInterface::issueChat()
{
   // A copy, so the text stays whole if a command handler changes the editor while it runs.
   const std::string text = mLineEditor.getString();
   if(!text.empty()) {
      if(isCommandLine())
         runCommand(text);
      else if(GameType *gameType = getGameType(getGame()))
         gameType->c2sSendChat(mChatMode == ChatMode::GlobalChatMode, StringPtr(text));
   }
   // This must come last, since isCommandLine and the global or team choice still read mChatMode.
   // An empty line skips the sending and just closes.
   cancelChat();
}

void GameUserInterface::cancelChat()
{
   // The line and the mode are reset before the game is looked up, so the line closes even without
   // a game.
   mLineEditor.clear();
   mLineEditor.resetCompletion();
   mChatMode = ChatMode::NoChatMode;
   ClientGame *game = getGame();
   if(!game)
      return;
   if(game->isConnectedToServer())
      game->getConnectionToServer()->c2sSetIsBusy(false);
   game->undelaySpawn();
}

std::vector<std::string> GameUserInterface::parseCommandWords(const std::string &line)
{
   std::vector<std::string> words = parseQuotedWords(line);
   // Only one slash comes off: "//x" becomes "/x", and a lone "/" becomes an empty word, which
   // runCommand ignores.
   if(!words.empty() && !words[0].empty() && words[0][0] == '/')
      words[0].erase(0, 1);
   return words;
}

void GameUserInterface::runCommand(const std::string &line)
{
   std::vector<std::string> words = parseCommandWords(line);
   if(words.empty() || words[0].empty())
      return;
   ClientGame *game = getGame();
   // The check precedes the table lookup, so commands handled on this side need a connection too.
   if(!game || !game->isConnectedToServer()) {
      displayMessagef("%s", "!!! Not connected to server");
      return;
   }
   if(const ChatCommandInfo *row = findChatCommand(words[0], false)) {
      // The handler receives the command word as words[0], with its arguments from index 1, and
      // the line as typed.
      row->handler(this, words, line);
      return;
   }
   // The server decides what any other word means.
   if(GameType *gameType = getGameType(game)) {
      Vector<StringPtr> args;
      for(size_t i = 1; i < words.size(); i++)
         args.push_back(StringPtr(words[i]));
      gameType->c2sSendCommand(StringTableEntry(words[0], false), args);
   }
}

std::vector<std::string> GameUserInterface::getCandidateList(S32 argIndex, const std::string &commandName) const
{
   std::vector<std::string> candidates;
   // Command names need no game, so this answer comes before the game is looked up.
   if(argIndex == 0)
      return getCommandNames();
   if(argIndex < 0)
      return candidates;
   const ChatCommandInfo *row = findChatCommand(commandName, true);
   // Arguments count from 1 while argKinds counts from 0. With argCount 2, indexes 1 and 2 read
   // kinds 0 and 1, and index 3 stops here.
   if(!row || row->argCount < argIndex)
      return candidates;
   ClientGame *game = getGame();
   if(!game)
      return candidates;
   switch(row->argKinds[argIndex - 1]) {
      case ChatArgKind::Player:
         for(S32 i = 0; i < game->getClientCount(); i++)
            candidates.push_back(game->getClientInfoByIndex(i)->getName().getString());
         break;
      case ChatArgKind::Team:
         if(getGameType(game))
            for(S32 i = 0; i < game->getTeamCount(); i++)
               candidates.push_back(game->getTeam(i)->getName().getString());
         break;
      case ChatArgKind::Integer:
      case ChatArgKind::Text:
         break;
   }
   return candidates;
}

void GameUserInterface::completeCommandLine()
{
   const std::string line = mLineEditor.getString();
   std::vector<std::string> words = parseQuotedWords(line);
   bool beganWithSlash = false;
   if(!words.empty() && !words[0].empty() && words[0][0] == '/') {
      if(line == "/")
         words.clear();
      else
         words[0].erase(0, 1);
      beganWithSlash = true;
   }

   S32 argIndex;
   std::string partial;
   // A trailing blank starts a new word: "/kick Bo" completes argument 1 from "Bo", while "/kick "
   // completes argument 1 from nothing.
   if(!words.empty() && line.back() != ' ') {
      argIndex = S32(words.size()) - 1;
      partial = words.back();
   }
   else
      argIndex = S32(words.size());

   std::vector<std::string> candidates = getCandidateList(argIndex, words.empty() ? std::string() : words[0]);

   // The completed word replaces everything after the last blank before the first quote.
   size_t quote = line.find('"');
   // In /kick "Big B the quote is at 6, so the search runs back from 5 and the blank inside the
   // name is passed over. A quote at 0 is handled apart because 0 - 1 would wrap round.
   size_t blank = quote == std::string::npos ? line.rfind(' ') : (quote == 0 ? std::string::npos : line.rfind(' ', quote - 1));
   size_t position = 0;
   std::string appender;
   if(blank != std::string::npos) {
      // The position is that of the blank itself, so the appender puts the blank back.
      position = blank;
      appender = " ";
   }
   else if(words.size() <= 1 && beganWithSlash)
      appender = "/";
   mLineEditor.completePartial(candidates, partial, position, appender);
}

}  // namespace Orv
