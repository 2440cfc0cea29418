// The slash commands typed on the chat line: a fixed table of 44 rows, each with its handler, the
// kinds of its arguments (for Tab completion), its argument hints and help text (for the chat
// line and the instruction pages) and its place on those pages.
//
// Most handlers check the player's rights and the arguments here, say what is wrong in red on the
// game-message area, and then send one remote call; a few act only on this client. The server
// checks every right again: the checks here only answer sooner.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

class GameUserInterface;

/// The kind of a command argument.
enum class ChatArgKind : S32 {
   Player = 0,
   Team = 1,
   Integer = 2,
   Text = 3,
};

/// The handler of a command: the screen it was typed on, the words of the line (the command word
/// at 0, quotes honoured) and the line as typed (for texts that keep their own spacing).
typedef void (*ChatCommandHandler)(GameUserInterface *ui, const std::vector<std::string> &words,
                                   const std::string &line);

struct ChatCommandInfo {
   enum { MaxArgs = 9 };

   const char *name;  ///< compared exactly (with case) by the dispatcher
   ChatCommandHandler handler;
   ChatArgKind argKinds[MaxArgs];  ///< only the first argCount are meaningful
   S32 argCount;
   S32 helpCategory;  ///< 0 advanced, 1 level, 2 admin, 3 debug commands
   S32 helpGroup;     ///< 0..3, commands of one group are listed together
   S32 helpLines;     ///< lines the entry takes on the help page
   const char *argHints[MaxArgs];  ///< <required>, [optional]; "" beyond argCount
   const char *helpText;
};

constexpr S32 ChatCommandCount = 44;

/// The table, in its order (the help pages and the first-match search follow it).
extern const ChatCommandInfo chatCommands[ChatCommandCount];

/// The row of that name, compared exactly or ignoring case; null when none.
const ChatCommandInfo *findChatCommand(const std::string &name, bool ignoreCase);

/// The robot arguments of addbot and addbots as the server wants them, team first: when the
/// first is not a number and the second is, they swap; a lone script name gets "-3" (no team)
/// before it. A text of digits only (or the empty text) counts as a number.
std::vector<std::string> normalizeRobotArguments(const std::vector<std::string> &args);

}  // namespace Orv
