/*
 * Parses the command line against two tables, merges it with the INI values and hands out the
 * settings in effect. The parser files the words of each parameter in mParamVals under its
 * ParamId; resolveSettings then prefers them to mIniSettings, so it must run after parsing and
 * with the INI values in place. Setters later change the values in effect and, on request, the INI
 * values too. The help text is printed from the same tables the parser searches. Level lists come
 * from the -levels words or the level folder, less the skip list, while passwords remembered per
 * server go straight to the settings file.
 */
#include "core/GameSettings.h"

#include "core/IniFile.h"
#include "core/Md5.h"
#include "core/ScreenMetrics.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

namespace {

std::string toLower(const std::string &text)
{
   std::string out = text;
   for(char &c : out)
      c = char(std::tolower(static_cast<unsigned char>(c)));
   return out;
}

void helpCommand(GameSettings *, const std::vector<std::string> &)
{
   printHelp(stdout);
}

// The commands whose work lies above the settings holder run what the program installed.
CmdLineHandler gInstalledHandlers[ParamCount] = {};

void runInstalledHandler(ParamId id, GameSettings *settings, const std::vector<std::string> &words)
{
   // With nothing installed the command does nothing, yet runCmdLineInstruction still reports that
   // it ran.
   if(CmdLineHandler handler = gInstalledHandlers[id])
      handler(settings, words);
}

// This command and the next two look up their slot only when they run, so a handler installed
// after the instruction table was built still takes effect.
void rulesCommand(GameSettings *settings, const std::vector<std::string> &words)
{
   runInstalledHandler(ParamRules, settings, words);
}

void getResCommand(GameSettings *settings, const std::vector<std::string> &words)
{
   runInstalledHandler(ParamGetRes, settings, words);
}

void sendResCommand(GameSettings *settings, const std::vector<std::string> &words)
{
   runInstalledHandler(ParamSendRes, settings, words);
}

// Indexed by the helpGroup number of the table entries, so the order here must match those
// numbers. A line break inside a title starts a new paragraph in printHelp.
const char *const HelpGroupTitles[] = {
   "Player-oriented options",
   "Options for hosting",
   "Specifying levels",
   "Specifying folders\nAll of the following options can be specified with either a relative or absolute "
   "path. They are primarily intended to make installation on certain Linux platforms more flexible; they "
   "are not meant for daily use by average users.\nIn most cases, -rootdatadir is the only parameter in "
   "this section you will need.",
   "Developer-oriented options",
   "Advanced server management commands",
   "Other commands",
};

// Must equal the number of titles: a smaller value leaves groups out of the help, a larger one
// reads past the array.
const S32 HelpGroupCount = 7;

const char *const HelpNotes =
   "\n\nNotes:\n"
   "   \t<param> denotes a required parameter\n"
   "   \t[param] denotes an optional parameter\n"
   "   \taddress is an address in the form ip address:port. (e.g. 192.168.1.55:25955)\n"
   "   \tstring means a parameter consisting of some combination of letters and numbers (e.g. Vostink_58).\n"
   "   \t   In many cases, spaces can be included by enclosing entire string in double quotes (\"Solid Gold "
   "Levels\").\n"
   "   \tinteger means an integer number must be specified (e.g. 4)\n"
   "   \tfloat means a floating point number must be specified (e.g. 3.5)\n";

// Cuts a text into pieces of about limit characters at blanks.
std::vector<std::string> wrapText(const std::string &text, std::size_t limit)
{
   // For "one two three" and a limit of 7, the first piece is read as "one two " and cut at its
   // last blank to "one two"; the blank is skipped and "three" follows. An empty or all-blank text
   // gives no pieces.
   std::vector<std::string> pieces;
   std::size_t pos = 0;
   while(pos < text.size()) {
      while(pos < text.size() && text[pos] == ' ')
         pos++;
      // Reached when only blanks were left, so that trailing blanks do not add an empty piece.
      if(pos >= text.size())
         break;
      // One character more than the limit is read, so that a blank just behind a full line is seen
      // and the line can keep all its characters.
      std::string piece = text.substr(pos, limit + 1);
      if(piece.size() >= limit) {
         // A word with no blank to cut at stays limit + 1 long and is continued in the next piece:
         // with a limit of 4, "abcdefgh" becomes "abcde" and "fgh".
         std::size_t blank = piece.rfind(' ');
         if(blank != std::string::npos && blank > 0)
            piece.resize(blank);
      }
      pieces.push_back(piece);
      // The piece is never empty here, so the position moves on and the loop ends. The blank at
      // the cut is left for the skip at the top.
      pos += piece.size();
   }
   return pieces;
}

std::string entryLabel(const char *name, const char *argText)
{
   std::string label = name;
   if(argText && argText[0])
      label += std::string(" ") + argText;
   return label;
}

void printHelpRow(FILE *out, const char *name, const char *argText, const char *helpText, std::size_t width)
{
   std::string label = entryLabel(name, argText);
   // Sizes are unsigned, so the comparison is needed to keep a label wider than the column from
   // giving a huge padding.
   std::string padding(width > label.size() ? width - label.size() : 0, ' ');
   // Label column and help text share 110 characters. At a width of 110 or more the subtraction
   // would reach zero or wrap around, so 1 is the floor.
   std::size_t limit = width < 110 ? 110 - width : 1;
   std::vector<std::string> lines = wrapText(helpText, limit);
   std::fprintf(out, "\t-%s%s -- %s\n", label.c_str(), padding.c_str(), lines.empty() ? "" : lines[0].c_str());
   // Lines up continuation lines: the first row has a dash, the label column and " -- " before its
   // text, width + 5 in all, and a continuation has this indent plus one blank.
   std::string indent(width + 4, ' ');
   for(std::size_t i = 1; i < lines.size(); i++)
      std::fprintf(out, "\t%s %s\n", indent.c_str(), lines[i].c_str());
}

}  // namespace

