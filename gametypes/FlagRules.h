// What the flag and zone game types share: their flags and carriers, the scope rule that shows a
// carried flag only to its carrier's team, the goal-zone list, touchdowns sent to every player,
// and on a client the ship its player controls.
#pragma once

#include "core/geom/Point.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Wexor {
class GhostConnection;
}

namespace Orv {

class ClientRecord;
class FlagItem;
class Game;
class GameObject;
class GameType;
class GoalZone;
class ItemCarrier;
class Ship;

/// The object as a flag (null for a flag that is gone or for anything else).
FlagItem *asFlagItem(GameObject *object);
/// The ship the flag is mounted on (null while it is not carried).
Ship *flagCarrier(FlagItem *flag);
/// True when a flag of the list is mounted on a ship of the team.
bool isFlagCarriedByTeam(const std::vector<Wexor::SafePtr<GameObject>> &flags, Wexor::S32 team);
/// True when a flag of the list lies in the zone.
bool isFlagInZone(const std::vector<Wexor::SafePtr<GameObject>> &flags, const GoalZone *zone);
/// The player record of a ship given as a carrier (null for no ship or a ship without one).
ClientRecord *playerOf(ItemCarrier *ship);

/// Hold the Flag's and Retrieve's take rule: the flag when the ship carries no flag, the flag is
/// neutral or of the ship's team, it does not lie in a zone of the ship's team and the ship has a
/// player record; else null.
FlagItem *getFlagToTake(Ship *ship, GameObject *flag);
/// Their placing rule: the flag the ship carries when the zone is of the ship's team, no flag of
/// the list lies in it yet and the ship has a player record; else null.
FlagItem *getFlagToPlace(Ship *ship, GoalZone *zone, const std::vector<Wexor::SafePtr<GameObject>> &flags);
/// Puts the flag, dismounted (not a drop), in the middle of the zone's extent.
void placeFlagInZone(FlagItem *flag, GoalZone *zone);

/// The flag's scope for one connection: a flag at home (or, when zonesShow, lying in a goal zone)
/// goes to everyone; a carried flag goes, with its carrier, to connections whose scope object is
/// on the carrier's team; a loose flag gets nothing here.
void scopeFlagForTeam(FlagItem *flag, Wexor::GhostConnection *connection, Wexor::S32 scopeTeam, bool zonesShow);

/// scopeFlagForTeam for every flag of the list, on the player's connection, for the team of the
/// player's scope object.
void scopeFlagsAround(const std::vector<Wexor::SafePtr<GameObject>> &flags, GameObject *object, ClientRecord *player);

/// The goal zones a game type keeps for the whole level (zones are never deleted during one).
using GoalZoneList = std::vector<Wexor::SafePtr<GoalZone>>;
/// Appends the object when it is a goal zone.
void addGoalZone(GoalZoneList &zones, GameObject *zone);

/// GameConnection::s2cTouchdownScored to every player that has a connection.
void sendTouchdownToClients(Game *game, Wexor::U32 soundIndex, Wexor::S32 team, const char *format,
                            const std::vector<Wexor::StringTableEntry> &arguments);

/// The ship in the game's database whose player record has the name (ClientGame::findShip), or
/// null.
Ship *findPlayerShip(Game *game, const Wexor::StringTableEntry &playerName);
/// On a client: the object its player controls (through the game type's ghost connection), or
/// null.
GameObject *getLocalControlObject(const GameType *gameType);
/// The same when it is a ship.
Ship *getLocalShip(const GameType *gameType);

}  // namespace Orv
