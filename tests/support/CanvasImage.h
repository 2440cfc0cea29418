// Reading the game's canvas back as an image in window tests, and checking it by properties: the
// colour at a point, whether a region is blank, the bounding box of what was drawn. Read before
// the buffer swap (the back buffer holds the frame until then). Images can be kept as PNG files
// in the build's test output (build/test-output/), to be looked at.
//
//   TestSupport::CanvasImage image = TestSupport::CanvasImage::read();
//   EXPECT_TRUE(image.isColorAt(10, 10, Orv::Colors::red));
//   TestSupport::PixelBox box = image.boundingBox();   // everything not black
//   image.save("my_test_name");
#pragma once

#include "client/gfx/DrawBackend.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/Screenshot.h"
#include "core/Color.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TestSupport {

/// The build's folder for what tests leave to be looked at.
inline std::string testOutputDir()
{
   std::string dir = std::string(PLAXOR_BINARY_DIR) + "/test-output";
   mkdir(dir.c_str(), 0755);
   return dir;
}

/// A box of window pixels (y down), both corners inside; empty when nothing matched.
struct PixelBox {
   int left = 0, top = 0, right = -1, bottom = -1;
   bool empty() const { return right < left || bottom < top; }
   int width() const { return right - left + 1; }
   int height() const { return bottom - top + 1; }
};

inline std::ostream &operator<<(std::ostream &out, const PixelBox &b)
{
   if(b.empty())
      return out << "(empty)";
   return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

struct Rgb {
   int r = 0, g = 0, b = 0;
};

inline std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
   return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class CanvasImage {
public:
   int width = 0;
   int height = 0;
   std::vector<unsigned char> rgb;  ///< rows top first, 3 bytes a pixel

   /// The whole window of the frame being drawn, through the current back end.
   static CanvasImage read()
   {
      CanvasImage image;
      image.width = Orv::gScreenInfo.getWindowWidth();
      image.height = Orv::gScreenInfo.getWindowHeight();
      std::vector<unsigned char> bottomUp(size_t(image.width) * image.height * 3);
      Orv::getDrawBackend()->readPixels(0, 0, image.width, image.height, bottomUp.data());
      image.rgb.resize(bottomUp.size());
      size_t row = size_t(image.width) * 3;
      for(int y = 0; y < image.height; y++)
         std::copy(bottomUp.begin() + long(size_t(image.height - 1 - y) * row),
                   bottomUp.begin() + long(size_t(image.height - y) * row), image.rgb.begin() + long(size_t(y) * row));
      return image;
   }

   /// The pixel at window position (x, y), y down from the top.
   Rgb at(int x, int y) const
   {
      if(x < 0 || y < 0 || x >= width || y >= height)
         return Rgb{-1, -1, -1};
      const unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
      return Rgb{p[0], p[1], p[2]};
   }
   /// True when the pixel is the colour, each channel within the tolerance (0..255).
   bool isColorAt(int x, int y, const Orv::Color &c, int tolerance = 8) const
   {
      Rgb p = at(x, y);
      return std::abs(p.r - int(c.r * 255 + 0.5f)) <= tolerance && std::abs(p.g - int(c.g * 255 + 0.5f)) <= tolerance &&
         std::abs(p.b - int(c.b * 255 + 0.5f)) <= tolerance;
   }
   /// The box around every pixel of the region that differs from the background by more than
   /// the tolerance (the whole image by default).
   PixelBox boundingBox(const Orv::Color &background = Orv::Colors::black, int tolerance = 8,
                        PixelBox region = PixelBox()) const
   {
      return boxOf([&](int x, int y) { return !isColorAt(x, y, background, tolerance); }, region);
   }
   /// The box around every pixel of the region that is the colour.
   PixelBox boxOfColor(const Orv::Color &color, int tolerance = 8, PixelBox region = PixelBox()) const
   {
      return boxOf([&](int x, int y) { return isColorAt(x, y, color, tolerance); }, region);
   }
   /// True when every pixel of the region is the background colour.
   bool isBlank(PixelBox region, const Orv::Color &background = Orv::Colors::black, int tolerance = 8) const
   {
      return boundingBox(background, tolerance, region).empty();
   }
   /// Pixels of the region that differ from the background.
   int countDrawn(PixelBox region = PixelBox(), const Orv::Color &background = Orv::Colors::black,
                  int tolerance = 8) const
   {
      int n = 0;
      forEach(region, [&](int x, int y) { n += !isColorAt(x, y, background, tolerance); });
      return n;
   }
   /// Pixels of the region that are the colour.
   int countOfColor(const Orv::Color &color, int tolerance = 8, PixelBox region = PixelBox()) const
   {
      int n = 0;
      forEach(region, [&](int x, int y) { n += isColorAt(x, y, color, tolerance); });
      return n;
   }
   /// Writes the image as build/test-output/NAME.png; the path written.
   std::string save(const std::string &name) const
   {
      std::string path = testOutputDir() + "/" + name + ".png";
      std::vector<const unsigned char *> rows(static_cast<size_t>(height));
      for(int y = 0; y < height; y++)
         rows[size_t(y)] = &rgb[size_t(y) * width * 3];
      Orv::writePngFile(path, rows.data(), width, height);
      return path;
   }

private:
   void forEach(PixelBox region, const std::function<void(int, int)> &f) const
   {
      if(region.empty())
         region = PixelBox{0, 0, width - 1, height - 1};
      for(int y = std::max(region.top, 0); y <= std::min(region.bottom, height - 1); y++)
         for(int x = std::max(region.left, 0); x <= std::min(region.right, width - 1); x++)
            f(x, y);
   }
   PixelBox boxOf(const std::function<bool(int, int)> &match, PixelBox region) const
   {
      PixelBox box{1 << 30, 1 << 30, -1, -1};
      forEach(region, [&](int x, int y) {
         if(!match(x, y))
            return;
         box.left = std::min(box.left, x);
         box.top = std::min(box.top, y);
         box.right = std::max(box.right, x);
         box.bottom = std::max(box.bottom, y);
      });
      if(box.right < 0)
         return PixelBox();
      return box;
   }
};

}  // namespace TestSupport
