// The base of every full-window view of the client: menus, text prompts, message boxes, the
// in-game screen, the level editor. Exactly one screen is current: it receives every input event
// from the input dispatcher and is drawn every frame (renderCurrent). The screen manager
// (UIManager) creates the screens and keeps the back-stack of screens to return to.
//
// The base also carries the drawing vocabulary every screen, the HUD and the editor use (text in
// the stroke font placed by its top, baseline, centre or right edge, text pairs, a clock, widths,
// rectangles, dimming, word wrapping, message boxes, the interface click). These are static: they
// need no screen. Canvas units of the 800 x 600 canvas, y growing downward; text of size s is the
// stroke font scaled by s / 120 (s is the height of a capital). The printf forms format into 2048
// bytes; outside text (names, chat, typed text) is never a format: pass it to the plain forms.
#pragma once

#include "client/input/InputReceiver.h"
#include "client/gfx/DrawBackend.h"
#include "client/screen/ScreenId.h"
#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/InputCode.h"
#include "core/KeyBindings.h"

#include <functional>
#include <string>
#include <vector>

namespace Orv {

class ClientGame;
class GameSettings;
class UIManager;

class UserInterface : public InputReceiver {
public:
   explicit UserInterface(UIManager *manager);
   ~UserInterface() override;
   UserInterface(const UserInterface &) = delete;
   UserInterface &operator=(const UserInterface &) = delete;

   // ---- the screen's life (virtual, in this order) --------------------------------------------
   virtual void render() {}
   /// Adds the milliseconds to the idle time.
   virtual void idle(U32 timeDelta);
   virtual void onActivate() {}
   /// Called on the screen being left. When the next screen's editor screen mode differs from
   /// this screen's, the display mode is applied again (the editor's canvas is set up or torn
   /// down).
   virtual void onDeactivate(bool nextUsesEditorScreenMode);
   virtual void onReactivate() {}
   virtual void onDisplayModeChange() {}
   /// A screen of pages turns to the page (counted from 0); other screens ignore it.
   virtual void showPage(S32 page) { (void)page; }
   /// Makes this screen current again without touching the back-stack and without deactivating
   /// the old one; then onReactivate.
   virtual void reactivate();
   bool usesEditorScreenMode() const override { return false; }
   /// "Master Server - %s" with the connection state's text while a master connection exists
   /// and is not connected.
   virtual void renderMasterStatus();
   /// The default key handling every screen calls first: the diagnostics and the out-of-game
   /// chat keys open their screens from anywhere (each at most once on the stack).
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override { (void)code; }
   /// Clears the idle time.
   void onMouseMoved() override;
   virtual void onMouseDragged() {}

   // ---- switching screens ---------------------------------------------------------------------
   /// Makes this screen current: the old one goes on the back-stack (with pushCurrent), gets
   /// onDeactivate, then this screen gets onActivate.
   void activate(bool pushCurrent = true);
   /// One frame: clears the window (letterbox bars included), draws the screen, the held keys
   /// when DumpKeys is on, and the master-server status line. Nothing without a screen.
   static void renderCurrent(UserInterface *screen);

   ScreenId getScreenId() const { return mScreenId; }
   void setScreenId(ScreenId id) { mScreenId = id; }
   UIManager *getUIManager() const { return mManager; }
   /// The client game the manager serves (null in a manager without one).
   ClientGame *getGame() const;
   GameSettings *getSettings() const;
   /// Milliseconds since the last key press or mouse movement on this screen.
   U32 getTimeSinceLastInput() const { return mTimeSinceLastInput; }

   /// The code bound to the action in the current input mode's set.
   static InputCode getInputCode(GameSettings *settings, BoundAction action);
   /// Whether the pressed code performs the action (keypad keys count as their main-keyboard
   /// twins unless a keypad key is bound; unpressable codes never match).
   static bool checkInputCode(GameSettings *settings, BoundAction action, InputCode pressed);

   // ---- process-wide state --------------------------------------------------------------------
   static UserInterface *current;   ///< the screen shown and receiving input
   static UserInterface *previous;  ///< the one current before the last activate or reactivate
   static constexpr S32 horizMargin = 15;
   static constexpr S32 vertMargin = 15;
   static constexpr S32 messageMargin = vertMargin + 26;
   /// Set while a menu or a chat screen is current: held ship keys are ignored.
   static bool shipInputBlocked;

