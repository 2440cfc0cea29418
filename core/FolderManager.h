// The resolved data folders and the lookup of level files, level generators, plug-ins and robots.
#pragma once

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

/// The program's data folders. An empty folder means the working directory.
///
/// The game's own levels, robots and scripts (beside the program, or data/ of the source tree)
/// are read-only fallbacks for finding files: what the program receives (a download, an upload)
/// is written only to the operator's folders.
struct FolderManager {
   std::string levelDir;
   std::string robotDir;   ///< the operator's robots: -robotdir, else robots in the root data folder or the working folder
   std::string sfxDir;
   std::string musicDir;
   std::string iniDir;
   std::string logDir;
   std::string screenshotDir;
   std::string luaDir;        ///< the scripts folder
   std::string rootDataDir;
   std::string pluginDir;
   std::string gameRobotDir;      ///< the game's own robots, searched after robotDir; "" when none
   std::string gamePluginDir;     ///< the game's own editor plug-ins, searched after pluginDir; "" when none
   bool levelDirIsGames = false;  ///< the level folder is the game's own levels
   bool levelDirNotFound = false; ///< -leveldir named no folder that exists

   FolderManager() = default;
   FolderManager(const std::string &levelDir, const std::string &robotDir, const std::string &sfxDir,
                 const std::string &musicDir, const std::string &iniDir, const std::string &logDir,
                 const std::string &screenshotDir, const std::string &luaDir,
                 const std::string &rootDataDir, const std::string &pluginDir);

   /// The given level folder when it exists; else, with a root data folder, root/levels/folder or
   /// root/folder when either exists; else "".
   std::string resolveLevelDir(const std::string &levelDir) const;

   /// Sets the level folder from the command line, the root data folder and [Host] LevelDir;
   /// when none names one, "levels" in the working folder and, without a root data folder, the
   /// game's own levels (findGameDataFolder; levelDirIsGames is then set). A [Host] LevelDir that
   /// names the game's own levels counts as empty (and is emptied). levelDirNotFound tells that
   /// -leveldir named nothing found.
   void resolveLevelDirForSettings(GameSettings *settings);

   /// Where a received level or level generator is written: the level folder unless it is the
   /// game's own, else "levels" in the root data folder, else in the working folder.
   std::string getLevelWriteDir() const;

   /// Each returns the full path of the first existing candidate, or "" (also for a name that is
   /// not a bare file name). Levels and level generators are looked for in the level folder (and,
   /// while that is the game's own, where received levels are written); level generators then in
   /// the scripts folder; plug-ins in the plug-in folder, then among the game's own; robots in the
   /// robot folder, then among the game's own.
   std::string findLevelFile(const std::string &name) const;
   std::string findLevelGenScript(const std::string &name) const;
   std::string findPlugin(const std::string &name) const;
   std::string findBotFile(const std::string &name) const;

   /// The file a level's Script line may run: NAME.levelgen for a name without a dot, the name
   /// itself when it ends in ".levelgen" (any case); "" for any other name (a level file, an
   /// uploaded level among them, or a module), which names no level generator.
   static std::string levelGeneratorFileName(const std::string &name);
};

/// Fills the folders (all but the level folder) from the command line; called right after the
/// command line is parsed. Also sets the statistics database base name.
void resolveFolders(GameSettings *settings);

/// The scripts folder when -scriptsdir names none and the root data folder's "scripts" (when there
/// is a root data folder) lacks the helper scripts: the first that holds the game's first helper
/// script (lua_helper_functions.lua) of "scripts" beside the program (an installed game, or the
/// build folder), "scripts" and "data/scripts" (the source tree) in the working folder; "scripts"
/// when none does.
std::string findDefaultScriptsFolder(const std::string &programFolder);

/// The game's own robots: the first that holds the game's default robot (s_bot.bot) of "robots"
/// beside the program and "data/robots" in the working folder (the source tree); "" when none
/// does.
std::string findGameRobotsFolder(const std::string &programFolder);

/// The first existing path among the candidates: a name holding a '.' is tried as it is in every
/// folder in order; otherwise for each extension in order, in each folder in order, folder/name
/// plus extension. A ".level" extension that is not found as written is also accepted in any
/// letter case.
/// Names with a folder separator, ':' or ".." are refused (logged) and give "".
std::string findFile(const std::vector<std::string> &extensions, const std::string &name,
                     const std::vector<std::string> &folders);

/// findFile with ".level" over the one level folder.
std::string findLevelFile(const std::string &levelDir, const std::string &name);

/// Where data of a kind (NAME, e.g. "levels") lie when nothing names their folder: the first
/// folder of these that exists: NAME in the working folder, then the game's own
/// (findGameDataFolder); "" when none does.
std::string findDefaultDataFolder(const std::string &programFolder, const std::string &name);
/// The game's own data of a kind: NAME beside the program (an installed game, or the build
/// folder, which the build fills), else data/NAME in the working folder (the source tree), the
/// first that exists; "" when none does.
std::string findGameDataFolder(const std::string &programFolder, const std::string &name);

/// Base name of the statistics database: "stats" at load, then "stats" inside the log folder (a "/"
/// is put between unless the folder is empty or ends with one). The database file is this text
/// followed by ".db".
const std::string &getStatisticsBaseName();
void setStatisticsBaseName(const std::string &name);

}  // namespace Orv
