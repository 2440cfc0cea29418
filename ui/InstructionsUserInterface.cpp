/*
 * Draws the game's instructions page by page, with the paging and the frame in a base class that
 * other sets of pages can share. Keys change mCurPage, and render() picks the drawing for it. The
 * names in PageNames, the cases in render() and the index arithmetic there must stay in step. Much
 * of the content lies in tables, which end with an empty text or are counted by their size.
 * Bindings and the clock are read at each drawing, so a changed key or a moving picture shows
 * without any stored state.
 */
#include "ui/InstructionsUserInterface.h"

#include "client/game/ChatCommands.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/ControllerGlyphs.h"
#include "client/input/ControllerInput.h"
#include "client/render/Badges.h"
#include "client/render/engineered/ForceFieldPainter.h"
#include "client/render/engineered/TurretPainter.h"
#include "client/render/gametypes/CorePainter.h"
#include "client/render/gametypes/NexusPainter.h"
#include "client/render/items/FlagPainter.h"
#include "client/render/items/ItemPainters.h"
#include "client/render/ship/ShipPainter.h"
#include "client/render/weapons/WeaponPainters.h"
#include "client/render/zones/TeleporterPainter.h"
#include "client/render/zones/ZonePainters.h"
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "net/platform/Platform.h"
#include "ui/HelpTable.h"

#include <cmath>

