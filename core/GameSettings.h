// The one settings holder of the process: the command line, the settings-file values, the data
// folders and the values in effect that result from combining them.
#pragma once

#include "core/BasicTypes.h"
#include "core/FolderManager.h"
#include "core/IniSettings.h"
#include "core/KeyBindings.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Orv {

/// Every command-line option and one-shot command, numbered as the parameter-value table is.
enum ParamId {
   ParamName = 0,
   ParamPassword = 1,
   ParamWindow = 2,
   ParamFullscreen = 3,
   ParamFullscreenStretch = 4,
   ParamWinPos = 5,
   ParamWinWidth = 6,
   ParamUseStick = 7,
   ParamMaster = 8,
   ParamDedicated = 9,
   ParamServerPassword = 10,
   ParamAdminPassword = 11,
   ParamNoAdminPassword = 12,
   ParamLevelChangePassword = 13,
   ParamNoLevelChangePassword = 14,
   ParamHostName = 15,
   ParamHostDescr = 16,
   ParamMaxPlayers = 17,
   ParamHostAddr = 18,
   ParamLevels = 19,
   ParamRootDataDir = 20,
   ParamPluginDir = 21,
   ParamLevelDir = 22,
   ParamIniDir = 23,
   ParamLogDir = 24,
   ParamScriptsDir = 25,
   ParamRobotDir = 26,
   ParamScreenshotDir = 27,
   ParamSfxDir = 28,
   ParamMusicDir = 29,
   ParamLoss = 30,
   ParamLag = 31,
   ParamStutter = 32,
   ParamForceUpdate = 33,
   ParamGetRes = 34,
   ParamSendRes = 35,
   ParamRules = 36,
   ParamHelp = 37,
   ParamCount = 38,
};

/// How an option reads its arguments from the following words.
enum ArgKind {
   NoArgument = 0,
   OneArgument = 2,
   TwoArguments = 3,
   FourArguments = 4,
   AllRemainingArguments = 5,
};

class GameSettings;

/// One row of the option table.
struct CmdLineOption {
   const char *name;
   ArgKind argKind;
   ParamId paramId;
   S32 helpGroup;
   const char *argText;
   const char *helpText;
   const char *missingArgMessage;
};

typedef void (*CmdLineHandler)(GameSettings *settings, const std::vector<std::string> &words);

/// One row of the one-shot command table.
struct CmdLineInstruction {
   const char *name;
   ArgKind argKind;
   ParamId paramId;
   S32 helpGroup;
   const char *argText;
   const char *helpText;
   const char *missingArgMessage;
   CmdLineHandler handler;
};

/// The one-shot commands whose work lies above the settings holder ("rules", "getres",
/// "sendres") run the handler the program installs for their parameter (app/CommandHandlers);
/// without one such a command does nothing. Null removes a handler.
void setCmdLineInstructionHandler(ParamId id, CmdLineHandler handler);

/// The option and command tables, in table order.
const std::vector<CmdLineOption> &getCmdLineOptions();
const std::vector<CmdLineInstruction> &getCmdLineInstructions();

/// Outcome of reading the command line without leaving the process (the program itself exits
/// with the code and message).
struct CmdLineResult {
   bool ok = true;
   std::string message;  ///< what is printed on failure, with its line end
   /// The indices of the words that are passwords: the argument of -serverpassword,
   /// -adminpassword and -levelchangepassword, and the password of -getres and -sendres.
   std::vector<std::size_t> passwordWords;
};

class GameSettings {
public:
   enum {
      MaxPlayerLimit = 127,   ///< the most players -maxplayers may name (the wire counts up to 127)
   };

   GameSettings();
   ~GameSettings();
   GameSettings(const GameSettings &) = delete;
   GameSettings &operator=(const GameSettings &) = delete;

   /// Parses the command-line words (program path excluded). On an unknown word, a missing
   /// argument or a -maxplayers that is no whole number from 1 to 127 prints the message to
   /// standard output and exits with code 1. Returns the indices of the password words (see
   /// CmdLineResult), which the program blanks in its own arguments.
   std::vector<std::size_t> readCmdLineParams(const std::vector<std::string> &words);
   /// The same without exiting: the caller gets the outcome.
   CmdLineResult parseCmdLineParams(const std::vector<std::string> &words);

   /// Computes the values in effect from the command line and the settings-file values.
   void resolveSettings();

   /// Runs the first one-shot command given on the command line, in table order. Returns false
   /// when none was given.
   bool runCmdLineInstruction();

