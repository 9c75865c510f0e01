#pragma once

// CDBResource ("res", "DBRE"): a database node that stands for data outside
// the tree. Its parameter "url" names either a file ("file:" and a path,
// letter case counting), loaded through the resource factory into an object
// the node keeps, or another node (any other text, resolved from this node's
// parent, so a relative link names a sibling), whose object this node then
// shares. "nodename", when set, narrows the object to the scene-graph object
// of that name in its tree.
//
// Loading is explicit (Load, usually through CDBNodePtr::LoadResources);
// reading the object never opens a file. While a file load runs, the texture
// manager records every texture it makes in the node's dependency list, which
// IsReady waits on. A load saves the texture manager's load flag and current
// list and restores them afterwards, so that an outer load keeps recording.
//
// Links are followed at most kMaxLinkDepth deep across every resource node of
// the process: a cycle of links (a link to the node itself is refused at once)
// fails there instead of running the stack out.
//
// The derived kinds (samples, textures, draw plates) replace Load. Holds its
// object counted and each dependency through a weak reference; Assign shares
// the object, never the dependencies. Main thread only, like the tree.

#include "database/DBResourceNode.h"
#include "files/ResourceList.h"
#include "foundation/ClassRecord.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;
class CFactoryContext;

/// The scene graph's narrowing of a resource's object to the object named
/// `name` in its tree (the object itself when its name matches, else the
/// first match of a depth-first search; names compared without regard to
/// case): null when nothing matches or the object is not a scene-graph
/// object. The scene graph registers it at start-up.
using ResourceNodeFinder = IObject* (*)(IObject* object, const char* name);

class CDBResource : public CDBResourceNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Links followed, nested, before a load or lookup gives up.
  static constexpr i32 kMaxLinkDepth = 32;

  /// Declares "url" and "nodename" (both empty).
  CDBResource();
  /// Drops the dependencies, then the object.
  ~CDBResource() override;

  TSmartPtr<CDBNode> Allocate() const override;
  /// The node copy, then (from any resource kind) a share of its object.
  void Assign(const CDBNode* other) override;

  /// True at once when the node has an object. A file is read through
  /// `context`'s LoadFile (false without a context); a link loads the target's
  /// subtree with `context` and takes the target's object. Bit 0 of `option`
  /// is the texture manager's load flag meanwhile. False for an empty url, an
  /// unresolved link, a link to the node itself, past the link depth, and when
  /// no object results.
  bool Load(CFactoryContext* context, u32 option) override;
  /// Drops the object and every dependency.
  void Unload() override;
  /// The object; without one, a linked target's object, which the node then
  /// keeps. Narrowed by "nodename" when that is set. Not counted for the
  /// caller.
  IObject* GetObject() override;
  /// Replaces the object (counted; null clears it) and drops every dependency.
  virtual void SetObject(CRefObject* object);
  /// The resource node at the end of the node's links, the one whose url names
  /// a file: this node for a file url or a link to itself; null for an
  /// unresolved link, a link to a node that is no resource, or past the depth.
  virtual CDBResource* GetSourceResource();
  /// For a file url, the first folder of its path ("\\" read as "/"); false
  /// for a link or a path without a folder.
  virtual bool GetRootFolder(String& out);
  /// False when a dependency that still exists is not ready; true otherwise
  /// (also with none).
  virtual bool IsReady();

  const CResourceList& GetDependencies() const { return m_Dependencies; }

  /// Whether `url` names a file: at least five characters, the first five
  /// exactly "file:".
  static bool IsFileURL(const String& url);
  /// The path of a file url (the text after "file:").
  static const char* GetFilePath(const String& url) { return url.GetCStr() + 5; }

  static void SetNodeFinder(ResourceNodeFinder finder) { ms_pfnFindNode = finder; }
  static ResourceNodeFinder GetNodeFinder() { return ms_pfnFindNode; }

 protected:
  /// Declares "url" only when `declareURL` is set and "nodename" only when
  /// `declareNodeName` is set.
  CDBResource(bool declareURL, bool declareNodeName);

  const String& GetURL() const;
  /// The node a link url names, resolved from the parent; null when nothing
  /// is found.
  CDBNodePtr ResolveLink(const String& url) const;
  /// Loads the subtree of `target` with `context` and `option` (0 unless a
  /// kind passes its own on) and takes the target's object; false when the
  /// link depth is spent on the way (the links go round). The result of the
  /// target's loads is not reported.
  bool LoadLinkTarget(const CDBNodePtr& target, CFactoryContext* context, u32 option = 0);

  TSmartPtr<CRefObject> m_spObject;
  CResourceList m_Dependencies;

 private:
  /// Counts one nested link walk while it lives.
  class CLinkScope;

  /// Nested link walks in progress, over every resource node, and whether one
  /// of them ran into the limit since the outermost began.
  static i32 ms_iLinkDepth;
  static bool ms_bLinkDepthSpent;
  static ResourceNodeFinder ms_pfnFindNode;
};

/// Registers the "DBRE" record with `database`.
void RegisterDBResource(CDBManager& database);

}  // namespace vost
