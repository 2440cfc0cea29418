// The game connection's messages: what the server side sends for the game rules (plain, error and
// formatted messages, touchdowns), how a client expands a formatted message and shows it with its
// colour and sound, and the message calls (message boxes included).
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameConnectionRpc.h"

#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"

namespace Orv {

using namespace Wexor;

namespace {

/// The message colours by index; 7, which the wire admits and nobody sends, shows white.
Color messageColor(U32 index)
{
   // Seven entries, 0 to 6. Entry 6, the pale green, is the one s2cTouchdownScored picks for
   // itself.
   static const Color colors[] = {
      Color(1, 1, 1), Color(1, 0, 0), Color(0, 1, 0),       Color(0, 0, 1),
      Color(0, 1, 1), Color(1, 1, 0), Color(0.6f, 1, 0.8f),
   };
   // The bound comes from the array's own size, so a colour added to the table is reachable
   // without changing this test.
   return index < sizeof(colors) / sizeof(colors[0]) ? colors[index] : colors[0];
}

// Keeps the order, because the digit in "%e0" is a position in this list.
std::vector<StringTableEntry> toList(const Vector<StringTableEntry> &v)
{
   std::vector<StringTableEntry> list;
   for(U32 i = 0; i < v.size(); i++)
      list.push_back(v[i]);
   return list;
}

}  // namespace

// ---- messages ----------------------------------------------------------------------------------

namespace {

// The reverse of toList, used on the sending side; the order is kept for the same reason.
Vector<StringTableEntry> toVector(const std::vector<StringTableEntry> &list)
{
   Vector<StringTableEntry> v;
   for(const StringTableEntry &a : list)
      v.push_back(a);
   return v;
}

}  // namespace

// The format and its arguments travel separately: nothing is expanded here, the receiving client
// does it in s2cDisplayMessageE.
void GameConnection::sendDisplayMessageE(U32 colorIndex, U32 soundIndex, const StringTableEntry &format,
                                         const std::vector<StringTableEntry> &arguments)
{
   s2cDisplayMessageE(ColorIndex(colorIndex), SoundIndex(soundIndex), format, toVector(arguments));
}

// Takes no colour, since the client chooses it, and carries the team so that the client's game
// type can be told of the touchdown along with the message.
void GameConnection::sendTouchdownScored(U32 soundIndex, S32 team, const StringTableEntry &format,
                                         const std::vector<StringTableEntry> &arguments)
{
   s2cTouchdownScored(soundIndex, team, format, toVector(arguments));
}

void GameConnection::sendDisplayMessage(U32 colorIndex, U32 soundIndex, const StringTableEntry &message)
{
   s2cDisplayMessage(ColorIndex(colorIndex), SoundIndex(soundIndex), message);
}

void GameConnection::sendDisplayErrorMessage(const StringTableEntry &message)
{
   s2cDisplayErrorMessage(message);
}

std::string GameConnection::expandMessage(const char *format, const std::vector<StringTableEntry> &e,
                                          const std::vector<StringPtr> &s, const std::vector<S32> &i)
{
   return expand(format, e, &s, &i);
}

// Null lists are not the same as empty ones: with an empty s list "%s0" is recognised and dropped,
// with a null one it stays in the text.
std::string GameConnection::expandMessage(const char *format, const std::vector<StringTableEntry> &e)
{
   return expand(format, e, nullptr, nullptr);
}

// Without the s and i lists (the E form) only "%e" and a digit is a place holder: "%s0" and "%i0"
// are copied as they stand.
std::string GameConnection::expand(const char *format, const std::vector<StringTableEntry> &e,
                                   const std::vector<StringPtr> *s, const std::vector<S32> *i)
{
   std::string out;
   const size_t limit = MaxMessageTextLength;
   // Stops in the middle of an argument once the limit is reached, so a long name cannot push the
   // result past MaxMessageTextLength.
   auto append = [&](const std::string &text) {
      for(char c : text) {
         if(out.size() >= limit)
            return;
         out += c;
      }
   };
   // A null format gives an empty text. The rest of the format is dropped once the limit is
   // reached.
   for(const char *p = format ? format : ""; *p && out.size() < limit; p++) {
      // Reading p[1] is within the string because *p is not the terminator; p[2] is read below
      // only after p[1] has matched a letter. A match on 's' or 'i' also proves that list is not
      // null, which the lookups rely on.
      bool placeHolder = p[1] == 'e' || (s && p[1] == 's') || (i && p[1] == 'i');
      if(p[0] == '%' && placeHolder && p[2] >= '0' && p[2] <= '9') {
         // One digit only: "%e12" is argument 1 followed by a plain "2". With e = {"Ann"} and i =
         // {3}, "%e0 has %i0" becomes "Ann has 3".
         size_t n = size_t(p[2] - '0');
         if(p[1] == 'e' && n < e.size())
            append(e[n].getString());
         else if(p[1] == 's' && n < s->size())
            append((*s)[n].getString());
         else if(p[1] == 'i' && n < i->size())
            append(intToString((*i)[n]));
         // Two characters here and one from the loop skip the whole place holder, even when its
         // number is past the end of the list, so "%e5" with two arguments leaves nothing behind.
         // Inserted text is not scanned again: an argument containing "%e1" shows it literally.
         p += 2;
         continue;
      }
      // A '%' that starts no place holder is copied like other text; "%%" is no escape and stays
      // two characters.
      out += *p;
   }
   return out;
}

void GameConnection::displayReceivedMessage(U32 color, U32 sound, const std::string &text)
{
   if(!mClientGame)
      return;
   // The text goes in as an argument and not as the format, because names and messages may contain
   // '%'.
   mClientGame->displayMessage(messageColor(color), "%s", text.c_str());
   // The sound number comes from the wire, so it is checked before the cast; None and anything
   // from Count upwards show the message silently.
   if(sound != U32(SoundProfile::None) && sound < U32(SoundProfile::Count))
      mClientGame->getSoundSink()->playEffect(SoundProfile(sound), 1);
}

// ---- message calls -----------------------------------------------------------------------------

ORV_GAME_RPC(s2cDisplayMessageESI,
             (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e,
              Vector<StringPtr> s, Vector<S32> i),
             (color, sound, format, e, s, i), GuaranteedOrdered, DirServerToClient)
{
   // The lists are copied one by one into the standard vectors that expandMessage takes, keeping
   // their positions for the place holder digits.
   std::vector<StringPtr> texts;
   for(U32 k = 0; k < s.size(); k++)
      texts.push_back(s[k]);
   std::vector<S32> numbers;
   for(U32 k = 0; k < i.size(); k++)
      numbers.push_back(i[k]);
   displayReceivedMessage(color, sound, expandMessage(format.getString(), toList(e), texts, numbers));
}

ORV_GAME_RPC(s2cDisplayMessageE,
             (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e),
             (color, sound, format, e), GuaranteedOrdered, DirServerToClient)
{
   displayReceivedMessage(color, sound, expandMessage(format.getString(), toList(e)));
}

ORV_GAME_RPC(s2cTouchdownScored, (U32 sound, S32 team, StringTableEntry format, Vector<StringTableEntry> e),
             (sound, team, format, e), GuaranteedOrdered, DirServerToClient)
{
   // The colour is fixed at 6 here because this call sends none.
   displayReceivedMessage(6, sound, expandMessage(format.getString(), toList(e)));
   // The game type is told after the message has been shown, and only if there is one at that
   // moment.
   if(GameType *gameType = getGameType(mClientGame))
      gameType->onTouchdown(team);
}

ORV_GAME_RPC(s2cDisplayMessage, (ColorIndex color, SoundIndex sound, StringTableEntry message), (color, sound, message),
             GuaranteedOrdered, DirServerToClient)
{
   // Shown without expansion, so a "%e0" in a plain message appears as it stands.
   displayReceivedMessage(color, sound, message.getString());
}

ORV_GAME_RPC(s2cDisplayErrorMessage, (StringTableEntry message), (message), GuaranteedOrdered, DirServerToClient)
{
   // Uses the error display directly, so it has neither a colour index nor a sound.
   if(mClientGame)
      mClientGame->displayErrorMessage("%s", message.getString());
}

ORV_GAME_RPC(s2cDisplayMessageBox,
             (StringTableEntry title, StringTableEntry instruction, Vector<StringTableEntry> lines),
             (title, instruction, lines), GuaranteedOrdered, DirServerToClient)
{
   if(!mClientGame)
      return;
   // The lines are copied into strings of their own, in the order in which they were sent.
   std::vector<std::string> texts;
   for(U32 k = 0; k < lines.size(); k++)
      texts.push_back(lines[k].getString());
   mClientGame->displayMessageBox(title.getString(), instruction.getString(), texts);
}

}  // namespace Orv
