/*
 * Carries one resource file between a client and a server, line by line, over a connection made
 * for it alone. The client states its wish in onConnected, and the server checks the password in
 * c2sSendOrRequestFile, then starts sending or answers with s2cOkToSend. The receiving side
 * gathers lines in mReceived until s2rCommandComplete has them written and closes with ReasonDone.
 * beginReceiving must precede the first line, because lines are dropped while mReceiving is false.
 * transferResource drives the client's side and turns the outcome into an exit code.
 */
#include "multiplayer/DataConnection.h"

#include "core/FolderManager.h"
#include "core/Game.h"
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/Md5.h"
#include "core/StringUtils.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "net/NetInterface.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_NETCONNECTION(DataConnection, true)

namespace {

// Octal permission bits: the owner may read and write, everyone else may only read.
const unsigned FileMode = 0644;

}  // namespace

DataConnection::DataConnection() {}

DataConnection::DataConnection(GameSettings *settings, Action action, ResourceType type, const std::string &fileName,
                               const std::string &passwordDigest)
   : mSettings(settings), mAction(action), mType(type), mFileName(fileName), mPassword(passwordDigest)
{
}

DataConnection::~DataConnection()
{
   // The sender was handed this connection in initialize, so it is cut loose before the connection
   // goes away.
   mFileSender.detach();
}

GameSettings *DataConnection::getSettingsInEffect() const
{
   // The client driver passes its settings in and runs on a plain NetInterface without a game. A
   // connection without its own settings finds them through the game behind its interface; the
   // result is null when that fails too, and callers have to test for it.
   if(mSettings)
      return mSettings;
   GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
   Game *game = netInterface ? netInterface->getGame() : nullptr;
   return game ? game->getSettings() : nullptr;
}

void DataConnection::fail(U32 reason, const std::string &text, const char *wireText)
{
   // The first failure wins and is kept on the client only. Recording it before the disconnect
   // stops onConnectionEnded from replacing it with a vaguer text.
   if(isInitiator() && mFailure.empty())
      mFailure = text;
   mReceiving = false;
   mReceived.clear();
   // The peer gets wireText when there is one, so a message naming a local path can stay on this
   // side.
   disconnect(reason, wireText ? wireText : text.c_str());
}

// ---- receiving a file --------------------------------------------------------------------------

bool DataConnection::beginReceiving(const std::string &path)
{
   // Nothing is written yet: the file is replaced only once the whole of it has arrived.
   std::string problem = describeUnusableFile(path, getFileKind(path));
   std::string folder = folderOfPath(path);
   if(!problem.empty() || (!folder.empty() && !isFolder(folder))) {
      logMessage(LogError, "Problem opening file %s for writing", path.c_str());
      return false;
   }
   mReceivePath = path;
   mReceived.clear();
   mTooBig = false;
   mReceiving = true;
   return true;
}

bool DataConnection::finishReceiving()
{
   // Cleared before the write, so a second completion call cannot write the file again.
   // mReceivePath is kept, because callers still name it in their messages.
   mReceiving = false;
   std::string error;
   bool written = replaceFile(mReceivePath, mReceived, FileMode, &error);
   mReceived.clear();
   if(!written)
      logMessage(LogError, "Problem opening file %s for writing (%s)", mReceivePath.c_str(), error.c_str());
   return written;
}

// ---- the connection ----------------------------------------------------------------------------

void DataConnection::onConnected()
{
   Parent::onConnected();
   // A connection that only carries a file: the library's fastest fixed rate, both ways (the
   // default of 2500 bytes a second would take over a minute and a half for the largest file).
   setFixedRateParameters(TransferPeriodMs, TransferPeriodMs, TransferBandwidth, TransferBandwidth);
   // The server side does nothing until the client's request arrives.
   if(!isInitiator())
      return;

   // An upload only announces itself here; the file is opened for sending when s2cOkToSend comes
   // back.
   if(mAction == Action::SendFile) {
      c2sSendOrRequestFile(StringPtr(mPassword), TypeCode(U32(mType)), false, StringPtr(mFileName));
      return;
   }
   if(mAction != Action::RequestFile)
      return;

   GameSettings *settings = getSettingsInEffect();
   std::string folder = settings ? receivedResourceFolder(*settings->getFolderManager(), mType) : std::string();
   if(folder.empty())
      logMessage(LogError, "Error resolving folder!");
   std::string path = joinDirectory(folder, mFileName);
   // Prepared before the request goes out, so the first line finds the receiver ready and an
   // unusable target ends the attempt without any transfer.
   if(!beginReceiving(path)) {
      fail(ReasonError, "Problem opening file " + path + " for writing", "done");
      return;
   }
   c2sSendOrRequestFile(StringPtr(mPassword), TypeCode(U32(mType)), true, StringPtr(mFileName));
}

