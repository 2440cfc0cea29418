// The game a process hosts: on a dedicated server, for a client that hosts a game, and for the
// level editor's test play. Hosting starts with the level list and its header pass (the main loop
// reads one header per pass), then levels are chosen, loaded, played and cycled; the tick runs the
// network, the players' move time, votes, suspension of a game nobody plays, the timed shutdown,
// the master-server reports and the simulated processor stutter used for testing.
//
// Level choice at a switch (p = human players, plus 1 while suspended): an index 0..n-1 that
// level, n or more level 0; -3 the previous level, -2 the current one again; -1 the first level
// after the current one, wrapping, whose player range holds p (a maximum of 0 or less is
// unlimited), else simply the next level.
#pragma once

#include "core/BasicTypes.h"
#include "core/Game.h"
#include "core/ServerGameHost.h"
#include "core/Team.h"
#include "core/Timer.h"
#include "multiplayer/BanChecks.h"
#include "multiplayer/MasterConnectionHandlers.h"
#include "multiplayer/PasswordThrottle.h"
#include "net/Address.h"
#include "net/EventConnection.h"
#include "net/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Orv {

class ClientInfo;
class GameConnection;
class GameSettings;

struct GameStats;

class ServerGame : public Game, public ServerGameHost, public ServerMasterHandler {
public:
   /// Hosting states driven by the main loop.
   enum HostingModePhase {
      NotHosting = 0,
      LoadingLevels = 1,
      DoneLoadingLevels = 2,
      Hosting = 3,
   };
   /// The level arguments of cycleLevel besides an index.
   enum {
      NextLevel = -1,
      ReplayLevel = -2,
      PreviousLevel = -3,
   };
   enum {
      LevelSwitchTime = 5000,  ///< the game type's delay between game over and the next level
      MasterUpdatePeriod = 20000,
      MasterRetryPeriod = 5000,
      LevelInfoReportDelay = 6000,
      HeaderBytes = 4096,  ///< the header pass reads this much of each file
      LongTickMs = 2000,   ///< a longer tick counts as 100 ms after the vote step
      /// The socket's receive buffer: a flood of datagrams between two ticks must not fill it,
      /// or the system drops the players' packets with the flood's.
      ReceiveBufferBytes = 1 << 20,
   };
   /// Vote types.
   enum class VoteType : S32 {
      ChangeLevel = 0,
      AddTime = 1,
      SetTime = 2,
      SetScore = 3,
      ChangeTeam = 4,
   };

   ServerGame(const Wexor::Address &address, GameSettings *settings, bool testMode, bool dedicated);
   ~ServerGame() override;

   // ---- the game base's slots -----------------------------------------------------------------
   /// Also removes and deletes every robot navigation zone, then the game base's clean-up.
   void cleanUp() override;
   AbstractTeam *createTeam() override { return new Team; }
   bool isTestServer() const override { return mTestMode; }
   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override;
   bool isServer() const override { return true; }
   void idle(U32 timeDelta) override;
   MasterConnection *createMasterConnection() override;

   const Wexor::Address &getAddress() const { return mAddress; }
   bool isDedicated() const override { return mDedicated; }
   GridDatabase *getBotZoneDatabase() { return &mBotZoneDatabase; }

   // ---- hosting and the level list ------------------------------------------------------------
   S32 getHostingModePhase() const { return mHostingModePhase; }
   void setHostingModePhase(S32 phase) { mHostingModePhase = phase; }

   /// One fresh entry per file name.
   void setLevelList(const std::vector<std::string> &levels);
   void resetLevelLoadIndex() { mLevelLoadIndex = 0; }
   /// One step of the header pass: reads the next header, or drops the entry when the file cannot
   /// be read; after the last entry the phase becomes DoneLoadingLevels.
   void loadNextLevelInfo();
   /// The header of the file at the path; false (logged) when it cannot be opened.
   bool readLevelInfo(LevelInfo &info, const std::string &path);
   /// The header from the first 4096 bytes of level text.
   void readLevelInfoFromText(LevelInfo &info, const std::string &text);
   std::string getLastLoadedLevelName() const { return mLastLoadedLevelName; }

