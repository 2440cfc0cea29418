// One player's link between a client and a game server. The same class runs on both ends: the
// client game builds one to join a server, and the server's network interface creates one by
// class name ("GameConnection", remote-creatable) for each connect request. Moves and the control
// object travel on its base (ControlObjectConnection), objects are replicated on it
// (GhostConnection), and both sides exchange its forty remote calls
// ("RPC_GameConnection_" + the call's name, game group) and the game type's.
//
// Connect request, after the event-connection part: connect version (8 bits, 2), the password
// digest and the player name (strings of at most 255 characters), the 64-bit client id, the
// verified-name claim flag. Connect accept, after the event-connection part: the connect version.
//
// Admission (server): reason 15 wrong server password; 3 the host was kicked lately; 14 the server
// is full; 17 banned. A request that arrives on an interface that is not a server game's is
// refused without a code.
#pragma once

#include "core/BasicTypes.h"
#include "core/Game.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/ControlObjectConnection.h"
#include "multiplayer/DataSendable.h"
#include "multiplayer/FileSender.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Rpc.h"
#include "net/RpcArgs.h"
#include "net/StringTable.h"
#include "net/Vector.h"

#include <ctime>
#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class GameSettings;
class ServerGame;

class GameConnection : public ControlObjectConnection, public DataSendable {
   typedef ControlObjectConnection Parent;

public:
   enum {
      ConnectVersion = 2,
      MaxPlayerNameLength = 32,
      MaxMessageTextLength = 255,  ///< an expanded server message
      MaxPeerTextShown = 127,      ///< peer texts on the error screen
      LostContactMs = 2000,
      AuthenticationRetryMs = 11000,   ///< the master was not sure: ask again after this
   };
   /// Admission reason codes (NetInterface's own codes are 0, 2, 5, 6 and 7).
   enum {
      ReasonKickedByAdmin = 3,
      ReasonFloodControl = 4,
      ReasonServerFull = 14,
      ReasonNeedServerPassword = 15,
      ReasonBanned = 17,
   };
   /// The server parameters of c2sSetParam.
   enum ServerParamKind : Wexor::U32 {
      ParamLevelChangePassword = 0,
      ParamAdminPassword = 1,
      ParamServerPassword = 2,
      ParamServerName = 3,
      ParamServerDescription = 4,
      ParamLevelFolder = 5,
      ParamSkipLevel = 6,
      ServerParamCount = 7,  ///< 7, which the wire admits, names no parameter
   };
   enum {
      UploadPartSize = 512,
      MaxUploadFileName = 127,
   };
   /// s2rCommandComplete's status of a level download.
   enum {
      DownloadDone = 0,
      DownloadNotStarted = 1,
      DownloadDisabled = 4,
   };
   enum {
      MaxWrongPasswords = 20,           ///< the next wrong one disconnects
      ReasonTooManyWrongPasswords = 6,  ///< "Too many wrong password"
   };
   /// The chat kinds of the flood check.
   enum ChatKind : Wexor::U32 {
      GlobalChat = 0,
      TeamChat = 1,
      PrivateChat = 2,
   };

   using StringTableEntry = Wexor::StringTableEntry;
   using StringPtr = Wexor::StringPtr;
   using ByteBufferPtr = Wexor::RefPtr<Wexor::ByteBuffer>;
   using ColorIndex = Wexor::RangedU32<0, 7>;
   using SoundIndex = Wexor::RangedU32<0, 48>;
   using LevelType = Wexor::RangedU32<0, 10>;
   using ParamKind = Wexor::RangedU32<0, 7>;
   using DeployKind = Wexor::RangedU32<0, 2>;
   using Status = Wexor::RangedU32<0, 5>;
   template <class T> using Vector = Wexor::Vector<T>;

   /// Server side: made by the class registry for a connect request.
   GameConnection();
   /// Client side: for the client game, with its local player record and its test settings
   /// (simulated lag and loss).
   explicit GameConnection(ClientGame *clientGame);
   ~GameConnection() override;

   // ---- connection-layer overrides ------------------------------------------------------------
   void onConnectFailed(Wexor::U32 reason, const char *text) override;
   void onConnectionEnded(Wexor::U32 reason, const char *text) override;
   void onConnected() override;
   void writeConnectRequest(Wexor::BitStream *stream) override;
   bool readConnectRequest(Wexor::BitStream *stream, Wexor::U32 &reason) override;
   void writeConnectAccept(Wexor::BitStream *stream) override;
   bool readConnectAccept(Wexor::BitStream *stream, Wexor::U32 &reason) override;
   void onGhostingEnded() override;