const std::vector<CmdLineOption> &getCmdLineOptions()
{
   // Built on the first call and shared afterwards. Each entry holds the name without its dash,
   // the argument kind, the id, the help group, the argument text, the help text and the message
   // for a missing argument. The message is empty for options without arguments because the parser
   // never checks those for one.
   static const std::vector<CmdLineOption> options = {
      {"name", OneArgument, ParamName, 0, "<string>", "Specify your username",
       "You must enter a nickname with the -name option"},
      {"password", OneArgument, ParamPassword, 0, "<string>", "Specify your password",
       "You must enter a password with the -password option"},
      {"window", NoArgument, ParamWindow, 0, "", "Start in windowed mode", ""},
      {"fullscreen", NoArgument, ParamFullscreen, 0, "", "Start in fullscreen mode (no stretching)", ""},
      {"fullscreen-stretch", NoArgument, ParamFullscreenStretch, 0, "",
       "Start in fullscreen mode (gaphics stretched to fill monitor)", ""},
      {"winpos", TwoArguments, ParamWinPos, 0, "<int> <int>",
       "Specify x,y location of game window (note that this is the position of the UL corner of the game "
       "canvas, and does not account for the window frame)",
       "You must specify the x and y position of the window with the -winpos option"},
      {"winwidth", OneArgument, ParamWinWidth, 0, "<int>",
       "Specify width of game window. Height will be set automatically. Note that the specified width is "
       "the width of the game canvas itself, and does not take account of window borders. Therefore, the "
       "entire window width will exceed the size specified slightly.",
       "You must specify the width of the game window with the -winwidth option"},
      {"usestick", OneArgument, ParamUseStick, 0, "<int>",
       "Specify which joystick or other input device to use. Default is 1.",
       "You must specify the joystick you want to use with the -usestick option"},
      {"master", OneArgument, ParamMaster, 0, "<address>", "Use master server (game finder) at specified address",
       "You must specify a master server address with -master option"},
      {"dedicated", NoArgument, ParamDedicated, 1, "",
       "Run as a dedicated game server (i.e. no game window, console mode)", ""},
      {"serverpassword", OneArgument, ParamServerPassword, 1, "<string>",
       "Specify a server password (players will need to know this to connect to your server)",
       "You must enter a password with the -serverpassword option"},
      {"adminpassword", OneArgument, ParamAdminPassword, 1, "<string>",
       "Specify an admin password (allowing those with the password to kick players and change their teams) "
       "when you host a game or run a dedicated server",
       "You must specify an admin password with the -adminpassword option"},
      {"noadminpassword", NoArgument, ParamNoAdminPassword, 1, "",
       "Overrides admin password specified in the INI (or cmd line), and will not allow anyone to have admin "
       "permissions",
       ""},
      {"levelchangepassword", OneArgument, ParamLevelChangePassword, 1, "<string>",
       "Specify the password required for players to be able to change levels on your server when you host a "
       "game or run a dedicated server",
       "You must specify an level-change password with the -levelchangepassword option"},
      {"nolevelchangepassword", NoArgument, ParamNoLevelChangePassword, 1, "",
       "Overrides level change password specified in the INI (or cmd line), and will allow any player to "
       "change levels",
       ""},
      {"hostname", OneArgument, ParamHostName, 1, "<string>",
       "Set the name that will appear in the server browser when searching for servers",
       "You must specify a server name with the -hostname option"},
      {"hostdescr", OneArgument, ParamHostDescr, 1, "<string>",
       "Set a brief description of the server, which will be visible when players browse for game servers. "
       "Use double quotes (\") for descriptions containing spaces.",
       "You must specify a description (use quotes) with the -hostdescr option"},
      {"maxplayers", OneArgument, ParamMaxPlayers, 1, "<int>", "Max players allowed in a game (default is 128)",
       "You must specify the max number of players on your server with the -maxplayers option"},
      {"hostaddr", OneArgument, ParamHostAddr, 1, "<address>",
       "Specify host address for the server to listen to when hosting",
       "You must specify a host address for the host to listen on (e.g. IP:Any:28000 or "
       "IP:192.169.1.100:5500)"},
      {"levels", AllRemainingArguments, ParamLevels, 2, "<level 1> [level 2]...",
       "Specify the levels to play. Note that all remaining items on the command line will be interpreted as "
       "levels, so this must be the last parameter.",
       "You must specify one or more levels to load with the -levels option"},
      {"rootdatadir", OneArgument, ParamRootDataDir, 3, "<path>",
       "Equivalent to setting the -inidir, -logdir, -robotdir, -screenshotdir, and -leveldir parameters. The "
       "application will automatially append \"/robots\", \"/screenshots\", and \"/levels\" to path as "
       "appropriate.",
       "You must specify the root data folder with the -rootdatadir option"},
      {"leveldir", OneArgument, ParamLevelDir, 2, "<folder or subfolder>",
       "Load all levels in specified system folder, or a subfolder under the levels folder. Levels will be "
       "loaded in alphabetical order by level-file name. Admins can create custom level lists by copying "
       "selected levels into folders or subfolders, and rename the files to get them to load in the proper "
       "order.",
       "You must specify a levels subfolder with the -leveldir option"},
      {"inidir", OneArgument, ParamIniDir, 3, "<path>", "Folder where INI file is stored",
       "You must specify a the folder where your INI file is stored with the -inidir option"},
      {"logdir", OneArgument, ParamLogDir, 3, "<path>", "Folder where logfiles will be written",
       "You must specify your log folder with the -logdir option"},
      {"scriptsdir", OneArgument, ParamScriptsDir, 3, "<path>", "Folder where Lua helper scripts are stored",
       "You must specify the folder where your Lua scripts are stored with the -scriptsdir option"},
      {"robotdir", OneArgument, ParamRobotDir, 3, "<path>", "Folder where robot scripts are stored",
       "You must specify the robots folder with the -robotdir option"},
      {"screenshotdir", OneArgument, ParamScreenshotDir, 3, "<path>", "Folder where screenshots are stored",
       "You must specify your screenshots folder with the -screenshotdir option"},
      {"sfxdir", OneArgument, ParamSfxDir, 3, "<path>", "Folder where sounds are stored",
       "You must specify your sounds folder with the -sfxdir option"},
      {"musicdir", OneArgument, ParamMusicDir, 3, "<path>", "Folder where game music stored",
       "You must specify your sounds folder with the -musicdir option"},
      {"plugindir", OneArgument, ParamPluginDir, 3, "<path>", "Folder where editor plugins are stored",
       "You must specify your plugins folder with the -plugindir option"},
      {"loss", OneArgument, ParamLoss, 4, "<float>",
       "Simulate the specified amount of packet loss, from 0 (no loss) to 1 (all packets lost)",
       "You must specify a loss rate between 0 and 1 with the -loss option"},
      {"lag", OneArgument, ParamLag, 4, "<int>", "Simulate the specified amount of server lag (in milliseconds)",
       "You must specify a lag (in ms) with the -lag option"},
      {"stutter", OneArgument, ParamStutter, 4, "<int>", "Simulate VPS CPU stutter (in milliseconds/second)",
       "You must specify a value (in ms) with the -stutter option.  Values clamped to 0-1000"},
      {"forceupdate", NoArgument, ParamForceUpdate, 4, "", "Trick game into thinking it needs to update", ""},
   };
   return options;
}

