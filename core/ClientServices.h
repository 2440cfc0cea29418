// What the program shell calls in the client's presentation, input, sound and screens. The game
// logic never includes the window or sound libraries: the client libraries derive from this
// class and install their object with setClientServices. The base does nothing, which is what a
// process without a client (or without sound) needs.
#pragma once

#include "core/BasicTypes.h"

#include <string>
#include <vector>

namespace Orv {

class GameSettings;

class ClientServices {
public:
   virtual ~ClientServices() = default;

   // Start-up
   virtual void fillInputCodeNames() {}
   /// Opens the audio device; a failure leaves sound off.
   virtual void initAudio(S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, F32 musicVolume)
   {
      (void)sfxSet, (void)sfxDir, (void)musicDir, (void)musicVolume;
   }
   virtual void shutdownAudio() {}
   virtual void clearKeyState() {}
   /// Reads the joystick presets file and (re)starts joystick input.
   virtual void startJoystick(GameSettings *settings) { (void)settings; }
   virtual void shutdownJoystick() {}
   /// Starts video and the OpenGL window; false when it cannot.
   virtual bool startVideo(GameSettings *settings)
   {
      (void)settings;
      return false;
   }
   virtual void enableKeyRepeat(S32 delayMs, S32 intervalMs) { (void)delayMs, (void)intervalMs; }
   /// Creates the program's mouse cursors and makes the first current.
   virtual void createCursors() {}
   virtual void applyDisplayMode(GameSettings *settings) { (void)settings; }
   virtual void openConsole() {}
   virtual void closeConsoles() {}
   /// The window's left (true) or top (false) edge in screen pixels.
   virtual S32 getWindowEdge(bool left)
   {
      (void)left;
      return 0;
   }
   virtual void shutdownVideo() {}

   // Screens and the client game's start
   /// Puts the last editor level name into the editor's prompt and makes the first screen
   /// current: the name entry when a name is needed, else the main menu.
   virtual void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
   {
      (void)needsNameEntry, (void)lastEditorName;
   }
   /// The current screen's idle, and the in-game screen's while it lies under the current one.
   virtual void idleScreens(U32 timeDelta) { (void)timeDelta; }
   /// Draws the current screen and its master-server status, then swaps the buffers.
   virtual void renderFrame() {}
   /// Drains the window system's event queue, handing every event but quit to the input
   /// dispatcher. True when a quit event was seen.
   virtual bool processEvents() { return false; }

   // Hosting
   virtual void setHostingProgressShown(bool shown) { (void)shown; }
   virtual void addLoadedLevelName(const std::string &name) { (void)name; }
   /// The error-message screen: a title and numbered lines (lines[0] is line 1; an empty text
   /// leaves its line blank).
   virtual void showErrorMessage(const std::string &title, const std::vector<std::string> &lines)
   {
      (void)title, (void)lines;
   }

   // Console
   virtual void printToMainConsole(const std::string &text) { (void)text; }
};

/// The installed services; never null (a do-nothing object until the client installs its own).
ClientServices *getClientServices();
void setClientServices(ClientServices *services);

}  // namespace Orv
