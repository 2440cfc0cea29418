// The rules of the running level. The base class is the free-for-all game "Vexmatch"; the
// variants derive from it and override its virtual operations. Exactly one game type exists per
// level: the server creates it from the level's game-type line, it is ghosted to every client
// (always first: its update priority is the largest float), and both sides run it. The server
// scores, spawns, balances teams, decides each client's scope, keeps the clock and answers the
// clients' remote calls; the client keeps the clock, scores and players it is told of.
//
// The operations are spread over files by subject: GameType.cpp (level line, clock, tick, names,
// the rules listing), GameTypeScoring.cpp (scores, kills, game over), GameTypeSpawning.cpp
// (joining, spawning, loadouts, teams, scope), GameTypeJoin.cpp (the remote-call catalogue, the
// join sequence and the state sent to clients), GameTypeChat.cpp (chat, voice, player requests),
// GameTypeAdmin.cpp (level-changer and administrator commands).
#pragma once

#include "core/GameConnectionBase.h"
#include "core/GameRules.h"
#include "core/ObjectTypes.h"
#include "core/ScoringEvent.h"
#include "core/Timer.h"
#include "core/geom/Rect.h"
#include "gametypes/GameTimer.h"
#include "gametypes/HudModel.h"
#include "objects/walls/Barrier.h"
#include "net/ByteBuffer.h"
#include "net/NetObject.h"
#include "net/Rpc.h"
#include "net/RpcArgs.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class ClientRecord;
class GameConnectionBase;
class ItemSpawn;
class Ship;

/// The game-type numbers (script constants VexmatchGame ... CoreGame).
enum class GameTypeId : Wexor::S32 {
   VexmatchGame = 0,
   CTFGame = 1,
   HTFGame = 2,
   NexusGame = 3,
   RabbitGame = 4,
   RetrieveGame = 5,
   SoccerGame = 6,
   ZoneControlGame = 7,
   CoreGame = 8,
};

/// One line of the in-game menu that the game type adds (the menu builds its item from it).
struct GameMenuLine {
   std::string text;
   std::string keys;   ///< shortcut keys, in order
   bool active = true; ///< an inactive line is shown but cannot be chosen
};

/// One item of the level editor's game-parameter menu, as the game type describes it; the editor
/// builds the menu item from it and hands the edited value back (GameType::saveParameterMenuItem).
struct GameParameterItem {
   enum class Kind {
      TextEntry,     ///< text; maxLength characters
      TimeCounter,   ///< seconds, 0..5940 in steps of `step`, 0 shown as zeroText
      /// the same, with the value shown as whole seconds
      TimeCounterSeconds,
      Counter,       ///< integer in minValue..maxValue in steps of `step`
      YesNo,         ///< value 0 or 1
   };
   Kind kind = Kind::TextEntry;
   std::string key;
   std::string label;
   std::string helpText;
   std::string text;      ///< text entry: the value
   Wexor::S32 value = 0;  ///< counters and yes/no: the value
   Wexor::S32 minValue = 0;
   Wexor::S32 maxValue = 0;
   Wexor::S32 step = 1;
   Wexor::U32 maxLength = 0;
   std::string units;      ///< counter: the units text
   std::string zeroText;   ///< counters: what is shown at the minimum (time counter: at zero)
   std::string emptyText;  ///< text entry: what is shown while empty
};

class GameType : public GameRules {
   typedef GameRules Parent;

public:
   enum {
      DefaultWinningScore = 8,
      DefaultGameTimeMs = 600000,
      MaxPing = 999,
      RespawnDelayMs = 1500,
      IdleSpawnLimitMs = 20000,
      LevelSwitchDelayMs = 5000,
      TeamSwitchLockoutMs = 60000,
      SyncPeriodMs = 30000,
      ItemStatusCacheSize = 1024,
      MaxRobots = 256,
      MaxRobotArguments = 128,
      MaxVoiceBytes = 1024,
      RequestRepeatIntervalMs = 100,
   };
   /// "not used by this game type" in the score table.
   static constexpr Wexor::S32 NotUsed = -99999;

   explicit GameType(Wexor::S32 winningScore = DefaultWinningScore);
   ~GameType() override;
   GameType *asGameType() override { return this; }