   std::string getParamString(ParamId id) const;
   S32 getParamInt(ParamId id) const;
   bool isParamSpecified(ParamId id) const;
   const std::vector<std::string> &getParamValues(ParamId id) const;
   bool isDedicatedServer() const { return isParamSpecified(ParamDedicated); }

   // Values in effect. Server, admin and level-change passwords are kept as salted digests;
   // empty means none.
   std::string getHostName() const { return mHostName; }
   std::string getHostDescr() const { return mHostDescr; }
   std::string getServerPassword() const { return mServerPassword; }
   std::string getAdminPassword() const { return mAdminPassword; }
   std::string getLevelChangePassword() const { return mLevelChangePassword; }

   /// Set the value in effect; with save also the settings-file value, so that the next write of
   /// the settings file stores it. The password setters take the password as typed and keep its
   /// salted digest (an empty password stays empty: no password).
   void setHostName(const std::string &name, bool save);
   void setHostDescr(const std::string &descr, bool save);
   void setServerPassword(const std::string &password, bool save);
   void setAdminPassword(const std::string &password, bool save);
   void setLevelChangePassword(const std::string &password, bool save);

   std::string getHostAddress() const;
   U32 getMaxPlayers() const;

   std::string getPlayerName() const { return mPlayerName; }
   std::string getPlayerPassword() const { return mPlayerPassword; }
   std::string getDefaultName() const;
   void setPlayerName(const std::string &name, bool force);
   void setPlayerPassword(const std::string &password) { mPlayerPassword = password; }
   bool isPlayerNameSpecifiedOnCmdLine() const { return mPlayerNameSpecifiedOnCmdLine; }

   std::string getLevelDir(bool fromCmdLine) const;

   bool getLoadoutPreset(S32 index, std::vector<U8> &loadout) const;
   void setLoadoutPreset(S32 index, const std::vector<U8> &loadout);

   std::vector<std::string> getLevelList();
   std::vector<std::string> getLevelListFromFolder(const std::string &folder);

   bool needsNameEntry() const;
   F32 getSimulatedLoss() const;
   U32 getSimulatedLag() const;

   /// Saved-password sections: the key named after the server holds the password's salted
   /// digest. Each writes the settings file at once.
   void saveAdminPassword(const std::string &serverName, const std::string &password);
   void saveLevelChangePassword(const std::string &serverName, const std::string &password);
   void forgetAdminPassword(const std::string &serverName);
   void forgetLevelChangePassword(const std::string &serverName);

   IniSettings *getIniSettings() { return &mIniSettings; }
   const IniSettings *getIniSettings() const { return &mIniSettings; }
   FolderManager *getFolderManager() { return &mFolderManager; }
   const FolderManager *getFolderManager() const { return &mFolderManager; }
   KeyBindings *getKeyBindings() { return &mKeyBindings; }

   /// [LevelSkipList]: lower-case file names ending in ".level".
   std::vector<std::string> &getLevelSkipList() { return mLevelSkipList; }

   /// The [ServerBanList] lines as read; the server's ban list is built from them.
   std::vector<std::string> &getBanListLines() { return mBanListLines; }

   const std::vector<std::string> &getMasterServerList() const { return mMasterServerList; }
   void setMasterServerList(const std::vector<std::string> &list) { mMasterServerList = list; }
   bool isMasterAddressSpecifiedOnCmdLine() const { return mMasterAddressSpecifiedOnCmdLine; }

   /// Whether the corrections for settings files of older builds have run for this holder.
   bool areOldSettingsUpgraded() const { return mOldSettingsUpgraded; }
   void setOldSettingsUpgraded() { mOldSettingsUpgraded = true; }

private:
   std::string mHostName;
   std::string mHostDescr;
   std::string mPlayerName;
   std::string mPlayerPassword;
   bool mPlayerNameSpecifiedOnCmdLine = false;
   std::string mServerPassword;
   std::string mAdminPassword;
   std::string mLevelChangePassword;
   std::vector<std::string> mLevelSkipList;
   FolderManager mFolderManager;
   KeyBindings mKeyBindings;
   std::vector<std::string> mBanListLines;
   IniSettings mIniSettings;
   std::vector<std::string> mParamVals[ParamCount];
   std::vector<std::string> mMasterServerList;
   bool mMasterAddressSpecifiedOnCmdLine = false;
   std::vector<U8> mLoadoutPresets[3];
   bool mOldSettingsUpgraded = false;
};

/// The salted digest under which server passwords are kept and compared.
std::string digestPassword(const std::string &password);

/// Writes the help text of every option and command group, then the closing notes.
void printHelp(FILE *out);

}  // namespace Orv