   // ---- text ----------------------------------------------------------------------------------
   /// The primitive: the text at (x, baseline y), turned by the angle (radians). With
   /// scaleLineWidth the line width follows the size and the window's scale (0.5..1 times the
   /// standard width) while it draws.
   static void drawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text, bool scaleLineWidth = true);
   static void drawStringAtBaseline(S32 x, S32 y, F32 size, const char *text);
   /// The text with its top at y (its baseline at y + size).
   static void drawString(S32 x, S32 y, S32 size, const char *text);
   static void drawString(F32 x, F32 y, S32 size, const char *text);
   static void drawString(F32 x, F32 y, F32 size, const char *text);
   static void drawStringf(S32 x, S32 y, S32 size, const char *format, ...) __attribute__((format(printf, 4, 5)));
   static void drawStringf(F32 x, F32 y, F32 size, const char *format, ...) __attribute__((format(printf, 4, 5)));
   static S32 drawStringAndGetWidth(S32 x, S32 y, S32 size, const char *text);
   static S32 drawStringfAndGetWidth(S32 x, S32 y, S32 size, const char *format, ...)
      __attribute__((format(printf, 4, 5)));
   /// The text ending at x; returns its width.
   static S32 drawStringRightAligned(S32 x, S32 y, S32 size, const char *text);
   static S32 drawStringfRightAligned(S32 x, S32 y, S32 size, const char *format, ...)
      __attribute__((format(printf, 4, 5)));
   /// Centred on x (left edge x - size x width / 240); returns the left edge.
   static S32 drawCenteredString(S32 x, S32 y, S32 size, const char *text);
   /// Centred on the canvas.
   static S32 drawCenteredString(S32 y, S32 size, const char *text);
   /// Float form: y is the baseline here.
   static F32 drawCenteredString(F32 x, F32 y, F32 size, const char *text, bool scaleLineWidth);
   /// Centred on x = 0 of the current transform, baseline at y.
   static void drawCenteredStringAtOrigin(S32 y, S32 size, const char *text);
   static S32 drawCenteredStringf(S32 y, S32 size, const char *format, ...) __attribute__((format(printf, 3, 4)));
   static S32 drawCenteredStringf(S32 x, S32 y, S32 size, const char *format, ...)
      __attribute__((format(printf, 4, 5)));
   /// Left edge of a canvas-centred text.
   static S32 getCenteredStringStartingPos(S32 size, const char *text);
   static S32 getCenteredStringStartingPosf(S32 size, const char *format, ...) __attribute__((format(printf, 2, 3)));
   /// canvas width / 4 for the left column, canvas width - canvas width / 4 for the right.
   static S32 get2ColCenter(bool leftCol);
   static S32 getCenteredString2ColStartingPos(S32 size, bool leftCol, const char *text);
   static S32 getCenteredString2ColStartingPosf(S32 size, bool leftCol, const char *format, ...)
      __attribute__((format(printf, 3, 4)));
   static S32 drawCenteredString2Col(S32 y, S32 size, bool leftCol, const char *text);
   static S32 drawCenteredString2Colf(S32 y, S32 size, bool leftCol, const char *format, ...)
      __attribute__((format(printf, 4, 5)));
   /// "left right" centred on x, each part in its colour; returns the x where the right part
   /// starts.
   static S32 drawCenteredStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor,
                                     const char *leftText, const char *rightText);
   static S32 getStringPairWidth(S32 size, const char *leftText, const char *rightText);
   /// The pair centred in a half of the canvas; returns its left edge.
   static S32 drawCenteredStringPair2Col(S32 y, S32 size, bool leftCol, const Color &leftColor,
                                         const Color &rightColor, const char *leftText, const char *rightText);
   static S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftCol, const Color &leftColor,
                                          const Color &rightColor, const char *leftText, const char *format, ...)
      __attribute__((format(printf, 7, 8)));
   /// White and cyan.
   static S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftCol, const char *leftText, const char *format,
                                          ...) __attribute__((format(printf, 5, 6)));
   /// prefix, then mm:ss (whole minutes, remaining whole seconds) at size 20.
   static void drawTime(S32 x, S32 y, U32 timeMs, const char *prefix);

   static F32 getStringWidth(F32 size, const char *text);
   /// Integer form: size x width / 120, truncated.
   static S32 getStringWidth(S32 size, const char *text);
   static F32 getStringWidthf(F32 size, const char *format, ...) __attribute__((format(printf, 2, 3)));
   static S32 getStringWidthf(S32 size, const char *format, ...) __attribute__((format(printf, 2, 3)));

   // ---- shapes and screen effects -------------------------------------------------------------
   /// (x1, y1), (x2, y1), (x2, y2), (x1, y2) in the mode.
   static void drawRect(S32 x1, S32 y1, S32 x2, S32 y2, PrimitiveMode mode);
   static void drawRect(F32 x1, F32 y1, F32 x2, F32 y2, PrimitiveMode mode);
   /// A quad in the current colour.
   static void drawFilledRect(F32 x1, F32 y1, F32 x2, F32 y2);
   static void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, const Color &outlineColor);
   static void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha,
                              const Color &outlineColor);
   static void drawHollowRect(S32 x1, S32 y1, S32 x2, S32 y2);
   /// Dark blue with a blue outline; grey 0.4 with a grey 0.8 outline when disabled.
   static void drawMenuItemHighlight(S32 x1, S32 y1, S32 x2, S32 y2, bool disabled = false);
   /// Black over the whole canvas at alpha 0.75.
   static void dimUnderlyingScreen();

   /// Word-wrapped text, each line at most width - indent wide (the lines after the first
   /// indented); returns the number of lines counted. With alignBottom the last line ends at y
   /// and lines above yLimit are not drawn. With draw false nothing is drawn (the count is the
   /// same).
   static S32 drawWrapText(const std::string &text, S32 x, S32 y, S32 width, S32 yLimit, S32 lineHeight,
                           S32 fontSize, S32 indent = 0, bool alignBottom = false, bool draw = true);
   /// The lines drawWrapText draws (spaces at breaks dropped).
   static std::vector<std::string> wrapText(const std::string &text, S32 width, S32 fontSize, S32 indent = 0);

   /// A box sized to the lines: style 1 dark red with a white outline and white text, style 2 a
   /// blue outline and blue text (line height 18 or 30).
   static void renderMessageBox(const std::string &title, const std::string &instructions,
                                const std::string *lines, S32 lineCount, S32 vertOffset = 0, S32 style = 1);
   /// The dimmed screen with a 500-pixel box in blue and nine lines at size 36.
   static void renderFixedMessageBox(const std::string &title, const std::string &instructions,
                                     const std::string *lines);

   /// The interface click (sound 40 at gain 1).
   static void playBoop();
   /// Who plays the click (the sound system; tests count it). Null: silent.
   static void setBoopSound(std::function<void()> sound);

private:
   ScreenId mScreenId = ScreenId::GenericMenuScreen;
   UIManager *mManager;
   U32 mTimeSinceLastInput = 0;
};

}  // namespace Orv
