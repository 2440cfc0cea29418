// The game-connection base: the part of the player's connection that the object bases use. The
// real GameConnection (multiplayer/, through its move-carrying base ControlObjectConnection)
// derives from it. It knows the game of the interface it runs on, speaks the game group's classes,
// holds the object its player controls, and keeps the reference point of the compressed point
// form that ghost updates use for positions near the player's object.
#pragma once

#include "core/Timer.h"
#include "core/geom/Point.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"
#include "net/Object.h"
#include "net/StringTable.h"

#include <vector>

namespace Orv {

class ClientRecord;
class Game;
class GameObject;

class GameConnectionBase : public Wexor::GhostConnection {
public:
   GameConnectionBase();
   ~GameConnectionBase() override;

   /// The game of the interface the connection runs on (none without a game interface).
   Game *getGame() const;

   /// Game connections speak the game group's classes.
   Wexor::U32 getNetClassGroup() const override;
   bool isGameConnection() const override { return true; }
   /// The connection as a game connection, or none (a plain ghost connection, or none given).
   static GameConnectionBase *of(Wexor::GhostConnection *connection)
   {
      return connection && connection->isGameConnection() ? static_cast<GameConnectionBase *>(connection) : nullptr;
   }

   // ---- the controlled object -----------------------------------------------------------------
   /// The object this connection's player controls (none until one is set).
   GameObject *getControlObject() const;
   /// Clears the old object's controlling connection, stores the new object and, when it is not
   /// none, makes this connection its controlling connection.
   void setControlObject(GameObject *object);
   /// The update priorities weigh distance to the player's ship (the scope object is the game
   /// type, which has no position); with no ship, the scope object.
   Wexor::NetObject *getPriorityObject() const override;

   // ---- compressed points ---------------------------------------------------------------------
   /// The reference point and whether positions of the packet being written or read are coded
   /// relative to it. The connection that carries moves sets both for each packet, the same way
   /// on both sides.
   void setCompressionReference(const Point &reference, bool valid);
   const Point &getCompressionReference() const { return mCompressionReference; }
   bool isCompressionReferenceValid() const { return mCompressionReferenceValid; }

   /// With a valid reference: flag 1, dx ranged 0..1500 and dy ranged 0..1200 (dx = floor(x -
   /// reference x + 750 + 0.5), likewise dy with 600) when the point is that near, else flag 0
   /// and two raw floats. Without a valid reference: two raw floats, no flag.
   void writeCompressedPoint(const Point &p, Wexor::BitStream *stream) const;
   /// The reverse; a point that is not finite marks the stream bad and reads as (0, 0).
   void readCompressedPoint(Point &p, Wexor::BitStream *stream) const;

   // ---- the player and what the game rules keep per connection ------------------------------
   /// The record of the player on this connection (GameConnection::getClientInfo); none until
   /// there is one.
   virtual ClientRecord *getClientInfo() const { return nullptr; }

   /// The player opened the commander's map (c2sRequestCommanderMap / c2sReleaseCommanderMap).
   bool isInCommanderMap() const { return mInCommanderMap; }
   void setInCommanderMap(bool on) { mInCommanderMap = on; }
   /// The player asked for scoreboard updates (GameType::c2sRequestScoreboardUpdates).
   bool wantsScoreboardUpdates() const { return mWantsScoreboardUpdates; }
   void setWantsScoreboardUpdates(bool on) { mWantsScoreboardUpdates = on; }
   /// The client finished the game type's join sequence of this ghosting sequence
   /// (GameType::c2sSyncMessagesComplete); until then only the game type and the always-in-scope
   /// objects are in its scope.
   bool isJoinSyncComplete() const { return mJoinSyncComplete; }
   void setJoinSyncComplete(bool on) { mJoinSyncComplete = on; }
   /// Runs after a team change; while it runs the player may not change teams again.
   Timer &getTeamSwitchTimer() { return mTeamSwitchTimer; }
   /// Team changes of the player (statistics).
   Wexor::U16 getTeamChangeCount() const { return mTeamChangeCount; }
   void incrementTeamChangeCount() { mTeamChangeCount++; }
   /// At each level's start: the statistics count the team changes of one game.
   void resetTeamChangeCount() { mTeamChangeCount = 0; }

