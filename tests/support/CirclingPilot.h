// A player for hosted games under test and measurement: it flies circles at full thrust around a
// centre, pulled in or pushed out towards its radius, aiming along its flight; and a bullet that
// never dies, so that a level keeps its bullets however long it runs.
#pragma once

#include "core/MoveObject.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "objects/weapons/Projectile.h"

#include <cmath>

namespace Orv {

/// Steers the client game's ship around the circle.
class CirclingPilot : public GameScreenSink {
public:
   CirclingPilot(ClientGame *game, Point centre, F32 radius) : mGame(game), mCentre(centre), mRadius(radius) {}
   void buildMove(Move &move) override
   {
      GameConnection *connection = mGame->getConnectionToServer();
      MoveObject *ship = connection ? dynamic_cast<MoveObject *>(connection->getControlObject()) : nullptr;
      if(!ship)
         return;
      Point out = ship->getActualPos() - mCentre;
      F32 distance = out.len();
      if(distance < 1)
         out = Point(1, 0), distance = 1;
      out *= 1 / distance;
      // Along the circle, pulled in or pushed out towards its radius.
      Point heading = Point(-out.y, out.x) + out * ((mRadius - distance) / mRadius * 2);
      heading.normalize();
      move.x = heading.x;
      move.y = heading.y;
      move.angle = std::atan2(heading.y, heading.x);
   }

private:
   ClientGame *mGame;
   Point mCentre;
   F32 mRadius;
};

/// A Bouncer bullet that bounces off every wall and never dies.
class LastingBullet : public Projectile {
public:
   LastingBullet(const Point &pos, const Point &vel) : Projectile(WeaponType::WeaponBounce, nullptr, pos, vel)
   {
      mLiveTime = 0x7FFFFFFF;
   }
};

}  // namespace Orv
