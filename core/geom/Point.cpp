/*
 * Converts points to and from level-file words, raw wire floats and text, and rounds them to a
 * grid; the wire read and write both take x before y, so they must change together.
 */
#include "core/geom/Point.h"

#include "core/StringUtils.h"
#include "net/BitStream.h"

#include <cmath>
#include <cstdlib>

namespace Orv {

void Point::snapTo128ths()
{
   // Halves round up, even below zero: -1.5/128 becomes -1/128.
   x = floorf(x * 128 + 0.5f) / 128;
   y = floorf(y * 128 + 0.5f) / 128;
}

void Point::read(const char *const *argv)
{
   x = (F32)atof(argv[0]);
   y = (F32)atof(argv[1]);
}

void Point::read(Wexor::BitStream *stream)
{
   x = readFiniteFloat(stream);
   y = readFiniteFloat(stream);
}

F32 readFiniteFloat(Wexor::BitStream *stream)
{
   F32 value = 0;
   stream->read(&value);
   if(!std::isfinite(value)) {
      stream->setError();
      return 0;
   }
   return value;
}

void Point::write(Wexor::BitStream *stream) const
{
   stream->write(x);
   stream->write(y);
}

std::string Point::toString() const
{
   return floatToString(x) + " " + floatToString(y);
}

}  // namespace Orv
