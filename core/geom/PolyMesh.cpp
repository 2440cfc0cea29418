#include "core/geom/PolyMesh.h"

#include "net/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orv {

using Wexor::S64;
using Wexor::U16;

namespace {

void *defaultAlloc(size_t size, S32)
{
   return malloc(size);
}

void defaultFree(void *block)
{
   free(block);
}

PolyMeshAllocFunc gAllocFunc = defaultAlloc;
PolyMeshFreeFunc gFreeFunc = defaultFree;

const S32 Nvp = PolyMesh::MaxCorners;
const U16 Empty = PolyMesh::NoIndex;
const S32 HashSize = 4096;
const S32 MaxIndex = 0xFFFF;  // vertices and polygons are numbered in 16 bits; 0xFFFF is "none"

// Frees its block through the hook when it goes out of scope.
template <typename T> struct WorkTable {
   T *data = nullptr;
   ~WorkTable() { polyMeshFree(data); }
};

S32 cornerCount(const U16 *p)
{
   for(S32 i = 0; i < Nvp; i++)
      if(p[i] == Empty)
         return i;
   return Nvp;
}

// Orientation of c against the directed line a-b; zero (straight on) counts as convex.
bool leftOrOn(const U16 *a, const U16 *b, const U16 *c)
{
   S64 v = (S64)(b[0] - a[0]) * (S64)(c[1] - a[1]) - (S64)(c[0] - a[0]) * (S64)(b[1] - a[1]);
   return v >= 0;
}

// Squared length of the shared edge when B can be merged into A keeping the result convex;
// -1 otherwise. ea and eb receive the shared edge's index in A and in B.
S64 mergeValue(const U16 *pa, const U16 *pb, const U16 *verts, S32 &ea, S32 &eb)
{
   S32 na = cornerCount(pa);
   S32 nb = cornerCount(pb);
   ea = -1;
   eb = -1;

   for(S32 i = 0; i < na; i++) {
      U16 va0 = pa[i];
      U16 va1 = pa[(i + 1) % na];
      if(va0 > va1)
         std::swap(va0, va1);
      for(S32 j = 0; j < nb; j++) {
         U16 vb0 = pb[j];
         U16 vb1 = pb[(j + 1) % nb];
         if(vb0 > vb1)
            std::swap(vb0, vb1);
         if(va0 == vb0 && va1 == vb1) {
            ea = i;
            eb = j;
            break;
         }
      }
   }
   if(ea == -1 || eb == -1)
      return -1;

   U16 a, b, c;
   a = pa[(ea + na - 1) % na];
   b = pa[ea];
   c = pb[(eb + 2) % nb];
   if(!leftOrOn(&verts[a * 2], &verts[b * 2], &verts[c * 2]))
      return -1;

   a = pb[(eb + nb - 1) % nb];
   b = pb[eb];
   c = pa[(ea + 2) % na];
   if(!leftOrOn(&verts[a * 2], &verts[b * 2], &verts[c * 2]))
      return -1;

   const U16 *v0 = &verts[pa[ea] * 2];
   const U16 *v1 = &verts[pa[(ea + 1) % na] * 2];
   S64 dx = (S64)v0[0] - v1[0];
   S64 dy = (S64)v0[1] - v1[1];
   return dx * dx + dy * dy;
}

void mergePolys(U16 *pa, U16 *pb, S32 ea, S32 eb, U16 *scratch)
{
   S32 na = cornerCount(pa);
   S32 nb = cornerCount(pb);
   for(S32 i = 0; i < Nvp; i++)
      scratch[i] = Empty;
   S32 n = 0;
   for(S32 i = 0; i < na - 1; i++)
      scratch[n++] = pa[(ea + 1 + i) % na];
   for(S32 i = 0; i < nb - 1; i++)
      scratch[n++] = pb[(eb + 1 + i) % nb];
   memcpy(pa, scratch, sizeof(U16) * Nvp);
}

struct Candidate {
   S32 a;
   S32 b;
   S64 value;
};

}  // namespace

void polyMeshSetAllocator(PolyMeshAllocFunc allocFunc, PolyMeshFreeFunc freeFunc)
{
   gAllocFunc = allocFunc ? allocFunc : defaultAlloc;
   gFreeFunc = freeFunc ? freeFunc : defaultFree;
}

void *polyMeshAlloc(size_t size, S32 hint)
{
   return gAllocFunc(size, hint);
}

