/*
 * Supplies one shared sink that plays nothing, created on first use.
 */
#include "core/SoundSink.h"

namespace Orv {

SoundSink *getSilentSoundSink()
{
   static SoundSink silent;
   return &silent;
}

}  // namespace Orv
