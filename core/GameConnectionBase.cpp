#include "core/GameConnectionBase.h"

#include "core/Game.h"
#include "core/GameNetInterface.h"
#include "core/GameObject.h"

#include <cmath>

namespace Orv {

using namespace Wexor;

namespace {

// The box around the reference point within which a point is sent as two small offsets.
const S32 NearHalfWidth = 750;
const S32 NearHalfHeight = 600;

void writeRawPoint(const Point &p, BitStream *stream)
{
   stream->write(p.x);
   stream->write(p.y);
}

void readRawPoint(Point &p, BitStream *stream)
{
   stream->read(&p.x);
   stream->read(&p.y);
   if(!std::isfinite(p.x) || !std::isfinite(p.y)) {
      p.set(0, 0);  // a position no peer may send: the packet is bad
      stream->setError();
   }
}

}  // namespace

GameConnectionBase::GameConnectionBase() = default;

GameConnectionBase::~GameConnectionBase() = default;

Game *GameConnectionBase::getGame() const
{
   GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
   return netInterface ? netInterface->getGame() : nullptr;
}

void GameConnectionBase::addToIdleTime(U32 ms)
{
   mIdleTime = ms > 0xFFFFFFFFu - mIdleTime ? 0xFFFFFFFFu : mIdleTime + ms;  // a long absence never wraps to "active"
}

U32 GameConnectionBase::getNetClassGroup() const
{
   return GameGroup;
}

GameObject *GameConnectionBase::getControlObject() const
{
   return mControlObject;
}

Wexor::NetObject *GameConnectionBase::getPriorityObject() const
{
   if(GameObject *ship = getControlObject())
      return ship;
   return getScopeObject();
}

void GameConnectionBase::setControlObject(GameObject *object)
{
   if(GameObject *old = mControlObject)
      old->setControllingConnection(nullptr);
   mControlObject = object;
   if(object)
      object->setControllingConnection(this);
}

void GameConnectionBase::setCompressionReference(const Point &reference, bool valid)
{
   mCompressionReference = reference;
   mCompressionReferenceValid = valid;
}

void GameConnectionBase::writeCompressedPoint(const Point &p, BitStream *stream) const
{
   if(!mCompressionReferenceValid) {
      writeRawPoint(p, stream);
      return;
   }
   // The offsets are floor(x) of these; floor(x) lies in [0, n] exactly when x lies in [0, n + 1),
   // and there the floor is the truncation, so no floor is taken (a NaN fails both tests).
   F32 x = p.x - mCompressionReference.x + F32(NearHalfWidth) + 0.5f;
   F32 y = p.y - mCompressionReference.y + F32(NearHalfHeight) + 0.5f;
   bool near = x >= 0 && x < F32(2 * NearHalfWidth + 1) && y >= 0 && y < F32(2 * NearHalfHeight + 1);
   if(stream->writeFlag(near)) {
      stream->writeRangedU32(U32(x), 0, 2 * NearHalfWidth);
      stream->writeRangedU32(U32(y), 0, 2 * NearHalfHeight);
   }
   else
      writeRawPoint(p, stream);
}

void GameConnectionBase::readCompressedPoint(Point &p, BitStream *stream) const
{
   if(mCompressionReferenceValid && stream->readFlag()) {
      S32 dx = S32(stream->readRangedU32(0, 2 * NearHalfWidth));
      S32 dy = S32(stream->readRangedU32(0, 2 * NearHalfHeight));
      p.set(mCompressionReference.x + F32(dx - NearHalfWidth), mCompressionReference.y + F32(dy - NearHalfHeight));
      return;
   }
   readRawPoint(p, stream);
   if(Game *game = getGame())
      p = game->holdToWorld(p);
}

void writeCompressedPoint(GhostConnection *connection, const Point &p, BitStream *stream)
{
   if(GameConnectionBase *game = GameConnectionBase::of(connection))
      game->writeCompressedPoint(p, stream);
   else
      writeRawPoint(p, stream);
}

void readCompressedPoint(GhostConnection *connection, Point &p, BitStream *stream)
{
   if(GameConnectionBase *game = GameConnectionBase::of(connection))
      game->readCompressedPoint(p, stream);
   else
      readRawPoint(p, stream);
}

}  // namespace Orv
