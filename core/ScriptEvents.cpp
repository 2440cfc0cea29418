/*
 * Holds the installed event receiver, with a base object standing in for null.
 */
#include "core/ScriptEvents.h"

namespace Orv {

namespace {

ScriptEvents gSilentEvents;
ScriptEvents *gEvents = &gSilentEvents;

}  // namespace

ScriptEvents *getScriptEvents()
{
   return gEvents;
}

void setScriptEvents(ScriptEvents *events)
{
   gEvents = events ? events : &gSilentEvents;
}

}  // namespace Orv
