/*
 * Edits the open level's teams directly in the game object, with mSelectedIndex naming the team
 * that the keys act on. onActivate has the document take the teams as they were, keys then change
 * them one step at a time, and Escape has the document apply the result before the screen closes.
 * While mEditing is set, keys go to the name instead of to the commands. Refused commands leave a
 * message that render shows until its timer runs out.
 */
#include "editor/TeamDefUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "client/platform/Cursor.h"
#include "client/screen/LineEditor.h"
#include "client/screen/UIManager.h"
#include "core/Team.h"
#include "editor/EditorDocument.h"
#include "editor/EditorUserInterface.h"
#include "multiplayer/ClientGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Orv {

const TeamPreset TeamDefUserInterface::presets[PresetCount] = {
   {"Blue", 0, 0, 1},          {"Red", 1, 0, 0},        {"Yellow", 1, 1, 0},           {"Green", 0, 1, 0},
   {"Pink", 1, 0.45f, 0.875f}, {"Orange", 1, 0.67f, 0}, {"Lilac", 0.79f, 0.5f, 0.96f}, {"LightBlue", 0.45f, 0.875f, 1},
   {"Ruby", 0.67f, 0, 0},
};

namespace {

constexpr S32 RowHeight = 31;
constexpr S32 Top = UserInterface::vertMargin + 90;
const Color NeutralTeamColor(0.8f, 0.8f, 0.8f);
const Color HostileTeamColor(0.5f, 0.5f, 0.5f);

}  // namespace

TeamDefUserInterface::TeamDefUserInterface(UIManager *manager) : UserInterface(manager)
{
   setScreenId(ScreenId::TeamDefScreen);
}

TeamDefUserInterface::~TeamDefUserInterface() = default;

EditorDocument &TeamDefUserInterface::getDocument() const
{
   return getUIManager()->getScreen<EditorUserInterface>()->getDocument();
}

S32 TeamDefUserInterface::getTeamCount() const
{
   ClientGame *game = getGame();
   return game ? game->getTeamCount() : 0;
}

EditorTeam *TeamDefUserInterface::getTeam(S32 index) const
{
   ClientGame *game = getGame();
   if(!game || !game->isTeamIndex(index))
      return nullptr;
   // The cast gives null for a team that is not an EditorTeam, so callers test for null even when
   // the index is valid.
   return dynamic_cast<EditorTeam *>(game->getTeam(index));
}

void TeamDefUserInterface::onActivate()
{
   mSelectedIndex = 0;
   mEditing = false;
   // Taken before any key can change a team, because leaving compares against this state.
   getDocument().takeTeamsOnEntry();
   mErrorText.clear();
   mErrorTimer.reset(ErrorMessageMs);
   setCursor(CursorKind::Arrow);
}

void TeamDefUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   if(mErrorTimer.update(timeDelta))
      mErrorText.clear();
}

void TeamDefUserInterface::onMouseMoved()
{
   UserInterface::onMouseMoved();
   setCursor(CursorKind::Arrow);
   const S32 y = S32(gScreenInfo.getMousePos().y);
   // Rows are 31 high and the two fixed teams fill the first two, hence the -2. A pointer 70 below
   // Top gives 76 / 31, floored to 2, so team 0.
   const S32 row = S32(std::floor(F32(y - Top + 6) / RowHeight)) - 2;
   // Pointing at the fixed rows gives a negative row, which becomes 0. The inner max keeps the
   // upper bound from dropping below the lower one when there are no teams.
   mSelectedIndex = std::clamp(row, 0, std::max(getTeamCount() - 1, 0));
}

void TeamDefUserInterface::setError(const std::string &text)
{
   mErrorText = text;
   mErrorTimer.reset(ErrorMessageMs);
}

void TeamDefUserInterface::applyPreset(EditorTeam *team, S32 preset)
{
   const TeamPreset &p = presets[preset];
   team->setName(p.name);
   team->setColor(p.r, p.g, p.b);
}

void TeamDefUserInterface::makePresetTeams(S32 count)
{
   ClientGame *game = getGame();
   // The old teams go first, so names and colours set by hand are lost. The count comes from a
   // digit key, 1 to 9, and so stays within the presets.
   game->clearTeams();
   for(S32 i = 0; i < count; i++) {
      EditorTeam *team = new EditorTeam;
      applyPreset(team, i);
      game->addTeam(team);
   }
   if(mSelectedIndex >= count)
      mSelectedIndex = 0;
}

