// Constrained Delaunay triangulation of the open space of a level (the bot-zone region). This is
// the only file that includes the triangulation library: it is slow to compile.
#include "core/geom/GeomUtils.h"

#include "net/Log.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace Orv {

namespace {

typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef CGAL::Triangulation_vertex_base_2<Kernel> VertexBase;
// Face info: true once the flood fill has marked the face as outside or inside a hole.
typedef CGAL::Triangulation_face_base_with_info_2<bool, Kernel> FaceInfoBase;
typedef CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase> FaceBase;
typedef CGAL::Triangulation_data_structure_2<VertexBase, FaceBase> Tds;
// Exact_predicates_tag: crossing constraints are split at their intersection.
typedef CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag> CDT;
typedef CDT::Point CPoint;

bool finite(F32 v)
{
   return std::isfinite(v);
}

// Marks every face reachable from the seed without crossing a constrained edge.
void floodFill(CDT &cdt, CDT::Face_handle seed)
{
   if(seed == CDT::Face_handle() || seed->info())
      return;
   std::deque<CDT::Face_handle> queue;
   seed->info() = true;
   queue.push_back(seed);
   while(!queue.empty()) {
      CDT::Face_handle f = queue.front();
      queue.pop_front();
      for(int i = 0; i < 3; i++) {
         CDT::Face_handle n = f->neighbor(i);
         if(n->info() || cdt.is_constrained(CDT::Edge(f, i)))
            continue;
         n->info() = true;
         queue.push_back(n);
      }
   }
}

void runTriangulation(const std::vector<std::vector<Point>> &holes, const Rect &bounds,
                      const std::vector<F32> &holeMarkers, TriangleData &output)
{
   // Non-finite input has no place in a triangulation; refuse it before the library sees it.
   auto check = [](const Point &p) {
      if(!finite(p.x) || !finite(p.y))
         throw std::invalid_argument("non-finite coordinate");
   };
   check(bounds.min);
   check(bounds.max);
   for(const std::vector<Point> &hole : holes)
      for(const Point &p : hole)
         check(p);
   for(F32 v : holeMarkers)
      if(!finite(v))
         throw std::invalid_argument("non-finite hole marker");

   CDT cdt;

   // The outer boundary
   const CPoint corners[4] = {CPoint(bounds.min.x, bounds.min.y), CPoint(bounds.min.x, bounds.max.y),
                              CPoint(bounds.max.x, bounds.max.y), CPoint(bounds.max.x, bounds.min.y)};
   CDT::Vertex_handle cv[4];
   for(int i = 0; i < 4; i++)
      cv[i] = cdt.insert(corners[i]);
   for(int i = 0; i < 4; i++)
      if(cv[i] != cv[(i + 1) % 4])
         cdt.insert_constraint(cv[i], cv[(i + 1) % 4]);

   // Hole outlines; equal points become one vertex. Each point's search for its face starts at
   // the point inserted before it, its neighbour on the outline, instead of anywhere in the
   // triangulation: the inserts take time linear in the points rather than growing with them.
   // (Vertices outlive every change of the triangulation; faces do not, so the start is taken
   // from the vertex each time.)
   CDT::Vertex_handle previous = cv[3];
   for(const std::vector<Point> &hole : holes) {
      if(hole.empty())
         continue;
      std::vector<CDT::Vertex_handle> vh;
      vh.reserve(hole.size());
      for(const Point &p : hole) {
         vh.push_back(cdt.insert(CPoint(p.x, p.y), previous->face()));
         previous = vh.back();
      }
      for(size_t i = 0; i < vh.size(); i++) {
         CDT::Vertex_handle a = vh[i];
         CDT::Vertex_handle b = vh[(i + 1) % vh.size()];
         if(a != b)
            cdt.insert_constraint(a, b);
      }
   }

   if(cdt.dimension() < 2)
      return;

   for(CDT::All_faces_iterator f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
      f->info() = false;

   // Everything outside the bounds, then everything inside a hole
   floodFill(cdt, cdt.infinite_face());
   // The flood fill changes no face, so each search may start at the last marker's face.
   CDT::Face_handle hint;
   for(size_t i = 0; i + 1 < holeMarkers.size(); i += 2) {
      CDT::Face_handle f = cdt.locate(CPoint(holeMarkers[i], holeMarkers[i + 1]), hint);
      if(f != CDT::Face_handle() && !cdt.is_infinite(f)) {
         floodFill(cdt, f);
         hint = f;
      }
   }

   std::unordered_map<const void *, S32> index;
   std::vector<F32> points;
   std::vector<S32> triangles;
   for(CDT::Finite_vertices_iterator v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
      index[&*v] = (S32)(points.size() / 2);
      points.push_back((F32)v->point().x());
      points.push_back((F32)v->point().y());
   }
   for(CDT::Finite_faces_iterator f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if(f->info())
         continue;
      for(int i = 0; i < 3; i++)
         triangles.push_back(index[&*f->vertex(i)]);
   }

   output.pointList.swap(points);
   output.triangleList.swap(triangles);
   output.triangleCount = (S32)(output.triangleList.size() / 3);
}

}  // namespace

bool triangulateRegion(const std::vector<std::vector<Point>> &holes, const Rect &bounds,
                       const std::vector<F32> &holeMarkers, TriangleData &output)
{
   try {
      TriangleData result;
      runTriangulation(holes, bounds, holeMarkers, result);
      output = std::move(result);
   } catch(...) {
      Wexor::logMessageAll("Exception tessellating with Triangle method");
      return false;
   }
   return !output.pointList.empty() && output.triangleCount > 0;
}

}  // namespace Orv
