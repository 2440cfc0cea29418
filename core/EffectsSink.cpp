/*
 * Hands every caller one shared sink, built on first use.
 */
#include "core/EffectsSink.h"

namespace Orv {

EffectsSink *getSilentEffects()
{
   static EffectsSink silent;
   return &silent;
}

}  // namespace Orv
