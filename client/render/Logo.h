// The game's logo: its name "Plaxor" in outline letters, one bit of a letter mask per letter (bit 0
// the "P" ... bit 5 the "r"), so that screens can show it letter by letter. The outlines are in
// the logo's own units (y down), spanning x 0..3609 and y -7..587; tools/logogen draws them.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// The program's release text, shown under the logo.
constexpr const char *ReleaseText = "017b";

constexpr S32 LogoLetterCount = 6;
constexpr U32 LogoAllLetters = (1u << LogoLetterCount) - 1;
constexpr S32 LogoWidth = 3609;
constexpr S32 LogoTop = -7;
constexpr S32 LogoBottom = 587;

/// One closed outline of a letter: count points as x, y pairs.
struct LogoOutline {
   S32 letter;
   const S16 *points;
   S32 count;
};

extern const LogoOutline LogoOutlines[];
extern const S32 LogoOutlineCount;

/// The outlines of the letters in the mask as line loops in the current colour and matrix.
void drawLogoOutlines(U32 letterMask);

/// The letters of the mask centred on the canvas across and about centred on y down, at scale
/// 0.15 x scale.
void renderLogo(U32 letterMask, F32 y, F32 scale);

/// The main menu's title: the whole logo in green at y 73 and "Release 017b" under it.
void renderMainMenuLogo();

}  // namespace Orv