void TeamDefUserInterface::changeColor(char component, bool down)
{
   EditorTeam *team = getTeam(mSelectedIndex);
   if(!team)
      return;
   Color color = team->getColor();
   // The reference points into the local copy, so the team changes only through setColor below.
   // Any component other than 'r' or 'g' means blue.
   F32 &value = component == 'r' ? color.r : component == 'g' ? color.g : color.b;
   value = std::clamp(value + (down ? -0.01f : 0.01f), 0.0f, 1.0f);
   team->setColor(color);
}

void TeamDefUserInterface::removeSelectedTeam()
{
   if(getTeamCount() <= 1) {
      setError("There must be at least one team");
      return;
   }
   getGame()->removeTeam(mSelectedIndex);
   // Removing the last of three teams while it is selected leaves index 2 with two teams, so the
   // selection moves to 1.
   mSelectedIndex = std::min(mSelectedIndex, getTeamCount() - 1);
}

void TeamDefUserInterface::insertTeam()
{
   if(getTeamCount() >= PresetCount) {
      setError("Too many teams for this interface");
      return;
   }
   EditorTeam *team = new EditorTeam;
   // The current count picks the preset: with two teams present, the new one gets presets[2],
   // Yellow.
   applyPreset(team, getTeamCount() % PresetCount);
   getGame()->addTeam(team);
   mSelectedIndex++;
}

bool TeamDefUserInterface::editNameKey(InputCode code, char ascii)
{
   EditorTeam *team = getTeam(mSelectedIndex);
   // With no team to edit, editing ends and the key is still consumed.
   if(!team) {
      mEditing = false;
      return true;
   }
   EditableText *name = team->getNameEditor();
   // There is no cursor position within the name, so both keys remove the last character.
   if(code == KeyBackspace || code == KeyDelete) {
      std::string text = name->getString();
      if(!text.empty())
         text.pop_back();
      name->setString(text);
   }
   else if(code == KeyEscape) {
      // Puts back the text stored when Enter began the editing, undoing everything typed since.
      name->setString(mNameBeforeEditing);
      mEditing = false;
   }
   else if(ascii >= 32 && ascii <= 126 && name->getString().size() < name->getLimit())
      name->setString(name->getString() + ascii);
   return true;
}

bool TeamDefUserInterface::onKeyDown(InputCode code, char ascii)
{
   // The base class sees each key first, and one it handles goes no further.
   if(UserInterface::onKeyDown(code, ascii))
      return true;

   // Tested before the editing branch so that Enter also ends editing, keeping the typed name.
   if(code == KeyEnter) {
      mEditing = !mEditing;
      if(mEditing) {
         if(EditorTeam *team = getTeam(mSelectedIndex))
            mNameBeforeEditing = team->getNameEditor()->getString();
         else
            mEditing = false;
      }
      return true;
   }
   // Must come before the commands: otherwise typing "r" or "1" in a name would change the colour
   // or apply a preset, and Escape would leave the screen.
   if(mEditing)
      return editNameKey(code, ascii);

   S32 digit = 0;
   // The character is tried first, then the key code, so a digit key still counts when it arrives
   // without its character.
   if(ascii >= '1' && ascii <= '9')
      digit = ascii - '0';
   else if(code >= Key1 && code <= Key9)
      digit = S32(code - Key1) + 1;
   if(digit) {
      if(isOnlyModifierDown(KeyAlt))
         makePresetTeams(digit);
      else if(EditorTeam *team = getTeam(mSelectedIndex))
         applyPreset(team, digit - 1);
      return true;
   }

   // Only Shift on its own lowers a colour; with other modifiers held as well, the component goes
   // up.
   const bool down = isOnlyModifierDown(KeyShift);
   if(code == KeyR)
      changeColor('r', down);
   else if(code == KeyG)
      changeColor('g', down);
   else if(code == KeyB)
      changeColor('b', down);
   else if(code == KeyMinus || code == KeyDelete)
      removeSelectedTeam();
   else if(code == KeyEquals || code == KeyInsert)
      insertTeam();
   else if(code == KeyUp || code == ButtonDPadUp) {
      // The selection wraps: with three teams, up from 0 goes to 2 and down from 2 goes to 0.
      mSelectedIndex = mSelectedIndex <= 0 ? getTeamCount() - 1 : mSelectedIndex - 1;
      playBoop();
      setCursor(CursorKind::Arrow);
   }
   else if(code == KeyDown || code == ButtonDPadDown) {
      mSelectedIndex = mSelectedIndex >= getTeamCount() - 1 ? 0 : mSelectedIndex + 1;
      playBoop();
      setCursor(CursorKind::Arrow);
   }
   else if(code == KeyEscape || code == ButtonBack) {
      playBoop();
      EditorDocument &document = getDocument();
      // The default team is ensured before the changes are applied, so that it is part of what the
      // level receives.
      document.ensureDefaultTeam();
      document.applyTeamChanges();
      getUIManager()->returnToPreviousScreen();
   }
   return true;
}