   // ---- the remote calls, in table order --------------------------------------------------------
   WEXOR_DECLARE_RPC(c2sSuspendGame, (bool suspend));
   WEXOR_DECLARE_RPC(s2cSuspendGame, (bool clockRuns));
   WEXOR_DECLARE_RPC(s2cUnsuspend, ());
   WEXOR_DECLARE_RPC(s2cPlayerSpawnDelayed, ());
   WEXOR_DECLARE_RPC(c2sPlayerSpawnUndelayed, ());
   WEXOR_DECLARE_RPC(c2sEngineerDeployObject, (DeployKind objectType));
   WEXOR_DECLARE_RPC(c2sSubmitPassword, (StringPtr digest));
   WEXOR_DECLARE_RPC(c2sSetAuthenticated, ());
   WEXOR_DECLARE_RPC(s2cSetAuthenticated, (StringTableEntry name, bool authenticated, Wexor::Int<32> badges));
   WEXOR_DECLARE_RPC(c2sSetParam, (StringPtr value, ParamKind kind));
   WEXOR_DECLARE_RPC(s2cSetIsAdmin, (bool granted));
   WEXOR_DECLARE_RPC(s2cSetIsLevelChanger, (bool granted, bool notify));
   WEXOR_DECLARE_RPC(s2cWrongPassword, ());
   WEXOR_DECLARE_RPC(s2cSetServerName, (StringTableEntry name));
   WEXOR_DECLARE_RPC(c2sRequestCommanderMap, ());
   WEXOR_DECLARE_RPC(c2sReleaseCommanderMap, ());
   WEXOR_DECLARE_RPC(c2sRequestLoadout, (Vector<Wexor::U8> loadout));
   WEXOR_DECLARE_RPC(s2cDisplayMessageESI,
                     (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e,
                      Vector<StringPtr> s, Vector<Wexor::S32> i));
   WEXOR_DECLARE_RPC(s2cDisplayMessageE,
                     (ColorIndex color, SoundIndex sound, StringTableEntry format, Vector<StringTableEntry> e));
   WEXOR_DECLARE_RPC(s2cTouchdownScored,
                     (Wexor::U32 sound, Wexor::S32 team, StringTableEntry format, Vector<StringTableEntry> e));
   WEXOR_DECLARE_RPC(s2cDisplayMessage, (ColorIndex color, SoundIndex sound, StringTableEntry message));
   WEXOR_DECLARE_RPC(s2cDisplayErrorMessage, (StringTableEntry message));
   WEXOR_DECLARE_RPC(s2cDisplayMessageBox,
                     (StringTableEntry title, StringTableEntry instruction, Vector<StringTableEntry> lines));
   WEXOR_DECLARE_RPC(s2cAddLevel, (StringTableEntry levelName, LevelType gameType));
   WEXOR_DECLARE_RPC(s2cRemoveLevel, (Wexor::S32 index));
   WEXOR_DECLARE_RPC(c2sRequestLevelChange, (Wexor::S32 index, bool relative));
   WEXOR_DECLARE_RPC(c2sRequestShutdown, (Wexor::U16 seconds, StringPtr reason));
   WEXOR_DECLARE_RPC(c2sRequestCancelShutdown, ());
   WEXOR_DECLARE_RPC(s2cInitiateShutdown,
                     (Wexor::U16 seconds, StringTableEntry name, StringPtr reason, bool originator));
   WEXOR_DECLARE_RPC(s2cCancelShutdown, ());
   WEXOR_DECLARE_RPC(s2cSetIsBusy, (StringTableEntry name, bool busy));
   WEXOR_DECLARE_RPC(c2sSetIsBusy, (bool busy));
   WEXOR_DECLARE_RPC(c2sSetServerAlertVolume, (Wexor::S8 volume));
   WEXOR_DECLARE_RPC(c2sRenameClient, (StringTableEntry newName));
   WEXOR_DECLARE_RPC(c2sRequestCurrentLevel, ());
   WEXOR_DECLARE_RPC(s2rSendableFlags, (Wexor::U8 flags));
   WEXOR_DECLARE_RPC(s2rSendDataParts, (Wexor::U8 part, ByteBufferPtr data));
   WEXOR_DECLARE_RPC(s2rVoiceChatEnable, (bool enabled));
   WEXOR_DECLARE_RPC(s2rSendLine, (StringPtr line));
   WEXOR_DECLARE_RPC(s2rCommandComplete, (Status status));

