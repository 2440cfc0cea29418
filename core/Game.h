// The common base of the hosted game and the client game. A Game is a level loader: it turns
// level lines into a game type, teams, header values and objects. It owns the game's spatial
// database, its network interface, its team list, its list of players and a timed list of objects
// waiting to be deleted, and keeps a weak link to the master server, to which it connects in a
// timed cycle.
#pragma once

#include "core/BasicTypes.h"
#include "core/ClientRecord.h"
#include "core/Color.h"
#include "core/GameNetInterface.h"
#include "core/GameRules.h"
#include "core/GridDatabase.h"
#include "core/LevelClassRegistry.h"
#include "core/LevelLoader.h"
#include "core/MasterConnection.h"
#include "core/Team.h"
#include "core/geom/Rect.h"
#include "net/Address.h"
#include "net/NetClassRep.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Thread.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class BotZoneBuilder;
class Canvas;
class EditorObject;
class EditorScreenState;
class EffectsSink;
class GameObject;
class LevelGeneratorRunner;
class RobotManager;
class ScriptEvents;
class SoundSink;
class GameSettings;
class PxObject;
struct FolderManager;

/// Resolves one master-server address text on a worker thread. The game polls isLookupDone each
/// tick and reads the address only after it is set; nothing else is shared.
///
/// The game never deletes a lookup that is still running: it hands it to release, which deletes
/// a finished lookup at once and lets a running one delete itself when it finishes, so ending a
/// game during a slow lookup neither waits for it nor frees it under the worker.
class NameToAddressThread : public Wexor::Thread {
public:
   /// The resolver used by every lookup: parses the text into the address (name resolution
   /// included) and returns whether the address is valid.
   typedef bool (*Resolver)(const std::string &text, Wexor::Address &address);

   explicit NameToAddressThread(const std::string &addressText);
   ~NameToAddressThread() override;

   U32 run() override;

   /// Set once the worker has stored the address.
   bool isLookupDone() const { return mState.load(std::memory_order_acquire) == Done; }
   /// Only meaningful once isLookupDone is set.
   const Wexor::Address &getAddress() const { return mAddress; }
   const std::string &getAddressText() const { return mAddressText; }

   /// Gives up the caller's ownership (see the class comment). Null is ignored.
   static void release(NameToAddressThread *thread);

   /// Replaces the resolver (null restores the standard one); for tests that need slow or failing
   /// lookups.
   static void setResolver(Resolver resolver);
   static bool defaultResolver(const std::string &text, Wexor::Address &address);

private:
   enum State { Running = 0, Done = 1, Abandoned = 2 };

   std::string mAddressText;
   Wexor::Address mAddress;  ///< any address, port 0, until the lookup is done
   std::atomic<int> mState{Running};
};

/// One entry of a server's level list, filled from the level header.
struct LevelInfo {
   Wexor::StringTableEntry levelFileName;
   Wexor::StringTableEntry levelName;
   S32 levelType = 0;  ///< the game-type number
   S32 minRecPlayers = 0;
   S32 maxRecPlayers = 0;

   LevelInfo() = default;
   LevelInfo(const Wexor::StringTableEntry &name, S32 type, S32 minPlayers, S32 maxPlayers)
      : levelName(name), levelType(type), minRecPlayers(minPlayers), maxRecPlayers(maxPlayers)
   {
   }
};

class Game : public LevelLoader {
public:
   enum {
      MaxTeams = 9,
      MaxLevelNameLength = 32,
      MaxLevelDescriptionLength = 60,
      MaxLevelCreditsLength = 60,
      MasterRetryDelay = 10000,  ///< ms between master connect attempts
      MaxPlayerNameLength = 32,
   };
   static constexpr F32 DefaultGridSize = 255.0f;
   static constexpr F32 MinGridSize = 5.0f;
   static constexpr F32 MaxGridSize = 1000.0f;

   Game(const Wexor::Address &bindAddress, GameSettings *settings);
   ~Game() override;
   Game(const Game &) = delete;
   Game &operator=(const Game &) = delete;

