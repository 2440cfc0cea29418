// Reads a PNG file back for tests: its header (size, bit depth, colour type, interlace) and its
// pixels as RGB.
#pragma once

#include "core/Color.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace TestSupport {

// Reads a PNG twice in the constructor: the raw header bytes first, for the stored format, then
// the whole image through libpng's simplified reader, for the pixels. A failure leaves its reason
// in problem() and ok() false, so check ok() before using the pixels.
class PngFile {
public:
   explicit PngFile(const std::string &path)
   {
      FILE *f = std::fopen(path.c_str(), "rb");
      if(!f) {
         mProblem = "cannot open " + path;
         return;
      }
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      // The header as written, before the simplified reader converts anything.
      unsigned char header[33];
      if(std::fread(header, 1, 33, f) == 33) {
         // The 8-byte signature and the first chunk's length and type fill bytes 0 to 15; sizes
         // are big-endian, so 0 0 3 32 gives 800.
         width = int(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]);
         height = int(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]);
         bitDepth = header[24];
         rgb = header[25] == PNG_COLOR_TYPE_RGB;
         interlaced = header[28] != PNG_INTERLACE_NONE;
      }
      std::fclose(f);
      if(!png_image_begin_read_from_file(&image, path.c_str())) {
         mProblem = std::string("not a PNG: ") + image.message;
         return;
      }
      // Must be set before PNG_IMAGE_SIZE, which takes the bytes per pixel from it: three here,
      // whatever the file stores.
      image.format = PNG_FORMAT_RGB;
      pixels.resize(PNG_IMAGE_SIZE(image));
      if(!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
         mProblem = std::string("unreadable: ") + image.message;
         png_image_free(&image);
         return;
      }
      mOk = true;
   }

   bool ok() const { return mOk; }
   const std::string &problem() const { return mProblem; }
   bool isColorAt(int x, int y, const Orv::Color &c, int tolerance = 8) const
   {
      if(x < 0 || y < 0 || x >= width || y >= height)
         return false;
      // Rows are packed without padding: at width 10, pixel (2, 1) starts at byte 36.
      const unsigned char *p = &pixels[(size_t(y) * width + x) * 3];
      // A component of 0.5 becomes 128, so the default tolerance accepts 120 to 136.
      return std::abs(p[0] - int(c.r * 255 + 0.5f)) <= tolerance && std::abs(p[1] - int(c.g * 255 + 0.5f)) <= tolerance &&
         std::abs(p[2] - int(c.b * 255 + 0.5f)) <= tolerance;
   }

   int width = 0;
   int height = 0;
   int bitDepth = 0;
   bool rgb = false;
   bool interlaced = false;
   std::vector<unsigned char> pixels;  ///< rows top first, RGB

private:
   bool mOk = false;
   std::string mProblem;
};

}  // namespace TestSupport