   // ---- the connection's own operations -------------------------------------------------------
   /// Maps the speed setting (-2 or less .. 2 or more) to a packet period and a bandwidth.
   void setConnectionSpeed(Wexor::S32 speed);
   /// The chat flood check (kind: ChatKind); false refuses the line (see the .cpp for the
   /// arithmetic).
   bool checkMessage(const char *text, Wexor::U32 kind) override;
   /// Muted by the flood control until the tick has run its counter down.
   bool isFloodMuted() const override { return mChatMute; }
   /// Asks the master server to confirm the player's name (server side).
   void requestAuthenticationVerification();
   /// The master was not sure yet (status 2): ask again in 11000 ms, one more attempt counted.
   void retryAuthenticationLater();
   Wexor::U32 getAuthenticationAttempts() const { return mAuthenticationAttempts; }
   /// The server tick: a retry that falls due asks the master again.
   void updateAuthenticationTimer(Wexor::U32 ms);
   /// s2cAddLevel ("", 9), then every level of the server game's list in order.
   void sendLevelList();
   /// Client: sends the level file in parts of 512 bytes (the last one shorter, marked 1; an empty
   /// one when the size is a multiple of 512). False when the file cannot be opened.
   bool uploadLevel(const std::string &path);

   // DataSendable: level downloads travel as s2rSendLine and s2rCommandComplete.
   void sendDataLine(const std::string &line) override { s2rSendLine(StringPtr(line)); }
   void sendDataComplete(Wexor::U32 status) override { s2rCommandComplete(Status(status)); }
   FileSender &getFileSender() override { return mFileSender; }

   /// Client: sends the salted digest of the password typed and waits for the answer.
   void submitPassword(const std::string &password);
   Wexor::U32 getWrongPasswordCount() const { return mWrongPasswordCount; }
   /// After a password was submitted: the answer about the player's rights is awaited, and it
   /// has arrived (the game menu rebuilds its items then).
   bool isWaitingForPermissionsReply() const { return mWaitingForPermissionsReply; }
   void setWaitingForPermissionsReply(bool waiting) { mWaitingForPermissionsReply = waiting; }
   bool gotPermissionsReply() const { return mGotPermissionsReply; }

   ClientInfo *getClientInfo() const override;
   void setClientInfo(ClientInfo *clientInfo);
   ClientGame *getClientGame() const { return mClientGame; }
   /// The game that owns this end is going away: the connection no longer calls it.
   void detachFromGame()
   {
      mClientGame = nullptr;
      mServerGame = nullptr;
   }
   ServerGame *getServerGame() const { return mServerGame; }
   /// The server's name as the client last received it.
   std::string getServerName() const { return mServerName.getString(); }
   void setServerName(const StringTableEntry &name) { mServerName = name; }
   StringTableEntry getRequestedName() const { return mClientNameNonUnique; }
   /// More than 2000 ms since the last packet arrived, when one ever did.
   bool lostContact() const override;