   // ---- virtual operations, in slot order -----------------------------------------------------
   void processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                             const std::string &levelFileName) override;
   void setGameTime(F32 minutes) override;
   /// A Team line: ignored when MaxTeams teams exist; a line of at least 5 words adds a team.
   virtual void onReadTeamParam(S32 argc, const char **argv);
   /// Empties the delete list, deletes every object of the database, every team and the game
   /// type (unless it is a ghost).
   virtual void cleanUp();
   virtual AbstractTeam *createTeam() = 0;
   virtual bool isTestServer() const;
   virtual Color getTeamColor(S32 teamIndex) const;
   /// The line of a server- or client-only pseudo item (spawns, wall makers, robots); true when
   /// handled.
   virtual bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                  GridDatabase *database) = 0;
   virtual bool isServer() const = 0;
   virtual void idle(U32 timeDelta) = 0;
   virtual GridDatabase *getGameObjDatabase();
   /// A new connection to the master server for this game; the connect cycle connects it.
   virtual MasterConnection *createMasterConnection() = 0;
   /// An unconnected packet the network library does not handle itself (LAN discovery) arrived
   /// on the game's interface; the base ignores it.
   virtual void handleUnconnectedPacket(const Wexor::Address &address, U8 packetType, Wexor::BitStream *stream);

   // ---- grid size, time, settings -------------------------------------------------------------
   F32 getGridSize() const { return mGridSize; }
   /// Clamped to 5..1000.
   void setGridSize(F32 gridSize);

   U32 getCurrentTime() const { return mCurrentTime; }
   void addToCurrentTime(U32 delta) { mCurrentTime += delta; }

   GameSettings *getSettings() const { return mSettings; }
   bool isSuspended() const { return mGameSuspended; }
   void setSuspended(bool suspended) { mGameSuspended = suspended; }

   const std::string &getLevelFileName() const { return mLevelFileName; }
   void setLevelFileName(const std::string &name) { mLevelFileName = name; }

   S32 getObjectsLoaded() const { return mObjectsLoaded; }
   void resetObjectsLoaded() { mObjectsLoaded = 0; }
   void incrementObjectsLoaded() { mObjectsLoaded++; }

   const Rect &getWorldExtents() const { return mWorldExtents; }
   /// A position a peer sent, held to what the game can produce: within the world's extents
   /// grown on every side by their larger dimension plus WireMargin (within MaxWireCoordinate of
   /// the origin while the world has no extents).
   Point holdToWorld(const Point &p) const;
   static constexpr F32 WireMargin = 10000;
   static constexpr F32 MaxWireCoordinate = 1.0e6f;
   /// World extents := the database's extents (every object measured).
   void computeWorldObjectExtents();
   /// The world extents brought up to date as objects are added: only the objects added to the
   /// database since the last measurement are measured (a database that lost objects is measured
   /// whole again). The level loader calls it before each object line, so a level loads in time
   /// linear in its object count; an object whose extent changed after it was measured is not
   /// measured again until the next computeWorldObjectExtents.
   void growWorldExtents();

   GameNetInterface *getNetInterface() const { return mNetInterface; }

   // ---- what the game draws on, plays and shows -----------------------------------------------
   /// Installed by the client on the games it shows and plays; a game without them draws, plays
   /// and shows nothing. Never null; the caller of a setter keeps ownership, null restores the
   /// silent base.
   Canvas *getCanvas() const;
   void setCanvas(Canvas *canvas) { mCanvas = canvas; }
   SoundSink *getSoundSink() const;
   void setSoundSink(SoundSink *sink) { mSoundSink = sink; }
   EffectsSink *getEffects() const;
   void setEffects(EffectsSink *effects) { mEffects = effects; }

   // ---- the seams the game logic calls, per game ----------------------------------------------
   /// Each is the one installed on this game, else the process's installed one (which is the
   /// base until a higher library installs its own); never null. Setting one on a game keeps a
   /// second game of the process (editor test play runs an editor, a server game and a client
   /// game at once) apart from it; the caller keeps ownership, null returns to the process's.
   ScriptEvents *getScriptEvents() const;
   void setScriptEvents(ScriptEvents *events) { mScriptEvents = events; }
   RobotManager *getRobotManager() const;
   void setRobotManager(RobotManager *manager) { mRobotManager = manager; }
   LevelGeneratorRunner *getLevelGeneratorRunner() const;
   void setLevelGeneratorRunner(LevelGeneratorRunner *runner) { mLevelGeneratorRunner = runner; }
   BotZoneBuilder *getBotZoneBuilder() const;
   void setBotZoneBuilder(BotZoneBuilder *builder) { mBotZoneBuilder = builder; }
   EditorScreenState *getEditorScreenState() const;
   void setEditorScreenState(EditorScreenState *state) { mEditorScreenState = state; }

   // ---- game type ------------------------------------------------------------------------------
   /// The rules of the level: the game type, as the game base sees it.
   GameRules *getGameType() const { return mGameType; }
   /// Called by the game type when it is added to this game.
   void setGameType(GameRules *gameType) { mGameType = gameType; }

   // ---- clients -------------------------------------------------------------------------------
   void addToClientList(ClientRecord *clientInfo);
   void removeFromClientList(ClientRecord *clientInfo);
   void clearClientList();
   S32 getClientCount() const { return (S32)mClientInfos.size(); }
   S32 getPlayerCount() const { return mPlayerCount; }
   S32 getRobotCount() const { return mRobotCount; }
   S32 findClientIndex(const Wexor::StringTableEntry &name) const;
   ClientRecord *findClientInfo(const Wexor::StringTableEntry &name) const;
   /// No range test.
   ClientRecord *getClientInfoByIndex(S32 index) const { return mClientInfos[index]; }
   S32 getAuthenticatedPlayerCount() const;
   /// A name no client uses: the name itself when free, else the name cut to leave room for a
   /// suffix ".0", ".1", ... within 32 characters.
   std::string makeUniqueName(const char *name) const;

   // ---- teams ---------------------------------------------------------------------------------
   S32 getTeamCount() const { return (S32)mActiveTeams->size(); }
   AbstractTeam *getTeam(S32 index) const { return (*mActiveTeams)[index]; }
   /// True when the index names a team of the list in use.
   bool isTeamIndex(S32 index) const { return index >= 0 && index < getTeamCount(); }
   void addTeam(AbstractTeam *team);
   /// Replaces (and deletes) the team at the index; ignored for an index that names no team.
   void replaceTeam(AbstractTeam *team, S32 index);
   void removeTeam(S32 index);
   void clearTeams();
   Wexor::StringTableEntry getTeamName(S32 index) const;
   void countTeamPlayers();
   TeamList *getActiveTeamList() const { return mActiveTeams; }
   /// The list every team operation uses; null points back at the game's own list.
   void setActiveTeamList(TeamList *teams) { mActiveTeams = teams ? teams : &mOwnTeams; }

   // ---- view sizes ----------------------------------------------------------------------------
   /// The size of the world area a ship's player sees, from the ship's sensor status (0 fitted
   /// and idle, 1 active, 2 no sensor) and the remaining fractions of its sensor-activation and
   /// sensor-fitting view timers.
   static Point computePlayerVisArea(S32 sensorStatus, F32 activationFractionLeft, F32 fittingFractionLeft);
   /// View mode 0, 1, other -> (950, 750), (1210, 945), (750, 600).
   static Point getScopeExtent(S32 viewMode);

   // ---- delete list and scope list ------------------------------------------------------------
   void addToDeleteList(GameObject *object, U32 delayMs);
   /// Deletes the objects whose delay has run out; U32 max deletes everything at once.
   void processDeleteList(U32 timeDelta);
   S32 getDeleteListSize() const { return (S32)mPendingDeletes.size(); }
   void addToAlwaysInScopeList(GameObject *object);
   const std::vector<Wexor::SafePtr<GameObject>> &getAlwaysInScopeList() const { return mScopeAlwaysList; }
   /// Deletes every Barrier and PolyWall of the database.
   void deleteAllWalls();
   /// Removes a game object from its game and frees it (see GameObject::destroySelf).
   static void destroyObject(GameObject *object);

   // ---- master server -------------------------------------------------------------------------
   void setReadyToConnectToMaster(bool ready) { mReadyToConnectToMaster = ready; }
   bool isReadyToConnectToMaster() const { return mReadyToConnectToMaster; }
   void checkConnectionToMaster(U32 timeDelta);
   MasterConnection *getConnectionToMaster() const { return mConnectionToMaster; }
   /// Unless the list came from the command line or has one entry, [Settings]
   /// MasterServerAddressList becomes the current list joined with commas.
   void saveMasterServerList();
   U32 getTimeUnconnectedToMaster() const { return mTimeUnconnectedToMaster; }
   U32 getMasterRetryCountdown() const { return mNextMasterTryTime; }
   bool isMasterLookupRunning() const { return mNameToAddressThread != nullptr; }

   // ---- level generators and level text -------------------------------------------------------
   /// Finds the script (with generatorsOnly, as a level's Script line may: a .levelgen file only,
   /// FolderManager::levelGeneratorFileName) and runs it as a level generator.
   bool runLevelGenScript(const std::string &scriptName, FolderManager *folderManager,
                          const std::vector<std::string> &arguments, F32 gridSize, GridDatabase *database,
                          bool generatorsOnly = false);
   /// The level header: game type, names, grid size, teams, specials, script, player counts.
   std::string toLevelCode() const;

   /// Creates a level object by class name, or null when the class may not come from a level.
   static PxObject *createLevelObject(const char *className);

