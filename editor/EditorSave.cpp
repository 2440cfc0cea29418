/*
 * Turns the document's text into a level file and reports the result as an Outcome. saveLevel and
 * saveTestLevel pick the file name and hand it to writeUnder, which asks the document for the path
 * and the text. writeLevelFile reports failure by throwing SaveException, and writeUnder turns
 * that into the status text. Only saveLevel goes on to mark the document saved.
 */
#include "editor/EditorSave.h"

#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"

namespace Orv {

void EditorSave::writeLevelFile(const std::string &path, const std::string &text)
{
   if(path.empty())
      throw SaveException(OpenFailure);
   std::string error;
   if(replaceFileContents(path, text, 0644, &error))
      return;
   // The writer names the stage that failed: once its temporary file exists, what follows is
   // a failure to write; before that (no file could be made, or the name is a folder or a
   // link) the file could not be opened.
   static const char *const writeStages[] = {"Could not write", "Could not flush", "Could not close",
                                             "Could not replace"};
   // Only the start of the error is compared, so whatever the writer adds after the stage name
   // does not matter.
   for(const char *stage : writeStages)
      if(error.compare(0, std::char_traits<char>::length(stage), stage) == 0)
         throw SaveException(WriteFailure);
   throw SaveException(OpenFailure);
}

EditorSave::Outcome EditorSave::writeUnder(EditorDocument &document, const std::string &name, bool showFailures)
{
   Outcome outcome;
   try {
      writeLevelFile(document.levelFolderPath(name), document.levelText());
      outcome.saved = true;
   } catch(const SaveException &e) {
      // Without showFailures the message stays empty, and saved being false is the only sign of
      // the failure.
      if(showFailures)
         outcome.message = std::string("Error Saving: ") + e.what();
   }
   return outcome;
}

EditorSave::Outcome EditorSave::saveLevel(EditorDocument &document, bool showFailures, bool showSuccess, bool autosave,
                                          UIManager *manager)
{
   // AutoSaveName is not empty, so an autosave gets past the check below even when the level has
   // no name yet.
   std::string name = autosave ? std::string(AutoSaveName) : document.getLevelFileName();
   if(name.empty()) {
      showInvalidFileName(manager);
      return Outcome();
   }
   Outcome outcome = writeUnder(document, name, showFailures);
   // An autosave stops here, before markSaved: the level's own file is still behind the edits.
   if(!outcome.saved || autosave)
      return outcome;
   document.markSaved();
   if(showSuccess) {
      outcome.message = "Saved " + document.getLevelFileName();
      outcome.success = true;
   }
   return outcome;
}

EditorSave::Outcome EditorSave::saveTestLevel(EditorDocument &document)
{
   return writeUnder(document, TestLevelName, true);
}

void EditorSave::showInvalidFileName(UIManager *manager)
{
   if(!manager)
      return;
   ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
   box->reset();
   box->setTitle("INVALID FILE NAME");
   box->setMessage(1, "The level file name is invalid or empty.  The level cannot be saved.");
   box->setMessage(2, "To correct the problem, please change the file name using the");
   box->setMessage(3, "Game Parameters menu, which you can access by pressing [F3].");
   box->activate(true);
}

}  // namespace Orv