void setCmdLineInstructionHandler(ParamId id, CmdLineHandler handler)
{
   // ParamCount is the size of the array, so ids outside it are ignored. Only the ids of the
   // rules, getres and sendres commands are ever looked up; a handler stored under another id is
   // not run.
   if(id >= 0 && id < ParamCount)
      gInstalledHandlers[id] = handler;
}

const std::vector<CmdLineInstruction> &getCmdLineInstructions()
{
   // The order decides which command runs when several are given, since runCmdLineInstruction
   // takes the first entry that was specified: -getres goes before -help.
   static const std::vector<CmdLineInstruction> instructions = {
      {"getres", FourArguments, ParamGetRes, 5,
       "<server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>",
       "Retrieve a resource from a remote server, with same requirements as -sendres.",
       "Usage: plaxor getres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>", getResCommand},
      {"sendres", FourArguments, ParamSendRes, 5,
       "<server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>",
       "Send a resource to a remote server. Address must be specified in the form IP:nnn.nnn.nnn.nnn:port. The "
       "server must be running, have an admin password set, and have resource management enabled ([Host] "
       "section in the plaxor.ini file).",
       "Usage: plaxor sendres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>", sendResCommand},
      {"rules", NoArgument, ParamRules, 6, "", "Print a list of \"rules of the game\" and other possibly useful data",
       "", rulesCommand},
      {"help", NoArgument, ParamHelp, 6, "", "Display this message", "", helpCommand},
   };
   return instructions;
}