void polyMeshFree(void *block)
{
   if(block)
      gFreeFunc(block);
}

bool rcBuildPolyMesh(const S32 *verts, S32 nverts, const S32 *tris, S32 ntris, PolyMesh &mesh)
{
   // The mesh numbers vertices and polygons in 16 bits: input that does not fit is refused rather
   // than wrapped.
   if(nverts < 0 || ntris < 0 || (nverts > 0 && !verts) || (ntris > 0 && !tris)) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Invalid input (%d vertices, %d triangles).", nverts, ntris);
      return false;
   }
   if(ntris > MaxIndex) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Too many polygons %d (max %d).", ntris, MaxIndex);
      return false;
   }
   for(size_t i = 0; i < (size_t)nverts * 2; i++)
      if(verts[i] < 0 || verts[i] > 0xFFFF) {
         Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Vertex %d lies outside 0..65535 (%d).", (S32)(i / 2),
                           verts[i]);
         return false;
      }
   for(size_t i = 0; i < (size_t)ntris * 3; i++)
      if(tris[i] < 0 || tris[i] >= nverts) {
         Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Triangle %d names vertex %d of %d.", (S32)(i / 3),
                           tris[i], nverts);
         return false;
      }

   // 1. The mesh's own arrays (a mesh built before gives its old ones back first)
   polyMeshFree(mesh.verts);
   polyMeshFree(mesh.polys);
   polyMeshFree(mesh.adjacency);
   mesh.verts = nullptr;
   mesh.polys = nullptr;
   mesh.adjacency = nullptr;
   mesh.verts = (U16 *)polyMeshAlloc(sizeof(U16) * 2 * std::max<size_t>(nverts, 1), 0);
   if(!mesh.verts) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'mesh.verts' (%d).", nverts);
      return false;
   }
   mesh.polys = (U16 *)polyMeshAlloc(sizeof(U16) * Nvp * ((size_t)ntris + 1), 0);
   if(!mesh.polys) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'mesh.polys' (%d).", ntris * 24);
      return false;
   }
   mesh.adjacency = (U16 *)polyMeshAlloc(sizeof(U16) * 24 * std::max<size_t>(ntris, 1), 0);
   if(!mesh.adjacency) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'mesh.adjacency' (%d).", ntris * 24);
      return false;
   }
   mesh.nverts = 0;
   mesh.npolys = 0;
   mesh.maxpolys = ntris;
   mesh.nvp = Nvp;
   memset(mesh.verts, 0, sizeof(U16) * 2 * std::max<size_t>(nverts, 1));

   // 2. Working tables
   WorkTable<S32> nextVert, firstVert, indices;
   nextVert.data = (S32 *)polyMeshAlloc(sizeof(S32) * std::max<size_t>(nverts, 1), 1);
   if(!nextVert.data) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'nextVert' (%d).", nverts);
      return false;
   }
   memset(nextVert.data, 0, sizeof(S32) * std::max<size_t>(nverts, 1));

   firstVert.data = (S32 *)polyMeshAlloc(sizeof(S32) * HashSize, 1);
   if(!firstVert.data) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'firstVert' (%d).", HashSize);
      return false;
   }
   for(S32 i = 0; i < HashSize; i++)
      firstVert.data[i] = -1;

   indices.data = (S32 *)polyMeshAlloc(sizeof(S32) * std::max<size_t>(nverts, 1), 1);
   if(!indices.data) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Out of memory 'indices' (%d).", nverts);
      return false;
   }

   // 3. Weld equal vertices
   for(S32 i = 0; i < nverts; i++) {
      S32 x = verts[i * 2] & 0xFFFF;
      S32 y = verts[i * 2 + 1] & 0xFFFF;
      S32 bucket = (x * 835 - y * 1983) & (HashSize - 1);
      S32 found = -1;
      for(S32 v = firstVert.data[bucket]; v != -1; v = nextVert.data[v])
         if(mesh.verts[v * 2] == x && mesh.verts[v * 2 + 1] == y) {
            found = v;
            break;
         }
      if(found == -1) {
         found = mesh.nverts++;
         mesh.verts[found * 2] = (U16)x;
         mesh.verts[found * 2 + 1] = (U16)y;
         nextVert.data[found] = firstVert.data[bucket];
         firstVert.data[bucket] = found;
      }
      indices.data[i] = found;
   }
   if(mesh.nverts > MaxIndex) {
      Wexor::logMessage(Wexor::LogError, "rcBuildPolyMesh: Too many vertices %d (max %d).", mesh.nverts, MaxIndex);
      return false;
   }

   // 4. One polygon per triangle with three distinct corners
   U16 *polys = mesh.polys;
   for(size_t i = 0; i < (size_t)Nvp * ((size_t)ntris + 1); i++)
      polys[i] = Empty;
   S32 npolys = 0;
   for(S32 i = 0; i < ntris; i++) {
      S32 a = indices.data[tris[i * 3]];
      S32 b = indices.data[tris[i * 3 + 1]];
      S32 c = indices.data[tris[i * 3 + 2]];
      if(a == b || a == c || b == c)
         continue;
      U16 *p = &polys[npolys * Nvp];
      p[0] = (U16)a;
      p[1] = (U16)b;
      p[2] = (U16)c;
      npolys++;
   }
   U16 *scratch = &polys[ntris * Nvp];

   // 5.-6. Candidates: every pair i < j (i ascending, then j ascending) that can merge. A merge
   // needs a shared edge, and polygons that share an edge share its vertices (so their boxes
   // touch): the pairs are found through the polygons at each vertex instead of testing every
   // pair's boxes, which gives the same list in the same order without quadratic time.
   std::vector<S32> firstAtVertex(mesh.nverts + 1, 0);
   for(S32 i = 0; i < npolys; i++)
      for(S32 k = 0; k < 3; k++)
         firstAtVertex[polys[i * Nvp + k] + 1]++;
   for(S32 v = 0; v < mesh.nverts; v++)
      firstAtVertex[v + 1] += firstAtVertex[v];
   std::vector<S32> polysAtVertex(firstAtVertex[mesh.nverts]);
   {
      std::vector<S32> fill(firstAtVertex.begin(), firstAtVertex.end() - 1);
      for(S32 i = 0; i < npolys; i++)
         for(S32 k = 0; k < 3; k++)
            polysAtVertex[fill[polys[i * Nvp + k]]++] = i;
   }

   std::vector<Candidate> candidates;
   std::vector<S32> lastSeenBy(npolys, -1);
   std::vector<S32> partners;
   for(S32 i = 0; i < npolys; i++) {
      partners.clear();
      for(S32 k = 0; k < 3; k++) {
         S32 v = polys[i * Nvp + k];
         for(S32 n = firstAtVertex[v]; n < firstAtVertex[v + 1]; n++) {
            S32 j = polysAtVertex[n];
            if(j > i && lastSeenBy[j] != i) {
               lastSeenBy[j] = i;
               partners.push_back(j);
            }
         }
      }
      std::sort(partners.begin(), partners.end());
      for(S32 j : partners) {
         S32 ea, eb;
         S64 v = mergeValue(&polys[i * Nvp], &polys[j * Nvp], mesh.verts, ea, eb);
         if(v > 0)
            candidates.push_back({i, j, v});
      }
   }

   // 7. Smallest value first; the merge takes them from the end
   std::stable_sort(candidates.begin(), candidates.end(),
                    [](const Candidate &x, const Candidate &y) { return x.value < y.value; });

   // 8. Merge. survivor[p] is 0 while p stands, else the polygon it went into plus one.
   std::vector<S32> survivor(npolys, 0);
   auto resolve = [&](S32 p) {
      while(survivor[p] > 0)
         p = survivor[p] - 1;
      return p;
   };
   while(!candidates.empty()) {
      Candidate c = candidates.back();
      candidates.pop_back();
      S32 pa = resolve(c.a);
      S32 pb = resolve(c.b);
      if(pa == pb)
         continue;
      U16 *a = &polys[pa * Nvp];
      U16 *b = &polys[pb * Nvp];
      if(cornerCount(a) + cornerCount(b) - 2 > Nvp)
         continue;
      S32 ea, eb;
      if(mergeValue(a, b, mesh.verts, ea, eb) <= 0)
         continue;
      mergePolys(a, b, ea, eb, scratch);
      for(S32 k = 0; k < Nvp; k++)
         b[k] = Empty;
      survivor[pb] = pa + 1;
   }
   for(S32 k = 0; k < Nvp; k++)
      scratch[k] = Empty;

   // 9.
   mesh.npolys = ntris;
   return true;
}

}  // namespace Orv
