// The polygon mesh that the bot-zone builder gets from a triangulation: convex polygons of at
// most six corners over welded 16-bit vertices, and rcBuildPolyMesh, which merges a triangle list
// into it (core/geom/PolyMesh.cpp).
#pragma once

#include "core/BasicTypes.h"

#include <cstddef>

namespace Orv {

/// Allocation hooks of the mesh builder. The hint is 0 for the mesh's own arrays and 1 for
/// working tables; the default hooks are malloc and free and ignore it.
typedef void *(*PolyMeshAllocFunc)(size_t size, S32 hint);
typedef void (*PolyMeshFreeFunc)(void *block);

/// Installs new hooks; null restores the default for that hook.
void polyMeshSetAllocator(PolyMeshAllocFunc allocFunc, PolyMeshFreeFunc freeFunc);
void *polyMeshAlloc(size_t size, S32 hint);
/// Frees through the hook; a null block is ignored.
void polyMeshFree(void *block);

struct PolyMesh {
   static const S32 MaxCorners = 6;
   static const U16 NoIndex = 0xFFFF;

   U16 *verts = nullptr;      ///< x, y per welded vertex, in order of first appearance
   U16 *polys = nullptr;      ///< MaxCorners corners per slot; an unused corner is NoIndex
   U16 *adjacency = nullptr;  ///< 24 entries per input triangle; reserved, never filled
   S32 nverts = 0;            ///< welded vertices
   S32 npolys = 0;            ///< polygon slots to scan (merged-away and dropped ones included)
   S32 maxpolys = 0;          ///< the input triangle count
   S32 nvp = MaxCorners;      ///< corners per slot
   S32 offsetX = 0;           ///< world = mesh coordinate - offset
   S32 offsetY = 0;

   PolyMesh() = default;
   PolyMesh(const PolyMesh &) = delete;
   PolyMesh &operator=(const PolyMesh &) = delete;
   ~PolyMesh()
   {
      polyMeshFree(verts);
      polyMeshFree(polys);
      polyMeshFree(adjacency);
   }
};

/// Merges triangles into convex polygons of at most six corners. verts holds x, y pairs in
/// 0..65535; tris holds three vertex indices per triangle. False (logged) when memory runs out or
/// the input does not fit the mesh's 16-bit form (more than 65535 welded vertices or triangles,
/// a coordinate outside 0..65535, an index outside the vertex list). The mesh arrays belong to
/// the caller either way.
bool rcBuildPolyMesh(const S32 *verts, S32 nverts, const S32 *tris, S32 ntris, PolyMesh &mesh);

}  // namespace Orv