void DataConnection::onConnectionEnded(U32 reason, const char *text)
{
   Parent::onConnectionEnded(reason, text);
   mFileSender.detach();
   // Remembered before the state is cleared, because it decides between the last two failure texts
   // below.
   bool cut = mReceiving;
   mReceiving = false;
   mReceived.clear();
   if(!isInitiator())
      return;

   std::string peerText = text ? text : "";
   // A download is not marked as successful here: s2rCommandComplete does that once the file is
   // written, so a closing "done" alone proves nothing.
   if(reason == ReasonDone) {
      // The server closes an upload once it has written the whole file.
      if(mAction == Action::SendFile && mFailure.empty())
         mSucceeded = true;
      return;
   }
   // Every failure is logged (the console shows error lines), once.
   if(reason == ReasonError)
      logMessage(LogError, "Error sending file: %s", peerText.c_str());
   else if(reason == ReasonDisallowed)
      logMessage(LogError, "Data connections are disallowed on this server!");
   if(!mFailure.empty())
      return;
   if(reason == ReasonError)
      mFailure = "Error sending file: " + peerText;
   else if(reason == ReasonDisallowed)
      mFailure = "Data connections are disallowed on this server!";
   else {
      // Other reasons have no fixed wording, so the peer's text is preferred, then a note that a
      // file was cut off, then a general one.
      mFailure = !peerText.empty() ? peerText
         : cut                     ? "The transfer ended before the file was complete"
                                   : "The connection ended";
      logMessage(LogError, "%s", mFailure.c_str());
   }
}

// ---- the remote calls --------------------------------------------------------------------------

#define ORV_DATA_RPC(name, args, argNames, direction)                                                                  \
   WEXOR_IMPLEMENT_RPC(DataConnection, name, args, argNames, GameGroupMask, GuaranteedOrdered, direction, 0)

ORV_DATA_RPC(c2sSendOrRequestFile, (StringPtr password, TypeCode type, bool request, StringPtr fileName),
             (password, type, request, fileName), DirClientToServer)
{
   GameSettings *settings = getSettingsInEffect();
   // The order of the checks matters: permission, held host and password all come before the type
   // and name are looked at, so a refused peer learns nothing about the files.
   if(isInitiator() || !settings)
      return;

   if(!settings->getIniSettings()->allowDataConnections) {
      logMessage(LogConnection,
                 "This server does not allow remote access to resources.  It can be enabled in the server's INI "
                 "file.");
      disconnect(ReasonDisallowed, "");
      return;
   }
   // Wrong passwords count by host with those of its game connections.
   GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
   ServerGame *server = netInterface ? dynamic_cast<ServerGame *>(netInterface->getGame()) : nullptr;
   // Tested before the password is compared, so a held host is turned away even with the right
   // one. Without a ServerGame there is no counting, but the comparison still takes place.
   if(server && !server->getPasswordThrottle().allows(getNetAddress(), server->getPasswordClock())) {
      logMessage(LogConnection, "Password attempt from a held host refused.");
      disconnect(ReasonBadPassword, "Too many wrong passwords from your address; try again later");
      return;
   }
   const std::string admin = settings->getAdminPassword();
   // An empty admin password matches nothing, so without one set every transfer is refused; such
   // attempts are not counted either. The client driver sends a salted hash, so the stored
   // password has to be in that same form to match.
   bool right = !admin.empty() && admin == password.getString();
   if(server && !admin.empty())
      server->notePasswordResult(getNetAddress(), right, "admin password of a data connection");
   if(!right) {
      logMessage(LogConnection, "Incorrect password!");
      disconnect(ReasonBadPassword, "Incorrect pasword");
      return;
   }

   // The number comes from the peer, so it is checked against the last known type before it is
   // used as an enum value.
   ResourceType resourceType =
      type.value <= U32(ResourceType::LevelGen) ? ResourceType(type.value) : ResourceType::Invalid;
   const std::string name = fileName.getString();
   const FolderManager &folders = *settings->getFolderManager();

   if(!request) {
      std::string folder = receivedResourceFolder(folders, resourceType);
      if(folder.empty()) {
         logMessage(LogError, "Error resolving folder!");
         disconnect(ReasonError, "Error resolving folder");
         return;
      }
      // The name from the peer is a file name in that folder, never a path.
      std::string path = joinDirectory(folder, name);
      // The path built above serves the log line at this point; a name that fails this test never
      // reaches beginReceiving.
      if(!isBareFileName(name)) {
         logMessage(LogError, "Problem opening file %s for writing", path.c_str());
         disconnect(ReasonError, "Problem writing to file");
         return;
      }
      if(!beginReceiving(path)) {
         disconnect(ReasonError, "Problem writing to file");
         return;
      }
      // Sent only after beginReceiving has succeeded, because the client may start sending lines
      // as soon as it gets this.
      s2cOkToSend();
      return;
   }

   FileSender::Status status = mFileSender.initialize(this, folders, name, resourceType, true);
   // The status text goes to the peer as well, where onConnectionEnded turns it into the client's
   // failure message.
   if(status != FileSender::Status::Ready) {
      std::string text = FileSender::statusText(status, name);
      logMessage(LogError, "%s", text.c_str());
      disconnect(ReasonError, text.c_str());
   }
   // The server tick sends one line a tick from here on.
}

