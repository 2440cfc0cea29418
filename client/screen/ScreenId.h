// Which screen a screen is: every screen carries one of these, and the screen manager finds
// screens on its back-stack by it. The values are fixed (0, 1, 23 and 26 are not used); the
// options menu and the name entry share OptionsMenuScreen.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

enum class ScreenId : S32 {
   CreditsScreen = 2,
   DiagnosticsScreen = 3,
   EditorInstructionsScreen = 4,
   EditorScreen = 5,
   EditorMenuScreen = 6,
   ErrorMessageScreen = 7,
   GameMenuScreen = 8,
   GameParamScreen = 9,
   GameScreen = 10,
   GenericMenuScreen = 11,
   GlobalChatScreen = 12,
   SuspendedScreen = 13,
   HighScoresScreen = 14,
   HostMenuScreen = 15,
   InstructionsScreen = 16,
   KeyDefMenuScreen = 17,
   LevelMenuSelectScreen = 18,
   LevelNameEntryScreen = 19,
   LevelChangePasswordScreen = 20,
   LevelMenuScreen = 21,
   MainMenuScreen = 22,
   OptionsMenuScreen = 24,
   ServerPasswordScreen = 25,
   PlayerMenuScreen = 27,
   TeamMenuScreen = 28,
   QueryServersScreen = 29,
   SplashScreen = 30,
   TeamDefScreen = 31,
   TextEntryScreen = 32,
   YesNoScreen = 33,
};

/// The instruction pages other screens open the instructions at (counted from 0).
constexpr S32 ModulesHelpPage = 2;
constexpr S32 WeaponsHelpPage = 3;
constexpr S32 ChatCommandsHelpPage = 9;

}  // namespace Orv
