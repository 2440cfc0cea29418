// The sizes of the monitor, the game canvas and the window, the mouse position in window and
// canvas coordinates, and the conversions between them. The game draws on a canvas of 800 x 600
// units whatever the window's size (the editor on a larger one in the fullscreen modes); in
// display mode 2 the canvas keeps its aspect ratio with black bars on the monitor.
//
// The two scaling ratios are set with the monitor's size: on a monitor that is landscape relative
// to the canvas (canvas width / height <= monitor width / height) the first is monitor width /
// canvas width and the second monitor height / canvas height, otherwise the first is monitor
// height / canvas height and the second monitor width / canvas width. The second is always the
// ratio that fits the canvas on the monitor.
#pragma once

#include "core/BasicTypes.h"
#include "core/geom/Point.h"

namespace Orv {

class ScreenInfo {
public:
   ScreenInfo();

   /// The monitor's size: stores it with the landscape flag and the two ratios.
   void setPhysicalScreenSize(S32 width, S32 height);
   /// The previous canvas size takes the current one; the height ratio is recomputed.
   void setGameCanvasSize(S32 width, S32 height);
   void setWindowSize(S32 width, S32 height);

   S32 getPhysicalScreenWidth() const { return mPhysicalScreenWidth; }
   S32 getPhysicalScreenHeight() const { return mPhysicalScreenHeight; }
   S32 getGameCanvasWidth() const { return mGameCanvasWidth; }
   S32 getGameCanvasHeight() const { return mGameCanvasHeight; }
   S32 getPrevCanvasWidth() const { return mPrevCanvasWidth; }
   S32 getPrevCanvasHeight() const { return mPrevCanvasHeight; }
   S32 getWindowWidth() const { return mWindowWidth; }
   S32 getWindowHeight() const { return mWindowHeight; }
   F32 getScalingRatio() const { return mScalingRatio; }
   F32 getFittingRatio() const { return mFittingRatio; }
   bool isLandscape() const { return mIsLandscape; }
   /// Window height / canvas height.
   F32 getWindowToCanvasHeightRatio() const { return mWindowToCanvasHeightRatio; }
   F32 getMinWindowScale() const { return mMinWindowScale; }

   /// The part of the monitor the canvas covers in display mode 2.
   S32 getDrawAreaWidth() const;
   S32 getDrawAreaHeight() const;
   /// The bars beside (landscape) or above and below (otherwise) the draw area, in monitor pixels
   /// and in canvas units.
   S32 getHorizPhysicalMargin() const;
   S32 getVertPhysicalMargin() const;
   S32 getHorizCanvasMargin() const;
   S32 getVertCanvasMargin() const;

   /// Window pixels to canvas units in the display mode (whole-number arithmetic; the margins
   /// count only in mode 2).
   Point windowToCanvas(S32 x, S32 y, S32 displayMode) const;
   Point canvasToWindow(S32 x, S32 y, S32 displayMode) const;

   /// Stores the canvas mouse position and the window position converted from it.
   void setCanvasMousePos(S32 x, S32 y, S32 displayMode);
   /// Stores the window mouse position and the canvas position converted from it.
   void setWindowMousePos(S32 x, S32 y, S32 displayMode);
   const Point &getWindowMousePos() const { return mWindowMousePos; }
   const Point &getMousePos() const { return mCanvasMousePos; }

private:
   void updateHeightRatio();

   F32 mMinWindowScale = 0.15f;
   Point mWindowMousePos;
   Point mCanvasMousePos;
   S32 mPhysicalScreenWidth = 0;
   S32 mPhysicalScreenHeight = 0;
   S32 mGameCanvasWidth = 800;
   S32 mGameCanvasHeight = 600;
   S32 mPrevCanvasWidth = 800;
   S32 mPrevCanvasHeight = 600;
   S32 mWindowWidth = 800;
   S32 mWindowHeight = 600;
   F32 mScalingRatio = 1;
   F32 mFittingRatio = 1;
   bool mIsLandscape = true;
   F32 mWindowToCanvasHeightRatio = 1;
   S32 mFitMonitor = 1;  ///< the fitting ratio as monitor pixels / canvas units
   S32 mFitCanvas = 1;
};

/// The program's one screen-metrics object.
extern ScreenInfo gScreenInfo;

}  // namespace Orv