   // The message calls as the game rules send them.
   void sendDisplayMessageE(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const StringTableEntry &format,
                            const std::vector<StringTableEntry> &arguments) override;
   void sendDisplayMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const StringTableEntry &message) override;
   void sendDisplayErrorMessage(const StringTableEntry &message) override;
   void sendTouchdownScored(Wexor::U32 soundIndex, Wexor::S32 team, const StringTableEntry &format,
                            const std::vector<StringTableEntry> &arguments) override;

   // Vote state the server game keeps per connection.
   Wexor::U32 getVote() const { return mVote; }
   void setVote(Wexor::U32 vote) { mVote = vote; }
   Wexor::U32 getVoteRetryTime() const { return mVoteTime; }
   void setVoteRetryTime(Wexor::U32 ms) { mVoteTime = ms; }
   void decreaseVoteRetryTime(Wexor::U32 ms) { mVoteTime = mVoteTime > ms ? mVoteTime - ms : 0; }

   /// The server tick lowers the flood counters; reaching 0 lifts a mute (and applies a busy
   /// flag held back by the status counter).
   void decreaseChatCounter(Wexor::U32 ms);
   /// Renames and busy changes are limited as chat lines are, on a counter of their own (they
   /// never mute the player's chat): false while that counter holds them back.
   bool checkStatusChange();
   Wexor::U32 getChatCounter() const { return mChatTimer; }

   /// The levels the server announced (client side: name and game-type number only).
   const std::vector<LevelInfo> &getLevelInfos() const { return mLevelInfos; }
   Wexor::U8 getSendableFlags() const { return mSendableFlags; }
   Wexor::U8 getPeerConnectVersion() const { return mConnectionVersion; }

   /// The player name cleaned as a connect request cleans it: its first 32 characters, blanks at
   /// both ends dropped, every other character below 32 or above 126 and every double quote
   /// replaced by "X".
   static std::string cleanName(const std::string &name);
   /// "%e" and a digit take the interned texts of e, "%s" and a digit the texts of s, "%i" and a
   /// digit the numbers of i; a missing argument gives nothing; any other "%" is copied. Stops at
   /// 255 characters.
   static std::string expandMessage(const char *format, const std::vector<StringTableEntry> &e,
                                    const std::vector<StringPtr> &s, const std::vector<Wexor::S32> &i);
   /// The same with the e list only: "%e" and a digit is replaced, any other "%" copied.
   static std::string expandMessage(const char *format, const std::vector<StringTableEntry> &e);

   /// The address text of the log lines: "Local Connection" for the in-process pair.
   std::string getAddressForLog() const;

   WEXOR_DECLARE_CLASS(GameConnection)

private:
   void initialize();
   /// Server: logs a refused join ("ADDRESS - client "NAME" refused: WHY", also in the server log)
   /// and gives the reason code; false, for readConnectRequest to return. WHY, when given,
   /// replaces the text the code stands for.
   bool refuseJoin(const std::string &name, Wexor::U32 code, Wexor::U32 &reason, const char *why = nullptr);
   /// Server: an admin's c2sSetParam (see the .cpp for each kind).
   void setServerParameter(const std::string &value, Wexor::U32 kind);
   void changeLevelFolder(const std::string &value);
   /// Server: the whole uploaded level has arrived.
   void processUploadedLevel();
   /// Appends a piece to the transfer buffer unless it already holds the most a level may have.
   void collectTransferPiece(const char *data, size_t size);
   /// The client game's message for a received server message.
   void displayReceivedMessage(Wexor::U32 color, Wexor::U32 sound, const std::string &text);
   /// Both expansions; without s and i lists only "%e" places are replaced.
   static std::string expand(const char *format, const std::vector<StringTableEntry> &e,
                             const std::vector<StringPtr> *s, const std::vector<Wexor::S32> *i);
   /// The server game's human player count (robots excluded).
   Wexor::S32 serverHumanCount() const;

   std::time_t mJoinTime = 0;
   bool mAcheivedConnection = false;
   std::string mLastEnteredPassword;
   Wexor::RefPtr<ClientInfo> mClientInfo;
   ClientGame *mClientGame = nullptr;
   ServerGame *mServerGame = nullptr;
   bool mWaitingForPermissionsReply = false;
   bool mGotPermissionsReply = false;
   StringTableEntry mClientNameNonUnique;
   StringTableEntry mServerName;
   GameSettings *mSettings = nullptr;
   Wexor::U32 mVote = 0;
   Wexor::U32 mVoteTime = 0;
   Wexor::U32 mChatTimer = 0;
   bool mChatMute = false;
   std::string mChatLastMessage;
   Wexor::U32 mChatLastKind = 0;
   Wexor::U32 mStatusTimer = 0;
   bool mStatusMute = false;
   Wexor::S32 mHeldBusy = -1;  ///< a busy flag held back by the status counter (0 or 1), or -1
   /// Tells every player of the sender's busy flag and sets it.
   void applyBusy(bool busy);
   Wexor::U32 mWrongPasswordCount = 0;
   bool mJoinRefused = false;
   Wexor::U32 mAuthenticationRetryTime = 0;   ///< ms to the next request to the master; 0: none due
   Wexor::U32 mAuthenticationAttempts = 0;
   std::vector<LevelInfo> mLevelInfos;
   Wexor::U8 mSendableFlags = 0;
   /// A level download (client) or upload (server) being collected.
   bool mHasTransferBuffer = false;
   std::string mTransferBuffer;
   FileSender mFileSender;
   Wexor::U8 mConnectionVersion = 0;
};

}  // namespace Orv
