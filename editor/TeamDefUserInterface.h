// The level editor's team screen ("Configure Teams", TeamDefScreen): the number, names and
// colours of the open level's teams. The digit keys give the selected team one of nine presets,
// [Alt] + digit replaces every team by that many presets, Enter edits a name in place, R, G and
// B tune the colour (with [Shift]: down), Ins / "=" adds a team and Del / "-" removes one. Esc
// hands the changes to the editor, which applies them to the level (one autosave, the level
// marked unsaved) only when something differs from the teams on entry.
//
// Opening it (the editor's F3 key belongs to the game parameters; the editor menu's MANAGE
// TEAMS and F2 open this one):
//    manager->getScreen<TeamDefUserInterface>()->activate();
// It edits the teams of the editor screen's document (the EditorUserInterface the manager holds).
#pragma once

#include "client/screen/UserInterface.h"
#include "core/Timer.h"

#include <string>

namespace Orv {

class EditorDocument;
class EditorTeam;

struct TeamPreset {
   const char *name;
   F32 r, g, b;
};

class TeamDefUserInterface : public UserInterface {
public:
   static constexpr S32 PresetCount = 9;
   static const TeamPreset presets[PresetCount];
   static constexpr U32 ErrorMessageMs = 4000;

   explicit TeamDefUserInterface(UIManager *manager);
   ~TeamDefUserInterface() override;

   void render() override;
   void idle(U32 timeDelta) override;
   /// Team 0 selected, not editing, the editor's copy of the teams taken, no error.
   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   /// The team under the pointer is selected.
   void onMouseMoved() override;

   S32 getSelectedIndex() const { return mSelectedIndex; }
   void setSelectedIndex(S32 index) { mSelectedIndex = index; }
   bool isEditing() const { return mEditing; }
   const std::string &getErrorText() const { return mErrorText; }
   const Timer &getErrorTimer() const { return mErrorTimer; }
   /// The row of team i as drawn: "Team 1: Blue  (0, 0, 100)".
   std::string getRowText(S32 index) const;

   static constexpr const char *Title = "Configure Teams";
   static constexpr const char *Subtitle = "For quick configuration, press [ALT]1-9 to specify number of teams";

private:
   EditorDocument &getDocument() const;
   EditorTeam *getTeam(S32 index) const;
   S32 getTeamCount() const;
   void setError(const std::string &text);
   void applyPreset(EditorTeam *team, S32 preset);
   /// Every team replaced by the first count presets.
   void makePresetTeams(S32 count);
   void changeColor(char component, bool down);
   void removeSelectedTeam();
   void insertTeam();
   bool editNameKey(InputCode code, char ascii);

   S32 mSelectedIndex = 0;
   bool mEditing = false;
   std::string mErrorText;
   Timer mErrorTimer;
   std::string mNameBeforeEditing;
};

}  // namespace Orv
