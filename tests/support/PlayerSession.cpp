// What every player's-path program shares out of line (linked whole into each: an object
// library): reading a window's pixels from the X server (Xlib loaded at run time: the test
// programs do not link it; kept out of the headers, as Xlib's macros None, Bool, Status... clash
// with the tests'), and the sanitizers' leak check turned off for the program (the client's Mesa
// driver keeps an allocation lost at unload, see TestWindow.h, and so does Xlib once unloaded).
#include "support/CanvasImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <string>

#if defined(PLAXOR_ADDRESS_SANITIZER)  // set by the build with ASAN=ON
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace TestSupport {

CanvasImage captureWindow(const std::string &windowId)
{
   CanvasImage image;
   void *lib = dlopen("libX11.so.6", RTLD_NOW);
   if(!lib)
      return image;
   auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(lib, "XOpenDisplay"));
   auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(lib, "XCloseDisplay"));
   auto attributes =
      reinterpret_cast<Status (*)(Display *, Window, XWindowAttributes *)>(dlsym(lib, "XGetWindowAttributes"));
   auto getImage = reinterpret_cast<XImage *(*)(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
      dlsym(lib, "XGetImage"));
   Display *display = openDisplay && closeDisplay && attributes && getImage ? openDisplay(nullptr) : nullptr;
   if(display) {
      const Window window = Window(std::stoul(windowId));
      XWindowAttributes a;
      if(attributes(display, window, &a) && a.width > 0 && a.height > 0)
         if(XImage *x = getImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            image.width = a.width;
            image.height = a.height;
            image.rgb.resize(size_t(a.width) * a.height * 3);
            auto channel = [](unsigned long pixel, unsigned long mask) {
               if(!mask)
                  return 0;
               int shift = 0;
               while(!(mask & 1)) {
                  mask >>= 1;
                  shift++;
               }
               return int(((pixel >> shift) & mask) * 255 / mask);
            };
            for(int y = 0; y < a.height; y++)
               for(int px = 0; px < a.width; px++) {
                  const unsigned long pixel = XGetPixel(x, px, y);
                  unsigned char *out = &image.rgb[(size_t(y) * a.width + px) * 3];
                  out[0] = (unsigned char)channel(pixel, x->red_mask);
                  out[1] = (unsigned char)channel(pixel, x->green_mask);
                  out[2] = (unsigned char)channel(pixel, x->blue_mask);
               }
            XDestroyImage(x);
         }
      closeDisplay(display);
   }
   dlclose(lib);
   return image;
}

}  // namespace TestSupport
