// Polygon mesh builder: merges a triangle list into convex polygons of at most six corners.
// The declarations live with the geometry code, which calls the builder.
#pragma once

#include "core/GeomPolyMesh.h"
