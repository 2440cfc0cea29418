// What the game rules ask of the hosted game: votes, the level switch at the end of a game,
// suspension when nobody plays, and the ban and kick lists. The server game (multiplayer/) derives
// from this class besides Game; the game type finds it with getServerGameHost. The base answers as
// a server without votes, bans or level switching would (nothing happens, votes are off).
#pragma once

#include "net/Address.h"
#include "net/Types.h"

namespace Orv {

class ClientRecord;
class Game;

class ServerGameHost {
public:
   virtual ~ServerGameHost() = default;

   // ---- votes ---------------------------------------------------------------------------------
   /// ServerGame::startVote (vote type 0 level, 1 add time, 2 set time, 3 winning score, 4 team;
   /// the starter; the number value): false when voting is off (the caller then acts at once);
   /// true when a vote started or the starter was told why not.
   virtual bool startVote(Wexor::U32 voteType, ClientRecord *client, Wexor::S32 value)
   {
      (void)voteType, (void)client, (void)value;
      return false;
   }
   /// ServerGame::voteClient: the player votes yes or no.
   virtual void voteClient(ClientRecord *client, bool yes) { (void)client, (void)yes; }

   // ---- the game's end and players leaving ---------------------------------------------------
   /// The level-switch timer := ms (period and current); when it runs out the server game moves
   /// to the next level.
   virtual void setLevelSwitchTimer(Wexor::U32 ms) { (void)ms; }
   /// ServerGame::suspendIfNoPlayers: after a player left the game type.
   virtual void suspendIfNoPlayers() {}
   /// GameType::saveGameStats, once at the end of each game: the statistics record of the game
   /// (built from the game type, its teams and player records) goes to the master server and, when
   /// the settings say so, to the local statistics database. Nothing in a test game.
   virtual void saveGameStats() {}

   // ---- bans and kicks (the ban list's operations) -------------------------------------------
   /// BanList's default duration in minutes, used when an admin gives 0.
   virtual Wexor::U32 getDefaultBanDuration() const { return 60; }
   /// BanList::addBan: the address's host is banned for the minutes from now.
   virtual void addBan(const Wexor::Address &address, Wexor::U32 minutes) { (void)address, (void)minutes; }
   /// Writes the ban list into the settings file's [ServerBanList] and saves the file.
   virtual void saveBanList() {}
   /// BanList::addKickedHost: the host may not reconnect for the kick time.
   virtual void addKickedHost(const Wexor::Address &address) { (void)address; }

   // ---- LAN discovery -------------------------------------------------------------------------
   /// The server runs without a player of its own (the query answer tells the browser).
   virtual bool isDedicated() const { return false; }
};

/// The game's host services: the game itself when it derives from ServerGameHost, else an
/// object that does nothing; never null.
ServerGameHost *getServerGameHost(Game *game);

}  // namespace Orv
