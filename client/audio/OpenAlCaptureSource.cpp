/*
 * Wraps OpenAL's capture calls around one handle, mDevice, which is null exactly while the device
 * is closed; open sets it, close clears it, and the methods that read check it first.
 */
#include "client/audio/OpenAlCaptureSource.h"

#include <AL/al.h>

namespace Orv {

OpenAlCaptureSource::~OpenAlCaptureSource()
{
   close();
}

bool OpenAlCaptureSource::open(U32 frequency, U32 bufferSamples)
{
   // Reopening closes the old device first, since its handle would otherwise be overwritten and
   // lost.
   close();
   mDevice = alcCaptureOpenDevice(nullptr, ALCuint(frequency), AL_FORMAT_MONO16, ALCsizei(bufferSamples));
   if(!mDevice)
      return false;
   alcCaptureStart(mDevice);
   return true;
}

U32 OpenAlCaptureSource::getAvailableSamples()
{
   if(!mDevice)
      return 0;
   ALCint samples = 0;
   alcGetIntegerv(mDevice, ALC_CAPTURE_SAMPLES, 1, &samples);
   return samples > 0 ? U32(samples) : 0;
}

void OpenAlCaptureSource::readSamples(S16 *output, U32 count)
{
   if(mDevice && count > 0)
      alcCaptureSamples(mDevice, output, ALCsizei(count));
}

void OpenAlCaptureSource::close()
{
   if(!mDevice)
      return;
   alcCaptureStop(mDevice);
   alcCaptureCloseDevice(mDevice);
   mDevice = nullptr;
}

}  // namespace Orv
