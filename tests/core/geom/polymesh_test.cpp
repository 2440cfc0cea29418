/*
 * Builds polygon meshes from triangle lists and checks how triangles merge, which input is refused
 * and who frees the memory. Literal triangles go through build() into a PolyMesh, and readMesh()
 * turns the packed 16-bit arrays back into point lists whose corners, convexity and area can be
 * compared. Two later tests start from TriangleData instead, with float points that are rounded
 * and offset on the way in. The allocation tests swap in counting hooks that work on file-wide
 * counters, so they reset the counters first and put the allocator back at the end.
 */
#include "core/geom/GeomUtils.h"
#include "core/geom/PolyMesh.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// Keeps each logged text so that a test can look for it. It has to be alive before the call whose
// message is checked; the tests do nothing more than declare it.
struct CaptureLog : Wexor::LogConsumer {
   std::vector<std::string> lines;
   void output(const char *text) override { lines.push_back(text); }
   bool saw(const std::string &part) const
   {
      for(const std::string &l : lines)
         if(l.find(part) != std::string::npos)
            return true;
      return false;
   }
};

// polys leaves out empty slots while slotCorners keeps them, so the two can't be indexed together
// once an empty slot comes before a used one.
struct Built {
   std::vector<std::vector<Point>> polys;  // the mesh's polygons in mesh coordinates
   std::vector<S32> slotCorners;           // corner count of every slot (0 = empty)
};

// Each of the npolys slots holds nvp vertex numbers. A polygon ends at the first NoIndex, or at
// nvp when the slot is full, so a quad in a slot of six is read as four corners, and a slot that
// starts with NoIndex is empty.
Built readMesh(const PolyMesh &mesh)
{
   Built b;
   for(S32 i = 0; i < mesh.npolys; i++) {
      const U16 *p = &mesh.polys[i * mesh.nvp];
      std::vector<Point> poly;
      for(S32 k = 0; k < mesh.nvp && p[k] != PolyMesh::NoIndex; k++)
         poly.push_back(Point(mesh.verts[p[k] * 2], mesh.verts[p[k] * 2 + 1]));
      b.slotCorners.push_back((S32)poly.size());
      if(!poly.empty())
         b.polys.push_back(poly);
   }
   return b;
}

// Takes the cross product at each three successive corners, wrapping round at the end. Zero
// passes, so straight corners are allowed, but a clockwise polygon fails: (0, 0), (10, 0), (10,
// 10) gives +100, the reverse order -100. Fewer than three points also pass, so size needs its own
// check.
bool isConvex(const std::vector<Point> &poly)
{
   size_t n = poly.size();
   for(size_t i = 0; i < n; i++) {
      const Point &a = poly[i], &b = poly[(i + 1) % n], &c = poly[(i + 2) % n];
      F64 cross = (F64)(b.x - a.x) * (c.y - a.y) - (F64)(c.x - a.x) * (b.y - a.y);
      if(cross < 0)
         return false;
   }
   return true;
}

bool build(const std::vector<S32> &verts, const std::vector<S32> &tris, PolyMesh &mesh)
{
   return rcBuildPolyMesh(verts.data(), (S32)verts.size() / 2, tris.data(), (S32)tris.size() / 3, mesh);
}

}  // namespace

TEST(PolyMesh, ConvexQuadBecomesOnePolygon)
{
   PolyMesh mesh;
   ASSERT_TRUE(build({0, 0, 10, 0, 10, 10, 0, 10}, {0, 1, 2, 0, 2, 3}, mesh));
   EXPECT_EQ(mesh.nverts, 4);
   // npolys counts slots, not the polygons left after merging: the second triangle's slot stays,
   // emptied.
   EXPECT_EQ(mesh.npolys, 2);
   EXPECT_EQ(mesh.maxpolys, 2);
   EXPECT_EQ(mesh.nvp, 6);
   Built b = readMesh(mesh);
   EXPECT_EQ(b.slotCorners, (std::vector<S32>{4, 0}));
   EXPECT_NEAR(polygonArea(b.polys[0]), 100, 1e-6);
}

TEST(PolyMesh, ConcaveQuadStaysTwoTriangles)
{
   PolyMesh mesh;
   // A dart: the shared edge (0,0)-(5,3) would leave a reflex corner at (5,3).
   ASSERT_TRUE(build({0, 0, 10, 0, 5, 3, 0, 10}, {0, 1, 2, 0, 2, 3}, mesh));
   // From (10, 0) over (5, 3) to (0, 10) the cross product is -5 * 10 - (-10 * 3) = -20, a right
   // turn, so both slots keep their triangle.
   EXPECT_EQ(readMesh(mesh).slotCorners, (std::vector<S32>{3, 3}));
}

