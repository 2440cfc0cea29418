// The microphone: OpenAL's default capture device.
#pragma once

#include "client/audio/CaptureSource.h"

#include <AL/alc.h>

namespace Orv {

class OpenAlCaptureSource : public CaptureSource {
public:
   ~OpenAlCaptureSource() override;

   bool open(U32 frequency, U32 bufferSamples) override;
   U32 getAvailableSamples() override;
   void readSamples(S16 *output, U32 count) override;
   void close() override;
   bool isOpen() const override { return mDevice != nullptr; }

private:
   // Owned handle, null while closed. The destructor closes a device that is still open, so
   // recording does not outlast the object.
   ALCdevice *mDevice = nullptr;
};

}  // namespace Orv
