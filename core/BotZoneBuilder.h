// Building the robots' navigation zones of a loaded level (BotNavMeshZone::buildZones): the
// navigation code (script/nav/) derives from this class and installs its object with
// setBotZoneBuilder. The server game calls it after each level load and keeps the answer as the
// game type's zones-built flag. The base builds nothing and answers false, which is what a build
// without robot navigation has.
#pragma once

namespace Orv {

class Game;
class GridDatabase;

class BotZoneBuilder {
public:
   virtual ~BotZoneBuilder() = default;

   /// Builds the zones of the server game's loaded level (from its walls) into the zone database;
   /// notDedicated tells that the server shares its process with a client. False when no zones
   /// were built.
   virtual bool buildZones(Game *serverGame, GridDatabase *zoneDatabase, bool notDedicated);
};

/// The installed builder; never null (the base until one is installed).
BotZoneBuilder *getBotZoneBuilder();
/// Installs the builder (null restores the base); the caller keeps ownership.
void setBotZoneBuilder(BotZoneBuilder *builder);

}  // namespace Orv