TEST(PolyMesh, StraightCornerAtTheSharedEdgeStillMerges)
{
   PolyMesh mesh;
   ASSERT_TRUE(build({0, 0, 10, 0, 10, 10, 20, 0}, {0, 1, 2, 1, 3, 2}, mesh));
   Built b = readMesh(mesh);
   // The corner at (10, 0) lies straight between (0, 0) and (20, 0). It is kept as a vertex, which
   // is why there are four corners and not three.
   EXPECT_EQ(b.slotCorners, (std::vector<S32>{4, 0}));
   EXPECT_NEAR(polygonArea(b.polys[0]), 100, 1e-6);
}

TEST(PolyMesh, WeldsRepeatedPointsAndDropsDegenerateTriangles)
{
   PolyMesh mesh;
   // Each triangle has its own copies of the shared points; the last triangle collapses into
   // two vertices once welded.
   ASSERT_TRUE(build({0, 0, 10, 0, 10, 10, 0, 0, 10, 10, 0, 10, 5, 5, 5, 5, 7, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, mesh));
   // Points of the dropped triangle still count: four corners of the square plus (5, 5) and (7,
   // 7).
   EXPECT_EQ(mesh.nverts, 6);
   EXPECT_EQ(mesh.verts[0], 0);
   EXPECT_EQ(mesh.verts[4 * 2], 5);  // (5, 5) is the fifth distinct point
   Built b = readMesh(mesh);
   EXPECT_EQ(b.slotCorners, (std::vector<S32>{4, 0, 0}));
}

TEST(PolyMesh, NeverMoreThanSixCorners)
{
   // A convex 12-gon as a fan: everything could merge into one polygon, but slots hold six.
   std::vector<S32> verts{5000, 5000};
   for(int i = 0; i < 12; i++) {
      verts.push_back(5000 + (S32)lround(1000 * cos(i * M_PI / 6)));
      verts.push_back(5000 + (S32)lround(1000 * sin(i * M_PI / 6)));
   }
   std::vector<S32> tris;
   for(int i = 0; i < 12; i++) {
      tris.push_back(0);
      tris.push_back(1 + i);
      tris.push_back(1 + (i + 1) % 12);
   }
   PolyMesh mesh;
   ASSERT_TRUE(build(verts, tris, mesh));
   Built b = readMesh(mesh);
   F64 area = 0;
   for(const std::vector<Point> &p : b.polys) {
      EXPECT_LE(p.size(), 6u);
      EXPECT_TRUE(isConvex(p));
      area += polygonArea(p);
   }
   // A polygon of c corners covers c - 2 triangles, so six corners take in at most four of the
   // twelve, and at least three polygons must remain.
   EXPECT_LT(b.polys.size(), 12u);
   std::vector<Point> outline;
   for(int i = 0; i < 12; i++)
      outline.push_back(Point((F32)verts[2 + i * 2], (F32)verts[3 + i * 2]));
   EXPECT_NEAR(area, polygonArea(outline), 1e-3);
}

TEST(PolyMesh, SameInputSameMesh)
{
   std::vector<S32> verts, tris;
   srand(7);
   for(int y = 0; y < 8; y++)
      for(int x = 0; x < 8; x++) {
         verts.push_back(x * 100 + rand() % 20);
         verts.push_back(y * 100 + rand() % 20);
      }
   for(int y = 0; y < 7; y++)
      for(int x = 0; x < 7; x++) {
         // Corners of one grid cell: for the first, 0, 1, 9 and 8, split along the diagonal 0-9
         // with both halves turning the same way.
         S32 a = y * 8 + x, b = a + 1, c = a + 9, d = a + 8;
         tris.insert(tris.end(), {a, b, c, a, c, d});
      }
   PolyMesh m1, m2;
   ASSERT_TRUE(build(verts, tris, m1));
   ASSERT_TRUE(build(verts, tris, m2));
   ASSERT_EQ(m1.nverts, m2.nverts);
   EXPECT_EQ(0, memcmp(m1.polys, m2.polys, sizeof(U16) * 6 * (tris.size() / 3 + 1)));
   EXPECT_EQ(0, memcmp(m1.verts, m2.verts, sizeof(U16) * 2 * m1.nverts));
}

TEST(PolyMesh, InputOutsideTheSixteenBitFormIsRefused)
{
   CaptureLog log;
   struct Case {
      std::vector<S32> verts;
      std::vector<S32> tris;
   } cases[] = {
      {{0, 0, 65536, 0, 0, 10}, {0, 1, 2}},  // coordinate past 65535
      {{0, 0, -1, 0, 0, 10}, {0, 1, 2}},     // negative coordinate
      {{0, 0, 10, 0, 0, 10}, {0, 1, 3}},     // index past the vertex list
      {{0, 0, 10, 0, 0, 10}, {0, -1, 2}},
   };
   for(const Case &c : cases) {
      PolyMesh mesh;
      EXPECT_FALSE(build(c.verts, c.tris, mesh));
   }
   // One line for each refused case, so a refusal is logged exactly once.
   EXPECT_EQ(log.lines.size(), 4u);

   // More triangles than 16-bit polygon numbers can name
   std::vector<S32> verts{0, 0, 10, 0, 0, 10};
   // Every index is 0, which is valid, so only the number of triangles can cause the refusal.
   std::vector<S32> tris(3 * 65536, 0);
   PolyMesh mesh;
   EXPECT_FALSE(rcBuildPolyMesh(verts.data(), 3, tris.data(), 65536, mesh));
   EXPECT_TRUE(log.saw("Too many polygons"));

   // 65536 distinct vertices cannot be numbered next to the 0xFFFF marker
   std::vector<S32> many;
   for(S32 i = 0; i < 65536; i++) {
      many.push_back(i);
      many.push_back(i % 7);
   }
   PolyMesh big;
   EXPECT_FALSE(rcBuildPolyMesh(many.data(), 65536, tris.data(), 1, big));
   EXPECT_TRUE(log.saw("Too many vertices 65536"));

   // 65535 vertices still fit
   PolyMesh fits;
   // Vertices are numbered 0 to 65534, which leaves 0xFFFF free. The one triangle is 0, 0, 0, so a
   // build with no usable triangle still succeeds.
   EXPECT_TRUE(rcBuildPolyMesh(many.data(), 65535, tris.data(), 1, fits));
   EXPECT_EQ(fits.nverts, 65535);
}

namespace {
// Number of the allocation that fails, counted from 0; -1 matches none.
S32 gFailAt = -1;
S32 gAllocs = 0;
// Blocks handed out and not yet given back.
S32 gLive = 0;
void *countingAlloc(size_t size, S32)
{
   if(gAllocs++ == gFailAt)
      return nullptr;
   gLive++;
   return malloc(size);
}
void countingFree(void *p)
{
   // Drops for a null pointer too, so the count balances only if the mesh code passes no null
   // here.
   gLive--;
   free(p);
}
}  // namespace

TEST(PolyMesh, OutOfMemoryIsReportedForEveryBlock)
{
   // In the order of allocation: the loop index picks both the block that fails and the name
   // expected in the log.
   const char *names[] = {"'mesh.verts' (4)", "'mesh.polys' (48)",  "'mesh.adjacency' (48)",
                          "'nextVert' (4)",   "'firstVert' (4096)", "'indices' (4)"};
   polyMeshSetAllocator(countingAlloc, countingFree);
   for(S32 i = 0; i < 6; i++) {
      CaptureLog log;
      gFailAt = i;
      gAllocs = 0;
      gLive = 0;
      {
         PolyMesh mesh;
         EXPECT_FALSE(build({0, 0, 10, 0, 10, 10, 0, 10}, {0, 1, 2, 0, 2, 3}, mesh));
         EXPECT_TRUE(log.saw(std::string("rcBuildPolyMesh: Out of memory ") + names[i])) << i;
         // The first three blocks belong to the mesh and stay with it after a failed build; the
         // other three are working tables. Failing at 1 leaves one block, failing at 4 leaves
         // three because 'nextVert' has been freed again.
         EXPECT_EQ(gLive, i < 3 ? i : 3) << "working tables are freed on every path";
      }
      EXPECT_EQ(gLive, 0) << "the mesh releases its arrays";
   }
   gFailAt = -1;
   // Done once the meshes are gone, so that each counted block is also freed through the counting
   // hook.
   polyMeshSetAllocator(nullptr, nullptr);
   polyMeshFree(nullptr);
}

TEST(PolyMesh, BuildingAgainIntoTheSameMeshKeepsOnlyTheNewArrays)
{
   polyMeshSetAllocator(countingAlloc, countingFree);
   gFailAt = -1;
   gAllocs = 0;
   gLive = 0;
   {
      PolyMesh mesh;
      ASSERT_TRUE(build({0, 0, 10, 0, 10, 10, 0, 10}, {0, 1, 2, 0, 2, 3}, mesh));
      EXPECT_EQ(gLive, 3);
      // Six live blocks here would mean that the first build's three had leaked.
      ASSERT_TRUE(build({0, 0, 10, 0, 5, 3, 0, 10}, {0, 1, 2, 0, 2, 3}, mesh));
      EXPECT_EQ(gLive, 3) << "the first build's arrays are given back";
      EXPECT_EQ(readMesh(mesh).slotCorners, (std::vector<S32>{3, 3}));
   }
   EXPECT_EQ(gLive, 0);
   polyMeshSetAllocator(nullptr, nullptr);
}

TEST(PolyMesh, MergesARegionTriangulationIntoConvexPolygons)
{
   // Bounds with three walls: the mesh covers the same area as the triangles.
   std::vector<std::vector<Point>> holes{
      {{100, 100}, {300, 100}, {300, 200}, {100, 200}},
      {{500, 300}, {700, 300}, {600, 500}},
      {{200, 600}, {400, 600}, {400, 900}, {300, 700}, {200, 900}},
   };
   // One x, y pair inside each hole, in the same order: (200, 150) lies in the first rectangle.
   std::vector<F32> markers{200, 150, 600, 350, 250, 700};
   Rect bounds(-40, -40, 1040, 1040);
   TriangleData data;
   ASSERT_TRUE(triangulateRegion(holes, bounds, markers, data));

   F64 triArea = 0;
   for(S32 t = 0; t < data.triangleCount; t++) {
      std::vector<Point> tri;
      for(int k = 0; k < 3; k++) {
         S32 v = data.triangleList[t * 3 + k];
         tri.push_back(Point(data.pointList[v * 2], data.pointList[v * 2 + 1]));
      }
      triArea += polygonArea(tri);
   }

   PolyMesh mesh;
   // Moves the bounds' corner at -40 to 0, since mesh coordinates can't be negative; the far side
   // lands on 1080.
   mesh.offsetX = 40;
   mesh.offsetY = 40;
   ASSERT_TRUE(mergeTrianglesIntoPolygons(mesh, data));
   Built b = readMesh(mesh);
   F64 area = 0;
   for(const std::vector<Point> &p : b.polys) {
      EXPECT_GE(p.size(), 3u);
      EXPECT_LE(p.size(), 6u);
      EXPECT_TRUE(isConvex(p));
      area += polygonArea(p);
      // back in world units, no polygon lies in a wall
      Point c = findCentroid(p) - Point(40, 40);
      for(const std::vector<Point> &h : holes)
         EXPECT_FALSE(polygonContainsPoint(h, c));
   }
   EXPECT_NEAR(area, triArea, 1e-3);
   // The third wall is a 200 by 300 box less a notch of 20000, so 40000. Equal areas show that
   // merging neither lost nor doubled ground, which the centroid check alone would not.
   EXPECT_NEAR(area, 1080.0 * 1080 - 20000 - 20000 - 40000, 1e-3);
   EXPECT_LT(b.polys.size(), (size_t)data.triangleCount);
}

TEST(PolyMesh, MergeRefusesPointsOutsideTheMesh)
{
   TriangleData data;
   data.pointList = {0, 0, 10, 0, 0, 10};
   data.triangleList = {0, 1, 2};
   data.triangleCount = 1;
   PolyMesh mesh;
   mesh.offsetX = -5;  // the first point would land on -5
   EXPECT_FALSE(mergeTrianglesIntoPolygons(mesh, data));
   PolyMesh ok;
   ok.offsetX = 5;
   EXPECT_TRUE(mergeTrianglesIntoPolygons(ok, data));
   EXPECT_EQ(ok.verts[0], 5);

   // Points are rounded half up before the offset is added.
   TriangleData r;
   r.pointList = {2.5f, 2.49f, 10.2f, -0.5f, 0, 9.7f};
   r.triangleList = {0, 1, 2};
   r.triangleCount = 1;
   PolyMesh rm;
   rm.offsetY = 1;
   ASSERT_TRUE(mergeTrianglesIntoPolygons(rm, r));
   // 2.49 rounds to 2 and the offset makes it 3; -0.5 rounds up to 0 and becomes 1, where rounding
   // away from zero would give 0.
   EXPECT_EQ(std::vector<U16>(rm.verts, rm.verts + 6), (std::vector<U16>{3, 3, 10, 1, 0, 11}));

   TriangleData tooMany;
   // All points are the same and would weld into one, yet the count before welding decides.
   tooMany.pointList.assign(2 * 65536, 1.0f);
   tooMany.triangleList = {0, 1, 2};
   tooMany.triangleCount = 1;
   PolyMesh m;
   EXPECT_FALSE(mergeTrianglesIntoPolygons(m, tooMany));
   EXPECT_EQ(m.verts, nullptr);  // refused without building
}
