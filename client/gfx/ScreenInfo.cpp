/*
 * Fits the game canvas onto the monitor and converts mouse positions between window pixels and
 * canvas units. The fit (orientation, ratios and the fraction behind the margins) is computed only
 * in setPhysicalScreenSize, from the canvas size held at that moment, so a later canvas change
 * enters the fit at the next such call. Draw area, margins and conversions are derived on demand
 * from that stored state.
 */
#include "client/gfx/ScreenInfo.h"

namespace Orv {

ScreenInfo gScreenInfo;

namespace {

// a x b / c in whole numbers, truncated; 0 when c is 0.
S32 mulDiv(S64 a, S64 b, S64 c)
{
   // The product is formed in 64 bits before dividing, so pixel sizes multiply without overflow
   // and only the final quotient is truncated, toward zero.
   return c == 0 ? 0 : S32(a * b / c);
}

}  // namespace

ScreenInfo::ScreenInfo() : mWindowMousePos(-1, -1), mCanvasMousePos(0, 0) {}

void ScreenInfo::setPhysicalScreenSize(S32 width, S32 height)
{
   mPhysicalScreenWidth = width;
   mPhysicalScreenHeight = height;
   // canvas width / canvas height <= monitor width / monitor height, without division
   mIsLandscape = S64(mGameCanvasWidth) * height <= S64(width) * mGameCanvasHeight;
   F32 widthRatio = mGameCanvasWidth ? F32(width) / F32(mGameCanvasWidth) : 0;
   F32 heightRatio = mGameCanvasHeight ? F32(height) / F32(mGameCanvasHeight) : 0;
   mScalingRatio = mIsLandscape ? widthRatio : heightRatio;
   mFittingRatio = mIsLandscape ? heightRatio : widthRatio;
   // The same fitting ratio as a fraction, so that sizes made from it are exact.
   mFitMonitor = mIsLandscape ? height : width;
   // A 1920 x 1080 monitor with an 800 x 600 canvas is landscape (864000 <= 1152000), so the
   // fraction is 1080/600, the draw area 1440 wide and each side bar 240.
   mFitCanvas = mIsLandscape ? mGameCanvasHeight : mGameCanvasWidth;
}

void ScreenInfo::setGameCanvasSize(S32 width, S32 height)
{
   mPrevCanvasWidth = mGameCanvasWidth;
   mPrevCanvasHeight = mGameCanvasHeight;
   mGameCanvasWidth = width;
   mGameCanvasHeight = height;
   updateHeightRatio();
}

void ScreenInfo::setWindowSize(S32 width, S32 height)
{
   mWindowWidth = width;
   mWindowHeight = height;
   updateHeightRatio();
}

void ScreenInfo::updateHeightRatio()
{
   mWindowToCanvasHeightRatio = mGameCanvasHeight ? F32(mWindowHeight) / F32(mGameCanvasHeight) : 0;
}

S32 ScreenInfo::getDrawAreaWidth() const
{
   return mIsLandscape ? mulDiv(mGameCanvasWidth, mFitMonitor, mFitCanvas) : mPhysicalScreenWidth;
}

// A monitor narrower than the canvas is letterboxed too: the canvas keeps its aspect ratio, the
// fitting ratio giving its height.
S32 ScreenInfo::getDrawAreaHeight() const
{
   return mIsLandscape ? mPhysicalScreenHeight : mulDiv(mGameCanvasHeight, mFitMonitor, mFitCanvas);
}

S32 ScreenInfo::getHorizPhysicalMargin() const
{
   return mIsLandscape ? (mPhysicalScreenWidth - getDrawAreaWidth()) / 2 : 0;
}

S32 ScreenInfo::getVertPhysicalMargin() const
{
   return mIsLandscape ? 0 : (mPhysicalScreenHeight - getDrawAreaHeight()) / 2;
}

S32 ScreenInfo::getHorizCanvasMargin() const
{
   return mIsLandscape ? mulDiv(getHorizPhysicalMargin(), mFitCanvas, mFitMonitor) : 0;
}

S32 ScreenInfo::getVertCanvasMargin() const
{
   return mIsLandscape ? 0 : mulDiv(getVertPhysicalMargin(), mFitCanvas, mFitMonitor);
}

Point ScreenInfo::windowToCanvas(S32 x, S32 y, S32 displayMode) const
{
   S32 h = displayMode == 2 ? getHorizPhysicalMargin() : 0;
   S32 v = displayMode == 2 ? getVertPhysicalMargin() : 0;
   // The bars come off both the position and the window extent. With 240-pixel bars in a 1920-wide
   // window, x = 960 gives 720 * 800 / 1440 = 400; a position inside the left bar gives a negative
   // result, and nothing is clamped.
   return Point(F32(mulDiv(x - h, mGameCanvasWidth, mWindowWidth - 2 * h)),
                F32(mulDiv(y - v, mGameCanvasHeight, mWindowHeight - 2 * v)));
}

Point ScreenInfo::canvasToWindow(S32 x, S32 y, S32 displayMode) const
{
   S32 h = displayMode == 2 ? getHorizPhysicalMargin() : 0;
   S32 v = displayMode == 2 ? getVertPhysicalMargin() : 0;
   return Point(F32(h + mulDiv(mWindowWidth - 2 * h, x, mGameCanvasWidth)),
                F32(v + mulDiv(mWindowHeight - 2 * v, y, mGameCanvasHeight)));
}

void ScreenInfo::setCanvasMousePos(S32 x, S32 y, S32 displayMode)
{
   mCanvasMousePos.set(F32(x), F32(y));
   // The position given is stored as it came and only the other one is converted, so truncation
   // does not build up over repeated calls.
   mWindowMousePos = canvasToWindow(x, y, displayMode);
}

void ScreenInfo::setWindowMousePos(S32 x, S32 y, S32 displayMode)
{
   mWindowMousePos.set(F32(x), F32(y));
   mCanvasMousePos = windowToCanvas(x, y, displayMode);
}

}  // namespace Orv
