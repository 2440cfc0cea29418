/*
 * Turns the quick chat sections of the settings file into one flat list, in which each entry
 * carries its depth, and writes a default set of sections when no group exists. Reading collects
 * section names by prefix, sorts them and walks them backwards, placing each group directly before
 * its messages. Both public functions work on the shared settingsIniFile, so the defaults have to
 * be written before the sections are read if they are to appear in the list.
 */
#include "config/QuickChatEntry.h"

#include "config/SettingsFile.h"
#include "core/IniFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Orv {

// Emptied and filled again by each readQuickChatSections(), so indices, pointers and references
// into it do not outlast a new read.
std::vector<QuickChatEntry> quickChatEntries;

namespace {

const std::string GROUP_PREFIX = "QuickChatMessagesGroup";
// The underscore right after "QuickChat" keeps the prefixes apart: no section name can begin with
// both this and GROUP_PREFIX.
const std::string TOP_LEVEL_PREFIX = "QuickChat_Message";

// Changes A to Z only and leaves other bytes alone, so the result does not depend on the locale.
// Lower case matters for sorting: '_' comes before 'a' but after 'Z', so folding to upper case
// would give another order.
std::string asciiLower(const std::string &text)
{
   std::string out = text;
   for(char &c : out)
      if(c >= 'A' && c <= 'Z')
         c = char(c - 'A' + 'a');
   return out;
}

// The size test makes a text shorter than the prefix fail at once; a text equal to the prefix
// passes.
bool startsWithIgnoringCase(const std::string &text, const std::string &prefix)
{
   return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == asciiLower(prefix);
}

// An underscore anywhere marks a message, so "QuickChatMessagesGroup1" is a group and
// "QuickChatMessagesGroup1_Message2" is not. A group's own suffix must therefore contain no
// underscore.
bool isGroupSectionName(const std::string &name)
{
   return startsWithIgnoringCase(name, GROUP_PREFIX) && name.find('_') == std::string::npos;
}

// The names of the sections the test accepts, ascending ignoring case ('_' before every letter).
template <class Accept> std::vector<std::string> sortedSectionNames(Accept accept)
{
   std::vector<std::string> names;
   for(S32 i = 0; i < settingsIniFile.getSectionCount(); i++) {
      std::string name = settingsIniFile.getSectionName(i);
      if(accept(name))
         names.push_back(name);
   }
   // Numbers are compared as text, so a group ending in 10 sorts before one ending in 2. Names
   // that differ only in case count as equal, and their order among themselves is not fixed.
   std::sort(names.begin(), names.end(),
             [](const std::string &a, const std::string &b) { return asciiLower(a) < asciiLower(b); });
   return names;
}

// A value missing from the section falls back to the default given here, so even an empty section
// yields a usable entry.
QuickChatEntry readEntry(const std::string &section, S32 depth, bool isMessage)
{
   const IniFile &ini = settingsIniFile;
   QuickChatEntry entry;
   entry.depth = depth;
   entry.keyCode = findInputCodeByName(ini.getValue(section, "Key", "A"));
   entry.buttonCode = findInputCodeByName(ini.getValue(section, "Button", "Button 1"));
   const std::string type = asciiLower(ini.getValue(section, "MessageType", "Team"));
   // The type ends up as two flags. Anything other than "team" or "command", such as "Global",
   // leaves both false, while a section with no MessageType counts as team.
   entry.toTeam = type == "team";
   entry.isCommand = type == "command";
   entry.caption = ini.getValue(section, "Caption", "Caption");
   // A group has no text to send, so its message keeps whatever QuickChatEntry starts with.
   if(isMessage)
      entry.message = ini.getValue(section, "Message", "Message");
   entry.isMessage = isMessage;
   return entry;
}

struct DefaultQuickChatItem {
   const char *suffix;  // "" for the group itself, else the message's "_MessageN"
   const char *key;
   const char *button;
   const char *caption;
   // Left empty for a group, and not written for it.
   const char *message;
};

struct DefaultQuickChatGroup {
   // Kept as text because it is appended to GROUP_PREFIX to form the section name.
   const char *number;
   // Written to the group's section and to each of its messages, so a default group never mixes
   // types.
   const char *messageType;
   std::vector<DefaultQuickChatItem> items;  // the group first, then its messages
};

// clang-format off
const std::vector<DefaultQuickChatGroup> DEFAULT_GROUPS = {
   {"1", "Global", {
      {"", "G", "Button 6", "Global", ""},
      {"_Message1", "A", "Button 1", "No Problem", "No Problemo."},
      {"_Message2", "T", "Button 2", "Thanks", "Thanks."},
      {"_Message3", "X", "", "You idiot!", "You idiot!"},
      {"_Message4", "E", "Button 3", "Duh", "Duh."},
      {"_Message5", "C", "", "Crap", "Ah Crap!"},
      {"_Message6", "D", "Button 4", "Damnit", "Dammit!"},
      {"_Message7", "S", "Button 5", "Shazbot", "Shazbot!"},
      {"_Message8", "Z", "Button 6", "Doh", "Doh!"},
   }},
   {"2", "Team", {
      {"", "D", "Button 5", "Defense", ""},
      {"_Message1", "G", "", "Defend Our Base", "Defend our base."},
      {"_Message2", "D", "Button 1", "Defending Base", "Defending our base."},
      {"_Message3", "Q", "Button 2", "Is Base Clear?", "Is our base clear?"},
      {"_Message4", "C", "Button 3", "Base Clear", "Base is secured."},
      {"_Message5", "T", "Button 4", "Base Taken", "Base is taken."},
      {"_Message6", "N", "Button 5", "Need More Defense", "We need more defense."},
      {"_Message7", "E", "Button 6", "Enemy Attacking Base", "The enemy is attacking our base."},
      {"_Message8", "A", "", "Attacked", "We are being attacked."},
   }},
   {"3", "Team", {
      {"", "F", "Button 4", "Flag", ""},
      {"_Message1", "F", "Button 1", "Get enemy flag", "Get the enemy flag."},
      {"_Message2", "R", "Button 2", "Return our flag", "Return our flag to base."},
      {"_Message3", "S", "Button 3", "Flag secure", "Our flag is secure."},
      {"_Message4", "H", "Button 4", "Have enemy flag", "I have the enemy flag."},
      {"_Message5", "E", "Button 5", "Enemy has flag", "The enemy has our flag!"},
      {"_Message6", "G", "Button 6", "Flag gone", "Our flag is not in the base!"},
   }},
   {"4", "Team", {
      {"", "S", "", "Incoming Enemies - Direction", ""},
      {"_Message1", "S", "", "Incoming South", "*** INCOMING SOUTH ***"},
      {"_Message2", "E", "", "Incoming East", "*** INCOMING EAST  ***"},
      {"_Message3", "W", "", "Incoming West", "*** INCOMING WEST  ***"},
      {"_Message4", "N", "", "Incoming North", "*** INCOMING NORTH ***"},
      {"_Message5", "V", "", "Incoming Enemies", "Incoming enemies!"},
   }},
   {"5", "Team", {
      {"", "V", "Button 3", "Quick", ""},
      {"_Message1", "J", "", "Capture the objective", "Capture the objective."},
      {"_Message2", "O", "", "Go on the offensive", "Go on the offensive."},
      {"_Message3", "A", "Button 1", "Attack!", "Attack!"},
      {"_Message4", "W", "Button 2", "Wait for signal", "Wait for my signal to attack."},
      {"_Message5", "V", "Button 3", "Help!", "Help!"},
      {"_Message6", "E", "Button 4", "Regroup", "Regroup."},
      {"_Message7", "G", "Button 5", "Going offense", "Going offense."},
      {"_Message8", "Z", "Button 6", "Move out", "Move out."},
   }},
   {"6", "Team", {
      {"", "R", "Button 2", "Reponses", ""},
      {"_Message1", "A", "Button 1", "Acknowledge", "Acknowledged."},
      {"_Message2", "N", "Button 2", "No", "No."},
      {"_Message3", "Y", "Button 3", "Yes", "Yes."},
      {"_Message4", "S", "Button 4", "Sorry", "Sorry."},
      {"_Message5", "T", "Button 5", "Thanks", "Thanks."},
      {"_Message6", "D", "Button 6", "Don't know", "I don't know."},
   }},
   {"7", "Global", {
      {"", "T", "Button 1", "Taunts", ""},
      {"_Message1", "R", "", "Rawr", "RAWR!"},
      {"_Message2", "C", "Button 1", "Come get some!", "Come get some!"},
      {"_Message3", "D", "Button 2", "Dance!", "Dance!"},
      {"_Message4", "X", "Button 3", "Missed me!", "Missed me!"},
      {"_Message5", "W", "Button 4", "I've had worse...", "I've had worse..."},
      {"_Message6", "Q", "Button 5", "How'd THAT feel?", "How'd THAT feel?"},
      {"_Message7", "E", "Button 6", "Yoohoo!", "Yoohoo!"},
   }},
};
// clang-format on

// The name a default's key or button is written with: its code's settings text, so that it reads
// back as the same code (an empty text for none).
std::string codeText(const char *name)
{
   return inputCodeToSettingText(findInputCodeByName(name));
}

}  // namespace

