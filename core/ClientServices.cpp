/*
 * Keeps one process-wide pointer to the current services.
 */
#include "core/ClientServices.h"

namespace Orv {

namespace {

ClientServices gNoClientServices;
ClientServices *gClientServices = &gNoClientServices;

}  // namespace

ClientServices *getClientServices()
{
   return gClientServices;
}

void setClientServices(ClientServices *services)
{
   // Null restores the default, which is needed before an installed object is destroyed.
   gClientServices = services ? services : &gNoClientServices;
}

}  // namespace Orv