namespace Orv {

const char *const AbstractInstructionsUserInterface::FooterText =
   "LEFT - previous page  RIGHT, SPACE - next page  ESC exits";

// ---- paging ------------------------------------------------------------------------------------

void AbstractInstructionsUserInterface::nextPage()
{
   // Pages run from getFirstPage() on and wrap round: with pages 0 to 13, page 13 leads back to 0.
   mCurPage++;
   if(mCurPage >= getFirstPage() + getPageCount())
      mCurPage = getFirstPage();
}

void AbstractInstructionsUserInterface::prevPage()
{
   // The mirror of nextPage(): stepping back from page 0 leads to 13.
   mCurPage--;
   if(mCurPage < getFirstPage())
      mCurPage = getFirstPage() + getPageCount() - 1;
}

bool AbstractInstructionsUserInterface::onKeyDown(InputCode code, char ascii)
{
   // The base class comes first; a key it handles neither turns the page nor closes the screen.
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   if(code == KeyLeft || code == KeyUp || code == ButtonDPadUp || code == ButtonDPadLeft) {
      prevPage();
      playBoop();
   }
   else if(code == KeyRight || code == KeyDown || code == KeyEnter || code == KeySpace || code == ButtonDPadDown ||
           code == ButtonDPadRight) {
      nextPage();
      playBoop();
   }
   else if(checkInputCode(getSettings(), BoundAction::Help, code) || code == KeyEscape || code == ButtonBack) {
      // The Help binding, which is also a shortcut to these pages in the game menu, closes them
      // again.
      playBoop();
      getUIManager()->returnToPreviousScreen();
   }
   // Keys without a meaning here are reported as handled too.
   return true;
}

void AbstractInstructionsUserInterface::renderPageFrame(const char *pageName, const Color &titleColor, S32 pageNumberX,
                                                        S32 shownPage) const
{
   // The number shown is the caller's, already counted from 1. The two lines at y 31 and 569 bound
   // the space left for the page itself, and the fixed coordinates suit a canvas 800 wide.
   setColor(titleColor);
   drawStringf(3, 3, 25, "INSTRUCTIONS - %s", pageName);
   drawStringf(pageNumberX, 3, 25, "PAGE %d/%d", shownPage, getPageCount());
   drawCenteredString(571, 20, FooterText);
   setColor(Colors::gray70);
   drawHorizontalLine(0, 800, 31);
   drawHorizontalLine(0, 800, 569);
}

// ---- the game's pages --------------------------------------------------------------------------

namespace {

// Indexed by mCurPage, so the order must follow the cases in render(). Pages 3 to 7 are all drawn
// by renderObjects(), which is why one name can stand twice.
const char *const PageNames[InstructionsUserInterface::PageCount] = {
   "CONTROLS",       "LOADOUT SELECTION", "MODULES",           "WEAPON PROJECTILES", "SPY BUGS",
   "GAME OBJECTS",   "MORE GAME OBJECTS", "MORE GAME OBJECTS", "GAME INDICATORS",    "ADVANCED COMMANDS",
   "LEVEL COMMANDS", "ADMIN COMMANDS",    "DEBUG COMMANDS",    "SCRIPTING CONSOLE",
};

// Action indexes of the control lists beyond the bindable actions.
constexpr S32 NoKey = 26;
// These numbers share a field with the BoundAction values and must not collide with them. Only
// MoveShipKeys and MoveShipOtherKeys are treated apart in renderControls(); AimShip to Screenshot
// are looked up with getBinding() like any bound action.
constexpr S32 MoveShipKeys = 27;       ///< "Move ship": the up key (or "Arrow Keys")
constexpr S32 MoveShipOtherKeys = 28;  ///< the left, down and right keys below it
constexpr S32 AimShip = 29;
constexpr S32 JoystickMove = 30;
constexpr S32 JoystickAim = 31;
constexpr S32 MessageMode = 32;
constexpr S32 Screenshot = 33;

// One line of the controls page. The label is examined first, and the action matters only for a
// line that is neither a column's end nor a separator.
struct ControlRow {
   const char *label;  ///< "" ends a column, "-" a separator
   S32 action;
};

// Turns an action into the plain number the tables hold, so that it can stand beside the special
// numbers above.
constexpr S32 act(BoundAction a)
{
   return S32(a);
}

// Two columns, each closed by an empty label. renderControls() stops at the second one, so a table
// lacking it would be read past its end. The label of one blank is not empty: it keeps a row for
// the left, down and right keys without showing a text.
const ControlRow KeyboardControls[] = {
   {"Move ship", MoveShipKeys},
   {" ", MoveShipOtherKeys},
   {"Aim ship", AimShip},
   {"Fire weapon", act(BoundAction::Fire)},
   {"Activate module 1", act(BoundAction::ActivateModule1)},
   {"Activate module 2", act(BoundAction::ActivateModule2)},
   {"-", NoKey},
   {"Open ship config menu", act(BoundAction::ShowLoadoutMenu)},
   {"Toggle map view", act(BoundAction::ShowCmdrMap)},
   {"Drop flag", act(BoundAction::DropItem)},
   {"Show scoreboard", act(BoundAction::ShowScoreboard)},
   {"", NoKey},
   {"Cycle current weapon", act(BoundAction::SelNextWeapon)},
   {"Select weapon 1", act(BoundAction::SelWeapon1)},
   {"Select weapon 2", act(BoundAction::SelWeapon2)},
   {"Select weapon 3", act(BoundAction::SelWeapon3)},
   {"-", NoKey},
   {"Open QuickChat menu", act(BoundAction::QuickChat)},
   {"Chat to team", act(BoundAction::TeamChat)},
   {"Chat to everyone", act(BoundAction::GlobalChat)},
   {"Record voice chat", act(BoundAction::VoiceChat)},
   {"Message display mode", MessageMode},
   {"Save screenshot", Screenshot},
   {"", NoKey},
};

// The same form as the keyboard list, with the same two closing rows. Moving takes a single row
// here, so the arrow key rule in renderControls() does not touch this table.
const ControlRow JoystickControls[] = {
   {"Move Ship", JoystickMove},
   {"Aim Ship/Fire Weapon", JoystickAim},
   {"Activate module 1", act(BoundAction::ActivateModule1)},
   {"Activate module 2", act(BoundAction::ActivateModule2)},
   {"-", NoKey},
   {"Open ship config menu", act(BoundAction::ShowLoadoutMenu)},
   {"Toggle map view", act(BoundAction::ShowCmdrMap)},
   {"Drop flag", act(BoundAction::DropItem)},
   {"Show scoreboard", act(BoundAction::ShowScoreboard)},
   {"", NoKey},
   {"Cycle current weapon", act(BoundAction::SelNextWeapon)},
   {"Select weapon 1", act(BoundAction::SelWeapon1)},
   {"Select weapon 2", act(BoundAction::SelWeapon2)},
   {"Select weapon 3", act(BoundAction::SelWeapon3)},
   {"-", NoKey},
   {"Open QuickChat menu", act(BoundAction::QuickChat)},
   {"Chat to team", act(BoundAction::TeamChat)},
   {"Chat to everyone", act(BoundAction::GlobalChat)},
   {"Record voice chat", act(BoundAction::VoiceChat)},
   {"", NoKey},
};

// The closing row is required, as drawHelpTable() is given no length.
const HelpTableRow ConsoleRows[] = {
   {"add <a> <b>", "Print a + b -- test command"},
   {"exit, quit", "Close the console"},
   {"", ""},
};

struct ObjectEntry {
   const char *name;
   const char *caption;
};

// The index of an entry is also its case number in renderObjects(), so entries cannot be moved or
// inserted without changing the cases. A page shows six: page 3 starts at entry 0, page 4 at 6,
// page 5 at 12. The four empty entries 8 to 11 fill up the page of the spy bugs, so that the
// repair item begins a new one.
const ObjectEntry Objects[] = {
   {"Phaser", "The default weapon"},
   {"Bouncer", "Bounces off walls"},
   {"Triple", "Fires three diverging shots"},
   {"Burst", "Explosive projectile"},
   {"Friendly Mine", "Team's mines show trigger radius"},
   {"Enemy Mine", "These are much harder to see"},
   {"Friendly Spy Bug", "Lets you surveil the area"},
   {"Enemy Spy Bug", "Destroy these when you find them"},
   {"", ""},
   {"", ""},
   {"", ""},
   {"", ""},
   {"Repair Item", "Repairs damage to ship"},
   {"Energy Item", "Restores ship's energy"},
   {"Neutral Turret", "Repair to take team ownership"},
   {"Active Turret", "Fires at enemy team"},
   {"Neutral Emitter", "Repair to take team ownership"},
   {"Force Field Emitter", "Allows only one team to pass"},
   {"Teleporter", "Warps ship to another location"},
   {"Flag", "Objective item in some game types"},
   {"Loadout Zone", "Updates ship configuration"},
   {"Nexus", "Bring flags here in Nexus game"},
   {"Asteroid", "Silent but deadly"},
   {"GoFast", "Makes ship go fast"},
   {"Test Item", "Bouncy ball"},
   {"Resource Item", "Use with engineer module"},
   {"Soccer Ball", "Push into enemy goal in Soccer game"},
   {"Core", "Kill the enemy's; defend yours OR DIE!"},
};
// Taken from the table itself: 28 entries, which leaves four for the last page.
constexpr S32 ObjectCount = S32(sizeof(Objects) / sizeof(Objects[0]));

/// The fill triangles of a convex outline (a fan from its first point).
std::vector<Point> fanTriangles(const std::vector<Point> &outline)
{
   std::vector<Point> triangles;
   // Triangle i joins the points 0, i and i + 1, so four corners give 0-1-2 and 0-2-3. The bound
   // is written as i + 1 < size because subtracting from an unsigned size of 0 would wrap round;
   // fewer than three points give no triangles.
   for(std::size_t i = 1; i + 1 < outline.size(); i++) {
      triangles.push_back(outline[0]);
      triangles.push_back(outline[i]);
      triangles.push_back(outline[i + 1]);
   }
   return triangles;
}

/// A regular polygon about the origin.
std::vector<Point> polygon(S32 sides, F32 radius, F32 startAngle)
{
   std::vector<Point> points;
   for(S32 i = 0; i < sides; i++) {
      // The corners are a full turn divided by the number of sides apart, 60 degrees for six. The
      // first is not repeated at the end.
      const F32 a = startAngle + F32(i) * 2 * F32(M_PI) / F32(sides);
      points.push_back(Point(std::cos(a) * radius, std::sin(a) * radius));
   }
   return points;
}

/// The two arrowheads of a speed zone pointing right, about the origin.
std::vector<Point> speedZoneArrows()
{
   std::vector<Point> points;
   for(S32 k = 0; k < 2; k++) {
      // The offset is -46 for the first arrowhead and 0 for the second. Their tips thus lie at
      // about x 0.3 and 46.3, and their rear corners at -43 and 3. Each takes six points, listed
      // in order round its outline.
      const F32 m = F32(46 * k) - 46;
      points.push_back(Point(m + 21.333334f, 0));
      points.push_back(Point(m + 3, 19));
      points.push_back(Point(m + 24.333334f, 19));
      points.push_back(Point(m + 46.333332f, 0));
      points.push_back(Point(m + 24.333334f, -19));
      points.push_back(Point(m + 3, -19));
   }
   return points;
}

// Takes the plain number, not a BoundAction, so that the special actions of the control lists can
// be looked up too.
InputCode bindingOf(GameSettings *settings, S32 index)
{
   return settings->getKeyBindings()->getBinding(index);
}

}  // namespace

InstructionsUserInterface::InstructionsUserInterface(UIManager *manager) : AbstractInstructionsUserInterface(manager)
{
   setScreenId(ScreenId::InstructionsScreen);
   // Two halves, each with a column for the action and one for its control. On a canvas 800 wide
   // the columns start at the margin plus 0, 245, 400 and 645.
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 m = horizMargin;
   mCol1 = m;
   mCol2 = w / 4 + m + 45;
   mCol3 = m + w / 2;
   mCol4 = 3 * w / 4 + m + 45;
}

const char *InstructionsUserInterface::getPageName(S32 page)
{
   // A page outside the table gives an empty name instead of a read past its end.
   return page >= 0 && page < PageCount ? PageNames[page] : "";
}

void InstructionsUserInterface::showPage(S32 page)
{
   // A number out of range is ignored and the current page stays.
   if(page >= 0 && page < PageCount)
      mCurPage = page;
}

void InstructionsUserInterface::onActivate()
{
   // Each activation begins at the first page, so showPage() has an effect only when called after
   // it.
   mCurPage = 0;
}

bool InstructionsUserInterface::shipKeysAreArrows() const
{
   KeyBindings *bindings = getSettings()->getKeyBindings();
   // All four directions must be on their arrow keys. With a single one rebound, the page names
   // the keys one by one.
   return bindings->getBinding(BoundAction::ShipLeft) == KeyLeft &&
      bindings->getBinding(BoundAction::ShipRight) == KeyRight && bindings->getBinding(BoundAction::ShipUp) == KeyUp &&
      bindings->getBinding(BoundAction::ShipDown) == KeyDown;
}

S32 InstructionsUserInterface::getControlRowCount() const
{
   // Applies the same rule as renderControls(): column ends do not count, separators do, and the
   // second movement row is left out for arrow keys. The keyboard list gives 22 rows, or 21 with
   // arrows, and the joystick list 18.
   const bool joystick = getSettings()->getKeyBindings()->inputMode == InputModeJoystick;
   const bool arrows = shipKeysAreArrows();
   S32 rows = 0;
   // The two tables differ in length and so in type; copying them into vectors gives both branches
   // one type to loop over.
   for(const ControlRow &row : joystick
          ? std::vector<ControlRow>(std::begin(JoystickControls), std::end(JoystickControls))
          : std::vector<ControlRow>(std::begin(KeyboardControls), std::end(KeyboardControls)))
      if(row.label[0] && !(row.action == MoveShipOtherKeys && arrows))
         rows++;
   return rows;
}

void InstructionsUserInterface::render()
{
   // Pages count from 0 inside and from 1 on the screen.
   renderPageFrame(getPageName(mCurPage), Colors::red, 625, mCurPage + 1);
   switch(mCurPage) {
      case 0: renderControls(); break;
      case 1: renderLoadouts(); break;
      case 2: renderModules(); break;
      case 3:
      case 4:
      case 5:
      case 6:
      case 7: renderObjects((mCurPage - 3) * 6); break;
      case 8: renderIndicators(); break;
      case 9:
      case 10:
      case 11:
      // The pages 9 to 12 show the help categories 0 to 3 of the chat commands.
      case 12: renderCommands(mCurPage - 9); break;
      case 13: drawHelpTable("Open the console by pressing [Ctrl-/] in game", ConsoleRows); break;
      default: break;
   }
}

void InstructionsUserInterface::renderControls() const
{
   GameSettings *settings = getSettings();
   const bool joystick = settings->getKeyBindings()->inputMode == InputModeJoystick;
   const ControlRow *rows = joystick ? JoystickControls : KeyboardControls;
   const bool arrows = shipKeysAreArrows();
   const S32 preset = getControllerInput().getCurrentPresetIndex();

   setColor(Colors::gray70);
   drawHorizontalLine(mCol1, 750, 101);
   setColor(Colors::yellow);
   drawString(mCol1, 75, 20, "Action");
   drawString(mCol2, 75, 20, "Control");
   drawString(mCol3, 75, 20, "Action");
   drawString(mCol4, 75, 20, "Control");

   // The lowest end of the two columns is kept apart from y, as y goes back to the top for the
   // second column.
   S32 y = 103, lowest = 103;
   S32 actionX = mCol1, controlX = mCol2;
   S32 emptyLabels = 0;
   for(const ControlRow *row = rows; emptyLabels < 2; row++) {
      if(!row->label[0]) {
         emptyLabels++;
         // Here y is the place just below the column's last row. The larger of the two ends is
         // kept, so that the special keys start below the longer column. The move to the right
         // half is also made at the second empty label, where it has no effect because the loop
         // ends.
         lowest = std::max(lowest, y);
         y = 103;
         actionX = mCol3;
         controlX = mCol4;
         continue;
      }
      if(row->label[0] == '-') {
         setColor(Colors::gray40);
         drawHorizontalLine(actionX, actionX + 335, y + 13);
         // A separator takes a full row, so the rows on both sides keep their even spacing.
         y += 26;
         continue;
      }
      if(row->action == MoveShipOtherKeys && arrows)
         continue;  // "Arrow Keys" said it all: the next row takes this place

      setColor(Colors::cyan);
      drawString(actionX, y, 18, row->label);
      setColor(Colors::white);
      const std::string up = getInputCodeName(bindingOf(settings, act(BoundAction::ShipUp)));
      const std::string left = getInputCodeName(bindingOf(settings, act(BoundAction::ShipLeft)));
      if(row->action == MoveShipKeys) {
         if(arrows)
            drawString(controlX, y, 18, "Arrow Keys");
         else {
            // The up key stands over the middle key of the row below.
            const S32 shift = getStringWidthf(15, "[%s] ", left.c_str());
            // The shift is the width of the left key with its brackets and the blank after it. It
            // must be measured in the same size 15 as the row below, or the two keys would not
            // line up.
            drawStringf(controlX + shift, y + 4, 15, "[%s]", up.c_str());
         }
      }
      else if(row->action == MoveShipOtherKeys)
         drawStringf(controlX, y + 4, 15, "[%s] [%s] [%s]", left.c_str(),
                     getInputCodeName(bindingOf(settings, act(BoundAction::ShipDown))).c_str(),
                     getInputCodeName(bindingOf(settings, act(BoundAction::ShipRight))).c_str());
      else
         ControllerGlyphs::drawButton(bindingOf(settings, row->action), F32(controlX), F32(y + 4), preset, false);
      y += 26;
   }

   y = lowest + 36;
   setColor(Colors::yellow);
   drawCenteredString(y, 20, "These special keys are also usually active:");
   y += 40;
   struct Special {
      const char *label;
      S32 action;
   };
   // Each line has a left and a right half. An empty label leaves its half blank, as on the left
   // of the last line.
   const Special specials[3][2] = {
      {{"Help", act(BoundAction::Help)}, {"Universal Chat", act(BoundAction::OutOfGameChat)}},
      {{"Mission", act(BoundAction::Mission)}, {"Display FPS / Lag", act(BoundAction::FPS)}},
      {{"", NoKey}, {"Diagnostics", act(BoundAction::Diagnostics)}},
   };
   for(const auto &line : specials) {
      for(S32 side = 0; side < 2; side++) {
         if(!line[side].label[0])
            continue;
         setColor(Colors::cyan);
         drawString(side ? mCol3 : mCol1, y, 20, line[side].label);
         setColor(Colors::white);
         drawStringf(side ? mCol4 : mCol2, y, 20, "[%s]",
                     getInputCodeName(bindingOf(settings, line[side].action)).c_str());
      }
      y += 26;
   }
}

void InstructionsUserInterface::renderLoadouts() const
{
   struct Line {
      // A reference on purpose: headings are recognised below by the address of Colors::yellow. A
      // copied colour would have an address of its own, and no line would count as a heading.
      const Color &color;
      const char *text;
   };
   const Line lines[] = {
      {Colors::yellow, "LOADOUTS"},
      {Colors::white, "Players can outfit their ships with 3 weapons and 2 modules."},
      {Colors::white, "Pressing the ship configuration menu key brings up a menu that"},
      {Colors::white, "allows the player to choose the next loadout for his or her ship."},
      {Colors::white, ""},
      {Colors::white, "This loadout will become active on the ship when the player"},
      {Colors::white, "flies over a Loadout Zone area, or respawns on a level that"},
      {Colors::white, "has no Loadout Zones."},
      {Colors::yellow, "PRESETS"},
      {Colors::cyan, "You can save your Loadout in a Preset for easy recall later."},
      {Colors::cyan, "To save your loadout, press [Ctrl-1], [Ctrl-2], or [Ctrl-3]."},
      {Colors::cyan, "To recall the preset, press [Alt-1], [Alt-2], or [Alt-3]."},
      {Colors::cyan, ""},
      {Colors::cyan, "Loadout Presets will be saved when you quit the game, and"},
      {Colors::cyan, "will be available the next time you play."},
   };
   // Each heading is followed 40 pixels lower by its lines, 26 apart; the second heading comes
   // 40 below the first block.
   S32 y = 45;
   for(const Line &line : lines) {
      const bool heading = &line.color == &Colors::yellow;
      // The line before has already moved y on by 26, so 14 more make up the 40. The first block
      // ends with a line at 241, which puts the second heading at 281. The first heading, still at
      // 45, gets nothing extra.
      if(heading && y != 45)
         y += 40 - 26;
      setColor(line.color);
      drawCenteredString(y, 20, line.text);
      y += heading ? 40 : 26;
   }
}

void InstructionsUserInterface::renderModules() const
{
   setColor(Colors::white);
   const char *intro[] = {
      "Modules have up to 3 modes: Passive, Active, and Kinetic (P/A/K)",
      "Passive mode is always active and costs no energy (e.g. Armor).",
      "Use Active mode by pressing module's activation key (e.g. Shield).",
      "Double-click activation key to use module's Kinetic mode.",
   };
   S32 y = 40;
   for(const char *line : intro) {
      drawCenteredString(y, 20, line);
      y += 26;
   }
   y += 20;
   setColor(Colors::cyan);
   drawCenteredString(y, 20, "LIST OF MODULES");

   struct Row {
      const char *name;
      const char *description;
   };
   const Row rows[] = {
      {"Boost: ", "Turbo (A), Pulse (K)"},
      {"Shield: ", "Reflects incoming projectiles (A)"},
      {"Armor: ", "Reduces damage, makes ship harder to control (P)"},
      {"", "Incoming bouncers do more damage"},
      {"Repair: ", "Repair self and nearby damaged objects (A)"},
      {"Sensor: ", "See further (P), Reveal hidden objects (A),"},
      {"", "Deploy spy bugs (K)"},
      {"Cloak: ", "Make ship invisible to enemies (A)"},
      {"Engineer: ", "Collect resources to build turrets and forcefields (A)"},
   };
   // Read once for the page, so that the ships beside the rows share one moment.
   const U32 time = Wexor::getRealMilliseconds();
   S32 descriptionX = 105;
   // Counts the rows with a name: 0 is Boost, 1 Shield, 2 Armor, 3 Repair, 4 Sensor, 5 Cloak and 6
   // Engineer. The tests below use these numbers, so a row that is moved or added means changing
   // them.
   S32 module = 0;
   for(const Row &row : rows) {
      // A row without a name continues the description above it. It goes 25 lower at the same x,
      // gets no ship and does not count as a module.
      if(!row.name[0]) {
         y += 25;
         setColor(Colors::white);
         drawString(descriptionX, y, 20, row.description);
         continue;
      }
      y += 45;
      setColor(Colors::yellow);
      // The width of the name puts the description right behind it, and the value stays for a
      // continuation row.
      descriptionX = 105 + drawStringAndGetWidth(105, y, 20, row.name);
      setColor(Colors::white);
      drawString(descriptionX, y, 20, row.description);

      // The ship beside the row, showing the module at work.
      F32 thrust[4] = {0, 0, 0, 0};
      if(module == 0)
         thrust[ThrustForward] = 1.5f;
      F32 alpha = 1;
      // The cloaked ship fades in and out between alpha 0 and 1. A full cycle of the sine takes 2
      // pi times 500 ms, about 3.1 seconds.
      if(module == 5)
         alpha = F32(0.5 + 0.5 * std::sin(F64(time) / 500.0));
      // The transform is meant for the ship alone; without the matching pop, the text of the next
      // row would be moved, shrunk and turned as well.
      getDrawBackend()->pushMatrix();
      translateBy(Point(60, F32(y + 10)));
      scaleUniform(0.7f);
      getDrawBackend()->rotate(-90);
      // At most one of the last four flags is set, in the order Shield, Sensor, Repair, Armor.
      // Boost and Cloak show through thrust and alpha instead, and Engineer has a plain ship.
      renderShip(thrust, Color(0, 0, 1), alpha, 1, 24, time, module == 1, module == 4, module == 3, module == 2);
      getDrawBackend()->popMatrix();
      module++;
   }
}

void InstructionsUserInterface::renderObjects(S32 firstEntry) const
{
   const U32 time = Wexor::getRealMilliseconds();
   const Color own(0, 0, 1), other(1, 0, 0);
   // Six entries, or fewer where the table ends: the last page starts at 24 and stops after 27.
   for(S32 k = 0; k < 6 && firstEntry + k < ObjectCount; k++) {
      const S32 entry = firstEntry + k;
      // The entries fill two columns 400 wide and three rows 165 high. For k = 3 this gives x 400
      // and y 165, the right cell of the second row, with its centre at (600, 255).
      const F32 x = F32((k % 2) * 400);
      const F32 y = F32((k / 2) * 165);
      const Point centre(x + 200, y + 90);

      getDrawBackend()->pushMatrix();
      translateBy(centre);
      scaleUniform(0.7f);
      // The objects are drawn about the origin, which the matrix has moved to the cell's centre.
      const Point o(0, 0);
      switch(entry) {
         // The entry number itself is passed on as the kind of projectile, so these three must
         // stay first and in this order.
         case 0:
         case 1:
         case 2: renderProjectile(entry, o, time); break;
         // Runs from 0 to just below 1 and starts again each second.
         case 3: renderGrenade(0, o, F32(time % 1000) / 1000.0f); break;
         case 4: renderMine(o, true, true); break;
         case 5: renderMine(o, true, false); break;
         case 6: renderSpyBug(own, o, true); break;
         case 7: renderSpyBug(other, o, false); break;
         case 12: renderRepairItem(o, false); break;
         case 13: renderEnergyItem(o); break;
         case 14: renderTurret(Colors::white, false, 0, F32(-M_PI / 2), Point(0, 15), Point(0, -1)); break;
         case 15: renderTurret(own, true, 1, F32(-M_PI / 2), Point(0, 15), Point(0, -1)); break;
         case 16: renderForceFieldProjector(Colors::white, Point(0, 15), Point(0, -1), false); break;
         case 17:
            // The projector stands at y 50, and the field begins 10 above it and runs up to -60.
            // Both get the same colour, so they read as one object.
            renderForceFieldProjector(other, Point(0, 50), Point(0, -1), true);
            renderForceField(Point(0, 40), Point(0, -60), other, true);
            break;
         case 18: renderTeleporter(o, 0, true, time, 0, 1, 50, 1, {}); break;
         case 19: renderFlag(o, other); break;
         case 20: {
            // The corners are listed in order round the rectangle, as fanTriangles() needs. The
            // braces of the case are required: without them the later cases would jump past the
            // initialisation of the outline, which C++ forbids.
            const std::vector<Point> outline = {Point(-60, -40), Point(60, -40), Point(60, 40), Point(-60, 40)};
            renderLoadoutZone(own, outline, fanTriangles(outline), o, 0);
            break;
         }
         case 21: {
            const std::vector<Point> outline = polygon(6, 60, 0);
            // The fraction runs from 0 to just below 1 over two seconds.
            renderNexus(outline, fanTriangles(outline), true, F32(time % 2000) / 2000.0f, o, 0);
            break;
         }
         // The first argument steps through 0, 1, 2 and 3, changing every 2891 ms.
         case 22: renderAsteroid(S32(time / 2891) % 4, o, 0.7f); break;
         case 23: renderSpeedZone(speedZoneArrows()); break;
         case 24: renderTestItem(o, 60); break;
         case 25: renderResourceItem(o, 1); break;
         case 26: renderSoccerBall(o, 30); break;
         case 27: {
            // A full turn takes 36 seconds: the remainder, divided by 100, goes from 0 to 359.99
            // degrees, so starting over causes no jump.
            getDrawBackend()->rotate(F32(time % 36000) / 100.0f);
            // The list must hold a 1 for each of the CorePanelCount panels; one left out would be
            // initialised to 0.
            const F32 health[CorePanelCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
            renderCore(o, 55, own, time, polygon(CorePanelCount, 50, 0), health, 1);
            break;
         }
         // Reached by the empty entries 8 to 11, whose texts are empty too, so their cells stay
         // blank.
         default: break;
      }
      // Restored before the texts, which are placed in canvas coordinates and must not be scaled.
      getDrawBackend()->popMatrix();

      setColor(Colors::yellow);
      drawCenteredString(S32(x + 200), S32(y + 145), 20, Objects[entry].name);
      setColor(Colors::white);
      drawCenteredString(S32(x + 200), S32(y + 170), 17, Objects[entry].caption);
   }
}

void InstructionsUserInterface::renderIndicators() const
{
   S32 y = 40;
   setColor(Colors::green);
   drawCenteredString(y, 20, "Special indicators are helps on the scoreboard or other areas that");
   y += 26;
   drawCenteredString(y, 20, "give you more information about the game or players.");
   y += 26 + 20;
   setColor(Colors::cyan);
   drawCenteredString(y, 20, "PLAYER INDICATORS");
   y += 26;

   struct Indicator {
      const char *symbol;
      const char *name;
      const char *meaning;
   };
   const Indicator indicators[] = {
      {"@ ", "VararEzavov", "Player is a server administrator"},
      {"+ ", "VararEzavov", "Player has level change permissions"},
      {"B ", "S_Bot", "Player is a bot"},
      {"  ", "VararEzavov", "Player is idle and is not currently playing"},
   };
   // The names share one left edge, just behind an "@ " drawn at x 30, whichever symbol their row
   // has.
   const S32 nameX = 30 + getStringWidth(13, "@ ");
   for(S32 i = 0; i < 4; i++, y += 26) {
      setColor(Colors::cyan);
      drawString(30, y + 1, 13, indicators[i].symbol);
      // The idle player has blanks for a symbol, so the gray name is itself the indicator.
      setColor(i == 3 ? Colors::gray50 : Colors::white);
      drawString(nameX, y, 17, indicators[i].name);
      setColor(Colors::yellow);
      drawString(250, y, 17, indicators[i].meaning);
   }

   y += 20;
   setColor(Colors::white);
   // The returned width lets the line run exactly under the name, since this underline is the mark
   // being explained.
   const S32 nameWidth = drawStringAndGetWidth(nameX, y, 17, "VararEzavov");
   drawHorizontalLine(nameX, nameX + nameWidth, y + 19);
   setColor(Colors::yellow);
   drawString(250, y, 17, "Player is authenticated");
   y += 26;
   setColor(Colors::white);
   // Starting further left by the width of "<<" keeps the name itself in line with those above.
   drawStringf(nameX - getStringWidth(17, "<<"), y, 17, "<<%s>>", "VararEzavov");
   setColor(Colors::yellow);
   drawString(250, y, 17, "Player is busy (in menus or chatting)");

   y += 60;
   setColor(Colors::cyan);
   drawCenteredString(y, 20, "BADGES / ACHIEVEMENTS");
   y += 26;
   setColor(Colors::green);
   drawCenteredString(y, 17, "Badges may appear next to the players name on the scoreboard");
   // The first badge stands 72 below the cyan heading, of which 26 have already been added.
   y += 72 - 26;
   struct Badge {
      S32 badge;
      const char *name;
      const char *description;
   };
   const Badge badges[] = {{0, "Developer", "Have code accepted into the codebase"},
                           {2, "25 Flags", "Return 25 flags to the Nexus"}};
   for(const Badge &b : badges) {
      renderBadge(b.badge, 50, F32(y + 10), 10);
      setColor(Colors::yellow);
      // Adding up the drawn widths lets the three differently coloured parts read as one line.
      S32 x = 70 + drawStringAndGetWidth(70, y, 17, b.name);
      setColor(Colors::cyan);
      x += drawStringAndGetWidth(x, y, 17, " - ");
      setColor(Colors::white);
      drawString(x, y, 17, b.description);
      y += 26;
   }
}

void InstructionsUserInterface::renderCommands(S32 category) const
{
   const S32 m = horizMargin;
   const S32 descriptionX = m + gScreenInfo.getGameCanvasWidth() / 4 + 55;
   const char *note = category == 1 ? "Level change permissions are required to use these commands"
      : category == 2               ? "Admin permissions are required to use these commands"
                                    : "";
   setColor(Colors::green);
   drawStringf(m, 50, 18, "Enter a cmd by pressing [%s], or by typing one at the chat prompt",
               getInputCodeName(getInputCode(getSettings(), BoundAction::Command)).c_str());
   drawString(m, 78, 18, "Use [TAB] to expand a partially typed command");
   if(note[0])
      drawString(m, 106, 18, note);

   // Without a note the table moves up by 28, into the place the note would have taken.
   S32 y = note[0] ? 134 : 106;
   setColor(Colors::yellow);
   drawString(m, y, 20, "Command");
   drawString(descriptionX, y, 20, "Description");
   setColor(Colors::gray70);
   drawHorizontalLine(m, 750, y + 26);
   y += 31;

   S32 lastGroup = -1;
   for(const ChatCommandInfo &command : chatCommands) {
      // Stopping here relies on chatCommands being sorted by rising category. A command placed
      // behind one of a higher category would not be reached.
      if(command.helpCategory > category)
         break;
      if(command.helpCategory != category)
         continue;
      // The start value of -1 keeps a line from being drawn above the first command. Within a
      // category the groups must rise as well, since a lower number than the one before draws no
      // separator.
      if(lastGroup != -1 && command.helpGroup > lastGroup) {
         setColor(Colors::gray40);
         drawHorizontalLine(m, m + 335, y + 8);
         y += 26;
      }
      lastGroup = command.helpGroup;

      // The argument hints follow the name, each after a blank, so a command with two of them
      // reads like "/name <a> <b>".
      std::string text = std::string("/") + command.name;
      for(S32 i = 0; i < command.argCount; i++)
         text += std::string(" ") + command.argHints[i];
      setColor(Colors::cyan);
      drawString(m, y, 16, text.c_str());
      setColor(Colors::white);
      // A longer help text gets a row of its own, 50 in from the margin, where it has more width
      // than in the description column. Such a command takes two rows of 26.
      if(command.helpLines > 1) {
         y += 26;
         drawString(m + 50, y, 16, command.helpText);
      }
      else
         drawString(descriptionX, y, 16, command.helpText);
      y += 26;
   }
}

}  // namespace Orv
