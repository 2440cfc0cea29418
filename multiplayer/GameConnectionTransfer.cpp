// The game connection's file transfers: a level downloaded from the server (one line a tick from
// this connection's own sender, written whole or not at all), a level uploaded to it (refused when
// too big or when its Script line names a folder or anything but a level generator; it lands as
// upload_NAME.level and is played at once), the sendable flags and the voice switch.
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameConnectionRpc.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace Orv {

using namespace Wexor;

// ---- level transfer and voice ------------------------------------------------------------------

ORV_GAME_RPC(c2sRequestCurrentLevel, (), (), GuaranteedOrdered, DirClientToServer)
{
   if(!mServerGame || !mSettings)
      return;
   if(!mSettings->getIniSettings()->allowGetMap) {
      s2rCommandComplete(Status(DownloadDisabled));
      return;
   }
   // This connection's own sender: downloads of several players never mix.
   const std::string name = mServerGame->getCurrentLevelFileName();
   FileSender::Status status =
      mFileSender.initialize(this, *mSettings->getFolderManager(), name, ResourceType::Level, true);
   if(status != FileSender::Status::Ready) {
      logMessage(LogError, "%s", FileSender::statusText(status, name).c_str());
      s2rCommandComplete(Status(DownloadNotStarted));
   }
   // The server tick sends one line a tick from here on.
}

ORV_GAME_RPC(s2rSendableFlags, (U8 flags), (flags), Guaranteed, DirAny)
{
   mSendableFlags = flags;
}

ORV_GAME_RPC(s2rSendDataParts, (U8 part, ByteBufferPtr data), (part, data), GuaranteedOrdered, DirAny)
{
   ClientInfo *record = mClientInfo;
   const IniSettings *ini = mSettings ? mSettings->getIniSettings() : nullptr;
   if(isInitiator() || !mServerGame || !record || !ini || !(ini->allowMapUpload || record->isAdmin()))
      return;
   if(data)
      collectTransferPiece(reinterpret_cast<const char *>(data->getBuffer()), data->getBufferSize());
   else if(!mHasTransferBuffer) {
      mHasTransferBuffer = true;
      mTransferBuffer.clear();
   }
   if(part == 0)
      return;
   if(part == 1 && (ini->allowMapUpload || (ini->allowAdminMapUpload && record->isAdmin())) && !mTransferBuffer.empty())
      processUploadedLevel();
   mHasTransferBuffer = false;
   mTransferBuffer.clear();
}

ORV_GAME_RPC(s2rVoiceChatEnable, (bool enabled), (enabled), GuaranteedOrdered, DirAny)
{
   setVoiceChatEnabled(enabled);
}

ORV_GAME_RPC(s2rSendLine, (StringPtr line), (line), GuaranteedOrdered, DirAny)
{
   if(!isInitiator())
      return;
   const char *text = line.getString();
   collectTransferPiece(text, strlen(text));
}

ORV_GAME_RPC(s2rCommandComplete, (Status status), (status), GuaranteedOrdered, DirAny)
{
   if(!isInitiator() || !mClientGame)
      return;
   const std::string fileName = mClientGame->getRemoteLevelDownloadFilename();
   const std::string folder =
      mSettings ? receivedResourceFolder(*mSettings->getFolderManager(), ResourceType::Level) : std::string();
   const std::string path = folder.empty() ? std::string() : joinDirectory(folder, fileName);
   bool tooBig = mTransferBuffer.size() > FileSender::MaxFileSize;
   if(!path.empty()) {
      if(status.value == DownloadDisabled)
         mClientGame->displayErrorMessage("%s", "!!! Getmap command is disabled on this server");
      else if(status.value != DownloadDone || !mHasTransferBuffer || tooBig)
         mClientGame->displayErrorMessage("%s", "Error downloading level");
      else {
         // Written whole or not at all: an existing file is replaced only by a complete one.
         std::string error;
         if(!replaceFile(path, mTransferBuffer, 0644, &error)) {
            logMessageAll("Problem opening file %s for writing", path.c_str());
            mClientGame->displayErrorMessage("!!! Problem opening file %s for writing", path.c_str());
         }
         else
            mClientGame->displaySuccessMessage("Level downloaded to %s", fileName.c_str());
      }
   }
   mHasTransferBuffer = false;
   mTransferBuffer.clear();
}

// ---- level upload ------------------------------------------------------------------------------

void GameConnection::collectTransferPiece(const char *data, size_t size)
{
   if(!mHasTransferBuffer) {
      mHasTransferBuffer = true;
      mTransferBuffer.assign(data, size);
      return;
   }
   // Past the largest file a sender sends nothing more is kept; the transfer is then refused.
   if(mTransferBuffer.size() <= FileSender::MaxFileSize)
      mTransferBuffer.append(data, size);
}

bool GameConnection::uploadLevel(const std::string &path)
{
   // The whole file is read before anything is sent: a read that fails half-way sends nothing
   // rather than part of a level.
   std::FILE *file = openFileForReading(path);
   if(!file)
      return false;
   std::string content;
   char buffer[4096];
   size_t got;
   while((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      content.append(buffer, got);
   const bool failed = std::ferror(file) != 0;
   std::fclose(file);
   if(failed)
      return false;

   // Parts of 512 bytes, the last one shorter (empty when the size is a multiple of 512).
   size_t offset = 0;
   for(;;) {
      const size_t size = std::min<size_t>(UploadPartSize, content.size() - offset);
      ByteBufferPtr part = new ByteBuffer(U32(size));
      if(size)
         std::memcpy(part->getBuffer(), content.data() + offset, size);
      offset += size;
      const bool last = size < UploadPartSize;
      s2rSendDataParts(U8(last ? 1 : 0), part);
      if(last)
         break;
   }
   return true;
}

namespace {

/// The first script a level's "Script" lines name that is not a bare file name, or (with
/// generatorsOnly) that names no level generator; "" when there is none.
std::string badScript(const std::string &levelText, bool generatorsOnly)
{
   size_t pos = 0;
   while(pos < levelText.size()) {
      size_t end = levelText.find('\n', pos);
      if(end == std::string::npos)
         end = levelText.size();
      std::vector<std::string> words = parseQuotedWords(levelText.substr(pos, end - pos));
      pos = end + 1;
      if(words.size() < 2 || words[0] != "Script")
         continue;
      if(generatorsOnly ? FolderManager::levelGeneratorFileName(words[1]).empty() : !isBareFileName(words[1]))
         return words[1];
   }
   return std::string();
}

}  // namespace

void GameConnection::processUploadedLevel()
{
   if(mTransferBuffer.size() > FileSender::MaxFileSize) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- the level is too big"));
      return;
   }
   // Level generators are looked up by name in the server's own folders: a level that names one
   // with a folder is refused.
   if(!badScript(mTransferBuffer, false).empty()) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- the level's Script line must name a file "
                                              "without a folder"));
      return;
   }
   // Nor may it name anything but a level generator: an uploaded level naming itself (it lands as
   // upload_NAME.level) would run as the server's own script.
   if(!badScript(mTransferBuffer, true).empty()) {
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- the level's Script line must name a level "
                                              "generator (.levelgen)"));
      return;
   }

   LevelInfo info;
   info.levelFileName = StringTableEntry("Transmitted Level");
   mServerGame->readLevelInfoFromText(info, mTransferBuffer);
   std::string fileName = "upload_" + makeFilenameFromString(info.levelName.getString()) + ".level";
   if(fileName.size() > MaxUploadFileName)
      fileName.resize(MaxUploadFileName);
   const std::string folder = receivedResourceFolder(*mSettings->getFolderManager(), ResourceType::Level);
   const std::string path = folder.empty() ? std::string() : joinDirectory(folder, fileName);

   std::string error;
   if(!replaceFile(path, mTransferBuffer, 0644, &error)) {
      logMessage(LogError, "%s", error.c_str());
      s2cDisplayErrorMessage(StringTableEntry("!!! Upload failed -- server can't write file"));
      return;
   }
   logMessage(ServerFilter, "%s %s Uploaded %s", getAddressForLog().c_str(), mClientInfo->getName().getString(),
              fileName.c_str());
   S32 index = mServerGame->addLevelInfo(fileName, info);
   c2sRequestLevelChange_receive(index, false);
}

}  // namespace Orv