void readQuickChatSections()
{
   quickChatEntries.clear();
   // A default-constructed entry stands at either end of the list, here and at the end of the
   // function, so the list holds two entries even when no section matches.
   quickChatEntries.push_back(QuickChatEntry());

   const std::vector<std::string> topLevel =
      sortedSectionNames([](const std::string &name) { return startsWithIgnoringCase(name, TOP_LEVEL_PREFIX); });
   // Walking the ascending names backwards stores them in descending order: messages 1, 2, 3 go in
   // as 3, 2, 1. Groups and their messages below are reversed in the same way.
   for(auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
      quickChatEntries.push_back(readEntry(*it, 1, true));

   const std::vector<std::string> groups = sortedSectionNames(isGroupSectionName);
   for(auto group = groups.rbegin(); group != groups.rend(); ++group) {
      // The added underscore keeps group 1 from collecting the messages of group 10, whose names
      // begin with "QuickChatMessagesGroup10".
      const std::string prefix = *group + "_";
      const std::vector<std::string> messages =
         sortedSectionNames([&](const std::string &name) { return startsWithIgnoringCase(name, prefix); });
      // The group must go in before its messages: nothing but position ties a depth 2 entry to its
      // group, the nearest depth 1 entry before it. With messages 1 and 2 in group 1 and one
      // message in group 2, the order is group 2, its message, group 1, message 2, message 1.
      quickChatEntries.push_back(readEntry(*group, 1, false));
      for(auto it = messages.rbegin(); it != messages.rend(); ++it)
         quickChatEntries.push_back(readEntry(*it, 2, true));
   }

   quickChatEntries.push_back(QuickChatEntry());
}

void writeDefaultQuickChatSections()
{
   IniFile &ini = settingsIniFile;
   // A single group section is enough to leave the file untouched, so defaults deleted one at a
   // time do not come back while any group remains. Top-level messages do not count as groups, and
   // having only those still brings the defaults in.
   for(S32 i = 0; i < ini.getSectionCount(); i++)
      if(isGroupSectionName(ini.getSectionName(i)))
         return;

   addHelpBlock(
      "QuickChatMessages",
      {
         " The structure of the QuickChatMessages sections is a bit complicated.  The structure reflects the way the "
         "messages are",
         " displayed in the QuickChat menu, so make sure you are familiar with that before you start modifying these "
         "items.",
         " Messages are grouped, and each group has a Caption (short name shown on screen), a Key (the shortcut key "
         "used to select",
         " the group), and a Button (a shortcut button used when in joystick mode).  If the Button is \"Undefined "
         "key\", then that",
         " item will not be shown in joystick mode, unless the ShowKeyboardKeysInStickMode setting is true.  Groups "
         "can be defined ",
         " in any order, but will be displayed sorted by [section] name.  Groups are designated by the "
         "[QuickChatMessagesGroupXXX]",
         " sections, where XXX is a unique suffix, usually a number.",
         " ",
         " Each group can have one or more messages, as specified by the [QuickChatMessagesGroupXXX_MessageYYY] "
         "sections, where XXX",
         " is the unique group suffix, and YYY is a unique message suffix.  Again, messages can be defined in any "
         "order, and will",
         " appear sorted by their [section] name.  Key, Button, and Caption serve the same purposes as in the group "
         "definitions.",
         " Message is the actual message text that is sent, and MessageType should be either \"Team\" or \"Global\", "
         "depending on which",
         " users the message should be sent to.  You can mix Team and Global messages in the same section, but it may "
         "be less",
         " confusing not to do so.",
         " ",
         " Messages can also be added to the top-tier of items, by specifying a section like [QuickChat_MessageZZZ].",
         " ",
         " Note that no quotes are required around Messages or Captions, and if included, they will be sent as part",
         " of the message.  Also, if you bullocks things up too badly, simply delete all QuickChatMessage sections,",
         " and they will be regenerated the next time you run the game (though your modifications will be lost).",
      });

   for(const DefaultQuickChatGroup &group : DEFAULT_GROUPS) {
      const std::string groupSection = GROUP_PREFIX + group.number;
      for(const DefaultQuickChatItem &item : group.items) {
         // Group "3" with the suffix "_Message2" gives "QuickChatMessagesGroup3_Message2"; the
         // empty suffix leaves the group's own name. These are the forms the prefix tests
         // recognise when the file is read.
         const std::string section = groupSection + item.suffix;
         const bool isGroup = item.suffix[0] == '\0';
         ini.addSection(section);
         ini.setValue(section, "Key", codeText(item.key));
         ini.setValue(section, "Button", codeText(item.button));
         // The first group has always held its caption before its message type.
         if(isGroup && group.number == std::string("1")) {
            ini.setValue(section, "Caption", item.caption);
            ini.setValue(section, "MessageType", group.messageType);
         }
         else {
            ini.setValue(section, "MessageType", group.messageType);
            ini.setValue(section, "Caption", item.caption);
         }
         if(!isGroup)
            ini.setValue(section, "Message", item.message);
      }
   }
}

}  // namespace Orv
