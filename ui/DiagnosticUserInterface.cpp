/*
 * Shows program, input, folder and hosting state as three pages of text and simple graphics.
 * onKeyDown changes the page number, and render draws the common frame and hands over to the
 * page's own method. Nearly everything is read anew from the settings, the game and the
 * controllers on each draw; the folder table is the exception, built on first use and kept. Small
 * helpers turn raw values into rows, bars and coloured pieces, which the page methods then place.
 * Without a game or a joystick the pages still draw, with replacement texts.
 */
#include "ui/DiagnosticUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "client/input/KeyState.h"
#include "client/render/Logo.h"
#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/MasterServerConnection.h"
#include "multiplayer/ServerGame.h"
#include "net/NetConnection.h"
#include "ui/MainMenuUserInterface.h"

#include <cmath>
#include <cstdio>

namespace Orv {

const char *const DiagnosticUserInterface::PasswordSetText = "Set (not shown)";

namespace {

// Indexed by mCurPage, so the order has to match the page choice in render().
const char *const PageNames[DiagnosticUserInterface::PageCount] = {"PLAYING", "FOLDERS", "HOSTING"};

// What this build was made for and with.
#if defined(__x86_64__)
const char *const CpuText = "x86-64";
#elif defined(__aarch64__)
const char *const CpuText = "ARM64";
#elif defined(__i386__)
const char *const CpuText = "x86";
#else
const char *const CpuText = "Other";
#endif

#if defined(__linux__)
const char *const OsText = "Linux";
#elif defined(__APPLE__)
const char *const OsText = "macOS";
#elif defined(_WIN32)
const char *const OsText = "Windows";
#else
const char *const OsText = "Other";
#endif

#if defined(__clang__)
// Clang defines __GNUC__ as well, so it has to be tested before GCC or its builds would be
// reported as GCC.
const char *const CompilerText = "Clang " __clang_version__;
#elif defined(__GNUC__)
const char *const CompilerText = "GCC " __VERSION__;
#else
const char *const CompilerText = "Other";
#endif

const Color LightBlue(0.8f, 0.8f, 1);

/// Draws the pieces one after another, each in its colour; returns the x after the last.
S32 drawPieces(S32 x, S32 y, S32 size, const std::vector<std::pair<Color, std::string>> &pieces)
{
   for(const auto &piece : pieces) {
      setColor(piece.first);
      // The drawn width moves x on, so each piece starts where the one before it ended.
      x += UserInterface::drawStringAndGetWidth(x, y, size, piece.second.c_str());
   }
   return x;
}

// Measures the pieces as one joined string, so that a caller can centre them with (canvas width -
// result) / 2. The size must be the one later given to drawPieces, or the line ends up off centre.
S32 piecesWidth(S32 size, const std::vector<std::pair<Color, std::string>> &pieces)
{
   std::string all;
   for(const auto &piece : pieces)
      all += piece.second;
   return UserInterface::getStringWidth(size, all.c_str());
}

/// A stick: its ring, the dot where the two axes put it, and the two labels below.
void drawStick(F32 x, F32 y, F32 axisX, F32 axisY, const char *label, const char *secondLabel)
{
   setColor(Colors::white);
   drawCircle(Point(x, y), 15);
   setColor(Colors::red);
   // An axis value of 1 moves the dot 10 pixels from the centre. With its radius of 4 it reaches
   // 14, so for values from -1 to 1 it stays inside the ring of radius 15.
   drawFilledCircle(Point(x + axisX * 10, y + axisY * 10), 4);
   setColor(Colors::white);
   UserInterface::drawCenteredString(S32(x), S32(y + 27), 12, label);
   UserInterface::drawCenteredString(S32(x), S32(y + 42), 10, secondLabel);
}

}  // namespace

DiagnosticUserInterface::DiagnosticUserInterface(UIManager *manager) : UserInterface(manager)
{
   setScreenId(ScreenId::DiagnosticsScreen);
}

const char *DiagnosticUserInterface::getPageName(S32 page)
{
   // A page number outside 0 to PageCount - 1 gives an empty name instead of reading past the
   // table.
   return page >= 0 && page < PageCount ? PageNames[page] : "";
}

void DiagnosticUserInterface::onActivate()
{
   // Each opening starts at the first page, whichever page was showing when the screen was left.
   mCurPage = 0;
   mActive = true;
}

bool DiagnosticUserInterface::onKeyDown(InputCode code, char ascii)
{
   GameSettings *settings = getSettings();
   // Tested before the default handling, so the key that opens this screen turns its pages
   // instead. The remainder wraps the number: 0, 1, 2, then 0 again, which keeps mCurPage a valid
   // index.
   if(checkInputCode(settings, BoundAction::Diagnostics, code))
      mCurPage = (mCurPage + 1) % PageCount;
   else if(checkInputCode(settings, BoundAction::OutOfGameChat, code))
      ;  // the lobby chat does not open over the diagnostics
   else if(!UserInterface::onKeyDown(code, ascii) && code == KeyEscape) {
      // Reached only when the default handling did not take Esc. This is also the one place that
      // sets mActive back to false.
      getUIManager()->returnToPreviousScreen();
      mActive = false;
   }
   return true;
}

// ---- what the pages show -----------------------------------------------------------------------

const std::vector<DiagnosticUserInterface::Row> &DiagnosticUserInterface::getFolderRows()
{
   // Once built, the rows are returned as they are, so a folder changed later in the run does not
   // show up here. The reference points at the member and lives as long as the screen.
   if(mFolderRowsBuilt)
      return mFolderRows;
   const FolderManager *folders = getSettings()->getFolderManager();
   // Only the level and root data folders get a text when empty. The others stay blank, which the
   // explanation at the top of the page tells the player how to read. The pairs of empty strings
   // leave a gap between groups.
   mFolderRows = {
      {"Level Dir:", folders->levelDir.empty() ? "<<Unresolvable>>" : folders->levelDir},
      {"", ""},
      {"INI Dir:", folders->iniDir},
      {"Log Dir:", folders->logDir},
      {"Lua Dir:", folders->luaDir},
      {"Robot Dir:", folders->robotDir},
      {"Screenshot Dir:", folders->screenshotDir},
      {"SFX Dir:", folders->sfxDir},
      {"Music Dir:", folders->musicDir},
      {"", ""},
      {"Root Data Dir:", folders->rootDataDir.empty() ? "None specified" : folders->rootDataDir},
   };
   mFolderRowsBuilt = true;
   return mFolderRows;
}

std::vector<DiagnosticUserInterface::Row> DiagnosticUserInterface::getPasswordRows() const
{
   // The settings hold digests of the passwords; neither they nor the passwords are drawn.
   GameSettings *settings = getSettings();
   return {
      {"Lvl Change PW:", settings->getLevelChangePassword().empty() ? "None - anyone can change" : PasswordSetText},
      {"Admin PW:", settings->getAdminPassword().empty() ? "None - no one can get admin" : PasswordSetText},
      {"Server PW:", settings->getServerPassword().empty() ? "None needed to play" : PasswordSetText},
   };
}

std::string DiagnosticUserInterface::getLevelsText() const
{
   ClientGame *game = getGame();
   // A null server covers three cases at once: no game, no local server joined, or one that is not
   // a ServerGame. All of them get the hint below in place of a list.
   ServerGame *server = game ? dynamic_cast<ServerGame *>(game->getJoinedLocalServerGame()) : nullptr;
   if(!server)
      return "Levels:  >>> Level list won't be resolved until you start hosting <<<";
   std::string text = "Levels: ";
   // Every name is followed by "; ", the last one too: levels A and B give "Levels: A; B; ".
   for(const LevelInfo &info : server->getLevelInfos())
      text += std::string(info.levelName.getString()) + "; ";
   return text;
}

// Fills rows character by character, without regard to word ends, and drops whatever is left once
// maxRows rows are full. With characters 10 wide and a width of 25, "abcdefg" becomes "abc", "def"
// and "g"; with maxRows 2 the "g" is lost. An empty text gives no rows.
std::vector<std::string> DiagnosticUserInterface::cutIntoRows(const std::string &text, S32 width, S32 size, S32 maxRows)
{
   std::vector<std::string> rows;
   std::string row;
   for(char c : text) {
      if(S32(rows.size()) >= maxRows)
         break;
      row += c;
      // The character that reaches the width stays in its row.
      if(getStringWidth(size, row.c_str()) >= width) {
         rows.push_back(row);
         row.clear();
      }
   }
   if(!row.empty() && S32(rows.size()) < maxRows)
      rows.push_back(row);
   return rows;
}

std::vector<DiagnosticUserInterface::AxisBar> DiagnosticUserInterface::getAxisBars(const Axes &axes)
{
   std::vector<AxisBar> bars;
   F32 x = 500;
   for(S32 i = 0; i < AxisCount; i++) {
      const F32 v = axes[size_t(i)];
      // Axes near rest are left out and take up no room, so the bars of the moved axes stand side
      // by side. The axis number is kept in the bar because its place in the list no longer tells
      // it.
      if(std::fabs(v) <= 0.1f)
         continue;
      char label[16];
      std::snprintf(label, sizeof label, "Axis %d", int(i));
      const F32 w = F32(getStringWidth(14, label));
      // The end lies half a label width from the middle at full deflection: value 1 gives the
      // label's right edge, -1 its left edge. For x 500, width 40 and value 0.5 it is 500 + 20 +
      // 10 = 530, and the next bar starts at 548.
      bars.push_back({i, x, w, x + w / 2 + w * v * 0.5f});
      x += w + 8;
   }
   return bars;
}

// ---- drawing -----------------------------------------------------------------------------------

void DiagnosticUserInterface::render()
{
   GameSettings *settings = getSettings();
   setColor(Colors::red);
   drawStringf(3, 3, 25, "DIAGNOSTICS - %s", getPageName(mCurPage));
   drawStringf(625, 3, 25, "PAGE %d/%d", mCurPage + 1, PageCount);
   // The key name is looked up from the current binding on each draw, so the hint stays correct
   // after the player rebinds the key.
   drawCenteredStringf(571, 20, "%s - next page  ESC exits",
                       getInputCodeName(getInputCode(settings, BoundAction::Diagnostics)).c_str());
   setColor(Colors::gray70);
   const S32 w = gScreenInfo.getGameCanvasWidth();
   drawHorizontalLine(0, w, 31);
   drawHorizontalLine(0, w, 569);

   // The last branch needs no test of its own, since onActivate and onKeyDown keep mCurPage
   // between 0 and 2.
   if(mCurPage == 0)
      renderPlaying();
   else if(mCurPage == 1)
      renderFolders();
   else
      renderHosting();
}

void DiagnosticUserInterface::renderPlaying()
{
   GameSettings *settings = getSettings();
   ClientGame *game = getGame();
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 h = gScreenInfo.getGameCanvasHeight();
   const S32 m = horizMargin, v = vertMargin;
   ControllerInput &controllers = getControllerInput();
   const std::string inputMode = settings->getKeyBindings()->getInputModeString(controllers.getSelectedController());

   setColor(Colors::red);
   drawCenteredString(v + 37, 18, "Is something wrong?");
   const std::vector<std::pair<Color, std::string>> check = {
      {Colors::green, "Can't control your ship? Check your input mode (Options>Primary Input) [currently "},
      {Colors::red, inputMode},
      {Colors::green, "]"},
   };
   // Measured and drawn from the same list at the same size, which centres the line although its
   // pieces differ in colour.
   drawPieces((w - piecesWidth(14, check)) / 2, v + 63, 14, check);
   setColor(Colors::cyan);
   drawRect(m, v + 27, w - m, v + 90, PrimitiveMode::LineLoop);

   const std::vector<std::pair<Color, std::string>> version = {
      {Colors::white, "M/C Ver: "},
      {Colors::yellow, std::to_string(MasterServerInterface::MasterProtocolVersion)},
      {Colors::white, " | C/S Ver: "},
      {Colors::yellow, std::to_string(GameNetInterface::ProtocolVersion)},
      {Colors::white, " | Build: "},
      {Colors::yellow, std::to_string(MasterServerConnection::BuildVersion)},
      {Colors::white, "/"},
      {Colors::yellow, ReleaseText},
      {Colors::white, " | CPU: "},
      {Colors::yellow, CpuText},
      {Colors::white, " | OS: "},
      {Colors::yellow, OsText},
      {Colors::white, " | Cmplr: "},
      {Colors::yellow, CompilerText},
   };
   drawPieces((w - piecesWidth(14, version)) / 2, 120, 14, version);

   UIManager *manager = getUIManager();
   // The screen is looked up only if it is registered; without a main menu the page reports the
   // current version.
   const bool update =
      manager->hasScreen<MainMenuUserInterface>() && manager->getScreen<MainMenuUserInterface>()->getNeedToUpgrade();
   setColor(Colors::white);
   drawCenteredString(get2ColCenter(false), 144, 16, update ? "<<Update available>>" : "<<Current version>>");

   // May be null, and then the player counts as not verified. An authenticated player has the
   // badge value added, so a value of 3 reads "Verified - 3" in the brackets after the name.
   FullClientInfo *local = game ? game->getLocalClientInfo() : nullptr;
   const std::string verified = local && local->isAuthenticated() ? "Verified - " + std::to_string(local->getBadges())
                                                                  : std::string("Not verified");
   drawCenteredStringPair2Colf(165, 14, true, Colors::white, Colors::yellow, "Nickname:", "%s (%s)",
                               settings->getPlayerName().c_str(), verified.c_str());

   const std::vector<std::string> &masters = settings->getMasterServerList();
   // Only the first entry of the list is shown, even when there are several.
   drawCenteredStringPair2Col(186, 14, false, Colors::white, Colors::yellow,
                              "Master Srvr Addr:", masters.empty() ? "None" : masters[0].c_str());
   MasterServerConnection *master =
      game ? dynamic_cast<MasterServerConnection *>(game->getConnectionToMaster()) : nullptr;
   // A connection object alone is not enough: it must also have reached the Connected state. A
   // missing game or connection leaves master null and ends in the red text.
   if(master && master->getConnectionState() == Wexor::NetConnection::Connected) {
      setColor(LightBlue);
      drawCenteredString2Colf(207, 14, false, "Connected to [%s]", master->getMasterName().c_str());
   }
   else {
      setColor(Colors::red);
      drawCenteredString2Col(207, 14, false, "Not connected to Master Server");
   }

   drawCenteredStringPair2Col(207, 14, true, Colors::white, Colors::yellow, "Input Mode:", inputMode.c_str());

   const std::vector<std::string> &detected = controllers.getDetectedNames();
   const bool joystick = !detected.empty();
   if(joystick) {
      drawCenteredStringPair2Col(228, 14, true, Colors::white, Colors::yellow,
                                 "Current Profile:", controllers.getCurrentPreset().name.c_str());
      const S32 selected = controllers.getSelectedController();
      // The selected index is checked against the detected list before use, and an empty name is
      // replaced too, so the line always has something to show.
      const std::string name = selected >= 0 && selected < S32(detected.size()) && !detected[size_t(selected)].empty()
         ? detected[size_t(selected)]
         : std::string("<None>");
      drawCenteredStringPair2Col(249, 14, true, Colors::magenta, Colors::cyan, "Autodetect String:", name.c_str());

      setColor(Colors::white);
      drawString(500, 290, 14, "Raw Analog Axis Values:");
      // Calling an empty std::function would throw, so without a source all axes count as 0 and no
      // bar is drawn.
      const Axes axes = mRawAxes ? mRawAxes() : Axes{};
      for(const AxisBar &bar : getAxisBars(axes)) {
         setColor(Colors::cyan);
         drawStringf(S32(bar.x), 315, 14, "Axis %d", int(bar.axis));
         setColor(Colors::red);
         drawHorizontalLine(S32(bar.x), S32(bar.x + bar.width), 334);
         setColor(Colors::yellow);
         // Runs from the middle of the red line towards the side the axis is pushed to; for a
         // negative value the end is left of the start.
         drawHorizontalLine(S32(bar.x + bar.width / 2), S32(bar.end), 334);
      }
   }
   else {
      setColor(Colors::white);
      drawCenteredString2Col(228, 14, true, "No joysticks detected");
   }

   // The keys held now, by name and as the key combinations the screens see.
   const S32 keysY = 207 + 147;
   setColor(Colors::yellow);
   S32 x = m + drawStringAndGetWidth(m, keysY, 16, "Keys down: ");
   // Polls every input code up to and including Stick2Down. x carries on from key to key, so both
   // lists share one row and the second moves right as more keys are held.
   for(InputCode code = 0; code < Stick2Down + 1; code++)
      if(isKeyDown(code)) {
         setColor(Colors::red);
         x += drawStringfAndGetWidth(x, keysY + 2, 14, "[%s]", getInputCodeName(code).c_str()) + 5;
      }
   setColor(Colors::cyan);
   x += drawStringAndGetWidth(x, keysY, 16, " | ");
   setColor(Colors::yellow);
   x += drawStringAndGetWidth(x, keysY, 16, "Input strings: ");
   for(InputCode code = 0; code < Stick2Down + 1; code++)
      if(isKeyDown(code)) {
         const std::string combo = getKeyComboText(code);
         // Some held keys may have no combination text; they appear in the first list only.
         if(combo.empty())
            continue;
         setColor(Colors::magenta);
         x += drawStringfAndGetWidth(x, keysY + 2, 14, "[%s]", combo.c_str()) + 5;
      }

   if(joystick)
      renderJoystick(F32(h - v - 110));
}

void DiagnosticUserInterface::renderJoystick(F32 glyphY)
{
   // One bit for each raw button. A value of 5 is drawn as [5] followed by (0) and (2), since bits
   // 0 and 2 are set.
   const U32 raw = getUIManager()->getRawButtonsDown();
   setColor(Colors::magenta);
   S32 x = horizMargin + drawStringfAndGetWidth(horizMargin, 375, 14, "Raw Controller Input [%u]: ", raw);
   for(S32 bit = 0; bit < 32; bit++)
      if(raw & (1u << bit))
         x += drawStringfAndGetWidth(x, 375, 14, "(%d)", int(bit));
   setColor(Colors::green);
   drawCenteredString(406, 16, "Hint: If you're having joystick problems, check your controller's 'mode' button.");

   // Which logical buttons the raw ones are in the preset.
   ControllerInput &controllers = getControllerInput();
   // One flag for each logical button, with the right D-pad button as the highest index. A raw
   // button that maps outside this range is skipped below, as it would write past the array.
   // Several raw buttons may light the same one.
   bool lit[ControllerButtonDPadRight + 1] = {};
   for(S32 bit = 0; bit < 32; bit++)
      if(raw & (1u << bit)) {
         const S32 logical = controllers.rawButtonToLogical(bit);
         if(logical >= 0 && logical <= ControllerButtonDPadRight)
            lit[logical] = true;
      }
   const Axes axes = mRawAxes ? mRawAxes() : Axes{};
   const ControllerPreset &preset = controllers.getCurrentPreset();
   // A preset's axis index outside the array reads as 0, which leaves that stick's dot in the
   // centre.
   auto axis = [&](S32 index) { return index >= 0 && index < AxisCount ? axes[size_t(index)] : 0.0f; };

   ControllerGlyphs::drawDPad(lit[ControllerButtonDPadUp], lit[ControllerButtonDPadDown], lit[ControllerButtonDPadLeft],
                              lit[ControllerButtonDPadRight], "DPad", "(Menu Nav)", 100, glyphY);
   drawStick(175, glyphY, axis(preset.moveAxisLeftRight), axis(preset.moveAxisUpDown), "L Stick", "(Move)");
   drawStick(250, glyphY, axis(preset.shootAxisLeftRight), axis(preset.shootAxisUpDown), "R Stick", "(Fire)");
   const S32 presetIndex = controllers.getCurrentPresetIndex();
   // Relies on the codes from Button1 on being consecutive and in the same order as the first
   // eight logical buttons. They sit at x 305 to 585, and the four drawn after them continue in
   // the same steps of 40.
   for(S32 i = 0; i < 8; i++)
      ControllerGlyphs::drawButton(Button1 + i, F32(305 + 40 * i), glyphY, presetIndex, lit[i]);
   ControllerGlyphs::drawButton(ButtonBack, 625, glyphY, presetIndex, lit[ControllerButtonBack]);
   ControllerGlyphs::drawButton(ButtonStart, 665, glyphY, presetIndex, lit[ControllerButtonStart]);
   ControllerGlyphs::drawButton(Button9, 705, glyphY, presetIndex, lit[8]);
   ControllerGlyphs::drawButton(Button10, 745, glyphY, presetIndex, lit[9]);
}

void DiagnosticUserInterface::renderFolders()
{
   const S32 m = horizMargin, v = vertMargin;
   setColor(Colors::gray70);
   drawString(m, v + 35, 15, "Folders are either an absolute path or a path relative to the program execution folder");
   drawString(m, v + 55, 15, "or local folder, depending on OS.  If an entry is blank, Plaxor will look for files");
   drawString(m, v + 75, 15, "in the program folder or local folder, depending on OS.");
   drawString(m, v + 115, 15,
              "See the command-line parameters section of plaxor.example.net/wiki for more information.");
   setColor(Colors::red);
   drawCenteredString(v + 155, 15, "Currently reading data and settings from:");

   const std::vector<Row> &rows = getFolderRows();
   // All rows are measured before the first is drawn, because the widest label and the widest
   // value together set the left edge for the whole table.
   S32 labelWidth = 0, valueWidth = 0;
   for(const Row &row : rows) {
      labelWidth = std::max(labelWidth, getStringWidth(15, row.first.c_str()));
      valueWidth = std::max(valueWidth, getStringWidth(15, row.second.c_str()));
   }
   const S32 spaceWidth = getStringWidth(15, " ");
   // Centres the table as one block. On a canvas 800 wide with widths of 120, 4 and 276, left is
   // (800 - 400) / 2 = 200 and the values start at 324.
   const S32 left = (gScreenInfo.getGameCanvasWidth() - (labelWidth + spaceWidth + valueWidth)) / 2;
   S32 y = v + 180;
   for(const Row &row : rows) {
      setColor(Colors::cyan);
      drawString(left, y, 15, row.first.c_str());
      setColor(Colors::white);
      drawString(left + labelWidth + spaceWidth, y, 15, row.second.c_str());
      y += 22;
   }
}

void DiagnosticUserInterface::renderHosting()
{
   GameSettings *settings = getSettings();
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 m = horizMargin, v = vertMargin;

   const std::vector<std::pair<Color, std::string>> name = {
      {Colors::white, "Server Name: "},
      {Colors::yellow, settings->getHostName()},
      {Colors::white, " | Descr: "},
      {Colors::yellow, settings->getHostDescr()},
   };
   drawPieces((w - piecesWidth(16, name)) / 2, v + 35, 16, name);

   S32 y = 2 * v + 91;
   // Shares its y with the first password row; the two go into different columns, so y is not
   // moved on here.
   drawCenteredStringPair2Col(y, 14, true, Colors::white, Colors::yellow,
                              "Host Addr:", settings->getHostAddress().c_str());
   for(const Row &row : getPasswordRows()) {
      drawCenteredStringPair2Col(y, 14, false, Colors::white, Colors::yellow, row.first.c_str(), row.second.c_str());
      y += 21;
   }
   // The loop has already moved y 21 below the last password row, so the remaining 21 make a gap
   // of 42. With three rows this puts the player limit 84 pixels below the host address.
   y += 42 - 21;
   drawCenteredStringPair2Colf(y, 14, false, Colors::white, Colors::yellow, "Max Players: ", "%d",
                               int(settings->getMaxPlayers()));
   y += 21;
   // The loss is held as a fraction and shown in percent: 0.25 reads 25%.
   drawCenteredStringPair2Colf(y, 14, false, Colors::white, Colors::yellow, "Sim. Lag/Pkt. Loss:", "%dms /%2.0f%%",
                               int(settings->getSimulatedLag()), F64(settings->getSimulatedLoss()) * 100.0);
   y += 42;
   setColor(Colors::white);
   // The limit of 4 rows keeps a long level list from running down the page; names beyond it are
   // not drawn.
   for(const std::string &row : cutIntoRows(getLevelsText(), w - 2 * m, 10, 4)) {
      drawString(m, y, 10, row.c_str());
      y += 16;
   }
}

}  // namespace Orv
