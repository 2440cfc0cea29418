// Small level-object classes and a concrete game for the tests of the game base and the object
// bases, with the fake game types and connections. Each test program that includes this defines
// them once (the header is included by one translation unit per program).
#pragma once

#include "core/fakes/FakeConnections.h"
#include "core/fakes/FakeGameType.h"

#include "core/EditorObject.h"
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/MoveObject.h"
#include "core/StringUtils.h"
#include "core/Team.h"
#include "net/Log.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace Orv {

/// A resting point item.
class FixtureItem : public Item {
public:
   FixtureItem() : Item(Point(), 10)
   {
      setObjectTypeNumber(TestItemType);
      liveCount++;
   }
   FixtureItem(const FixtureItem &other) : PxObject(other), Item(other) { liveCount++; }
   ~FixtureItem() override { liveCount--; }
   EditorObject *clone() const override { return new FixtureItem(*this); }
   static inline int liveCount = 0;
   WEXOR_DECLARE_CLASS(FixtureItem)
};

/// A collideable moving item.
class FixtureMover : public MoveItem {
public:
   explicit FixtureMover(const Point &pos = Point(), F32 radius = 10, F32 mass = 1) : MoveItem(pos, true, radius, mass)
   {
      setObjectTypeNumber(ResourceItemType);
   }
   FixtureMover(const FixtureMover &other) : PxObject(other), MoveItem(other) {}
   EditorObject *clone() const override { return new FixtureMover(*this); }
   WEXOR_DECLARE_CLASS(FixtureMover)
};

/// A polygon wall: its outline is its collision polygon.
class FixtureWall : public EditorPolygon {
public:
   FixtureWall() { setObjectTypeNumber(PolyWallType); }
   FixtureWall(const FixtureWall &other) : PxObject(other), EditorPolygon(other) {}
   EditorObject *clone() const override { return new FixtureWall(*this); }

   bool processArguments(S32 argc, const char **argv, Game *game) override
   {
      readGeom(argc, argv, 0, game->getGridSize());
      return getVertCount() >= 3;
   }
   std::string toLevelCode(F32 gridSize) const override { return "FixtureWall " + geomToString(gridSize); }
   bool getCollisionPoly(std::vector<Point> &points) const override
   {
      for(S32 i = 0; i < getVertCount(); i++)
         points.push_back(getVert(i));
      return true;
   }
   bool collide(GameObject *other) override
   {
      (void)other;
      return true;
   }
   /// A rectangle wall in world units.
   static FixtureWall *makeBox(const Point &a, const Point &b)
   {
      FixtureWall *wall = new FixtureWall;
      wall->getGeometry()->addVert(Point(a.x, a.y));
      wall->getGeometry()->addVert(Point(b.x, a.y));
      wall->getGeometry()->addVert(Point(b.x, b.y));
      wall->getGeometry()->addVert(Point(a.x, b.y));
      wall->onPointsChanged();
      return wall;
   }
   WEXOR_DECLARE_CLASS(FixtureWall)
};

/// An item that notes, when its level line is read, the world extents its game offers and the
/// extents of the whole database at that moment.
class FixtureExtentProbe : public Item {
public:
   FixtureExtentProbe() : Item(Point(), 10) { setObjectTypeNumber(TestItemType); }
   bool processArguments(S32 argc, const char **argv, Game *game) override
   {
      seen.push_back({game->getWorldExtents(), game->getGameObjDatabase()->computeExtents()});
      return Item::processArguments(argc, argv, game);
   }
   EditorObject *clone() const override { return new FixtureExtentProbe(*this); }
   struct Seen {
      Rect offered;
      Rect whole;
   };
   static inline std::vector<Seen> seen;
   WEXOR_DECLARE_CLASS(FixtureExtentProbe)
};

/// A registered network class that is not a level object.
class FixtureNetThing : public Wexor::NetObject {
public:
   FixtureNetThing() { constructed++; }
   static inline int constructed = 0;
   WEXOR_DECLARE_CLASS(FixtureNetThing)
};

ORV_IMPLEMENT_LEVEL_CLASS(FixtureItem, Wexor::GameGroupMask, 0)
ORV_IMPLEMENT_LEVEL_CLASS(FixtureMover, Wexor::GameGroupMask, 0, "FixtureMoverAlias")  // as Nexus flags have
ORV_IMPLEMENT_LEVEL_CLASS(FixtureWall, Wexor::GameGroupMask, 0)
ORV_IMPLEMENT_LEVEL_CLASS(FixtureExtentProbe, Wexor::GameGroupMask, 0)
WEXOR_IMPLEMENT_CLASS(FixtureNetThing, Wexor::GameGroupMask, Wexor::ObjectType, 0)

/// A game with the server's answers and nothing of its own.
class TestGame : public Game {
public:
   explicit TestGame(GameSettings *settings, bool server = true)
      : Game(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), settings), mServer(server)
   {
   }
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                          GridDatabase *database) override
   {
      (void)argc, (void)argv, (void)levelFileName, (void)database;
      return false;
   }
   bool isServer() const override { return mServer; }
   MasterConnection *createMasterConnection() override { return new FakeMasterConnection(this); }
   void idle(U32 timeDelta) override
   {
      checkConnectionToMaster(timeDelta);
      processDeleteList(timeDelta);
   }

private:
   bool mServer;
};

/// Collects the lines logged with the mask while it lives.
class CapturedLog : public Wexor::LogConsumer {
public:
   explicit CapturedLog(U32 mask = Wexor::LogLevelError) { setTypeMask(mask); }
   void output(const char *text) override { lines.push_back(text); }
   bool has(const std::string &line) const
   {
      for(const std::string &l : lines)
         if(l == line || l == line + "\n")
            return true;
      return false;
   }
   int count(const std::string &line) const
   {
      int n = 0;
      for(const std::string &l : lines)
         if(l == line || l == line + "\n")
            n++;
      return n;
   }
   std::vector<std::string> lines;
};

/// The lines of a text, sorted (level lines whose order does not matter).
inline std::vector<std::string> sortedLines(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   for(std::string line; std::getline(in, line);)
      lines.push_back(line);
   std::sort(lines.begin(), lines.end());
   return lines;
}

/// The whole level as a writer would save it: the header, then every editable object's line.
inline std::string writeLevel(Game &game)
{
   std::string text = game.toLevelCode();
   GridDatabase *database = game.getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++)
      if(EditorObject *object = dynamic_cast<EditorObject *>(database->getObjectByIndex(i)))
         text += object->toLevelCode(game.getGridSize()) + "\n";
   return text;
}

}  // namespace Orv