   /// Milliseconds since the player's last active move: the move processing resets it, the game
   /// type's tick adds to it.
   Wexor::U32 getIdleTime() const { return mIdleTime; }
   void setIdleTime(Wexor::U32 ms) { mIdleTime = ms; }
   void addToIdleTime(Wexor::U32 ms);
   /// Set by an active move; level cycling clears it.
   bool hasBeenActive() const { return mActivity; }
   void setActivity(bool active) { mActivity = active; }

   /// Muted by an administrator (GameType::c2sGlobalMutePlayer): no chat and no voice. Kept apart
   /// from the flood mute, which the server's tick lifts.
   bool isAdminMuted() const { return mAdminMuted; }
   void setAdminMuted(bool on) { mAdminMuted = on; }
   /// Muted by the chat flood control (GameConnection's own flag); the base is never flooded.
   virtual bool isFloodMuted() const { return false; }
   /// Either mute.
   bool isChatMuted() const { return mAdminMuted || isFloodMuted(); }
   /// The chat flood check (GameConnection::checkMessage; kind 0 global, 1 team, 2 private):
   /// false refuses the line. The game type checks the administrator's mute itself. The base
   /// accepts everything.
   virtual bool checkMessage(const char *text, Wexor::U32 kind)
   {
      (void)text, (void)kind;
      return true;
   }
   /// Voice reaches this player only while set (s2rVoiceChatEnable).
   bool isVoiceChatEnabled() const { return mVoiceChatEnabled; }
   void setVoiceChatEnabled(bool on) { mVoiceChatEnabled = on; }
   /// More than 2000 ms since the last packet from the peer, and some packet ever came
   /// (GameConnection::lostContact). The base never loses contact.
   virtual bool lostContact() const { return false; }

   // ---- the game connection's message calls that the game rules send ---------------------------
   // The real connection sends its remote calls of these names (GameConnection::s2cDisplayMessageE,
   // s2cDisplayMessage, s2cDisplayErrorMessage); the base sends nothing. Colour and sound are the
   // indices of the calls (colour 0..7, sound 0..48).
   /// GameConnection::s2cDisplayMessageE: a format whose %e0..%e9 the client replaces.
   virtual void sendDisplayMessageE(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                                    const std::vector<Wexor::StringTableEntry> &arguments)
   {
      (void)colorIndex, (void)soundIndex, (void)format, (void)arguments;
   }
   /// GameConnection::s2cDisplayMessage.
   virtual void sendDisplayMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &message)
   {
      (void)colorIndex, (void)soundIndex, (void)message;
   }
   /// GameConnection::s2cDisplayErrorMessage.
   virtual void sendDisplayErrorMessage(const Wexor::StringTableEntry &message) { (void)message; }
   /// GameConnection::s2cTouchdownScored: a team scored a touchdown (Retrieve, Zone Control): the
   /// client shows the format with its %e0..%e9 replaced in colour 6 with the sound, then tells its
   /// game type (GameType::onTouchdown with the team).
   virtual void sendTouchdownScored(Wexor::U32 soundIndex, Wexor::S32 team, const Wexor::StringTableEntry &format,
                                    const std::vector<Wexor::StringTableEntry> &arguments)
   {
      (void)soundIndex, (void)team, (void)format, (void)arguments;
   }

private:
   Wexor::SafePtr<GameObject> mControlObject;
   Point mCompressionReference;
   bool mCompressionReferenceValid = false;
   bool mInCommanderMap = false;
   bool mWantsScoreboardUpdates = false;
   bool mJoinSyncComplete = false;
   Timer mTeamSwitchTimer;
   Wexor::U16 mTeamChangeCount = 0;
   Wexor::U32 mIdleTime = 0;
   bool mActivity = false;
   bool mAdminMuted = false;
   bool mVoiceChatEnabled = true;
};

/// The compressed point form of the connection when it is a game connection, else the form
/// without a reference (two raw floats); a null connection counts as no game connection.
void writeCompressedPoint(Wexor::GhostConnection *connection, const Point &p, Wexor::BitStream *stream);
void readCompressedPoint(Wexor::GhostConnection *connection, Point &p, Wexor::BitStream *stream);

}  // namespace Orv