   /// Logs the list and starts the first level; false without a level folder or without levels.
   bool startHosting();
   /// Cleans up, chooses the next level (index, -1, -2 or -3), loads it and re-adds the players.
   /// A level that does not load is skipped for the next one in the list; when none loads the
   /// game is left empty and hasNoLevelToHost() says so (the program then stops hosting).
   void cycleLevel(S32 nextLevel);
   /// No level of the list could be loaded.
   bool hasNoLevelToHost() const { return mNoLevelToHost; }
   bool loadLevel(const std::string &levelFileName);
   /// The level list becomes these records (a new level folder); the running level goes on.
   /// The current index stays within the new list.
   void replaceLevelInfos(const std::vector<LevelInfo> &infos);
   /// Adds an uploaded level; an existing entry with the file name keeps its index.
   S32 addLevelInfo(const std::string &fileName, LevelInfo info);
   S32 getAbsoluteLevelIndex(S32 index) const;
   /// The level the choice at a switch takes for the argument (see the top of this file).
   S32 chooseNextLevelIndex(S32 nextLevel) const;

   S32 getLevelCount() const { return S32(mLevelInfos.size()); }
   S32 getCurrentLevelIndex() const { return mCurrentLevelIndex; }
   const LevelInfo &getLevelInfo(S32 index) const { return mLevelInfos[size_t(index)]; }
   const std::vector<LevelInfo> &getLevelInfos() const { return mLevelInfos; }
   Wexor::StringTableEntry getLevelNameFromIndex(S32 index) const;
   std::string getLevelFileNameFromIndex(S32 index) const;
   Wexor::StringTableEntry getCurrentLevelName() const;
   std::string getCurrentLevelFileName() const;
   /// The level the next switch takes (-1 = the normal order).
   S32 getNextLevel() const { return mNextLevel; }
   void setNextLevel(S32 level) { mNextLevel = level; }
   /// The game type sets it to 5000 ms at game end; the switch follows when it runs out.
   Timer &getLevelSwitchTimer() { return mLevelSwitchTimer; }
   void setLevelSwitchTimer(U32 ms) override { mLevelSwitchTimer.reset(ms); }
   /// The MD5 hex digest of the running level's file.
   const std::string &getLevelHash() const { return mLevelHash; }

   // ---- players -------------------------------------------------------------------------------
   /// A connection became a player.
   void addClient(ClientInfo *clientInfo);
   /// A player left.
   void removeClient(ClientInfo *clientInfo);
   /// True when a game type exists and no other human plays.
   bool isOnlyHumanClient(ClientInfo *clientInfo) const;

   // ---- suspension ----------------------------------------------------------------------------
   /// Suspends the game when no human plays. With no human at all the next level is owed, and
   /// starts at the next safe point of the tick: the last player leaves from inside the game's own
   /// walks over players and objects (at game end, in a kick, a vote or a robot's kill), which a
   /// new level would pull from under them. While a level is being cycled nothing more is owed.
   void suspendIfNoPlayers() override;
   /// A level change is owed (the last human left during this tick).
   bool isLevelCycleOwed() const { return mLevelCycleOwed; }
   /// Resumes; the requester is told (s2cUnsuspend) unless remoteRequest says it asked itself.
   void unsuspendGame(bool remoteRequest);
   /// A player asks to suspend an otherwise empty game: it becomes the requester and the level
   /// restarts, suspended.
   void suspendGame(GameConnection *requester);
   GameConnection *getSuspendor() const;
   void suspenderLeftGame();

   // ---- votes ---------------------------------------------------------------------------------
   /// False when voting is off or the vote length is 0; true when a vote started or the player
   /// was told why not.
   bool startVote(VoteType type, ClientInfo *clientInfo, S32 number);
   bool startVote(U32 voteType, ClientRecord *client, S32 value) override;
   void voteClient(ClientInfo *clientInfo, bool yes);
   void voteClient(ClientRecord *client, bool yes) override;
   bool isVoteRunning() const { return mVoteTimer != 0; }
   U32 getVoteTimeLeft() const { return mVoteTimer; }

   // ---- shutdown ------------------------------------------------------------------------------
   void setShutdownState(bool start, U16 seconds, GameConnection *requester, const std::string &reason);
   /// True when a shutdown is pending and its timer runs out with this tick, or the requester is
   /// now the only human player.
   bool isReadyToShutdown(U32 timeDelta);
   bool isShuttingDown() const { return mShuttingDown; }

