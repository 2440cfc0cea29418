/*
 * Holds the one current presentation in a file-local pointer that the setter swaps and the getter
 * returns.
 */
#include "core/ObjectPresentation.h"

namespace Orv {

namespace {

ObjectPresentation gSilentPresentation;
ObjectPresentation *gPresentation = &gSilentPresentation;

}  // namespace

ObjectPresentation *getObjectPresentation()
{
   return gPresentation;
}

void setObjectPresentation(ObjectPresentation *presentation)
{
   // The replaced object is not deleted; an installed one must outlive its use here.
   gPresentation = presentation ? presentation : &gSilentPresentation;
}

}  // namespace Orv