   // ---- NetObject -----------------------------------------------------------------------------
   /// Client: joins the client game of the connection.
   bool onGhostCreated(Wexor::GhostConnection *connection) override;
   /// Server: the join sequence for the connection.
   void onGhostConfirmed(Wexor::GhostConnection *connection) override;
   /// Always the largest float: the game type goes before every other ghost.
   Wexor::F32 computeUpdatePriority(Wexor::NetObject *scopeObject, Wexor::U32 updateMask, Wexor::S32 updateSkips) override;
   /// The connection's scope query (the game type is every player connection's scope object).
   void findObjectsInScope(Wexor::GhostConnection *connection) override;

   // ---- clock ---------------------------------------------------------------------------------
   virtual void setTimeRemaining(Wexor::U32 ms);
   virtual void setGameTimer(Wexor::U32 ms, bool isUnlimited, Wexor::S32 clockOffset);
   virtual void setTimeRemainingKeepTotal(Wexor::U32 ms, bool isUnlimited);
   /// The clock's update; true exactly when it ran out now and is not unlimited.
   bool advanceGameTimer(Wexor::U32 deltaMs);
   const GameTimer &getGameTimer() const { return mGameTimer; }
   GameTimer &getGameTimer() { return mGameTimer; }
   Wexor::U32 getRemainingGameTimeInMs() const { return mGameTimer.getCurrent(); }
   bool isTimeUnlimited() const { return mGameTimer.isUnlimited(); }

