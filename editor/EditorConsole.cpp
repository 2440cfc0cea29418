/*
 * Splits a typed console line into words, lower-cases the first and runs the matching editor
 * command on the document. Answers and closing go through two replaceable functions, mPrint and
 * mClose, which the constructor points at the game's console. The handler made by enterKeyCallback
 * holds this object's address, so the object has to outlive the handler's use.
 */
#include "editor/EditorConsole.h"

#include "core/EditorObject.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"

#include <cctype>
#include <vector>

namespace Orv {

EditorConsole::EditorConsole(EditorDocument &document) : mDocument(document)
{
   mPrint = [](const std::string &text) { OglConsole::printText(OglConsole::getCurrentConsole(), text); };
   mClose = [] { OglConsole::slideOut(); };
}

OglConsole::EnterKeyCallback EditorConsole::enterKeyCallback()
{
   return [this](OglConsole *, const char *line) { runCommand(line ? line : ""); };
}

void EditorConsole::print(const std::string &text)
{
   if(mPrint)
      mPrint(text);
}

void EditorConsole::runCommand(const std::string &line)
{
   std::vector<std::string> words = parseQuotedWords(line);
   if(words.empty())
      return;
   std::string command = words[0];
   // tolower is undefined for negative values other than EOF, so a char goes through unsigned char
   // first.
   for(char &c : command)
      c = char(std::tolower(static_cast<unsigned char>(c)));

   if(command == "quit" || command == "exit") {
      if(mClose)
         mClose();
   }
   else if(command == "help" || command == "?")
      print(HelpText);
   else if(command == "run") {
      if(words.size() < 2) {
         print(RunUsage);
         return;
      }
      // One undo step; the script's objects arrive unselected, so selecting everything before
      // and inverting after leaves exactly the new ones selected.
      mDocument.pushUndoSnapshot(false);
      const std::string scriptName = words[1];
      // The first two words are the command and the script name: "run maze 10 5" passes the
      // arguments 10 and 5.
      std::vector<std::string> arguments(words.begin() + 2, words.end());
      for(EditorObject *object : mDocument.getObjects())
         object->setSelected(true);
      mDocument.runScript(scriptName, arguments, mDocument.getLevelDatabase());
      mDocument.invertSelection();
   }
   else if(command == "clear")
      mDocument.getScriptResults()->deleteEverything();
   else
      print("Unknown command: " + command + "\n");
}

}  // namespace Orv