void printHelp(FILE *out)
{
   const std::vector<CmdLineOption> &options = getCmdLineOptions();
   const std::vector<CmdLineInstruction> &instructions = getCmdLineInstructions();

   for(S32 group = 0; group < HelpGroupCount; group++) {
      // The label width is measured over both tables before a row is printed, so that options and
      // instructions of one group share a column.
      std::size_t width = 0;
      bool any = false;
      // A generic lambda, because the two tables have different entry types.
      auto measure = [&](const auto &entries) {
         for(const auto &e : entries)
            if(e.helpGroup == group) {
               width = std::max(width, entryLabel(e.name, e.argText).size());
               any = true;
            }
      };
      measure(options);
      measure(instructions);
      // A group without entries prints no title either.
      if(!any)
         continue;

      std::fprintf(out, "\n");
      std::string title = HelpGroupTitles[group];
      std::size_t start = 0;
      // The comparison includes the size itself so that the last line is handled too. For a title
      // without a line break, end becomes the size and start one more, which ends the loop after
      // one pass.
      while(start <= title.size()) {
         std::size_t end = title.find('\n', start);
         if(end == std::string::npos)
            end = title.size();
         std::fprintf(out, "\n");
         for(const std::string &piece : wrapText(title.substr(start, end - start), 110))
            std::fprintf(out, "%s\n", piece.c_str());
         start = end + 1;
      }

      auto printRows = [&](const auto &entries) {
         for(const auto &e : entries)
            if(e.helpGroup == group)
               printHelpRow(out, e.name, e.argText, e.helpText, width);
      };
      printRows(options);
      printRows(instructions);
   }
   std::fprintf(out, "%s", HelpNotes);
   std::fflush(out);
}

std::string digestPassword(const std::string &password)
{
   // Meant for a password as typed. The INI values are digests already and resolveSettings uses
   // them unchanged; digesting one again would give a text that no longer matches.
   return md5SaltedHash(password);
}

GameSettings::GameSettings() {}

GameSettings::~GameSettings() {}