   // ---- names and kinds -----------------------------------------------------------------------
   virtual GameTypeId getGameTypeId() const;
   virtual const char *getShortName() const;
   virtual const char *getInstructionString() const;
   bool isTeamGame() const override;
   virtual bool allowsTeamPlay() const;
   virtual bool allowsIndividualPlay() const;
   virtual bool teamHasFlag(Wexor::S32 team) const;
   virtual bool isFlagGame() const;
   bool flagsHaveTeams() const override;
   virtual Wexor::S32 getFlagCount() const;
   virtual bool isCarryingItems(Ship *ship);
   bool allowsFiring(ItemCarrier *ship) override;
   bool allowsModuleUse(ItemCarrier *ship) override;
   virtual bool appliesLoadoutOnRespawn() const;
   virtual Wexor::S32 getHudBottomMargin() const;
   virtual Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data);

   /// The long name of a game-type number ("" for any other number).
   static Wexor::StringTableEntry getLongName(GameTypeId id);
   std::string getGameTypeName() const;
   /// The display text of a scoring event ("Unknown event!" for any other value).
   static const char *getScoringEventName(ScoringEvent event);
   /// The class name of the game-type list equal to the name, else "GameType".
   static const char *validateGameType(const char *name);
   /// The game-type class names in the rules listing's order.
   static const std::vector<const char *> &getGameTypeClassNames();

   /// The `rules` listing: the weapon table and every game type's events and points.
   static void printRules(std::FILE *out);

   // ---- level line, specials, editor ----------------------------------------------------------
   void addToGame(Game *game, GridDatabase *database) override;
   bool processLevelArgs(Wexor::S32 argc, const char **argv) override;
   std::string toLevelLine() const override;
   virtual std::vector<std::string> getGameParameterKeys() const;
   /// The editor item of a key; false for a key it does not know.
   virtual bool makeParameterMenuItem(const std::string &key, GameParameterItem &item) const;
   /// Stores the edited value of the item; false for a key it does not know.
   virtual bool saveParameterMenuItem(const GameParameterItem &item, const std::string &key);
   bool processSpecialsWord(const char *word) override;
   std::string specialsToLevelLine() const override;
   /// seconds x 1000 (truncated; 0 = unlimited), held to what the clock keeps apart from its
   /// unlimited value.
   void setGameTime(Wexor::F32 seconds) override;

   bool isEngineerEnabled() const { return mEngineerEnabled; }
   bool isEngineerUnrestricted() const override { return mEngineerUnrestricted; }
   bool areBotsAllowed() const { return mBotsAllowed; }
   Wexor::S32 getWinningScore() const { return mWinningScore; }
   void setWinningScore(Wexor::S32 score) { mWinningScore = score; }

   // ---- the tick ------------------------------------------------------------------------------
   virtual void idle(IdleCallPath path, Wexor::U32 deltaMs);
   /// The server's rules tick (idle path 0).
   void serverIdle(Wexor::U32 deltaMs);
   Wexor::U32 getTotalPlayTime() const { return mTotalPlayTime; }

   // ---- scoring and the end of the game (GameTypeScoring.cpp) ---------------------------------
   virtual void onGameOver();
   bool canDamageObject(GameObject *damager, GameObject *victim) override;
   /// Client: asks the server to send the item's state again (c2sResendItemStatus).
   void requestItemStatus(Wexor::U16 itemId) override;
   /// A carried item was dropped; base nothing.
   void itemDropped(ItemCarrier *carrier, MoveItem *item) override;
   void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager) override;
   void updateScore(ClientRecord *player, Wexor::S32 team, ScoringEvent event, Wexor::S32 data = 0);
   void updateScoreForPlayer(ClientRecord *player, ScoringEvent event) override;
   void updateScoreForShip(Ship *ship, ScoringEvent event, Wexor::S32 data = 0);
   void updateLeadingTeam();
   void updateLeadingPlayers();
   /// Server: ends the game once. The players who never moved during it are sent home at the
   /// game type's next server tick: the game ends from inside walks over the players and the
   /// objects (a kill, a vote, a flag scored), which a player's leaving would change under them.
   void endGame();
   /// Sends home the idle players endGame chose (serverIdle calls it first).
   void sendIdlersHome();
   /// The finished game's statistics: the hosted game builds and sends the record
   /// (ServerGameHost::saveGameStats).
   virtual void saveGameStats();
   /// The player records of the team (of every team when the game is not a team game), highest
   /// score first (the in-game scoreboard).
   void getSortedPlayerScores(Wexor::S32 team, std::vector<ClientRecord *> &players) const;
   void broadcastMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &format,
                         const std::vector<Wexor::StringTableEntry> &arguments) override;
   /// A message without arguments to every human player (GameConnection::s2cDisplayMessage).
   void broadcastMessage(Wexor::U32 colorIndex, Wexor::U32 soundIndex, const Wexor::StringTableEntry &message);
   void announceTie();

   bool isGameOver() const { return mGameOver; }
   /// Client: why the walls the server sent cannot be played (too many or too complex to unite),
   /// or "".
   const std::string &getWallRefusal() const { return mWallRefusal; }
   bool isNotPlaying() const { return mNotPlaying; }
   Wexor::S32 getLeadingTeam() const { return mLeadingTeam; }
   Wexor::S32 getLeadingTeamScore() const { return mLeadingTeamScore; }
   Wexor::S32 getLeadingPlayer() const { return mLeadingPlayer; }
   Wexor::S32 getLeadingPlayerScore() const { return mLeadingPlayerScore; }
   Wexor::S32 getSecondLeadingPlayer() const { return mSecondLeadingPlayer; }
   Wexor::S32 getSecondLeadingPlayerScore() const { return mSecondLeadingPlayerScore; }
   Wexor::S32 getDigitsNeeded() const { return mDigitsNeeded; }

   // ---- players, spawning, loadouts, teams, scope (GameTypeSpawning.cpp) ----------------------
   void addClient(ClientRecord *player);
   void removeClient(ClientRecord *player);
   void renameClient(ClientRecord *player, const Wexor::StringTableEntry &newName);
   virtual bool spawnShip(ClientRecord *player);
   virtual void spawnRobot(Ship *robot);
   Point getSpawnPoint(Wexor::S32 team);
   virtual void switchClientTeam(ClientRecord *player, Wexor::S32 team);
   std::string validateLoadout(const std::vector<Wexor::U8> &loadout) const override;
   void applyLoadout(const std::vector<Wexor::U8> &loadout, ClientRecord *player, bool silent) override;
   void applyLoadoutIfInZone(ClientRecord *player, const std::vector<Wexor::U8> &loadout);
   bool ensureTeamExists();
   void onLevelLoaded();
   void addSpyBug(GameObject *spyBug) override;
   void rebuildSpyBugList() override;
   void addItemOfInterest(GameObject *object);
   void refreshItemsOfInterest();
   /// The team bits of an item of interest (0 for an object that is not one).
   Wexor::U32 getItemOfInterestTeamMask(GameObject *object) const;
   virtual void scopeAroundObject(GameObject *object, ClientRecord *player);
   virtual Color getTeamColor(Wexor::S32 team) const;
   void setShowAllBots(bool show) { mShowAllBots = show; }
   bool isShowingAllBots() const { return mShowAllBots; }
   bool levelHasLoadoutZone() const { return mLevelHasLoadoutZone; }

   // ---- walls and item spawns ------------------------------------------------------------------
   /// A wall of the level (server): kept for joining clients, and its barriers built in the game.
   void addWallRecord(const WallRec &wall);
   const std::vector<WallRec> &getWallRecords() const { return mWallRecords; }
   /// An asteroid or circle spawn of the level (server): it makes its items every period.
   void addItemSpawn(const std::shared_ptr<ItemSpawn> &spawn);
   const std::vector<std::shared_ptr<ItemSpawn>> &getItemSpawns() const { return mItemSpawns; }

   // ---- remote calls: the catalogue (GameTypeJoin.cpp, GameTypeChat.cpp, GameTypeAdmin.cpp) ---
   // In slot order; s2c calls run on every client's ghost, c2s calls on the server's game type.
   WEXOR_DECLARE_RPC(s2cSetLevelInfo,
                     (Wexor::StringTableEntry levelName, Wexor::StringTableEntry levelDesc, Wexor::S32 teamScoreLimit,
                      Wexor::StringTableEntry levelCreds, Wexor::S32 objectCount, Wexor::F32 lx, Wexor::F32 ly,
                      Wexor::F32 ux, Wexor::F32 uy, bool levelHasLoadoutZone, bool engineerEnabled,
                      bool engineerAbuseEnabled));
   WEXOR_DECLARE_RPC(s2cAddWalls, (Wexor::Vector<Wexor::F32> barrier, Wexor::F32 width, bool solid));
   WEXOR_DECLARE_RPC(s2cAddTeam, (Wexor::StringTableEntry teamName, Wexor::F32 r, Wexor::F32 g, Wexor::F32 b,
                                  Wexor::U32 score, bool firstTeam));
   WEXOR_DECLARE_RPC(s2cAddClient, (Wexor::StringTableEntry clientName, bool isAuthenticated, Wexor::Int<32> badges,
                                    bool isLocalClient, bool isAdmin, bool isRobot, bool isSpawnDelayed, bool isBusy,
                                    bool playAlert));
   WEXOR_DECLARE_RPC(s2cClientJoinedTeam, (Wexor::StringTableEntry clientName, Wexor::RangedU32<0, 9> teamIndex));
   WEXOR_DECLARE_RPC(s2cClientBecameAdmin, (Wexor::StringTableEntry clientName));
   WEXOR_DECLARE_RPC(s2cClientBecameLevelChanger, (Wexor::StringTableEntry clientName));
   WEXOR_DECLARE_RPC(s2cSyncMessagesComplete, (Wexor::U32 sequence));
   WEXOR_DECLARE_RPC(c2sSyncMessagesComplete, (Wexor::U32 sequence));
   WEXOR_DECLARE_RPC(s2cSetGameOver, (bool gameOver));
   WEXOR_DECLARE_RPC(s2cSyncTimeRemaining, (Wexor::U32 timeLeftInMs));
   WEXOR_DECLARE_RPC(s2cSetNewTimeRemaining, (Wexor::U32 timeLeftInMs, bool isUnlimited, Wexor::S32 clockOffset));
   WEXOR_DECLARE_RPC(s2cChangeScoreToWin, (Wexor::U32 winningScore, Wexor::StringTableEntry changer));
   WEXOR_DECLARE_RPC(s2cCanSwitchTeams, (bool allowed));
   WEXOR_DECLARE_RPC(s2cRenameClient, (Wexor::StringTableEntry oldName, Wexor::StringTableEntry newName));
   WEXOR_DECLARE_RPC(s2cRemoveClient, (Wexor::StringTableEntry clientName));
   WEXOR_DECLARE_RPC(s2cAchievementMessage, (Wexor::U32 achievement, Wexor::StringTableEntry clientName));
   WEXOR_DECLARE_RPC(s2cSetTeamScore, (Wexor::RangedU32<0, 9> teamIndex, Wexor::U32 score));
   WEXOR_DECLARE_RPC(s2cSetPlayerScore, (Wexor::U16 index, Wexor::S32 score));
   WEXOR_DECLARE_RPC(c2sRequestScoreboardUpdates, (bool wantUpdates));
   WEXOR_DECLARE_RPC(s2cScoreboardUpdate,
                     (Wexor::Vector<Wexor::RangedU32<0, MaxPing>> pingTimes, Wexor::Vector<Wexor::SignedInt<24>> scores,
                      Wexor::Vector<Wexor::SignedFloat<8>> ratings));
   WEXOR_DECLARE_RPC(c2sChooseNextWeapon, ());
   WEXOR_DECLARE_RPC(c2sChoosePrevWeapon, ());
   WEXOR_DECLARE_RPC(c2sSelectWeapon, (Wexor::RangedU32<0, 3> index));
   WEXOR_DECLARE_RPC(c2sDropItem, ());
   WEXOR_DECLARE_RPC(c2sResendItemStatus, (Wexor::U16 itemId));
   WEXOR_DECLARE_RPC(c2sAddTime, (Wexor::U32 time));
   WEXOR_DECLARE_RPC(c2sChangeTeams, (Wexor::S32 team));
   WEXOR_DECLARE_RPC(c2sSendChatPM, (Wexor::StringTableEntry toName, Wexor::StringPtr message));
   WEXOR_DECLARE_RPC(c2sSendChat, (bool global, Wexor::StringPtr message));
   WEXOR_DECLARE_RPC(c2sSendChatSTE, (bool global, Wexor::StringTableEntry message));
   WEXOR_DECLARE_RPC(c2sSendCommand, (Wexor::StringTableEntry cmd, Wexor::Vector<Wexor::StringPtr> args));
   WEXOR_DECLARE_RPC(s2cDisplayChatPM,
                     (Wexor::StringTableEntry fromName, Wexor::StringTableEntry toName, Wexor::StringPtr message));
   WEXOR_DECLARE_RPC(s2cDisplayChatMessage, (bool global, Wexor::StringTableEntry clientName, Wexor::StringPtr message));
   WEXOR_DECLARE_RPC(s2cDisplayChatMessageSTE,
                     (bool global, Wexor::StringTableEntry clientName, Wexor::StringTableEntry message));
   WEXOR_DECLARE_RPC(s2cKillMessage, (Wexor::StringTableEntry victim, Wexor::StringTableEntry killer,
                                      Wexor::StringTableEntry killerDescr));
   WEXOR_DECLARE_RPC(c2sVoiceChat, (bool echo, Wexor::RefPtr<Wexor::ByteBuffer> compressedVoice));
   WEXOR_DECLARE_RPC(s2cVoiceChat, (Wexor::StringTableEntry client, Wexor::RefPtr<Wexor::ByteBuffer> compressedVoice));
   WEXOR_DECLARE_RPC(c2sSetTime, (Wexor::U32 time));
   WEXOR_DECLARE_RPC(c2sSetWinningScore, (Wexor::U32 score));
   WEXOR_DECLARE_RPC(c2sResetScore, ());
   WEXOR_DECLARE_RPC(c2sAddBot, (Wexor::Vector<Wexor::StringTableEntry> args));
   WEXOR_DECLARE_RPC(c2sAddBots, (Wexor::U32 count, Wexor::Vector<Wexor::StringTableEntry> args));
   WEXOR_DECLARE_RPC(c2sKickBot, ());
   WEXOR_DECLARE_RPC(c2sKickBots, ());
   WEXOR_DECLARE_RPC(c2sShowBots, ());
   WEXOR_DECLARE_RPC(c2sSetMaxBots, (Wexor::S32 count));
   WEXOR_DECLARE_RPC(c2sBanPlayer, (Wexor::StringTableEntry playerName, Wexor::U32 duration));
   WEXOR_DECLARE_RPC(c2sBanIp, (Wexor::StringTableEntry ipAddressString, Wexor::U32 duration));
   WEXOR_DECLARE_RPC(c2sRenamePlayer, (Wexor::StringTableEntry playerName, Wexor::StringTableEntry newName));
   WEXOR_DECLARE_RPC(c2sGlobalMutePlayer, (Wexor::StringTableEntry playerName));
   WEXOR_DECLARE_RPC(c2sTriggerTeamChange, (Wexor::StringTableEntry playerName, Wexor::S32 teamIndex));
   WEXOR_DECLARE_RPC(c2sKickPlayer, (Wexor::StringTableEntry playerName));
   WEXOR_DECLARE_RPC(s2cSetIsSpawnDelayed, (Wexor::StringTableEntry name, bool isDelayed));

   /// The number of remote calls of the base game type.
   static constexpr Wexor::S32 RemoteCallCount = 54;

   // ---- server senders of the state ----------------------------------------------------------
   /// s2cSetNewTimeRemaining (remaining, unlimited, offset) to every client.
   void sendTimeToClients();
   /// s2cScoreboardUpdate to the player's connection only.
   void sendScoreboardUpdate(ClientRecord *player);
   /// Chat in a player's name made by the server itself (robot chat from scripts).
   void broadcastChatMessage(bool global, const Wexor::StringTableEntry &senderName, const Wexor::StringPtr &message);

   // ---- client side ---------------------------------------------------------------------------
   /// The client's wish to see the scoreboard changed.
   bool canSwitchTeams() const { return mCanSwitchTeams; }
   const Rect &getWorldExtents() const { return mWorldExtents; }
   Wexor::S32 getExpectedObjectCount() const { return mExpectedObjectCount; }
   /// Client: the zone-flash timer's fraction left (goal zones and the Nexus glow by it) and the
   /// team whose zones glow (-1: every zone); a touchdown or returned flags restart the timer.
   Wexor::F32 getZoneFlashFraction() const override { return mZoneFlashTimer.getFraction(); }
   Wexor::S32 getGlowingZoneTeam() const override { return mZoneFlashTeam; }
   void restartZoneFlashTimer() { mZoneFlashTimer.reset(mZoneFlashTimer.getPeriod()); }
   /// Client HUD: the game type's own markers (objective arrows, its timers), drawn on the game's
   /// canvas in canvas units after the view; the in-game screen calls it each frame.
   virtual void renderHudOverlay();
   /// Client HUD: what the in-game screen's HUD layer shows of this game type this frame.
   virtual HudModel getHudModel() const;
   void renderObjectiveArrow(GameObject *target, const Color &color, Wexor::F32 alphaMod = 1.0f);
   void renderObjectiveArrowToPoint(const Point &point, const Color &color, Wexor::F32 alphaMod = 1.0f);
   /// The in-game menu's team-switch lines: none unless a team game of more than one team is being
   /// played over a connection; "SWITCH TEAMS" (keys S, T) while the server allows a change (or
   /// the local player is an administrator), else two inactive lines saying to wait.
   std::vector<GameMenuLine> addSwitchTeamsMenuItem() const;
   /// "SWITCH TEAMS" chosen: the team menu with more than two teams, else a request for the other
   /// team, and back to the game.
   void switchTeamsChosen();
   /// The in-game menu's "CHANGE A PLAYER'S TEAM" line (key C) in a team game of more than one
   /// team; none otherwise.
   std::vector<GameMenuLine> addChangePlayerTeamMenuItem() const;
   /// "CHANGE A PLAYER'S TEAM" chosen: the player menu in its change-team mode.
   void changePlayerTeamChosen();
   /// Variants: a team touched down (client); base nothing.
   virtual void onTouchdown(Wexor::S32 team);

   // ---- administration (GameTypeAdmin.cpp) ---------------------------------------------------
   void setTimeCommand(Wexor::U32 ms, bool isUnlimited, bool force, Wexor::U32 voteType);
   void addBot(const std::vector<std::string> &args);
   void processServerCommand(const Wexor::StringTableEntry &command, const std::vector<std::string> &args,
                             ClientRecord *sender);
   bool getBotZoneCreationFailed() const { return mBotZoneCreationFailed; }
   void setBotZoneCreationFailed(bool failed) { mBotZoneCreationFailed = failed; }

   WEXOR_DECLARE_CLASS(GameType)

