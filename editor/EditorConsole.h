// The level editor's console commands: while the editor is the current screen, each line typed
// into the drop-down console (opened with "/" in the editor) comes here. "run <script> {args}"
// runs a level generator straight into the level as one undoable step and leaves exactly the new
// objects selected; "clear" empties the results of Ctrl+R; "help" or "?" lists the commands;
// "quit" or "exit" closes the console. The command word is read in lower case.
//
// The editor screen owns one for its document and installs it as the console's line handler on
// activation and reactivation:
//    OglConsole::getCurrentConsole()->setEnterKeyCallback(editorConsole.enterKeyCallback());
#pragma once

#include "client/game/OglConsole.h"

#include <functional>
#include <string>

namespace Orv {

class EditorDocument;

class EditorConsole {
public:
   using Printer = std::function<void(const std::string &text)>;

   /// Lines go to the current console and "quit" slides it away, unless told otherwise.
   explicit EditorConsole(EditorDocument &document);

   /// One typed line (blank-separated words; a word in double quotes may hold blanks).
   void runCommand(const std::string &line);
   /// The handler for OglConsole::setEnterKeyCallback.
   OglConsole::EnterKeyCallback enterKeyCallback();

   /// Where the console's answers go (tests collect them).
   void setPrinter(Printer printer) { mPrint = std::move(printer); }
   /// What "quit" and "exit" do.
   void setCloser(std::function<void()> closer) { mClose = std::move(closer); }

   static constexpr const char *HelpText = "Commands: help; run; clear; quit\n";
   static constexpr const char *RunUsage = "Usage: run <script_name> {args}\n";

private:
   void print(const std::string &text);

   EditorDocument &mDocument;
   Printer mPrint;
   std::function<void()> mClose;
};

}  // namespace Orv
