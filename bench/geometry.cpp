// Bot-zone geometry on a level of 500 walls: uniting the wall outlines, triangulating the open
// space and merging the triangles into convex polygons.
#include "core/geom/GeomUtils.h"
#include "core/geom/PolyMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace Orv;

namespace {

// Times the steps of building bot zones, alone and with the last two chained, on one shared random
// level. The raw walls feed the uniting step; the united outlines, bounds and markers feed the
// triangulation, whose output feeds the merge. Each benchmark fetches the level before its loop,
// so building it is not timed.
struct Level {
   Rect bounds;
   std::vector<std::vector<Point>> walls;
   std::vector<std::vector<Point>> united;
   std::vector<F32> markers;
};

// 500 wall segments 20 units thick and 50..400 long, at random angles, in a 10000-unit square.
const Level &level()
{
   static Level l = [] {
      Level l;
      // The fixed seed repeats the same layout on every run of a build.
      std::mt19937 rng(500);
      std::uniform_real_distribution<F32> pos(200, 9800), len(50, 400), ang(0, (F32)M_PI);
      for(int i = 0; i < 500; i++) {
         Point c(pos(rng), pos(rng));
         F32 a = ang(rng), h = len(rng) / 2;
         // d is half the length along the wall and n half the thickness across it: with a = 0 and
         // h = 100 they are (100, 0) and (0, 10), so corners lie 100 either side of c.x and 10
         // either side of c.y.
         Point d(cosf(a) * h, sinf(a) * h), n(-sinf(a) * 10, cosf(a) * 10);
         l.walls.push_back({c - d - n, c + d - n, c + d + n, c - d + n});
         l.markers.push_back(c.x);
         l.markers.push_back(c.y);
      }
      mergePolygons(l.walls, l.united);
      l.bounds = Rect(0, 0, 10000, 10000);
      l.bounds.expandToWholeUnits(Point(30, 30));
      return l;
   }();
   return l;
}

void BM_UniteWalls500(benchmark::State &state)
{
   const Level &l = level();
   for(auto _ : state) {
      std::vector<std::vector<Point>> out;
      benchmark::DoNotOptimize(mergePolygons(l.walls, out));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UniteWalls500)->Unit(benchmark::kMillisecond);

void BM_TriangulateRegion500(benchmark::State &state)
{
   const Level &l = level();
   S32 triangles = 0;
   for(auto _ : state) {
      TriangleData data;
      benchmark::DoNotOptimize(triangulateRegion(l.united, l.bounds, l.markers, data));
      triangles = data.triangleCount;
   }
   state.counters["triangles"] = triangles;
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriangulateRegion500)->Unit(benchmark::kMillisecond);

void BM_MergeTriangles500(benchmark::State &state)
{
   const Level &l = level();
   TriangleData data;
   // Done once, outside the loop, to keep triangulation out of the timing.
   triangulateRegion(l.united, l.bounds, l.markers, data);
   S32 polygons = 0;
   for(auto _ : state) {
      PolyMesh mesh;
      // A min.x of -30 gives floorf(-29.5) = -30 and so an offset of 30, the value
      // BM_TriangulateAndMerge500 sets directly.
      mesh.offsetX = -(S32)floorf(l.bounds.min.x + 0.5f);
      mesh.offsetY = -(S32)floorf(l.bounds.min.y + 0.5f);
      benchmark::DoNotOptimize(mergeTrianglesIntoPolygons(mesh, data));
      polygons = 0;
      // Each polygon takes nvp entries of polys: with an nvp of 6, polygon 2 starts at entry 12.
      // Slots that start with NoIndex are not counted.
      for(S32 i = 0; i < mesh.npolys; i++)
         polygons += mesh.polys[i * mesh.nvp] != PolyMesh::NoIndex;
   }
   state.counters["triangles"] = data.triangleCount;
   state.counters["polygons"] = polygons;
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeTriangles500)->Unit(benchmark::kMillisecond);

void BM_TriangulateAndMerge500(benchmark::State &state)
{
   const Level &l = level();
   for(auto _ : state) {
      TriangleData data;
      triangulateRegion(l.united, l.bounds, l.markers, data);
      PolyMesh mesh;
      mesh.offsetX = 30;
      mesh.offsetY = 30;
      benchmark::DoNotOptimize(mergeTrianglesIntoPolygons(mesh, data));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriangulateAndMerge500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
