#include "core/geom/Point.h"

#include "core/StringUtils.h"
#include "net/BitStream.h"

#include <cmath>
#include <cstdlib>

namespace Orv {

F32 Point::len() const
{
   return sqrtf(x * x + y * y);
}

F32 Point::distanceTo(const Point &p) const
{
   return sqrtf(distSquared(p));
}

void Point::normalize()
{
   normalize(1.0f);
}

void Point::normalize(F32 length)
{
   F32 l = len();
   if(l == 0) {
      x = length;
      y = 0;
   }
   else {
      F32 f = length / l;
      x *= f;
      y *= f;
   }
}

void Point::snapTo128ths()
{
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
