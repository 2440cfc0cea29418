// One text file being sent over a connection as ordered lines of at most 255 bytes, and the
// resource types with their folders (robots in the robot folder; levels and level generators in
// the level folder).
//
// A file is read in pieces of 255 bytes; each piece becomes one line (a zero byte ends its text).
// Files above 262,140 bytes (1028 full lines) are refused as too big, and so are empty ones (as
// "could not open"). A name from a peer must be a bare file name that one of the type's folders
// holds.
#pragma once

#include "net/Types.h"

#include <atomic>
#include <string>
#include <vector>

namespace Orv {

class DataSendable;
struct FolderManager;

/// The transfer's type code (0..2 on the wire); Invalid for any other word.
enum class ResourceType : Wexor::U32 {
   Robot = 0,
   Level = 1,
   LevelGen = 2,
   Invalid = 4,
};

/// "bot", "level" or "levelgen" in any letter case; anything else is Invalid.
ResourceType resourceTypeFromWord(const std::string &word);
/// The folder a received file of the type is written to, made when missing: the robot folder, else
/// where received levels go (FolderManager::getLevelWriteDir, never the game's own folders). ""
/// for an invalid type or a folder that cannot be made.
std::string receivedResourceFolder(const FolderManager &folders, ResourceType type);
/// The path of an existing resource of that name in the type's folders, or "" (also for a name that
/// is not a bare file name).
std::string findResource(const FolderManager &folders, ResourceType type, const std::string &name);

class FileSender {
public:
   enum {
      MaxLineLength = 255,
      MaxCollected = 262144,  ///< no more lines are read once lines x 255 reach this
      MaxFileSize = 262140,   ///< the largest file sent (1028 lines)
   };
   enum class Status : Wexor::S32 {
      Ready = 0,
      CannotOpen = 1,  ///< "Could not open file NAME" (also an empty file)
      NotFound = 2,    ///< "Could not find file NAME"
      TooBig = 3,      ///< "File NAME is too big to send"
   };

   /// Reads the file and gets ready to send it over the connection. With peerName the name came
   /// from the other side: it must be a bare name that a folder of the type holds; otherwise (the
   /// user's own upload) a name no folder holds is taken as the path itself.
   Status initialize(DataSendable *connection, const FolderManager &folders, const std::string &name, ResourceType type,
                     bool peerName);
   /// Sends the next line or, after the last, the end mark (status 0); then the sender is done.
   void sendNextLine();
   /// The connection that owns this sender is going away.
   void detach()
   {
      mConnection = nullptr;
      setDone(true);
   }

   FileSender() = default;
   FileSender(const FileSender &) = delete;
   FileSender &operator=(const FileSender &) = delete;
   ~FileSender() { setDone(true); }

   bool isDone() const { return mDone; }
   /// Senders of this process that are not done: the server's tick looks for lines to send only
   /// while there is one.
   static Wexor::U32 getSendingCount() { return sSendingCount.load(std::memory_order_relaxed); }
   const std::vector<std::string> &getLines() const { return mLines; }
   ResourceType getFileType() const { return mFileType; }

   /// The text of a failed initialize for the name; "Unknown problem" for anything else.
   static std::string statusText(Status status, const std::string &name);

private:
   void setDone(bool done)
   {
      if(done != mDone)
         sSendingCount.fetch_add(done ? Wexor::U32(-1) : 1u, std::memory_order_relaxed);
      mDone = done;
   }

   static inline std::atomic<Wexor::U32> sSendingCount{0};
   bool mDone = true;
   Wexor::S32 mNextLine = 0;
   std::vector<std::string> mLines;
   ResourceType mFileType = ResourceType::Invalid;
   DataSendable *mConnection = nullptr;
};

}  // namespace Orv
