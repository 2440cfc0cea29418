/*
 * Builds the two constant sound tables and answers questions about them. Both come from one macro
 * holding the shared rows, so a change to a shared row reaches both sets at once.
 * getSoundProfileTable hands out a whole table to be indexed by sound number, while the two
 * file-name functions search both tables, so their answers hold whichever set is in use.
 */
#include "client/audio/SoundProfileInfo.h"

#include "core/IniSettings.h"

#include <cstring>

namespace Orv {

namespace {

// r: relative, l: looping; distances full / zero gain.
#define ROW(file, r, gain, l, full, zero)                                                                              \
   {                                                                                                                   \
      file, r, gain, l, full, zero                                                                                     \
   }
// A row's place is its sound number, counted from 0, so inserting or reordering rows renumbers the
// sounds after them. The impact argument fills place 5. A file may serve several rows, as
// phaser.wav does in rows 0, 1 and 4. The rows with both distances 0 are all relative.
#define MODERN_ROWS(impact)                                                                                            \
   ROW("phaser.wav", true, 1.0f, false, 0, 0), /* voice: voice volume */                                               \
      ROW("phaser.wav", false, 0.45f, false, 150, 600), ROW("player_joined.wav", true, 0.8f, false, 150, 600),         \
      ROW("player_left.wav", true, 0.8f, false, 150, 600), ROW("phaser.wav", false, 0.45f, false, 150, 600), impact,   \
      ROW("bounce.wav", false, 0.45f, false, 150, 600), ROW("bounce_impact.wav", false, 0.7f, false, 150, 600),        \
      ROW("triple.wav", false, 0.45f, false, 150, 600), ROW("triple_impact.wav", false, 0.7f, false, 150, 600),        \
      ROW("turret.wav", false, 0.45f, false, 150, 600), ROW("turret_impact.wav", false, 0.7f, false, 150, 600),        \
      ROW("grenade.wav", false, 0.9f, false, 300, 600), ROW("mine_deploy.wav", false, 0.4f, false, 150, 600),          \
      ROW("mine_arm.wav", false, 0.7f, false, 400, 600), ROW("mine_explode.wav", false, 0.8f, false, 300, 800),        \
      ROW("spybug_deploy.wav", false, 0.4f, false, 150, 600), ROW("spybug_explode.wav", false, 0.8f, false, 300, 800), \
      ROW("asteroid_explode.wav", false, 0.8f, false, 150, 800),                                                       \
      ROW("ship_explode.wav", false, 1.0f, false, 300, 1000), ROW("ship_heal.wav", false, 1.0f, false, 300, 1000),     \
      ROW("ship_turbo.wav", false, 0.15f, true, 150, 500), ROW("ship_hit.wav", false, 1.0f, false, 150, 600),          \
      ROW("bounce_wall.wav", false, 0.7f, false, 150, 600), ROW("bounce_obj.wav", false, 0.7f, false, 150, 600),       \
      ROW("bounce_shield.wav", false, 0.7f, false, 150, 600), ROW("ship_shield.wav", false, 0.15f, true, 150, 500),    \
      ROW("ship_sensor.wav", false, 0.15f, true, 150, 500), ROW("ship_repair.wav", false, 0.15f, true, 150, 500),      \
      ROW("ship_cloak.wav", false, 0.35f, true, 150, 500), ROW("flag_capture.wav", true, 0.45f, false, 0, 0),          \
      ROW("flag_drop.wav", true, 0.45f, false, 0, 0), ROW("flag_return.wav", true, 0.45f, false, 0, 0),                \
      ROW("flag_snatch.wav", true, 0.45f, false, 0, 0), ROW("teleport_in.wav", false, 1.0f, false, 200, 500),          \
      ROW("teleport_out.wav", false, 1.0f, false, 200, 500), ROW("gofast.wav", false, 1.0f, false, 200, 500),          \
      ROW("gofast.wav", true, 1.0f, false, 200, 500), ROW("forcefield_up.wav", false, 0.7f, false, 150, 600),          \
      ROW("forcefield_down.wav", false, 0.7f, false, 150, 600),                                                        \
      ROW("boop.wav", true, 0.4f, false, 150, 600), /* interface click */                                              \
      ROW("comm_up.wav", true, 0.4f, false, 150, 600), ROW("comm_down.wav", true, 0.4f, false, 150, 600),              \
      ROW("boop.wav", true, 0.25f, false, 150, 600), ROW("core_heartbeat.wav", false, 1.0f, false, 150, 1000),         \
      ROW("core_explode.wav", false, 1.0f, false, 300, 1000),                                                          \
      ROW("core_panel_explode.wav", false, 2.0f, false, 300, 1000),                                                    \
      ROW("achievement_earned.wav", true, 1.0f, false, 0, 0)

// The rows must number SoundProfileCount exactly. One too many does not compile, but one too few
// does: the last entry would be zero-filled, and its null fileName would reach the strcmp calls
// below.
const SoundProfileInfo gModernProfiles[SoundProfileCount] = {
   MODERN_ROWS(ROW("tink.wav", false, 0.9f, false, 150, 600))};
const SoundProfileInfo gClassicProfiles[SoundProfileCount] = {
   MODERN_ROWS(ROW("phaser_impact.wav", false, 0.7f, false, 150, 600))};

#undef MODERN_ROWS
#undef ROW

}  // namespace

// Valid indices run from 0 to SoundProfileCount - 1. The table is static, so the pointer stays
// valid and the caller frees nothing.
const SoundProfileInfo *getSoundProfileTable(S32 sfxSet)
{
   return sfxSet == SFX_SET_CLASSIC ? gClassicProfiles : gModernProfiles;
}

std::vector<const char *> getSoundFileNames()
{
   std::vector<const char *> names;
   // Compares by text, since two rows naming the same file need not share one literal's address.
   // The first mention fixes the place: phaser.wav comes first, tink.wav fourth, and
   // phaser_impact.wav, which only the classic table has, last.
   auto add = [&names](const char *name) {
      for(const char *known : names)
         if(strcmp(known, name) == 0)
            return;
      names.push_back(name);
   };
   for(const SoundProfileInfo &row : gModernProfiles)
      add(row.fileName);
   for(const SoundProfileInfo &row : gClassicProfiles)
      add(row.fileName);
   return names;
}

bool isPositionedSoundFile(const char *fileName)
{
   // One row that is not relative, in either table, is enough. gofast.wav is relative in row 37
   // but not in row 36, so it gives true; boop.wav is relative in both its rows and gives false,
   // as does a name in neither table.
   for(const SoundProfileInfo *table : {gModernProfiles, gClassicProfiles})
      for(S32 i = 0; i < SoundProfileCount; i++)
         if(!table[i].isRelative && strcmp(table[i].fileName, fileName) == 0)
            return true;
   return false;
}

}  // namespace Orv