namespace {

// Digits only (no sign, blank or point), 1 to 127.
bool isPlayerLimit(const std::string &text)
{
   // At most nine digits keeps atoi within the range of int, as 999999999 still fits. Leading
   // zeros pass: "007" is 7.
   if(text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
      return false;
   int value = std::atoi(text.c_str());
   // Refusing 0 also lets getMaxPlayers read 0 as "not given".
   return value >= 1 && value <= GameSettings::MaxPlayerLimit;
}

}  // namespace

// The first word is already taken as a parameter, so the list must not start with the program's
// name. Values are appended, never replaced: after "-name A -name B" both are stored and
// getParamString returns A. On failure, the parameters read before the bad one stay stored.
CmdLineResult GameSettings::parseCmdLineParams(const std::vector<std::string> &words)
{
   CmdLineResult result;
   const std::vector<CmdLineOption> &options = getCmdLineOptions();
   const std::vector<CmdLineInstruction> &instructions = getCmdLineInstructions();
   // A leading dash marks the next parameter, so "-winpos -5 10" counts as a missing argument. An
   // empty word is a valid argument.
   auto isArgument = [](const std::string &w) { return w.empty() || w[0] != '-'; };

   std::size_t i = 0;
   while(i < words.size()) {
      const std::string &word = words[i];
      ArgKind kind = NoArgument;
      // ParamCount stands for "not found" until a table entry matches.
      ParamId id = ParamCount;
      const char *missing = "";
      // Names match whole and in exact letter case.
      auto lookUp = [&](const auto &entries) {
         for(const auto &e : entries)
            if(word == std::string("-") + e.name) {
               kind = e.argKind;
               id = e.paramId;
               missing = e.missingArgMessage;
               break;
            }
      };
      lookUp(options);
      // The instructions are searched only when no option has the name, so an option would hide an
      // instruction of the same name.
      if(id == ParamCount)
         lookUp(instructions);
      if(id == ParamCount) {
         result.ok = false;
         result.message = "Unknown cmd line parameter found: " + word + "\n";
         return result;
      }
      i++;

      std::size_t needed = 0;
      switch(kind) {
         // The stored word only makes isParamSpecified true. The continue belongs to the while
         // loop and skips the argument handling below.
         case NoArgument: mParamVals[id].push_back("true"); continue;
         case OneArgument: needed = 1; break;
         case TwoArguments: needed = 2; break;
         case FourArguments: needed = 4; break;
         // One word is required here; the count is widened to the rest of the line once that word
         // has been checked.
         case AllRemainingArguments: needed = 1; break;
      }
      // All required words are checked before any is stored, so "-winpos 10" fails without leaving
      // half a position behind.
      for(std::size_t k = 0; k < needed; k++)
         if(i + k >= words.size() || !isArgument(words[i + k])) {
            result.ok = false;
            result.message = std::string(missing) + "\n";
            return result;
         }
      // From here even words with a dash are arguments: "-levels a.level -name Bob" stores three
      // level names.
      if(kind == AllRemainingArguments)
         needed = words.size() - i;
      // Notes where the password stands in the caller's list, while i still points at the first
      // argument. For the words -name, Al, -adminpassword, x the recorded index is 3.
      if(id == ParamServerPassword || id == ParamAdminPassword || id == ParamLevelChangePassword)
         result.passwordWords.push_back(i);
      else if(id == ParamGetRes || id == ParamSendRes)
         result.passwordWords.push_back(i + 1);  // after the server's address
      for(std::size_t k = 0; k < needed; k++)
         mParamVals[id].push_back(words[i + k]);
      i += needed;

      // The player limit is a whole number the server can hold: 1 to 127.
      if(id == ParamMaxPlayers && !isPlayerLimit(mParamVals[id].back())) {
         // The refused number is already in mParamVals, so the settings must not be resolved after
         // a failed parse. Testing the last value checks every -maxplayers on the line as it is
         // read.
         result.ok = false;
         result.message = std::string(missing) + "\n-maxplayers takes a whole number from 1 to " +
            std::to_string(MaxPlayerLimit) + ", not \"" + mParamVals[id].back() + "\"\n";
         return result;
      }
   }
   return result;
}

std::vector<std::size_t> GameSettings::readCmdLineParams(const std::vector<std::string> &words)
{
   CmdLineResult result = parseCmdLineParams(words);
   if(!result.ok) {
      // The message can contain a word from the command line, so it is printed through "%s" and a
      // percent sign in it is not taken as a format.
      std::printf("%s", result.message.c_str());
      std::fflush(stdout);
      // Ends the whole process, so a caller that gets a return value knows that parsing succeeded.
      // Code that must survive a bad command line calls parseCmdLineParams instead.
      std::exit(1);
   }
   return result.passwordWords;
}

bool GameSettings::runCmdLineInstruction()
{
   // Runs at most one command, chosen by table order and not by the order typed. The handler gets
   // the stored words of its parameter, without the command's name.
   for(const CmdLineInstruction &c : getCmdLineInstructions())
      if(isParamSpecified(c.paramId)) {
         c.handler(this, mParamVals[c.paramId]);
         return true;
      }
   return false;
}

std::string GameSettings::getParamString(ParamId id) const
{
   // An option that was not given and one given as an empty word look the same here, so
   // resolveSettings falls back to the INI value for -hostname "" as well.
   return mParamVals[id].empty() ? std::string() : mParamVals[id][0];
}

S32 GameSettings::getParamInt(ParamId id) const
{
   // 0 stands for "not given", so callers cannot tell an explicit 0 from a missing option.
   return mParamVals[id].empty() ? 0 : stringToInt(mParamVals[id][0]);
}

bool GameSettings::isParamSpecified(ParamId id) const
{
   // Counts an empty word as given, unlike a test of getParamString for emptiness.
   return !mParamVals[id].empty();
}

const std::vector<std::string> &GameSettings::getParamValues(ParamId id) const
{
   return mParamVals[id];
}

void GameSettings::resolveSettings()
{
   // A reference, not a copy: the level folder, display mode, window position and scale below are
   // written into mIniSettings itself, while passwords, names and the master list go to members of
   // their own.
   IniSettings &ini = mIniSettings;

   // Passwords given on the command line arrive as typed: they are digested once here. The
   // settings file holds them digested already.
   std::string cmd = getParamString(ParamServerPassword);
   mServerPassword = cmd.empty() ? ini.serverPassword : digestPassword(cmd);

   // The "no password" option wins over both -adminpassword and the INI value; the level-change
   // password below follows the same rule.
   if(isParamSpecified(ParamNoAdminPassword))
      mAdminPassword = "";
   else {
      cmd = getParamString(ParamAdminPassword);
      mAdminPassword = cmd.empty() ? ini.adminPassword : digestPassword(cmd);
   }

   if(isParamSpecified(ParamNoLevelChangePassword))
      mLevelChangePassword = "";
   else {
      cmd = getParamString(ParamLevelChangePassword);
      mLevelChangePassword = cmd.empty() ? ini.levelChangePassword : digestPassword(cmd);
   }

   cmd = getParamString(ParamHostName);
   mHostName = cmd.empty() ? ini.hostName : cmd;
   cmd = getParamString(ParamHostDescr);
   mHostDescr = cmd.empty() ? ini.hostDescription : cmd;

   cmd = getParamString(ParamName);
   // Remembered so that setPlayerName does not store a name meant for this run over the last one
   // used.
   mPlayerNameSpecifiedOnCmdLine = !cmd.empty();
   // The order is the command line, the INI nickname, then the last name used.
   if(!cmd.empty())
      mPlayerName = cmd;
   else if(!ini.nickname.empty())
      mPlayerName = ini.nickname;
   else
      mPlayerName = ini.lastName;

   // Same order as the name. The player's own password is kept as it was given and is not digested
   // here, unlike the server passwords above.
   cmd = getParamString(ParamPassword);
   if(!cmd.empty())
      mPlayerPassword = cmd;
   else if(!ini.password.empty())
      mPlayerPassword = ini.password;
   else
      mPlayerPassword = ini.lastPassword;

   cmd = getParamString(ParamMaster);
   mMasterAddressSpecifiedOnCmdLine = !cmd.empty();
   // An address on the command line replaces the whole INI list and may itself be several
   // addresses separated by commas.
   splitString(cmd.empty() ? ini.masterServerAddressList : cmd, mMasterServerList, ',');

   // Only a folder of the operator's is remembered, never the game's own levels.
   mFolderManager.resolveLevelDirForSettings(this);
   // Reads what the folder manager has just resolved, so it must follow that call. A folder
   // already in the INI settings is kept.
   if(ini.levelDir.empty() && !mFolderManager.levelDirIsGames)
      ini.levelDir = mFolderManager.levelDir;

   // If several modes are given, windowed wins over fullscreen and fullscreen over stretched; with
   // none, the INI mode stays.
   if(isParamSpecified(ParamWindow))
      ini.displayMode = DISPLAY_MODE_WINDOWED;
   else if(isParamSpecified(ParamFullscreen))
      ini.displayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   else if(isParamSpecified(ParamFullscreenStretch))
      ini.displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;

   const std::vector<std::string> &pos = mParamVals[ParamWinPos];
   // Uses the first pair when the option was repeated.
   if(pos.size() >= 2) {
      ini.windowXPos = stringToInt(pos[0]);
      ini.windowYPos = stringToInt(pos[1]);
   }

   S32 width = getParamInt(ParamWinWidth);
   // Both sides are converted to float so that the quotient keeps its fraction: on a canvas 800
   // wide, a width of 1200 gives a scale of 1.5. The minimum scale is the lower bound, and a width
   // of 0 leaves the INI scale alone.
   if(width != 0)
      ini.windowScalingFactor = std::max(getMinWindowScale(), F32(width) / F32(getCanvasWidth()));
}

void GameSettings::setHostName(const std::string &name, bool save)
{
   mHostName = name;
   // Without save the name lasts only until the settings are resolved again. Saving changes
   // mIniSettings in memory; nothing is written to disk here.
   if(save)
      mIniSettings.hostName = name;
}

void GameSettings::setHostDescr(const std::string &descr, bool save)
{
   mHostDescr = descr;
   if(save)
      mIniSettings.hostDescription = descr;
}

// A typed password as held in effect (digested; empty stays empty), and in the settings file when saved.
static void setDigestedPassword(std::string &current, std::string &saved, const std::string &password, bool save)
{
   current = password.empty() ? std::string() : digestPassword(password);
   // The digest is saved, not the typed text, which is the form resolveSettings expects from the
   // INI settings.
   if(save)
      saved = current;
}

void GameSettings::setServerPassword(const std::string &password, bool save)
{
   setDigestedPassword(mServerPassword, mIniSettings.serverPassword, password, save);
}

void GameSettings::setAdminPassword(const std::string &password, bool save)
{
   setDigestedPassword(mAdminPassword, mIniSettings.adminPassword, password, save);
}

void GameSettings::setLevelChangePassword(const std::string &password, bool save)
{
   setDigestedPassword(mLevelChangePassword, mIniSettings.levelChangePassword, password, save);
}

std::string GameSettings::getHostAddress() const
{
   // Worked out at each call and not in resolveSettings, so a changed INI address shows at once.
   // The command line comes first, then the INI, then port 28000 on any address.
   std::string addr = getParamString(ParamHostAddr);
   if(!addr.empty())
      return addr;
   if(!mIniSettings.hostAddress.empty())
      return mIniSettings.hostAddress;
   return std::string("IP:Any:") + "28000";
}

U32 GameSettings::getMaxPlayers() const
{
   S32 fromCmdLine = getParamInt(ParamMaxPlayers);
   // The cast turns a negative INI value into a very large number, which the cap below then brings
   // to 127: -1 becomes 4294967295, then 127.
   U32 players = U32(fromCmdLine != 0 ? fromCmdLine : mIniSettings.maxPlayers);
   return players >= 128 ? 127 : players;
}

std::string GameSettings::getDefaultName() const
{
   return mIniSettings.defaultName;
}

void GameSettings::setPlayerName(const std::string &name, bool force)
{
   mPlayerName = name;
   // After a start with -name, a change without force affects only the name in use. A forced one
   // is stored and clears the flag, so later changes are stored as well. It goes to lastName, and
   // an INI nickname still comes before that at the next resolveSettings.
   if(!mPlayerNameSpecifiedOnCmdLine || force) {
      mIniSettings.lastName = name;
      mPlayerNameSpecifiedOnCmdLine = false;
   }
}

std::string GameSettings::getLevelDir(bool fromCmdLine) const
{
   // Gives the folder as typed or as stored in the INI settings; the resolved one is the folder
   // manager's levelDir, which getLevelList uses.
   return fromCmdLine ? getParamString(ParamLevelDir) : mIniSettings.levelDir;
}

bool GameSettings::getLoadoutPreset(S32 index, std::vector<U8> &loadout) const
{
   // There are three presets, 0 to 2. On false the caller's vector is left unchanged.
   if(index < 0 || index > 2)
      return false;
   loadout = mLoadoutPresets[index];
   return true;
}

void GameSettings::setLoadoutPreset(S32 index, const std::vector<U8> &loadout)
{
   // An index out of range is ignored without notice.
   if(index >= 0 && index <= 2)
      mLoadoutPresets[index] = loadout;
}

std::vector<std::string> GameSettings::getLevelListFromFolder(const std::string &folder)
{
   // The first list holds what the folder gave, the second only names with a dot six characters
   // from the end. "a.level" has seven characters and its dot at index 1; a bare ".level" has only
   // six and is dropped.
   std::vector<std::string> found, names;
   if(!getFilesFromFolder(folder, found, "level", true)) {
      logMessage(LogError, "Could not read any levels from the levels folder \"%s\".", folder.c_str());
      return names;
   }
   // Level files end in ".level" in any letter case.
   for(const std::string &name : found)
      if(name.size() > 6 && name[name.size() - 6] == '.')
         names.push_back(name);
   // Compares without letter case, so "alpha.level" comes before "Beta.level", where a plain
   // comparison would put the capital first. Names equal but for case are ordered by their exact
   // text, which keeps the result the same however the folder lists them.
   std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
      std::string la = toLower(a), lb = toLower(b);
      return la != lb ? la < lb : a < b;
   });

   std::vector<std::string> levels;
   for(const std::string &name : names) {
      // The skip list is compared with this lower-case form, extension included, so its entries
      // must have that form to match. The name returned keeps its own letter case.
      std::string key = toLower(name);
      if(key.find(".level") == std::string::npos)
         key += ".level";
      if(std::find(mLevelSkipList.begin(), mLevelSkipList.end(), key) != mLevelSkipList.end()) {
         logMessage(ServerFilter, "Loader skipping level %s listed in LevelSkipList (see INI file)", name.c_str());
         continue;
      }
      levels.push_back(name);
   }
   return levels;
}

