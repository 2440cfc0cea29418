// The quick-chat messages of the settings file: groups in [QuickChatMessagesGroupXXX] sections,
// their messages in [QuickChatMessagesGroupXXX_YYY], top-level messages in [QuickChat_MessageZZZ]
// (section names compared ignoring letter case, like every settings name), and the list the
// quick-chat menu walks, built from them.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <string>
#include <vector>

namespace Orv {

/// One item of the quick-chat menu.
struct QuickChatEntry {
   S32 depth = 0;                      ///< 0 end marker, 1 group or top-level message, 2 a group's message
   InputCode keyCode = KeyUnknown;     ///< selects the item in keyboard mode
   InputCode buttonCode = KeyUnknown;  ///< selects the item in joystick mode
   bool toTeam = false;
   bool isCommand = false;
   std::string caption;
   std::string message;  ///< empty for groups and end markers
   bool isMessage = false;
};

/// The menu's items: an end marker, the top-level messages in descending order of section name,
/// then each group (descending) directly followed by its messages (descending), and a second end
/// marker. The menu finds an entry's children by scanning forward while depth is greater and shows
/// each level walking it backwards, so every level appears in ascending order of section name.
extern std::vector<QuickChatEntry> quickChatEntries;

/// Rebuilds quickChatEntries from the settings file object. A message section whose group section
/// is missing is left out.
void readQuickChatSections();

/// Adds the help block of [QuickChatMessages] and the seven default groups with their messages
/// when the settings file object holds no group section at all.
void writeDefaultQuickChatSections();

}  // namespace Orv