ORV_DATA_RPC(s2cOkToSend, (), (), DirAny)
{
   GameSettings *settings = getSettingsInEffect();
   // The call is declared for both directions, so the role is tested here: only a client that came
   // to upload opens a file, and one that asked for a download ignores the call.
   if(!isInitiator() || mAction != Action::SendFile || !settings)
      return;
   // mLocalPath is set only when the file was given with a folder; otherwise the bare name is both
   // the local and the remote one.
   const std::string &local = mLocalPath.empty() ? mFileName : mLocalPath;
   FileSender::Status status = mFileSender.initialize(this, *settings->getFolderManager(), local, mType, false);
   if(status != FileSender::Status::Ready) {
      std::string text = FileSender::statusText(status, local);
      logMessage(LogError, "%s", text.c_str());
      fail(ReasonError, text);
   }
   // The driver sends one line a pass from here on.
}

ORV_DATA_RPC(s2rSendLine, (StringPtr line), (line), DirAny)
{
   // Also drops lines still under way after fail has cleared the flag.
   if(!mReceiving)
      return;
   const char *text = line.getString();
   // Nothing is added between lines, so each has to bring its own line ending for the file to come
   // out unchanged.
   mReceived.append(text, strlen(text));
   // Tested after appending, so the buffer can pass the limit by one line at most before it is
   // discarded.
   if(mReceived.size() > FileSender::MaxFileSize) {
      // More than any sender sends: refused, and nothing is written.
      logMessage(LogError, "File %s is too big to receive", mReceivePath.c_str());
      fail(ReasonError, "File too big to receive");
   }
}

ORV_DATA_RPC(s2rCommandComplete, (Status status), (status), DirAny)
{
   (void)status;
   if(mReceiving && !finishReceiving()) {
      // The client keeps the full text with its path for itself and sends "done", while the server
      // tells the peer only that writing failed.
      if(isInitiator())
         fail(ReasonError, "Problem opening file " + mReceivePath + " for writing", "done");
      else
         fail(ReasonError, "Problem writing to file");
      return;
   }
   // Reached only when nothing was left to write or the write succeeded. The path is tested too,
   // because it is set only after beginReceiving has accepted it.
   if(isInitiator() && mAction == Action::RequestFile && !mReceivePath.empty())
      mSucceeded = true;
   // The receiver closes the connection, and for an upload this reason is the client's proof that
   // the server has stored the file.
   disconnect(ReasonDone, "done");
}

// ---- the client driver -------------------------------------------------------------------------