   // ---- bans ----------------------------------------------------------------------------------
   U32 getDefaultBanDuration() const override { return mBanChecks->getDefaultBanDuration(); }
   void addBan(const Wexor::Address &address, U32 minutes) override { mBanChecks->addBan(address, minutes); }
   void saveBanList() override { mBanChecks->saveBanList(); }
   void addKickedHost(const Wexor::Address &address) override { mBanChecks->addKickedHost(address); }
   BanChecks *getBanChecks() const { return mBanChecks; }
   /// The failed password attempts of every host, and the network clock they are timed by.
   PasswordThrottle &getPasswordThrottle() { return mPasswordThrottle; }
   Wexor::U32 getPasswordClock() const;
   /// Counts a password check from the host: true when it passed. A wrong one is counted and, when
   /// it starts a hold, logged; what names the password goes into the log line.
   void notePasswordResult(const Wexor::Address &host, bool passed, const char *what);
   /// Null restores the lists that ban and kick nobody; the caller keeps ownership.
   void setBanChecks(BanChecks *checks) { mBanChecks = checks ? checks : &mNoBans; }

   // ---- statistics ----------------------------------------------------------------------------
   /// At the end of each game (not in a test game): the record goes to the master when a master
   /// connection exists, and with the LogStats setting a copy, results marked, to the statistics
   /// database's writer thread.
   void saveGameStats() override;
   /// The record of the game: the level, the game type and each team in order with its robots
   /// and the humans whose connection took part in this level.
   void buildGameStats(GameStats &stats);

   // ---- the master server's calls (ServerMasterHandler) ---------------------------------------
   ServerInfo getServerInfoForMaster() const override;
   void acceptArrangedConnection(const ArrangedConnectionData &data) override;
   void onClientAuthenticated(const Wexor::Nonce &clientId, const Wexor::StringTableEntry &name, U32 status,
                              U32 badges) override;

   U32 getInfoFlags() const { return mInfoFlags; }

   /// The process-wide record of the last status sent to a master (empty at first).
   static void resetMasterStatusRecord();

private:
   void processVoting(U32 timeDelta);
   void endVote();
   /// What a passed vote does.
   void applyVote();
   void sendVoteReminders(U32 secondsLeft);
   /// Applies the stutter option; false when the tick ends here (time backlogged).
   bool processStutter(U32 &timeDelta);
   void updateMasterStatus(U32 timeDelta);
   void processLevelSwitch(U32 timeDelta);
   /// Starts the owed level, if one is owed.
   void cycleOwedLevel();
   /// Sends the next line of every connection's file sender that has one going.
   void sendFileLines();
   void buildLevelInfoReport();
   void messageClient(ClientInfo *clientInfo, U32 color, U32 sound, const char *message);

   Wexor::Address mAddress;
   bool mTestMode;
   GridDatabase mBotZoneDatabase;
   std::vector<LevelInfo> mLevelInfos;
   S32 mCurrentLevelIndex = 0;
   Timer mLevelSwitchTimer;
   Timer mMasterUpdateTimer;
   bool mShuttingDown = false;
   Timer mShutdownTimer;
   Wexor::SafePtr<GameConnection> mShutdownOriginator;
   bool mDedicated;
   size_t mLevelLoadIndex = 0;
   Wexor::SafePtr<GameConnection> mSuspendor;
   U32 mStutterValue = 0;
   Timer mStutterRunTimer;
   Timer mStutterPauseTimer;
   U32 mAccumulatedSleepTime = 0;
   std::vector<std::string> mSentHashes;
   /// The level began while no master connection was up: it is reported once one is.
   bool mLevelReportOwed = false;
   Wexor::RefPtr<Wexor::NetEvent> mSendLevelInfoDelayNetInfo;
   Timer mSendLevelInfoDelayCount;
   U32 mInfoFlags;
   U32 mVoteTimer = 0;
   VoteType mVoteType = VoteType::ChangeLevel;
   S32 mVoteNumber = 0;
   Wexor::StringTableEntry mVoteClientName;
   S32 mNextLevel = NextLevel;
   S32 mHostingModePhase = NotHosting;
   std::string mLastLoadedLevelName;
   std::string mLevelHash;
   bool mDestroying = false;
   bool mLevelCycleOwed = false;
   bool mNoLevelToHost = false;
   bool mCyclingLevel = false;
   PasswordThrottle mPasswordThrottle;
   BanChecks mNoBans;
   BanChecks *mBanChecks = &mNoBans;
};

}  // namespace Orv
