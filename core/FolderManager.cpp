/*
 * Works out where the program's data folders lie and finds files in them by bare name.
 * resolveFolders fills a FolderManager from the settings and has to run before
 * resolveLevelDirForSettings, which reads the rootDataDir stored there. The find methods build an
 * ordered list of folders and pass it to findFile, so its name check and search order hold for all
 * of them. Results are plain paths, many of them relative to the working folder, and nothing is
 * cached: a lookup asks the file system again at each call.
 */
#include "core/FolderManager.h"

#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Process.h"

namespace Orv {

using namespace Wexor;

namespace {

std::string gStatisticsBaseName = "stats";

// The text before the last '/', so "/opt/orv/game" gives "/opt/orv". A path without a slash gives
// "", which the find functions take as having no folder beside the program to try.
std::string programFolder()
{
   const std::string program = getExecutablePath();
   const size_t slash = program.rfind('/');
   return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// An explicit value wins, then the place under the root, then the bare sub-folder in the working
// folder. With root "/srv/orv" and "robots" the result is the robots folder under that root; with
// an empty subFolder, as for the INI and log folders, it is the root itself, or "" without a root.
// The result is not checked for existence.
std::string resolveFolder(const std::string &value, const std::string &root, const std::string &subFolder)
{
   if(!value.empty())
      return value;
   if(!root.empty())
      return subFolder.empty() ? root : joinDirectory(root, subFolder);
   return subFolder;
}

// The entry of the folder named name + extension with the extension in any letter case.
std::string findWithAnyExtensionCase(const std::string &folder, const std::string &name, const std::string &extension)
{
   std::vector<std::string> entries;
   if(!getFilesFromFolder(folder, entries, "", false))
      return std::string();
   // The length test comes first so that substr stays in range and longer names drop out. For
   // "arena" and ".level" an entry "arena.LEVEL" fits (11 = 5 + 6 letters), while "Arena.level"
   // does not, because the name part is compared exactly.
   for(const std::string &entry : entries)
      if(entry.size() == name.size() + extension.size() && entry.compare(0, name.size(), name) == 0 &&
         caseInsensitiveEquals(entry.substr(name.size()), extension))
         return joinDirectory(folder, entry);
   return std::string();
}

}  // namespace

FolderManager::FolderManager(const std::string &levelDir, const std::string &robotDir, const std::string &sfxDir,
                             const std::string &musicDir, const std::string &iniDir, const std::string &logDir,
                             const std::string &screenshotDir, const std::string &luaDir,
                             const std::string &rootDataDir, const std::string &pluginDir)
   : levelDir(levelDir),
     robotDir(robotDir),
     sfxDir(sfxDir),
     musicDir(musicDir),
     iniDir(iniDir),
     logDir(logDir),
     screenshotDir(screenshotDir),
     luaDir(luaDir),
     rootDataDir(rootDataDir),
     pluginDir(pluginDir)
{
}

void resolveFolders(GameSettings *settings)
{
   FolderManager *folders = settings->getFolderManager();
   const std::string root = settings->getParamString(ParamRootDataDir);

   // Stored for later: the level folder methods read rootDataDir from here, not from the settings.
   folders->rootDataDir = root;
   // Robots are looked for in the operator's folder, then among the game's own.
   folders->robotDir = resolveFolder(settings->getParamString(ParamRobotDir), root, "robots");
   folders->gameRobotDir = findGameRobotsFolder(programFolder());
   folders->pluginDir = resolveFolder(settings->getParamString(ParamPluginDir), root, "editor_plugins");
   folders->gamePluginDir = findGameDataFolder(programFolder(), "editor_plugins");
   // The helper scripts every interpreter loads come from the root data folder only when it has
   // them; otherwise the game's own are used.
   folders->luaDir = settings->getParamString(ParamScriptsDir);
   if(folders->luaDir.empty() && !root.empty()) {
      const std::string rootScripts = joinDirectory(root, "scripts");
      // The helper script is tested, not the folder: a root whose scripts folder holds just the
      // operator's own generators leaves luaDir empty, and the next step picks the game's scripts.
      if(getFileKind(joinDirectory(rootScripts, "lua_helper_functions.lua")) != Wexor::FileKind::Missing)
         folders->luaDir = rootScripts;
   }
   // findDefaultScriptsFolder falls back to "scripts", so luaDir is not empty after this step.
   if(folders->luaDir.empty())
      folders->luaDir = findDefaultScriptsFolder(programFolder());
   folders->iniDir = resolveFolder(settings->getParamString(ParamIniDir), root, "");
   folders->logDir = resolveFolder(settings->getParamString(ParamLogDir), root, "");
   folders->screenshotDir = resolveFolder(settings->getParamString(ParamScreenshotDir), root, "screenshots");
   // Sounds and music that nothing names are the game's own: "sfx" and "music" in the working
   // folder, else beside the program (an installed game, or the build folder), else data/ (the
   // source tree). A root data folder names the music folder, never the sounds folder.
   const std::string program = getExecutablePath();
   const size_t programSlash = program.rfind('/');
   const std::string programFolder = programSlash == std::string::npos ? std::string() : program.substr(0, programSlash);
   folders->musicDir = settings->getParamString(ParamMusicDir);
   // The root's music folder is taken without asking whether it exists, so with a root data folder
   // the search for the game's own music below is not reached.
   if(folders->musicDir.empty() && !root.empty())
      folders->musicDir = joinDirectory(root, "music");
   if(folders->musicDir.empty()) {
      folders->musicDir = findDefaultDataFolder(programFolder, "music");
      if(folders->musicDir.empty())
         folders->musicDir = "music";
   }
   folders->sfxDir = settings->getParamString(ParamSfxDir);
   if(folders->sfxDir.empty()) {
      folders->sfxDir = findDefaultDataFolder(programFolder, "sfx");
      if(folders->sfxDir.empty())
         folders->sfxDir = "sfx";
   }

   // The statistics file lies inside the log folder ("L" gives "L/stats", not "Lstats").
   const std::string &logDir = folders->logDir;
   // The empty test must stand before back(), which is undefined on an empty string. An empty
   // folder gives plain "stats" in the working folder.
   setStatisticsBaseName(logDir.empty() || logDir.back() == '/' ? logDir + "stats" : logDir + "/stats");
}

std::string findDefaultScriptsFolder(const std::string &programFolder)
{
   std::vector<std::string> candidates;
   if(!programFolder.empty())
      candidates.push_back(joinDirectory(programFolder, "scripts"));
   candidates.push_back("scripts");
   candidates.push_back(joinDirectory("data", "scripts"));
   for(const std::string &folder : candidates)
      if(getFileKind(joinDirectory(folder, "lua_helper_functions.lua")) != Wexor::FileKind::Missing)
         return folder;
   return "scripts";
}

std::string findGameRobotsFolder(const std::string &programFolder)
{
   std::vector<std::string> candidates;
   if(!programFolder.empty())
      candidates.push_back(joinDirectory(programFolder, "robots"));
   candidates.push_back(joinDirectory("data", "robots"));
   for(const std::string &folder : candidates)
      if(getFileKind(joinDirectory(folder, "s_bot.bot")) != Wexor::FileKind::Missing)
         return folder;
   // Unlike the scripts folder there is no default name here: "" lets findBotFile leave the game's
   // robots out of its search.
   return std::string();
}

// A folder reachable as given wins over one of the same name under the root. With root "/srv/orv"
// and "ctf" the order is ctf, /srv/orv/levels/ctf, /srv/orv/ctf. An empty dir gives "" at once,
// even with a root.
std::string FolderManager::resolveLevelDir(const std::string &dir) const
{
   if(!dir.empty() && fileExists(dir))
      return dir;
   if(!rootDataDir.empty() && !dir.empty()) {
      std::string candidate = joinDirectory(rootDataDir, "levels", dir);
      if(fileExists(candidate))
         return candidate;
      candidate = joinDirectory(rootDataDir, dir);
      if(fileExists(candidate))
         return candidate;
   }
   return std::string();
}

void FolderManager::resolveLevelDirForSettings(GameSettings *settings)
{
   const std::string fromCmdLine = settings->getLevelDir(true);
   std::string fromIni = settings->getLevelDir(false);
   // Both flags are reset first because the branches below return early; a second call must not
   // keep the answer of the first.
   levelDirIsGames = false;
   levelDirNotFound = false;

   // An earlier start may have remembered the game's own levels as [Host] LevelDir: that is no
   // folder of the operator's, and would hide a "levels" folder made since.
   const std::string gameLevels = findGameDataFolder(programFolder(), "levels");
   if(!fromIni.empty() && !gameLevels.empty() && isSameFile(fromIni, gameLevels)) {
      // The setting and the local copy are both emptied: the setting so that the game's folder is
      // not remembered again, the copy because the rest of this method decides by it.
      settings->getIniSettings()->levelDir.clear();
      fromIni.clear();
   }
   // Worked out before the choice, since the choice leaves the method at the first hit. The flag
   // can be true while levelDir still gets a folder from one of the fallbacks below.
   levelDirNotFound = !fromCmdLine.empty() && resolveLevelDir(fromCmdLine).empty() &&
      (fromIni.empty() || !fileExists(joinDirectory(fromIni, fromCmdLine)));

   if(!fromCmdLine.empty()) {
      std::string dir = resolveLevelDir(fromCmdLine);
      if(!dir.empty()) {
         levelDir = dir;
         return;
      }
   }
   // The root's levels folder goes before [Host] LevelDir, so the INI entry counts only when the
   // root is unset or has no such folder.
   if(!rootDataDir.empty()) {
      std::string dir = joinDirectory(rootDataDir, "levels");
      if(fileExists(dir)) {
         levelDir = dir;
         return;
      }
   }
   if(!fromIni.empty()) {
      // The command line may name a sub-folder of the INI folder: "ctf" with LevelDir
      // "/home/op/levels" tries /home/op/levels/ctf, then /home/op/levels itself.
      if(!fromCmdLine.empty()) {
         std::string dir = joinDirectory(fromIni, fromCmdLine);
         if(fileExists(dir)) {
            levelDir = dir;
            return;
         }
      }
      if(fileExists(fromIni)) {
         levelDir = fromIni;
         return;
      }
   }
   // "levels" in the working folder; without a root data folder also the game's own levels, beside
   // the program (an installed game or the build folder) or in data/ (the source tree).
   if(fileExists("levels"))
      levelDir = "levels";
   else if(rootDataDir.empty()) {
      levelDir = gameLevels;
      // gameLevels may be "", and then the flag stays false: it is true only together with a
      // folder that was found.
      levelDirIsGames = !levelDir.empty();
   }
   else
      levelDir = "";
}

std::string FolderManager::getLevelWriteDir() const
{
   // This rests on levelDirIsGames being kept in step with levelDir. Code that sets one has to set
   // the other, or received files would be written among the game's own. The folder returned is
   // neither checked nor created here.
   if(!levelDir.empty() && !levelDirIsGames)
      return levelDir;
   return rootDataDir.empty() ? std::string("levels") : joinDirectory(rootDataDir, "levels");
}

std::string findDefaultDataFolder(const std::string &programFolder, const std::string &name)
{
   if(fileExists(name))
      return name;
   return findGameDataFolder(programFolder, name);
}

std::string findGameDataFolder(const std::string &programFolder, const std::string &name)
{
   std::vector<std::string> candidates;
   if(!programFolder.empty())
      candidates.push_back(joinDirectory(programFolder, name));
   // This candidate is relative, so the path returned for it holds only while the working folder
   // stays the same.
   candidates.push_back(joinDirectory("data", name));
   for(const std::string &folder : candidates)
      if(fileExists(folder))
         return folder;
   return std::string();
}

std::string findFile(const std::vector<std::string> &extensions, const std::string &name,
                     const std::vector<std::string> &folders)
{
   // The name is joined to each folder as plain text, so a separator or ".." in it could lead out
   // of the folders given. The find methods rely on this check and make none of their own.
   if(!isBareFileName(name)) {
      logMessage(LogError, "Refusing to look up \"%s\": a file name may not hold a folder, ':' or \"..\"",
                 name.c_str());
      return std::string();
   }

   // One dot anywhere in the name switches the extensions off: "my.map" is looked for as "my.map",
   // not as "my.map.level".
   if(name.find('.') != std::string::npos) {
      for(const std::string &folder : folders) {
         std::string path = joinDirectory(folder, name);
         if(fileExists(path))
            return path;
      }
      return std::string();
   }

   // Extensions are the outer loop, so an earlier extension in a later folder beats a later
   // extension in an earlier one. For {".bot", ".lua"} over folders A and B the order is A/x.bot,
   // B/x.bot, A/x.lua, B/x.lua.
   for(const std::string &ext : extensions)
      for(const std::string &folder : folders) {
         std::string path = joinDirectory(folder, name + ext);
         if(fileExists(path))
            return path;
         // Level files are found whatever the letter case of their extension.
         if(caseInsensitiveEquals(ext, ".level")) {
            // Done before moving to the next folder, so "x.LEVEL" in the first folder wins over
            // "x.level" in the second.
            path = findWithAnyExtensionCase(folder, name, ext);
            if(!path.empty())
               return path;
         }
      }
   return std::string();
}

std::string findLevelFile(const std::string &levelDir, const std::string &name)
{
   return findFile({".level"}, name, {levelDir});
}

std::string FolderManager::findLevelFile(const std::string &name) const
{
   // Levels received while the game's own are hosted lie in the folder they were written to.
   std::vector<std::string> folders = {levelDir};
   if(levelDirIsGames)
      folders.push_back(getLevelWriteDir());
   return findFile({".level"}, name, folders);
}

std::string FolderManager::findLevelGenScript(const std::string &name) const
{
   std::vector<std::string> folders = {levelDir};
   if(levelDirIsGames)
      folders.push_back(getLevelWriteDir());
   // The scripts folder comes last, so a generator in the level folder hides one with the same
   // file name here. A NAME.levelgen here still goes before a NAME.lua there, as findFile tries
   // extensions first.
   folders.push_back(luaDir);
   return findFile({".levelgen", ".lua"}, name, folders);
}

std::string FolderManager::levelGeneratorFileName(const std::string &name)
{
   if(name.empty())
      return std::string();
   if(name.find('.') == std::string::npos)
      return name + ".levelgen";
   const std::string ending = ".levelgen";
   // The strict comparison refuses a bare ".levelgen", which has no name before the ending.
   // "maze.LEVELGEN" comes back unchanged and "maze.lua" gives "".
   if(name.size() > ending.size() && caseInsensitiveEquals(name.substr(name.size() - ending.size()), ending))
      return name;
   return std::string();
}

std::string FolderManager::findPlugin(const std::string &name) const
{
   std::vector<std::string> folders = {pluginDir};
   // Keeps the same folder from being searched twice. The paths are compared as text, so two
   // spellings of one folder are both searched, with the same result.
   if(!gamePluginDir.empty() && gamePluginDir != pluginDir)
      folders.push_back(gamePluginDir);
   return findFile({".lua"}, name, folders);
}

std::string FolderManager::findBotFile(const std::string &name) const
{
   std::vector<std::string> folders = {robotDir};
   if(!gameRobotDir.empty())
      folders.push_back(gameRobotDir);
   return findFile({".bot", ".lua"}, name, folders);
}

// The reference is to the shared name itself: a caller that keeps it sees the new text after
// setStatisticsBaseName.
const std::string &getStatisticsBaseName()
{
   return gStatisticsBaseName;
}

void setStatisticsBaseName(const std::string &name)
{
   gStatisticsBaseName = name;
}

}  // namespace Orv
