// The sound table: for each sound number (core/SoundEffect.h's SoundProfile) the file it plays,
// whether it plays at the listener or in the world, its gain, whether it loops and the distances
// at which it starts to fade and falls silent. The SFXSet setting chooses between two tables that
// differ only in the light-weapon impact (number 5).
#pragma once

#include "core/BasicTypes.h"

#include <vector>

namespace Orv {

struct SoundProfileInfo {
   const char *fileName;
   bool isRelative;  ///< played at the listener, whatever its position
   F32 gainScale;
   bool isLooping;
   F32 fullGainDistance;
   F32 zeroGainDistance;
};

enum { SoundProfileCount = 48 };

/// The 48 rows of the table for the sound set (SFX_SET_CLASSIC or SFX_SET_MODERN; anything else is
/// the modern set).
const SoundProfileInfo *getSoundProfileTable(S32 sfxSet);

/// Every file name either table names, once each, in table order.
std::vector<const char *> getSoundFileNames();

/// The names of the files that play in the world (in some row that is not relative): they must
/// be mono, since OpenAL places only mono sounds.
bool isPositionedSoundFile(const char *fileName);

}  // namespace Orv
