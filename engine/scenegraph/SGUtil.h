#pragma once

// SG: free functions over scene-graph trees: finding objects by name, prefix
// or class, visiting a tree, hiding and showing, reading world transforms,
// weak references to named spatial objects, and printing a tree to a log.
//
// Every function takes a null node as an empty tree (nothing done; null,
// false or the zero vector returned). Walks are depth-first and pre-order: an
// object, then each child of a group in list order, whatever the group's
// active child. Results are not counted: they live as long as the tree holds
// them. Nothing is allocated except where an output array grows. Main
// thread only.

#include "foundation/Array.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CRenderMaterial;
class CSGObject;
class CSGSpatial;
class ILog;

namespace SG {

/// The first object whose name equals `text` ignoring case (null text: none).
CSGObject* FindByName(CSGObject* node, const char* text);
/// The first object whose type-record chain contains `type`.
CSGObject* FindByType(CSGObject* node, const CRTTI* type);
/// Appends every object whose name begins with `text`, bytes compared
/// exactly; a null or empty text matches every object.
void FindAllByPrefix(CSGObject* node, const char* text, TArray<CSGObject*>& out);
/// FindByName; when that finds a node or a spatial object, its world matrix
/// goes to `out` and the result is true.
bool GetWorldMatrixByName(CSGObject* node, const char* text, Matrix43& out);
/// `reference` takes the spatial object FindByName finds; otherwise it is
/// cleared.
void FindSpatialRef(TWeakPtr<CSGSpatial>& reference, CSGObject* node, const char* text);
TWeakPtr<CSGSpatial> GetSpatialRef(CSGObject* node, const char* text);
/// The referenced object's world position; zero when it is gone or was
/// never found.
Vec3 GetSpatialPosition(const TWeakPtr<CSGSpatial>& reference);

using Visitor = void (*)(CSGObject* object, void* user);
/// Calls `visitor` on every object of the tree.
void ForEach(CSGObject* node, Visitor visitor, void* user);

using MaterialVisitor = void (*)(CRenderMaterial* material, void* user);
/// Calls `visitor` once for each entry of the material array of every poly
/// shape with a mesh in the tree (null for an entry the array no longer
/// holds; nothing for a mesh without materials).
void ForEachMaterial(CSGObject* node, MaterialVisitor visitor, void* user);

/// Hides the node; whether it was hidden before.
bool SetHidden(CSGObject* node);
/// Shows the node; whether it was hidden before.
bool SetVisible(CSGObject* node);

/// Writes the tree to `log`, one line per object indented two spaces per
/// level from `depth`: "[class](HD) 'name'" with H for hidden and D for a
/// dirty transform block (blanks otherwise); with `spatial` the local and
/// world translations and the local sphere; with `properties` a line per
/// property entry. Lines are cut at 512 characters.
void DebugPrint(CSGObject* node, ILog* log, bool spatial, bool properties, u32 depth);
/// The same with the standard log (which discards it), without properties,
/// from depth 0.
void DebugPrint(CSGObject* node, bool spatial);

}  // namespace SG

}  // namespace vost