std::vector<std::string> GameSettings::getLevelList()
{
   // The folder is the one resolveSettings had resolved, so that call must come first. With
   // -levels given, the folder is not read at all.
   if(!isParamSpecified(ParamLevels))
      return getLevelListFromFolder(mFolderManager.levelDir);

   std::vector<std::string> levels;
   // Keeps the order typed and any repeats, with no sorting and no test that the level exists.
   for(const std::string &name : mParamVals[ParamLevels]) {
      std::string key = toLower(name);
      // Lets a level be named without its extension: "Arena" is looked up in the skip list as
      // "arena.level" but is returned as "Arena".
      if(key.find(".level") == std::string::npos)
         key += ".level";
      if(std::find(mLevelSkipList.begin(), mLevelSkipList.end(), key) != mLevelSkipList.end()) {
         logMessage(ServerFilter, "Loader skipping level %s listed in LevelSkipList (see INI file)", name.c_str());
         continue;
      }
      levels.push_back(name);
   }
   return levels;
}

bool GameSettings::needsNameEntry() const
{
   // A remembered last name does not count: it may fill mPlayerName, but the player is still to be
   // asked.
   return !isParamSpecified(ParamName) && mIniSettings.nickname.empty();
}

F32 GameSettings::getSimulatedLoss() const
{
   // atof gives 0 for a text that is not a number, the same as no simulated loss.
   return isParamSpecified(ParamLoss) ? F32(std::atof(getParamString(ParamLoss).c_str())) : 0;
}