protected:
   /// The player record of the connection whose remote call is being processed, or null.
   ClientRecord *getRpcSender() const;
   /// True when the request repeats within RequestRepeatIntervalMs of the last one of its kind
   /// from the same connection (the repeat is ignored).
   bool isRepeatedRequest(GameConnectionBase *connection, Wexor::U32 kind);
   /// The vote rule of the administration calls: true when a vote took the change over.
   bool voteTakesOver(ClientRecord *sender, Wexor::U32 voteType, Wexor::S32 value);
   /// The player of that name, or null.
   ClientRecord *findClient(const Wexor::StringTableEntry &name) const;
   /// For an administrator's call: the sender (of the remote call being run) and the player of that
   /// name; null when the sender is no administrator or nobody has the name.
   ClientRecord *getAdminTarget(const Wexor::StringTableEntry &name, ClientRecord *&sender) const;
   void sendChatToClients(bool global, Wexor::S32 senderTeam, Wexor::NetEvent *event);
   /// A chat line from the sender of the remote call being run, after its checks.
   void receiveChat(bool global, const Wexor::StringPtr &message, bool interned);
   /// The event of chat in the sender's name, posted to everyone it reaches; script event.
   void distributeChat(ClientRecord *sender, bool global, const Wexor::StringTableEntry &senderName,
                       Wexor::S32 senderTeam, const Wexor::StringPtr &message, bool interned);
   void markItemStatus(Wexor::U16 itemId);
   void sendMessageTo(ClientRecord *player, Wexor::U32 colorIndex, Wexor::U32 soundIndex, const char *message);
   void sendErrorTo(ClientRecord *player, const char *message);

   Wexor::U32 mTotalPlayTime = 0;
   /// The idle players endGame chose, sent home at the next server tick.
   std::vector<Wexor::SafePtr<GameConnectionBase>> mIdlersToSendHome;
   /// Client: the edges of the walls the server sent, and why they cannot be played ("" when
   /// they can).
   size_t mReceivedWallEdges = 0;
   std::string mWallRefusal;
   std::vector<WallRec> mWallRecords;
   std::vector<std::shared_ptr<ItemSpawn>> mItemSpawns;
   Wexor::S32 mWinningScore;
   Wexor::S32 mLeadingTeam = -1;
   Wexor::S32 mLeadingTeamScore = 0;
   Wexor::S32 mLeadingPlayer = -1;
   Wexor::S32 mLeadingPlayerScore = 0;
   Wexor::S32 mSecondLeadingPlayer = -1;
   Wexor::S32 mSecondLeadingPlayerScore = 0;
   Wexor::S32 mDigitsNeeded = 1;
   bool mLevelHasLoadoutZone = false;
   bool mLevelHasFlags = false;
   bool mLevelHasNeutralFlagSpawns = false;
   bool mShowAllBots = false;
   bool mCanSwitchTeams = true;
   bool mNotPlaying = true;
   bool mGameOver = false;
   bool mEngineerEnabled = false;
   bool mEngineerUnrestricted = false;
   bool mBotsAllowed = true;
   bool mBotZoneCreationFailed = false;
   std::vector<Wexor::SafePtr<GameObject>> mItemStatusCache;
   Timer mSecondTimer;
   GameTimer mGameTimer;
   Timer mSyncTimer;
   std::vector<Wexor::SafePtr<GameObject>> mSpyBugs;
   Rect mWorldExtents;
   Wexor::S32 mExpectedObjectCount = 0;
   struct ItemOfInterest {
      Wexor::SafePtr<GameObject> object;
      Wexor::U32 teamMask = 0;
   };
   std::vector<ItemOfInterest> mItemsOfInterest;
   Timer mZoneFlashTimer;
   Wexor::S32 mZoneFlashTeam = -1;

   /// The last request times (the game's running time) of the rate-limited requests, per
   /// connection.
   struct RequestTimes {
      Wexor::SafePtr<GameConnectionBase> connection;
      Wexor::U32 lastTime[2] = {0, 0};
      bool seen[2] = {false, false};
   };
   std::vector<RequestTimes> mRequestTimes;

   /// What a teammate's ship shows on the commander's map: one query for every player of the
   /// team who looks, kept while the database stays as it was (within one tick's sends).
   struct CommanderView {
      TestFunc test = nullptr;
      Rect box;
      Wexor::Vector<DatabaseObject *> found;
   };
   const Wexor::Vector<DatabaseObject *> &commanderView(GridDatabase *database, TestFunc test, const Rect &box);
   std::vector<CommanderView> mCommanderViews;
   size_t mCommanderViewsUsed = 0;
   const GridDatabase *mCommanderViewsDatabase = nullptr;
   Wexor::U32 mCommanderViewsStamp = 0;
};

/// The game's rules as the game type (null when the game has none or they are no GameType).
GameType *getGameType(Game *game);

/// An IPv4 address in numbers ("1.2.3.4", "1.2.3.4:28000", optionally after "IP:"): the only form
/// an administrator's ban takes, so that no name lookup blocks the game (client or server).
bool isNumericIpAddress(const char *text);

}  // namespace Orv