protected:
   /// The line's object id (the number glued to its first word; 0 none) on the editor objects
   /// the line added to the database from that index on. The game itself never uses it.
   static void giveLineObjectId(GridDatabase *database, S32 firstNewObject, S32 id);
   /// The header keywords; true when the line was one.
   bool processLevelParam(S32 argc, const char **argv);
   void onReadTeamChangeParam(S32 argc, const char **argv);
   void onReadSpecialsParam(S32 argc, const char **argv);
   void onReadScriptParam(S32 argc, const char **argv);
   void onReadLevelTextParam(S32 argc, const char **argv, S32 which);

   F32 mGridSize = DefaultGridSize;
   bool mHaveTriedToConnectToMaster = false;
   TeamList *mActiveTeams;
   S32 mPlayerCount = 0;
   S32 mRobotCount = 0;
   NameToAddressThread *mNameToAddressThread = nullptr;
   U32 mNextMasterTryTime = 0;
   bool mReadyToConnectToMaster = false;
   Rect mWorldExtents;
   bool mExtentsHaveTypedObject = false;  ///< the database's extents count only once this holds
   Rect mExtentsOfMeasured;               ///< union of the measured objects' extents
   S32 mMeasuredObjectCount = 0;          ///< the database's first objects that are measured
   U32 mMeasuredRemovalCount = 0;         ///< the database's removal count when they were
   std::string mLevelFileName;
   std::shared_ptr<GridDatabase> mDatabase;

   struct DeleteRef {
      Wexor::SafePtr<GameObject> object;
      U32 delay;
      DeleteRef(GameObject *o, U32 d);
      DeleteRef(const DeleteRef &other);
      DeleteRef &operator=(const DeleteRef &other);
   };
   std::vector<DeleteRef> mPendingDeletes;
   std::vector<Wexor::SafePtr<GameObject>> mScopeAlwaysList;

   U32 mCurrentTime = 0;
   Wexor::RefPtr<GameNetInterface> mNetInterface;
   Wexor::SafePtr<MasterConnection> mConnectionToMaster;
   Wexor::SafePtr<GameRules> mGameType;
   bool mGameSuspended = false;
   GameSettings *mSettings;
   std::vector<Wexor::RefPtr<ClientRecord>> mClientInfos;
   S32 mObjectsLoaded = 0;
   U32 mTimeUnconnectedToMaster = 0;
   TeamList mOwnTeams;
   /// The master connect cycle's own log: a failed attempt is told once, until a connection works.
   std::string mMasterAttemptAddress;   ///< the address of the connection being tried, "" when none
   bool mMasterFailureLogged = false;

private:
   Canvas *mCanvas = nullptr;
   SoundSink *mSoundSink = nullptr;
   EffectsSink *mEffects = nullptr;
   ScriptEvents *mScriptEvents = nullptr;
   RobotManager *mRobotManager = nullptr;
   LevelGeneratorRunner *mLevelGeneratorRunner = nullptr;
   BotZoneBuilder *mBotZoneBuilder = nullptr;
   EditorScreenState *mEditorScreenState = nullptr;
};

}  // namespace Orv
