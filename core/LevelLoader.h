// The level-file tokenizer: the base of everything that consumes level lines (the games and the
// editor). It splits level text into lines of words and hands every line that has a word to the
// virtual line handler.
//
// Syntax of a line: words separated by blanks or tabs; a word that starts with '#' begins a
// comment that runs to the line end; a double quote starts a quoted word that may hold blanks and
// '#' ("" inside it stands for one double quote); the first word may carry an object id glued on
// with '!' (Spawn!12 ...). Carriage returns are ignored everywhere, and bytes outside printable
// ASCII are dropped from the words.
#pragma once

#include "core/BasicTypes.h"

#include <cstddef>
#include <string>

namespace Orv {

class GridDatabase;

class LevelLoader {
public:
   enum {
      MaxArgc = 128,                       ///< words kept per line; further words are dropped
      MaxArgLen = 99,                      ///< characters kept per word; further characters are dropped
      MaxIdLen = 10,                       ///< object-id digits kept
      ReadBufferSize = 4096,               ///< file buffer; one byte less is read at a time
      MaxLineLength = ReadBufferSize - 2,  ///< longer lines are handled as two lines
   };

   virtual ~LevelLoader();

   /// Handles one line of at least one word. argv[0] is the keyword or class name; every word is
   /// a NUL-terminated text of at most MaxArgLen characters. id is the object id glued to the
   /// first word (0 when there is none). inEditor is passed through unchanged from the caller: the
   /// level editor loads with it set, the server without. levelFileName is for messages.
   virtual void processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                                     const std::string &levelFileName) = 0;

   /// Sets the game length, in minutes.
   virtual void setGameTime(F32 minutes) = 0;

   /// Reads the file in chunks cut at line ends and handles every line. False when the file
   /// cannot be opened (nothing is logged then; the caller reports it).
   bool loadLevelFromFile(const char *path, bool inEditor, GridDatabase *database);

   /// Tokenizes the text up to its terminating NUL and handles every line with a word.
   void parseLevelLines(const char *text, GridDatabase *database, bool inEditor, const std::string &levelFileName);
   /// The same over the whole string; a NUL inside it ends a line like a line feed.
   void parseLevelLines(const std::string &text, GridDatabase *database, bool inEditor,
                        const std::string &levelFileName);

private:
   /// Tokenizes exactly length bytes; a NUL byte ends the line it is in.
   void parseLevelText(const char *text, std::size_t length, GridDatabase *database, bool inEditor,
                       const std::string &levelFileName);
   /// Calls the handler; an exception it raises is logged and the load goes on with the next line.
   void dispatchLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                     const std::string &levelFileName);
};

}  // namespace Orv
