// The version-gated corrections of settings files written by older builds.
#pragma once

namespace Orv {

class GameSettings;

/// The version-gated corrections of settings files written by older builds (MaxBots, the master
/// list, the curve plug-in). The settings reader runs them before it writes the file back, so
/// that the file never carries the new version without them. Runs once a process.
void upgradeOldSettings(GameSettings *settings);
/// Removes the section comments of the settings file (the next write renews every help text)
/// and makes sure the version-gated corrections have run.
void applySettingsUpgrades(GameSettings *settings);

}  // namespace Orv
