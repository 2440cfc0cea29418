/*
 * Raises and drops the beam of a wall-mounted projector and decides what may pass it. On a server,
 * becoming enabled makes the projector create a separate ForceField object, and becoming disabled
 * deletes it; the field replicates itself, so a client's projector creates none. In the editor the
 * projector keeps just an end point and a wall segment for its beam and widens its extent by it.
 * Both ways use the same static wall search. A standing field is dropped by collide and raised
 * again by idle, and its state reaches clients through writeUpdate and readUpdate.
 */
#include "objects/engineered/ForceFieldProjector.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "net/BitStream.h"
#include "objects/engineered/ForceFieldDrawing.h"
#include "objects/walls/WallSegmentManager.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(ForceFieldProjector, GameGroupMask, 0)
WEXOR_IMPLEMENT_CLASS(ForceField, GameGroupMask, ObjectType, 0)

namespace {

Rect beamBox(const Point &start, const Point &end)
{
   std::vector<Point> beam;
   EngineeredItem::getForceFieldBeamGeometry(start, end, beam);
   // Starts from the first corner, so that no point outside the beam gets into the box. A beam
   // from (100, 0) to (300, 0) gives x 100 to 300 and y -2.5 to 2.5.
   Rect box(beam[0], beam[0]);
   for(const Point &p : beam)
      box.unionPoint(p);
   return box;
}

}  // namespace

// ================================================================================================
// The projector

ForceFieldProjector::ForceFieldProjector(S32 team, const Point &anchor, const Point &anchorNormal)
   : EngineeredItem(team, anchor, anchorNormal)
{
   setObjectTypeNumber(ForceFieldProjectorType);
   // The outline needs this class's getObjectGeometry, which is pure virtual in the base and out
   // of reach of the base's constructor.
   rebuildGeometry();
}

// The copy starts without a field: sharing the pointer would make its onEnabled do nothing and its
// onDisabled delete the original's field. PxObject is a virtual base, so the most derived class
// has to copy it itself.
ForceFieldProjector::ForceFieldProjector(const ForceFieldProjector &other)
   : PxObject(other),
     EngineeredItem(other),
     mForceField(),
     mEndSegment(other.mEndSegment.getPointer()),
     mForceFieldEnd(other.mForceFieldEnd),
     mHasEditorBeam(other.mHasEditorBeam)
{
}

ForceFieldProjector::~ForceFieldProjector() = default;

EditorObject *ForceFieldProjector::clone() const
{
   return new ForceFieldProjector(*this);
}

Point ForceFieldProjector::getBeamStart() const
{
   // With a normal of unit length this is the projector's tip, which lies the same 15 units out.
   return getPos() + mAnchorNormal * ProjectorBeamOffset;
}

F32 ForceFieldProjector::getSelectionOffsetMagnitude()
{
   return 5;
}

void ForceFieldProjector::getObjectGeometry(const Point &anchor, const Point &normal, std::vector<Point> &outline) const
{
   getForceFieldProjectorGeometry(anchor, normal, outline);
}

void ForceFieldProjector::onEnabled()
{
   Game *game = getGame();
   // A ghost raises nothing because the field reaches the client as an object of its own. The test
   // for a standing field keeps a repeated call from adding a second beam.
   if(isGhost() || !game || mForceField)
      return;
   const Point start = getBeamStart();
   Point end;
   DatabaseObject *wall = nullptr;
   // The result is not needed: with no wall in reach the end is still set, and the field stands at
   // its full 2500 units.
   ForceField::findForceFieldEnd(mAnchorNormal, start, end, game->getGameObjDatabase(), wall);
   ForceField *field = new ForceField(getTeam(), start, end);
   mForceField = field;
   field->addToGame(game, game->getGameObjDatabase());
}

void ForceFieldProjector::onDisabled()
{
   if(ForceField *field = mForceField.getPointer()) {
      mForceField = nullptr;  // at once: enabled again in the same tick, it raises a new field
      field->deleteObject(0);
   }
}

WallSegment *ForceFieldProjector::getEndSegment() const
{
   return mEndSegment.getPointer();
}

void ForceFieldProjector::setEndSegment(WallSegment *segment)
{
   mEndSegment = segment;
}

void ForceFieldProjector::findForceFieldEnd()
{
   WallSegmentManager *manager = WallSegmentManager::of(getDatabase());
   if(!manager)
      return;
   DatabaseObject *wall = nullptr;
   ForceField::findForceFieldEnd(mAnchorNormal, getBeamStart(), mForceFieldEnd, manager->getWallSegmentDatabase(),
                                 wall);
   // Null when the beam met no segment, which also clears the segment of an earlier position.
   setEndSegment(dynamic_cast<WallSegment *>(wall));
   mHasEditorBeam = true;
   // Comes last because calcExtents reads the end and the flag set above.
   updateExtentInDatabase();
}

Rect ForceFieldProjector::calcExtents() const
{
   Rect box = Parent::calcExtents();
   if(mHasEditorBeam)
      box.unionRect(beamBox(getBeamStart(), mForceFieldEnd));
   return box;
}

void ForceFieldProjector::onGeomChanged()
{
   // The beam's end is found first, so that the extent worked out by the parent already covers the
   // new beam.
   if(mSnapped)
      findForceFieldEnd();
   Parent::onGeomChanged();
}

void ForceFieldProjector::idle(IdleCallPath path)
{
   if(path == ServerIdleMainLoop)
      healObject(mCurrentMove.time);
}