std::string TeamDefUserInterface::getRowText(S32 index) const
{
   EditorTeam *team = getTeam(index);
   if(!team)
      return "";
   const Color &c = team->getColor();
   char colour[64];
   // Components are shown as rounded percentages: LightBlue's 0.45, 0.875 and 1 read (45, 88,
   // 100).
   std::snprintf(colour, sizeof colour, "(%d, %d, %d)", S32(std::lround(c.r * 100)), S32(std::lround(c.g * 100)),
                 S32(std::lround(c.b * 100)));
   return "Team " + std::to_string(index + 1) + ": " + team->getNameEditor()->getString() + "  " + colour;
}

void TeamDefUserInterface::render()
{
   const S32 w = gScreenInfo.getGameCanvasWidth();
   const S32 h = gScreenInfo.getGameCanvasHeight();
   const S32 v = vertMargin;

   setColor(Colors::white);
   drawCenteredString(v, 30, Title);
   drawCenteredString(v + 35, 18, Subtitle);

   setColor(Colors::green);
   drawCenteredString(h - v - 115, 16, "[1] - [9] selects a team preset for current slot");
   drawCenteredString(h - v - 92, 16, "[Enter] edits team name");
   drawCenteredString(h - v - 69, 16, "[R] [G] [B] to change preset color (with or without [Shift])");
   drawCenteredString(h - v - 46, 16, "[Ins] or [+] to insert team | [Del] or [-] to remove selected team");
   setColor(Colors::white);
   drawCenteredString(h - v - 20, 18, "Arrow Keys to choose | ESC to exit");

   // setSelectedIndex takes any number and the team count can change, so an index past the end
   // returns to the first team before the rows are drawn.
   if(mSelectedIndex >= getTeamCount())
      mSelectedIndex = 0;

   setColor(NeutralTeamColor);
   drawCenteredString(Top, 19, "Neutral Team (can't change)");
   setColor(HostileTeamColor);
   drawCenteredString(Top + RowHeight, 19, "Hostile Team (can't change)");

   for(S32 i = 0; i < getTeamCount(); i++) {
      EditorTeam *team = getTeam(i);
      if(!team)
         continue;
      // The 62 skips the two fixed rows of 31, so team 1 is drawn at Top + 93.
      const S32 y = Top + 62 + RowHeight * i;
      if(i == mSelectedIndex)
         drawFilledRect(0, y - 2, w, y + 26, Color(0, 0, 0.4f), Colors::blue);
      const std::string row = getRowText(i);
      setColor(team->getColor());
      const S32 x = drawCenteredString(y, 19, row.c_str());
      if(mEditing && i == mSelectedIndex) {
         // This must match the start of getRowText up to the name. The cursor belongs after the
         // name, not after the colour that follows it, so only this part is measured from the
         // row's left edge.
         const std::string head = "Team " + std::to_string(i + 1) + ": " + team->getNameEditor()->getString();
         LineEditor::drawCursorAt(x, y + 19, 19, getStringWidth(19, head.c_str()));
      }
   }

   // Both tests matter: onActivate starts the timer with an empty text.
   if(mErrorTimer.getCurrent() > 0 && !mErrorText.empty()) {
      const U32 left = mErrorTimer.getCurrent();
      // The message is opaque until its last second, then fades: 500 ms left gives an alpha of
      // 0.5.
      setColor(Colors::red, left >= 1000 ? 1.0f : F32(left) / 1000);
      drawCenteredString(h - v - 141, 19, mErrorText.c_str());
   }
}

}  // namespace Orv
