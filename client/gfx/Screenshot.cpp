/*
 * Turns the current frame into a PNG file, either at once or through a one-shot request that is
 * held in two globals until the frame is ready. The pixels are read into memory, reordered by row
 * pointers and encoded by libpng into a string, and only a complete encoding goes to disk.
 * Failures are logged and come back as false or an empty path.
 */
#include "client/gfx/Screenshot.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/ScreenInfo.h"
#include "core/StringUtils.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace Orv {

using namespace Wexor;

namespace {

std::string gRequestedFolder;
// Tells whether a request is pending; the folder alone cannot, since an empty folder is accepted
// too.
bool gRequested = false;

void appendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
   // The io pointer is the string that encodePng registered with png_set_write_fn; libpng calls
   // this repeatedly with successive pieces of the file.
   auto *out = static_cast<std::string *>(png_get_io_ptr(png));
   out->append(reinterpret_cast<const char *>(data), length);
}

void flushNothing(png_structp) {}

// libpng reports errors by jumping back to the setjmp of the call; warnings are dropped.
void pngError(png_structp png, png_const_charp message)
{
   logMessage(LogError, "PNG: %s", message);
   // libpng requires an error handler not to return, so control leaves here for the setjmp in
   // encodePng.
   png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Encodes the image into out. Only plain data lives in this frame, so that the jump back from an
// error skips no destructor.
bool encodePng(std::string *out, const U8 *const *rows, S32 width, S32 height)
{
   png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
   if(!png) {
      logMessage(LogError, "Unable to create PNG container.");
      return false;
   }
   png_infop info = png_create_info_struct(png);
   if(!info) {
      png_destroy_write_struct(&png, nullptr);
      logMessage(LogError, "Unable to create PNG container.");
      return false;
   }
   // Errors raised by the calls below land here. Both pointers are set before setjmp and not
   // changed until the final destroy, so their values are still defined after the jump.
   if(setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
   }
   png_set_write_fn(png, out, appendToBuffer, flushNothing);
   // Level -1 selects zlib's default compression.
   png_set_compression_level(png, -1);
   png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
   png_write_info(png, info);
   png_write_image(png, const_cast<png_bytepp>(rows));
   png_write_end(png, nullptr);
   png_destroy_write_struct(&png, &info);
   return true;
}

}  // namespace

std::string getNextScreenshotPath(const std::string &folder)
{
   // Counts up from 0 on each call, so a gap left by a deleted file is filled first: with 0 and 2
   // present, the result is number 1.
   for(U32 n = 0;; n++) {
      std::string path = joinDirectory(folder, "screenshot_" + std::to_string(n) + ".png");
      if(!fileExists(path))
         return path;
   }
}

bool writePngFile(const std::string &path, const U8 *const *rows, S32 width, S32 height)
{
   if(width <= 0 || height <= 0 || !rows) {
      logMessage(LogError, "Unable to create PNG container.");
      return false;
   }
   // Owned here and not in encodePng, so its destructor runs normally after a libpng error; a
   // partial encoding is dropped by the early return.
   std::string bytes;
   if(!encodePng(&bytes, rows, width, height))
      return false;
   // Written beside the name and renamed into place: a failed write leaves no empty or cut file.
   std::string error;
   if(!replaceFile(path, bytes, 0644, &error)) {
      logMessage(LogError, "Unable to open '%s' for writing.", path.c_str());
      return false;
   }
   return true;
}

std::string saveScreenshot(const std::string &folder)
{
   if(!folder.empty() && !fileExists(folder)) {
      // The "x" is a placeholder file name that makes the folder itself one of the parents to
      // create.
      makeParentFolders(joinDirectory(folder, "x"), 0755);
      if(!fileExists(folder))
         logMessage(LogError, "Could not create folder %s", folder.c_str());
   }
   std::string path = getNextScreenshotPath(folder);

   S32 width = gScreenInfo.getWindowWidth();
   S32 height = gScreenInfo.getWindowHeight();
   bool ok = width > 0 && height > 0;
   if(ok) {
      // Three bytes a pixel with no padding between rows, which the row pointers below rely on.
      // The factors are widened before multiplying so that the size is not computed in 32 bits.
      std::vector<U8> pixels(std::size_t(width) * std::size_t(height) * 3);
      getDrawBackend()->readPixels(0, 0, width, height, pixels.data());
      // Read bottom up: the last row read is the window's top and goes first.
      std::vector<const U8 *> rows(static_cast<std::size_t>(height));
      // Only pointers are reversed, no pixels are copied: with height 3, rows 0, 1, 2 point at
      // read rows 2, 1, 0. The pixel buffer must therefore outlive the write.
      for(S32 i = 0; i < height; i++)
         rows[std::size_t(i)] = pixels.data() + std::size_t(height - 1 - i) * std::size_t(width) * 3;
      ok = writePngFile(path, rows.data(), width, height);
   }
   if(!ok) {
      logMessage(LogError, "Creating screenshot failed!!");
      return "";
   }
   return path;
}

void requestScreenshot(const std::string &folder)
{
   // A second request before the frame is taken replaces the folder, and still yields one picture.
   gRequestedFolder = folder;
   gRequested = true;
}

bool isScreenshotRequested()
{
   return gRequested;
}

void takeRequestedScreenshot()
{
   if(!gRequested)
      return;
   // Cleared before saving, so a failed save is not tried again on every following frame.
   gRequested = false;
   saveScreenshot(gRequestedFolder);
}

}  // namespace Orv