void ForceFieldProjector::renderItem(const Point &pos)
{
   (void)pos;
   getCanvas()->paint(ForceFieldProjectorDrawing{mOutline, getDrawColor(), isEnabled()});
}

void ForceFieldProjector::renderDockIcon()
{
   // Its base 5 units below the row's centre, its tip 10 above.
   std::vector<Point> outline;
   // With y growing downward the normal (0, -1) points up, and the base reaches 12 units to each
   // side.
   getForceFieldProjectorGeometry(getPos() + Point(0, 5), Point(0, -1), outline);
   getCanvas()->paint(ForceFieldProjectorDrawing{outline, getDrawColor(), true});
}

const char *ForceFieldProjector::getEditorHelpString()
{
   return "Creates a force field that lets only team members pass. [F]";
}
const char *ForceFieldProjector::getPrettyNamePlural()
{
   return "Force Field Projectors";
}
const char *ForceFieldProjector::getOnDockName()
{
   return "ForceFld";
}
const char *ForceFieldProjector::getOnScreenName()
{
   return "ForceFld";
}

// ================================================================================================
// The field

ForceField::ForceField(S32 team, const Point &start, const Point &end)
{
   setObjectTypeNumber(ForceFieldType);
   mNetFlags.set(Ghostable);
   setTeam(team);
   setEnds(start, end);
}

ForceField::~ForceField() = default;

void ForceField::setEnds(const Point &start, const Point &end)
{
   mStart = start;
   mEnd = end;
   // The margin takes in the beam's 2.5 units to each side of its line: without it a level beam
   // from (0, 0) to (100, 0) would have a box of no height.
   Rect box(start, end);
   box.expand(Point(5, 5));
   setExtent(box);
}

bool ForceField::findForceFieldEnd(const Point &normal, const Point &start, Point &end, GridDatabase *database,
                                   DatabaseObject *&wall)
{
   // Set before any return, so that a missing database or a miss leaves the beam at full length.
   end = start + normal * MaxLength;
   wall = nullptr;
   if(!database)
      return false;
   F32 t;
   Point surfaceNormal;
   DatabaseObject *hit = database->findObjectLOS(&isWallType, 0, true, start, end, t, surfaceNormal);
   if(!hit)
      return false;
   // t is the share of the ray up to the hit: a wall 500 units away gives t = 0.2 and an end 2500
   // * 0.2 = 500 units out.
   end = start + (end - start) * t;
   wall = hit;
   return true;
}

bool ForceField::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Appends the beam even while the field is down; collide is what then lets everything through.
   std::vector<Point> beam;
   EngineeredItem::getForceFieldBeamGeometry(mStart, mEnd, beam);
   polyPoints.insert(polyPoints.end(), beam.begin(), beam.end());
   return true;
}

bool ForceField::collide(GameObject *other)
{
   if(!mIsUp)
      return false;
   const U8 type = other->getObjectTypeNumber();
   if(isShipType(type)) {
      if(other->getTeam() != getTeam())
         return true;
      // Only the server drops the field; a client lets the teammate through and waits for the
      // update. Until the field is back, further calls return at the top, so the 250 ms are not
      // started anew by each contact.
      if(!isGhost()) {
         mIsUp = false;
         mDownTimer.reset(FieldDownTime);
         markDirty(StatusMask);
      }
      return false;
   }
   // Team -2 is hostile. For a field of another team the flag's own team makes no difference.
   if(type == FlagType)
      return getTeam() != -2;
   return true;
}

void ForceField::idle(IdleCallPath path)
{
   if(path != ServerIdleMainLoop || !mDownTimer.update(mCurrentMove.time))
      return;
   F32 t;
   Point normal;
   // Looks along the centre line of the beam. A ship still there after 250 ms arms the timer for
   // another 10 ms, and so on until the line is free.
   if(findObjectLOS(&isForceFieldBlockerType, 0, mStart, mEnd, t, normal))
      mDownTimer.reset(RetryTime);  // something still stands in the beam
   else {
      mIsUp = true;
      markDirty(StatusMask);
   }
}

U32 ForceField::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   if(stream->writeFlag(updateMask & InitialMask)) {
      stream->write(mStart.x);
      stream->write(mStart.y);
      stream->write(mEnd.x);
      stream->write(mEnd.y);
      writeTeam(stream);
   }
   // Sent with each update without a mask test, so the reader has to take this bit each time.
   // Returning 0 leaves nothing over for a later update.
   stream->writeFlag(mIsUp);
   return 0;
}

void ForceField::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   const bool initial = stream->readFlag();
   if(initial) {
      Point start, end;
      start.x = readFiniteFloat(stream);
      start.y = readFiniteFloat(stream);
      end.x = readFiniteFloat(stream);
      end.y = readFiniteFloat(stream);
      readTeam(stream);
      setEnds(start, end);
   }
   const bool wasUp = mIsUp;
   mIsUp = stream->readFlag();
   // As the state comes with each update, only a change or the initial data makes a sound; a
   // stream that has become invalid makes none.
   if(stream->isValid() && (initial || wasUp != mIsUp))
      getSoundSink()->playEffect(mIsUp ? SoundProfile::ForceFieldUp : SoundProfile::ForceFieldDown, mStart);
}

S32 ForceField::getDrawOrder()
{
   return 0;
}

void ForceField::render()
{
   Game *game = getGame();
   Color color = game && game->getGameType() ? game->getGameType()->getObjectTeamColor(this)
                                             : (game ? game->getTeamColor(getTeam()) : Color(1, 1, 1));
   getCanvas()->paint(ForceFieldDrawing{mStart, mEnd, color, mIsUp});
}

}  // namespace Orv
