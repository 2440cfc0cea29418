// The typed record of every settings-file value, held by the settings holder. Every member
// starts at its default; the settings-file readers overwrite what the file holds.
#pragma once

#include "core/BasicTypes.h"
#include "core/Color.h"

#include <string>
#include <vector>

namespace Orv {

/// One editor plug-in of [EditorPlugins]: key combination, script file name and help text.
struct EditorPluginEntry {
   std::string keyCombo;
   std::string scriptName;
   std::string helpText;

   EditorPluginEntry() = default;
   EditorPluginEntry(const std::string &key, const std::string &script, const std::string &help)
      : keyCombo(key), scriptName(script), helpText(help)
   {
   }
   bool operator==(const EditorPluginEntry &) const = default;
};

/// Display modes of WindowMode.
enum DisplayMode : S32 {
   DISPLAY_MODE_WINDOWED = 0,
   DISPLAY_MODE_FULL_SCREEN_STRETCHED = 1,
   DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED = 2,
   DISPLAY_MODE_UNKNOWN = 3,
};

/// Sound-effect sets of SFXSet.
enum SfxSet : S32 {
   SFX_SET_CLASSIC = 0,
   SFX_SET_MODERN = 1,
};

/// The default master-server list: a numeric address and a host name, both on port 25955.
extern const char *const DEFAULT_MASTER_SERVER_ADDRESS_LIST;

/// The default always-ping list entry: the local network on the default port.
extern const char *const DEFAULT_ALWAYS_PING_ADDRESS;

/// The program's build number, written as [Settings] Version.
constexpr S32 SETTINGS_FILE_VERSION = 4537;

struct IniSettings {
   // [Settings]
   bool controlsRelative = false;              ///< ControlMode: true = "Relative"
   S32 displayMode = DISPLAY_MODE_WINDOWED;    ///< WindowMode
   S32 oldDisplayMode = DISPLAY_MODE_UNKNOWN;  ///< the display mode as read
   std::string joystickType = "NoJoystick";
   bool joystickLinuxUseOldDeviceSystem = false;
   bool alwaysStartInKeyboardMode = false;
   bool voiceEcho = false;

   // [Sounds] volumes, 0..1 in memory, 0..10 in the file
   F32 effectsVolume = 1.0f;
   F32 musicVolume = 1.0f;
   F32 voiceChatVolume = 1.0f;
   F32 alertsVolume = 1.0f;  ///< [Host] AlertsVolume
   S32 sfxSet = SFX_SET_MODERN;

   bool starsInDistance = true;  ///< [Effects]
   bool dumpKeys = false;        ///< [Diagnostics]

   bool loadoutIndicators = true;
   bool verboseHelpMessages = true;
   bool showKeyboardKeysInStickMode = true;
   bool enableExperimentalAimMode = false;

   bool allowGetMap = false;           ///< [Host]
   bool allowDataConnections = false;  ///< [Host]

   S32 maxDedicatedFps = 100;  ///< [Host] MaxFPS
   S32 maxFps = 100;           ///< [Settings] MaxFPS

   std::string masterServerAddressList = DEFAULT_MASTER_SERVER_ADDRESS_LIST;

   std::string nickname;  ///< read only, never written
   std::string password;  ///< read only, never written
   std::string defaultName = "VararEzavov";
   std::string lastName = "VararEzavov";
   std::string lastPassword;  ///< as typed; the file holds it only protected
   std::string lastEditorName;

   // [Host]
   std::string hostName = "Plaxor host";  ///< ServerName
   std::string hostAddress;               ///< ServerAddress
   std::string hostDescription;           ///< ServerDescription
   std::string serverPassword;            ///< salted digest, or empty
   std::string adminPassword;             ///< salted digest, or empty
   std::string levelChangePassword;       ///< salted digest, or empty
   std::string levelDir;                  ///< LevelDir
   S32 maxPlayers = 127;
   S32 maxBots = 10;

   S32 connectionSpeed = 0;  ///< [Settings]

   bool allowMapUpload = false;
   bool allowAdminMapUpload = true;

   bool voteEnable = false;
   S32 voteLength = 12;
   S32 voteLengthToChangeTeam = 10;
   S32 voteRetryLength = 30;
   S32 voteYesStrength = 3;
   S32 voteNoStrength = -3;
   S32 voteNothingStrength = -1;

   bool useUpdater = true;  ///< [Updater]

   std::vector<EditorPluginEntry> editorPlugins;  ///< [EditorPlugins]

   S32 windowXPos = 100;
   S32 windowYPos = 100;
   F32 windowScalingFactor = 1.0f;
   bool useFakeFullscreen = true;

   // [Testing]
   S32 burstGraphics = 1;
   bool neverConnectDirect = false;
   Color wallFillColor = Color(0, 0, 0.15f);
   Color wallOutlineColor = Color(0, 0, 1);
   U16 clientPortNumber = 0;  ///< 0 = any port

   // [Diagnostics] log switches
   bool logConnectionProtocol = false;
   bool logNetConnection = false;
   bool logEventConnection = false;
   bool logGhostConnection = false;
   bool logNetInterface = false;
   bool logPlatform = false;
   bool logNetBase = false;
   bool logUdp = false;
   bool logFatalError = true;
   bool logError = true;
   bool logWarning = true;
   bool logConfigurationError = true;
   bool logConnection = true;
   bool logLevelLoaded = true;
   bool logLevelError = true;
   bool logLuaObjectLifecycle = false;
   bool luaLevelGenerator = true;
   bool luaBotMessage = true;
   bool serverFilter = false;

   bool logStats = false;                         ///< [Host]
   std::string defaultRobotScript = "s_bot.bot";  ///< [Host]
   std::string globalLevelScript;                 ///< [Host]

   std::vector<std::string> levelList;  ///< [Levels], in key order

   S32 version = 0;  ///< [Settings] Version as read

   bool oldGoalFlash = true;  ///< [Testing]

   std::vector<std::string> recentForeignServers;                            ///< [RecentForeignServers]
   std::vector<std::string> alwaysPingList = {DEFAULT_ALWAYS_PING_ADDRESS};  ///< [Connections] AlwaysPingList

   F32 lineWidth = 2.0f;  ///< [Settings] LineWidth, the standard line width

   IniSettings() = default;
};

}  // namespace Orv
