// The resource transfer: `plaxor getres` and `plaxor sendres` copy a robot script, a level or a
// level generator from or to a running server without joining a game. The client makes a
// DataConnection (remote-creatable by its class name) to the server, sends its one request with
// the salted digest of the admin password, and the file travels as ordered lines of at most 255
// bytes (the same file sender the game connection uses for level downloads).
//
// The server needs [Host] AllowDataConnections and an admin password; resource names are bare file
// names in the type's folders. The receiving side collects the lines (at most 262,140 bytes) and
// writes them only when the end mark has arrived: into a temporary file beside the target, renamed
// over it, so that a refusal, a timeout or a cut transfer never touches an existing file.
//
// Refusals end the connection with a reason code and text: 16 (empty) data connections off; 8
// "Incorrect pasword"; 6 "Error resolving folder", "Problem writing to file", a file sender's text,
// "File too big to receive" or "done" (the client cannot write the file it asked for); 19 "done"
// when the receiving side has the end mark.
#pragma once

#include "multiplayer/DataSendable.h"
#include "multiplayer/FileSender.h"
#include "net/EventConnection.h"
#include "net/Rpc.h"
#include "net/RpcArgs.h"

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

class DataConnection : public Wexor::EventConnection, public DataSendable {
   typedef Wexor::EventConnection Parent;

public:
   enum class Action : Wexor::U32 {
      SendFile = 0,
      RequestFile = 1,
      None = 3,  ///< a connection created on the server
   };
   enum {
      ReasonDisallowed = 16,
      ReasonBadPassword = 8,
      ReasonError = 6,
      ReasonDone = 19,
   };
   enum {
      TransferPeriodMs = 20,      ///< packet period of both ends
      TransferBandwidth = 65535,  ///< bytes a second, both ways
   };
   using StringPtr = Wexor::StringPtr;
   using TypeCode = Wexor::RangedU32<0, 3>;
   using Status = Wexor::RangedU32<0, 5>;

   /// Server side: made by the class registry for a remote request.
   DataConnection();
   /// Client side: the process's settings, what to do, the type, the resource name and the digest
   /// of the admin password.
   DataConnection(GameSettings *settings, Action action, ResourceType type, const std::string &fileName,
                  const std::string &passwordDigest);
   ~DataConnection() override;

   WEXOR_DECLARE_RPC(c2sSendOrRequestFile, (StringPtr password, TypeCode type, bool request, StringPtr fileName));
   WEXOR_DECLARE_RPC(s2cOkToSend, ());
   WEXOR_DECLARE_RPC(s2rSendLine, (StringPtr line));
   WEXOR_DECLARE_RPC(s2rCommandComplete, (Status status));

   /// The remote calls belong to the game group.
   Wexor::U32 getNetClassGroup() const override { return Wexor::GameGroup; }
   void onConnected() override;
   void onConnectionEnded(Wexor::U32 reason, const char *text) override;

   // DataSendable
   void sendDataLine(const std::string &line) override { s2rSendLine(StringPtr(line)); }
   void sendDataComplete(Wexor::U32 status) override { s2rCommandComplete(Status(status)); }
   FileSender &getFileSender() override { return mFileSender; }

   /// Client side: the transfer ended well (the file arrived whole and was written, or the server
   /// confirmed the whole upload).
   bool succeeded() const { return mSucceeded; }
   /// Client side: why it failed, as printed for the user ("" while none is known).
   const std::string &getFailure() const { return mFailure; }
   /// Client side, sending: the file to read, when it is given with a folder (the server is sent
   /// only its bare name, the connection's file name).
   void setLocalPath(const std::string &path) { mLocalPath = path; }
   /// Client side, fetching: where the file is written.
   const std::string &getReceivePath() const { return mReceivePath; }

   WEXOR_DECLARE_CLASS(DataConnection)

private:
   /// The settings of this end: the process's on the client, the server game's on the server.
   GameSettings *getSettingsInEffect() const;
   /// Starts collecting a file for the path (checked writable now, written at the end).
   bool beginReceiving(const std::string &path);
   /// Writes what was collected; false (logged) when the file cannot be written.
   bool finishReceiving();
   /// Ends the transfer as failed: the text is the user's (client side) and, unless wireText is
   /// given, what the peer is told.
   void fail(Wexor::U32 reason, const std::string &text, const char *wireText = nullptr);

   GameSettings *mSettings = nullptr;
   Action mAction = Action::None;
   ResourceType mType = ResourceType::LevelGen;
   std::string mFileName;
   std::string mLocalPath;
   std::string mPassword;
   bool mReceiving = false;
   std::string mReceivePath;
   std::string mReceived;
   bool mTooBig = false;
   FileSender mFileSender;
   bool mSucceeded = false;
   std::string mFailure;
};

/// The client driver of getres (sending false) and sendres (sending true): connects to the server
/// at the address text, runs the transfer and returns the process's exit status (0 success, 1 any
/// failure), having printed why it failed. A fetched file goes to the folder of its type that
/// receives files (never the game's own) and the line "Saved PATH" says where. A file to send may
/// be given with a folder; it is read before connecting, and the server gets its bare name.
int transferResource(GameSettings *settings, const std::string &address, const std::string &password,
                     const std::string &fileName, const std::string &typeWord, bool sending);

}  // namespace Orv
