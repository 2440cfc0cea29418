/*
 * Keeps one process-wide builder pointer, initially the base object, so callers need no null
 * check.
 */
#include "core/BotZoneBuilder.h"

namespace Orv {

namespace {

BotZoneBuilder gBaseBuilder;
BotZoneBuilder *gBuilder = &gBaseBuilder;

}  // namespace

bool BotZoneBuilder::buildZones(Game *serverGame, GridDatabase *zoneDatabase, bool notDedicated)
{
   (void)serverGame, (void)zoneDatabase, (void)notDedicated;
   return false;
}

BotZoneBuilder *getBotZoneBuilder()
{
   return gBuilder;
}

void setBotZoneBuilder(BotZoneBuilder *builder)
{
   // The replaced builder isn't deleted; its owner must install another before destroying it.
   gBuilder = builder ? builder : &gBaseBuilder;
}

}  // namespace Orv
