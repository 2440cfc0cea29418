// The diagnostics screen: three pages that help a player find out why the game misbehaves. PLAYING
// shows the versions, the player's name and master-server state, the input mode with the live
// joystick axes, buttons and held keys; FOLDERS the data folders in use; HOSTING the server
// settings in effect (never a password, only whether one is set). The diagnostics key opens it
// from any screen and turns its pages.
#pragma once

#include "client/screen/UserInterface.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Orv {

class DiagnosticUserInterface : public UserInterface {
public:
   static constexpr S32 PageCount = 3;
   static constexpr S32 AxisCount = 32;
   using Axes = std::array<F32, AxisCount>;
   using Row = std::pair<std::string, std::string>;  ///< label, value

   explicit DiagnosticUserInterface(UIManager *manager);

   void render() override;
   void onActivate() override;
   /// The diagnostics key turns the page, the lobby chat key does nothing, Esc leaves; every key
   /// counts as handled.
   bool onKeyDown(InputCode code, char ascii) override;

   S32 getPage() const { return mCurPage; }
   bool isActive() const { return mActive; }
   static const char *getPageName(S32 page);

   /// Where the joystick's raw axis values come from (the program's input dispatcher).
   void setRawAxesSource(std::function<Axes()> source) { mRawAxes = std::move(source); }

   /// The folder table of the FOLDERS page ("" labels are empty rows), built once per run.
   const std::vector<Row> &getFolderRows();
   /// The HOSTING page's password lines: "Lvl Change PW:", "Admin PW:", "Server PW:" with what
   /// each shows.
   std::vector<Row> getPasswordRows() const;
   /// The "Levels: ..." text of the HOSTING page and its rows as drawn (at most 4).
   std::string getLevelsText() const;
   static std::vector<std::string> cutIntoRows(const std::string &text, S32 width, S32 size, S32 maxRows);

   /// The axis bars drawn for the values: label x, label width and the bar's far end, for each
   /// axis beyond 0.1 either way.
   struct AxisBar {
      S32 axis;
      F32 x;
      F32 width;
      F32 end;  ///< x of the yellow line's end (its start is x + width / 2)
   };
   static std::vector<AxisBar> getAxisBars(const Axes &axes);

   /// Set (the password itself is never shown).
   static const char *const PasswordSetText;

private:
   void renderPlaying();
   void renderFolders();
   void renderHosting();
   void renderJoystick(F32 y);

   S32 mCurPage = 0;
   bool mActive = false;
   std::vector<Row> mFolderRows;
   bool mFolderRowsBuilt = false;
   std::function<Axes()> mRawAxes;
};

}  // namespace Orv
