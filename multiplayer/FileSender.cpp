/*
 * Turns resource words into types, types into folders and files, and one file into lines that go
 * out one per call. A caller runs initialize, which finds and reads the whole file into memory,
 * and then calls sendNextLine until isDone is true. The lines and the position in them belong to
 * the sender, so later changes to the file do not affect a transfer under way. The process-wide
 * count of busy senders follows each change of the done flag.
 */
#include "multiplayer/FileSender.h"

#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "multiplayer/DataSendable.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace Orv {

using namespace Wexor;

ResourceType resourceTypeFromWord(const std::string &word)
{
   if(!compareIgnoringCase(word.c_str(), "bot"))
      return ResourceType::Robot;
   if(!compareIgnoringCase(word.c_str(), "level"))
      return ResourceType::Level;
   if(!compareIgnoringCase(word.c_str(), "levelgen"))
      return ResourceType::LevelGen;
   return ResourceType::Invalid;
}

std::string receivedResourceFolder(const FolderManager &folders, ResourceType type)
{
   std::string folder;
   switch(type) {
      case ResourceType::Robot: folder = folders.robotDir; break;
      case ResourceType::Level:
      case ResourceType::LevelGen: folder = folders.getLevelWriteDir(); break;
      default: return std::string();
   }
   if(folder.empty() || isFolder(folder))
      return folder;
   // makeParentFolders is given a path inside the folder, so the folder itself counts as a parent
   // and is made too.
   if(!makeParentFolders(joinDirectory(folder, "x"), 0755) || !isFolder(folder)) {
      logMessage(LogError, "Could not make the folder %s", folder.c_str());
      return std::string();
   }
   return folder;
}

std::string findResource(const FolderManager &folders, ResourceType type, const std::string &name)
{
   if(!isBareFileName(name))
      return std::string();
   switch(type) {
      case ResourceType::Robot: return folders.findBotFile(name);
      case ResourceType::Level: return folders.findLevelFile(name);
      case ResourceType::LevelGen: return folders.findLevelGenScript(name);
      default: return std::string();
   }
}

FileSender::Status FileSender::initialize(DataSendable *connection, const FolderManager &folders,
                                          const std::string &name, ResourceType type, bool peerName)
{
   std::string path = findResource(folders, type, name);
   // findResource also gives "" for a name with a folder in it, so the user's own path arrives
   // here and is opened as typed. A peer's name never does.
   if(path.empty() && !peerName)
      path = name;
   if(path.empty())
      return Status::NotFound;

   std::FILE *file = openFileForReading(path);
   if(!file)
      return Status::CannotOpen;

   // Pieces of 255 bytes, each one line; no more once the lines could exceed the limit.
   std::vector<std::string> lines;
   char piece[MaxLineLength];
   while(lines.size() * MaxLineLength < MaxCollected) {
      size_t got = std::fread(piece, 1, sizeof(piece), file);
      if(got == 0)
         break;
      lines.emplace_back(piece, strnlen(piece, got));
   }
   std::fclose(file);

   if(lines.size() * MaxLineLength >= MaxCollected)
      return Status::TooBig;
   if(lines.empty())
      return Status::CannotOpen;

   // The sender's state changes only after every check has passed, so a failed initialize leaves
   // an earlier transfer as it was.
   mLines.swap(lines);
   mConnection = connection;
   mFileType = type;
   mNextLine = 0;
   setDone(false);
   return Status::Ready;
}

void FileSender::sendNextLine()
{
   if(!mConnection)
      setDone(true);
   if(mDone)
      return;
   if(mNextLine < S32(mLines.size())) {
      mConnection->sendDataLine(mLines[size_t(mNextLine)]);
      mNextLine++;
      return;
   }
   // The end mark takes a call of its own: three lines need four calls.
   mConnection->sendDataComplete(0);
   setDone(true);
   mLines.clear();
}

std::string FileSender::statusText(Status status, const std::string &name)
{
   switch(status) {
      case Status::CannotOpen: return "Could not open file " + name;
      case Status::NotFound: return "Could not find file " + name;
      case Status::TooBig: return "File " + name + " is too big to send";
      default: return "Unknown problem";
   }
}

}  // namespace Orv
