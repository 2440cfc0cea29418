// Writing the edited level to its file: the level under its own name (Ctrl+S, the editor menu),
// the silent "auto.save", and "editor.tmp" for a test game. The whole text goes to a temporary
// file in the level folder that is then renamed over the old file, so a failed write (a full
// disk, a read-only folder) leaves the old file as it was and the level still marked unsaved.
#pragma once

#include <string>

namespace Orv {

class EditorDocument;
class UIManager;

class EditorSave {
public:
   /// Texts of the failures shown after "Error Saving: ".
   static constexpr const char *OpenFailure = "Could not open file for writing";
   static constexpr const char *WriteFailure = "Error writing to file";
   /// The file a test game plays.
   static constexpr const char *TestLevelName = "editor.tmp";
   static constexpr const char *AutoSaveName = "auto.save";

   /// What a save did and the status line the editor shows for it (empty when none: a silent
   /// autosave, success messages not asked for, or the invalid-name box shown instead).
   struct Outcome {
      bool saved = false;
      std::string message;
      bool success = false;  ///< the message is green (else red)
   };

   /// Saves the level: to "auto.save" with autosave, else under the level's file name. An empty
   /// name shows the "INVALID FILE NAME" box (on the manager, when there is one) and writes
   /// nothing. A save under the level's name marks the level saved; a failed one changes no
   /// marker and leaves the old file whole.
   static Outcome saveLevel(EditorDocument &document, bool showFailures, bool showSuccess, bool autosave,
                            UIManager *manager = nullptr);

   /// Writes the level to "editor.tmp" for a test game; the level's saved state is not touched
   /// (saving the test file changes nothing the player sees). Failures are always reported.
   static Outcome saveTestLevel(EditorDocument &document);

   /// Writes the text in full to the path (temporary file, then rename); throws SaveException
   /// with OpenFailure when no file can be made in the folder, with WriteFailure when the text
   /// cannot be written, flushed or put in place. An empty path cannot be opened.
   static void writeLevelFile(const std::string &path, const std::string &text);

   /// The "INVALID FILE NAME" box, opened over the current screen.
   static void showInvalidFileName(UIManager *manager);

private:
   static Outcome writeUnder(EditorDocument &document, const std::string &name, bool showFailures);
};

}  // namespace Orv