U32 GameSettings::getSimulatedLag() const
{
   S32 lag = getParamInt(ParamLag);
   // Clamped while still signed, because a negative number cast first would become huge and end up
   // at 1000 instead of 0. A lag of 5000 is cut to 1000.
   return U32(std::clamp(lag, 0, 1000));
}

static void savePassword(const char *section, const std::string &serverName, const std::string &password)
{
   // The key is the server name passed through cleanKey. Saving and forgetting must both do this,
   // or the entry to delete would not be found.
   settingsIniFile.setValue(section, IniFile::cleanKey(serverName), digestPassword(password), true);
   // Written out at once, so the change does not depend on a later save of the settings.
   settingsIniFile.writeFile();
}

static void forgetPassword(const char *section, const std::string &serverName)
{
   settingsIniFile.deleteValue(section, IniFile::cleanKey(serverName));
   settingsIniFile.writeFile();
}

void GameSettings::saveAdminPassword(const std::string &serverName, const std::string &password)
{
   // The section name must be the same as in forgetAdminPassword; the two level-change functions
   // share theirs in the same way.
   savePassword("SavedAdminPasswords", serverName, password);
}

void GameSettings::saveLevelChangePassword(const std::string &serverName, const std::string &password)
{
   savePassword("SavedLevelChangePasswords", serverName, password);
}

void GameSettings::forgetAdminPassword(const std::string &serverName)
{
   forgetPassword("SavedAdminPasswords", serverName);
}

void GameSettings::forgetLevelChangePassword(const std::string &serverName)
{
   forgetPassword("SavedLevelChangePasswords", serverName);
}

}  // namespace Orv