int transferResource(GameSettings *settings, const std::string &addressText, const std::string &password,
                     const std::string &fileName, const std::string &typeWord, bool sending)
{
   Address address;
   if(!address.set(addressText)) {
      std::printf("Invalid address: Use format IP:nnn.nnn.nnn.nnn:port\n");
      return 1;
   }
   // Only this hash is handed to the connection, not the password as typed.
   const std::string digest = md5SaltedHash(password);
   ResourceType type = resourceTypeFromWord(typeWord);
   if(type == ResourceType::Invalid) {
      std::printf("Invalid resource type: Please sepecify BOT, LEVEL, or LEVELGEN\n");
      return 1;
   }
   // The server takes a bare file name, and a download is written under that name only. A file
   // sent may lie in a folder: it is read from there, and only its name travels.
   std::string remoteName = fileName;
   std::string localPath;
   if(sending) {
      // For "maps/test.level" the local path keeps the whole text and the remote name becomes
      // "test.level". A name ending in a slash leaves an empty remote name, which is refused
      // below.
      size_t slash = fileName.rfind('/');
      if(slash != std::string::npos) {
         localPath = fileName;
         remoteName = fileName.substr(slash + 1);
      }
   }
   if(remoteName.empty() || !isBareFileName(remoteName)) {
      std::printf("Invalid resource name %s: %s\n", fileName.c_str(),
                  sending ? "the file's own name must be a plain file name, without control characters"
                          : "give a file name without a folder or control characters");
      return 1;
   }
   if(sending) {
      // A trial run without a connection, so a file that cannot be sent is reported before any
      // connecting; s2cOkToSend opens it again for the real transfer.
      FileSender check;
      FileSender::Status status =
         check.initialize(nullptr, *settings->getFolderManager(), localPath.empty() ? fileName : localPath, type, false);
      if(status != FileSender::Status::Ready) {
         std::printf("%s\n", FileSender::statusText(status, fileName).c_str());
         return 1;
      }
   }

   // This reference keeps the object alive after the connection has ended, so its result can still
   // be read below the loop.
   RefPtr<DataConnection> connection =
      new DataConnection(settings, sending ? DataConnection::Action::SendFile : DataConnection::Action::RequestFile,
                         type, remoteName, digest);
   connection->setLocalPath(localPath);
   // Port 0 lets the system pick a free local port.
   NetInterface *netInterface = new NetInterface(Address(IPProtocol, Address::Any, 0));
   bool created = netInterface->getSocket().isValid();
   // Without a socket no connect is tried; connectFailed then ends the loop in its first pass with
   // the usual message.
   if(created)
      connection->connect(netInterface, address, false, false);

   bool finished = false;
   bool connectFailed = !created;
   for(;;) {
      NetConnection::ConnectionState state = connection->getConnectionState();
      if(state == NetConnection::Connected) {
         // One line a pass, so that packets are received and connections serviced between lines.
         if(!connection->getFileSender().isDone())
            connection->getFileSender().sendNextLine();
         // Records that the connection was once established: any other state seen after this means
         // that it has ended.
         finished = true;
      }
      else if(finished || state == NetConnection::Disconnected || state == NetConnection::TimedOut)
         break;  // ended (also when it ended in the very pass that established it)
      if(!finished &&
         (connectFailed || state == NetConnection::ConnectTimedOut || state == NetConnection::ConnectRejected)) {
         std::printf("Failed to connect\n");
         connectFailed = true;
         finished = true;
         break;
      }
      netInterface->receivePackets();
      netInterface->serviceConnections();
      // Frees the processor between passes, and with one line a pass it limits an upload to about
      // 1000 lines a second.
      sleepMilliseconds(1);
   }

   // Why it failed is in the log lines, which the console shows.
   bool ok = !connectFailed && connection->succeeded();
   // Covers an ending that left no failure text, so an unsuccessful run is not silent.
   if(!ok && !connectFailed && connection->getFailure().empty())
      logMessage(LogError, "The transfer failed");
   if(ok && !sending)
      std::printf("Saved %s\n", connection->getReceivePath().c_str());
   std::fflush(stdout);

   // Released while the interface still exists; in the other order the connection could outlive
   // the interface it was attached to.
   connection = nullptr;
   delete netInterface;
   return ok ? 0 : 1;
}

}  // namespace Orv
