// Where recorded voice comes from: a device that, once opened, gathers 16-bit mono samples in a
// ring of its own until they are read. The sound system records through one of these (the
// microphone's is OpenAlCaptureSource; tests give their own).
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

class CaptureSource {
public:
   virtual ~CaptureSource() = default;

   /// Opens the device for 16-bit mono samples at the frequency, holding at most bufferSamples
   /// unread ones, and starts recording. False when there is no such device.
   virtual bool open(U32 frequency, U32 bufferSamples) = 0;
   /// Samples recorded and not yet read (0 while closed).
   virtual U32 getAvailableSamples() = 0;
   /// Reads count samples (at most getAvailableSamples) into output, oldest first.
   virtual void readSamples(S16 *output, U32 count) = 0;
   /// Stops recording and closes the device (nothing when it is closed).
   virtual void close() = 0;
   virtual bool isOpen() const = 0;
};

}  // namespace Orv
