/*
 * Projects a texture onto the ground by copying the collision triangles around a node and drawing
 * them again as a transparent layer. UpdateTransformFrom turns the node's box and axes into a
 * texture matrix and marks the geometry dirty; Cull, which runs on that result, has BuildGeometry
 * refresh the vertex stream where needed and submits one render call. Vertices are held relative
 * to an anchor stored in m_ModelMatrix, so small moves can be absorbed by the texture matrix while
 * the copied triangles stay. Vertex colours carry the fade with depth, worked out by ShadeAt.
 */
#include "world/SGProjector.h"

#include "files/FactoryContext.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/Texture.h"
#include "render/VertexStream.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "world/CollisionWorld.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGProjector, "CSGProjector", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGProjector, "SGPR", nullptr);

namespace {

/// The geometry floats this far above the ground it copies.
constexpr float kLift = 0.2f;
/// The movement test: smaller changes keep the geometry.
constexpr float kMoveTolerance = 0.1f;
constexpr float kIntensityTolerance = 0.2f;
/// A box thinner than this on x or z projects nothing.
constexpr float kMinExtent = 0.0001f;

// One corner of a copied triangle, relative to the anchor in m_ModelMatrix. BuildGeometry and
// Recolour step through the locked stream by this size, so it has to match the vertex format.
struct SProjectorVertex {
  Vec3 m_vPosition;
  u32 m_uColor;
};
static_assert(sizeof(SProjectorVertex) == 16, "the stride of the projector's vertex format");

const IRenderProjector* ResolveProjector(const CRefObject* object) { return KindCast<CSGProjector>(object); }

// The shift is taken modulo 32, and zero is handled apart because shifting a 32-bit value right by
// 32 is undefined.
u32 Rotl32(u32 value, u32 shift) {
  shift &= 31;
  return shift ? (value << shift) | (value >> (32 - shift)) : value;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

/// 1 / extent; 0 for an empty extent, which maps everything to the middle.
float Inverse(float extent) { return extent != 0.0f ? 1.0f / extent : 0.0f; }

}  // namespace

CSGProjector::CSGProjector() {
  // A record can only name a projector once one exists.
  IRenderProjector::SetResolver(&ResolveProjector);
  m_RenderCall.m_uFlags |= RCF_TRANSPARENT | RCF_NO_DEPTH_WRITE;
  m_RenderCall.m_eBlendMode = kBlendWord;
}

CSGProjector::~CSGProjector() {
  delete m_pVertexStream;
  m_pVertexStream = nullptr;
}

// Any mode other than kGroundAnchored clears all three flags, so an unknown stored value reads as
// the plain mode. Without m_bAutoRebuild, Cull does not call BuildGeometry.
void CSGProjector::SetProjectionMode(u32 mode) {
  const u32 on = mode == kGroundAnchored ? 1 : 0;
  m_bAnchored = on;
  m_bGroundAligned = on;
  m_bAutoRebuild = static_cast<u8>(on);
}

// --- Stored form --------------------------------------------------------------------

bool CSGProjector::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  CFactoryContext* context = CFactoryContext::FromReader(reader);
  if (!context) return false;
  // Counted at once, so that an object of another kind goes with `object`.
  TSmartPtr<CSerializable> object(context->ReadObject(reader));
  // An object that is not a texture leaves the slot null and the read goes on.
  m_spTextures[0] = KindCast<CTexture>(object.Get());
  u32 mode = 0;
  if (!reader.ReadU32(mode)) return false;
  SetProjectionMode(mode);
  if (IsGroundAnchored()) m_RenderCall.m_eBlendMode = kBlendWord;
  m_uiShader = kShader;
  if (reader.GetVersion() >= kRangeVersion) {
    // Kept as they were when the stream ends early, like older files.
    reader.ReadReal(m_fRange);
    reader.ReadReal(m_fFalloff);
  }
  m_bTransformDirty = 1;
  return true;
}

// The order mirrors Read: base part, texture, mode, range, falloff. Only texture slot 0 is stored,
// and the mode is reduced to kGroundAnchored or 0.
bool CSGProjector::Write(CChunkWriter& writer) const {
  if (!CSGSpatial::Write(writer)) return false;
  const CObjectRegistry* registry = writer.GetRegistry();
  CFactoryContext* context = registry ? KindCast<CFactoryContext>(registry->GetContext()) : nullptr;
  if (!context || !context->WriteObject(m_spTextures[0].Get(), writer)) return false;
  if (!writer.WriteU32(IsGroundAnchored() ? kGroundAnchored : 0)) return false;
  // A file cut short here would lose the ranges: that is a failed write.
  return writer.WriteReal(m_fRange) && writer.WriteReal(m_fFalloff);
}

TSmartPtr<CSGObject> CSGProjector::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGProjector());
}

// Textures are shared with the source even in a deep copy. The vertex stream, triangle count and
// hash are left alone: each projector deletes its own stream, so a copied pointer would be deleted
// twice.
void CSGProjector::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  const CSGProjector* projector = KindCast<CSGProjector>(&source);
  if (!projector) return;
  for (u32 i = 0; i < 4; ++i) m_spTextures[i] = projector->m_spTextures[i];
  m_GroundBasis = projector->m_GroundBasis;
  m_TextureMatrix = projector->m_TextureMatrix;
  m_fRange = projector->m_fRange;
  m_fFalloff = projector->m_fFalloff;
  m_fIntensity = projector->m_fIntensity;
  m_bAnchored = projector->m_bAnchored;
  m_bGroundAligned = projector->m_bGroundAligned;
  m_bAutoRebuild = projector->m_bAutoRebuild;
  m_RenderCall.m_eBlendMode = projector->m_RenderCall.m_eBlendMode;
  m_bTransformDirty = 1;
}

// --- The texture matrix ---------------------------------------------------------------

u32 CSGProjector::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  // Taken before the base update, so that the test below sees the flag as it stood on entry.
  const bool moved = m_Spatial.m_bDirty != 0;
  const u32 result = CSGSpatial::UpdateTransformFrom(camera, parent, flags);
  if (!m_bTransformDirty && !moved && !(flags & kUpdateForce)) return result;

  // The box's maximum serves as a half extent, which takes the box as centred on the node: a
  // maximum x of 4 gives a width of 8.
  float w = 2.0f * m_Spatial.m_Box.m_vMax.x;
  float h = 2.0f * m_Spatial.m_Box.m_vMax.z;
  const Matrix43& world = m_Spatial.m_World.m_Transform;
  Vec3 right = world.rows[0];
  Vec3 up = world.rows[1];
  Vec3 forward = world.rows[2];
  const Vec3& centre = m_Spatial.m_World.m_Sphere.m_vCentre;

  if (m_bGroundAligned) {
    Vec3 flatRight;
    Vec3 flatForward;
    // Flattens the axis that is less steep, since its horizontal part is the longer one and can be
    // normalised without coming near zero length. The other axis is a quarter turn from it, which
    // keeps the two perpendicular.
    if (std::fabs(forward.y) < std::fabs(right.y)) {
      flatForward = Normalise({forward.x, 0.0f, forward.z});
      flatRight = {flatForward.z, 0.0f, -flatForward.x};
    } else {
      flatRight = Normalise({right.x, 0.0f, right.z});
      flatForward = {-flatRight.z, 0.0f, flatRight.x};
    }
    // Keeps the axes from flipping between frames as the projector tilts.
    if (Dot(flatRight, m_GroundBasis.rows[0]) < 0.0f) flatRight = -flatRight;
    if (Dot(flatForward, m_GroundBasis.rows[2]) < 0.0f) flatForward = -flatForward;
    m_GroundBasis = {{flatRight, {0.0f, 1.0f, 0.0f}, flatForward}};
    // The footprint shrinks as an axis tilts, by the squared cosine of the tilt but to no less
    // than half. With right.y at 0.6 the factor is 0.64, so a width of 10 becomes 6.4; at 0.8 it
    // would be 0.36 and is held at 0.5.
    w *= Clamp(1.0f - right.y * right.y, 0.5f, 1.0f);
    h *= Clamp(1.0f - forward.y * forward.y, 0.5f, 1.0f);
    right = flatRight;
    up = {0.0f, 1.0f, 0.0f};
    forward = flatForward;
  }

  // The axes as columns, times the scale into texture space: row i is
  // (R_i / w, -F_i / h, U_i).
  Matrix33 rotation{{{right.x, up.x, forward.x}, {right.y, up.y, forward.y}, {right.z, up.z, forward.z}}};
  const float iw = Inverse(w);
  const float ih = Inverse(h);
  rotation.MultiplyInPlace(Matrix33{{{iw, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -ih, 0.0f}}});
  m_TextureMatrix.SetAxes(rotation);
  // Anchored vertices are relative to m_ModelMatrix's translation, so the offset is anchor minus
  // centre; otherwise positions count from the world origin. Adding 0.5 puts the centre in the
  // middle of the texture: half a width along right lands on 1, half a height along forward on 0.
  const Vec3 from = m_bAnchored ? m_ModelMatrix.Translation() - centre : -centre;
  m_TextureMatrix.Translation() = rotation.Transform(from) + Vec3{0.5f, 0.5f, 0.5f};

  m_bGeometryDirty = 1;
  m_bTransformDirty = 0;
  return result;
}

// --- Cull and geometry ----------------------------------------------------------------

void CSGProjector::Cull(CSGCamera* camera, CSGCullContext* context) {
  CSGSpatial::Cull(camera, context);
  if (!IsOnLayer(context) || IsHidden() || !IsVisible()) return;
  // The collision query is put off until the projector is really to be drawn; while it is hidden,
  // culled or on another layer the dirty flag simply stays set.
  if (m_bAutoRebuild && m_bGeometryDirty) {
    BuildGeometry(context);
    m_bGeometryDirty = 0;
  }
  if (!m_pVertexStream || m_uiTriangleCount == 0) return;
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;

  CRenderCall& record = m_RenderCall;
  // No camera this time: no pointer into an earlier frame's camera either.
  record.m_pAuxMatrix0 = camera ? &camera->GetViewMatrix() : nullptr;
  record.m_pAuxMatrix1 = camera ? &camera->m_Spatial.m_World.m_Transform : &kMatrix43Identity;
  record.m_pWorld = &m_ModelMatrix;
  record.m_pVertexStream = m_pVertexStream;
  record.m_pIndexStream = nullptr;
  for (u32 i = 0; i < 4; ++i) record.m_apTextures[i] = m_spTextures[i].Get();
  record.m_wpProjector[0] = this;
  // The pass's light map, when there is one, is taken afresh below.
  record.m_wpProjector[1].Reset();
  record.m_pOwner = this;
  record.m_wpContextObject = context ? context->m_SubmitRef : nullptr;
  // The shader's binding tints the colour: start every frame from white.
  record.m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
  record.SetShaderFromMaterial(m_uiShader, context);
  // There is no index stream, so each triangle takes three vertices of its own from the start of
  // the stream.
  device->Submit(record, 0, 3 * m_uiTriangleCount, kPrimitiveFromStream, RQ_ORDERED);
}

// Depth is measured downwards from the centre. Down to m_fRange the shade is at least full
// intensity, then it fades over m_fFalloff; above the centre it fades at once and twice as fast.
// With intensity 1, range 10 and falloff 4, depth 12 and depth -1 both give an excess of 2, hence
// 127. A zero falloff means no fade at all.
u8 CSGProjector::ShadeAt(float depth) const {
  float e = depth;
  if (e >= 0.0f) {
    e -= m_fRange;
  } else {
    e = -2.0f * e;
  }
  const float k = Inverse(m_fFalloff);
  const float value = m_fIntensity * (1.0f - k * e) * 255.0f;
  // Written as a negated test so that a NaN also ends here and does not reach the integer cast.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<u8>(static_cast<i32>(value));
}

// Reads each position back from the locked stream, so positions must be written before this runs.
// They are relative to the anchor, which makes the negated height along `up` the depth ShadeAt
// expects.
void CSGProjector::Recolour(u8* vertices, u32 count, const Vec3& up) const {
  for (u32 k = 0; k < count; ++k) {
    SProjectorVertex vertex;
    std::memcpy(&vertex, vertices + k * sizeof vertex, sizeof vertex);
    // The multiplication repeats the shade in all four bytes: 127 (0x7F) becomes 0x7F7F7F7F. A
    // shade fits one byte, so nothing carries into the next.
    vertex.m_uColor = 0x01010101u * ShadeAt(-Dot(up, vertex.m_vPosition));
    std::memcpy(vertices + k * sizeof vertex, &vertex, sizeof vertex);
  }
}

// Works from the cheapest test to the dearest: unchanged placement, then the same set of
// triangles, then a full rewrite. Setting the triangle count to zero is how it tells Cull that
// there is nothing to draw.
void CSGProjector::BuildGeometry(CSGCullContext* context) {
  CCollisionWorld* collision = context ? context->m_pCollisionWorld : nullptr;
  const Vec3& half = m_Spatial.m_Box.m_vMax;
  if (!collision || half.x < kMinExtent || half.z < kMinExtent) {
    m_uiTriangleCount = 0;
    return;
  }
  // Half the diagonal, so the query sphere reaches the corners of the footprint: half extents 3
  // and 4 give 5.
  const float radius = std::sqrt(half.x * half.x + half.z * half.z);
  const Vec3 centre = m_Spatial.m_World.m_Sphere.m_vCentre;
  const float intensity = m_fIntensity;

  // A last radius of zero switches this shortcut off. The stored position changes only once the
  // test fails, so slow drift adds up: at 0.04 a frame along one axis, the third frame reaches
  // 0.12 and goes on.
  if (m_fLastRadius != 0.0f && std::fabs(m_fLastIntensity - intensity) < kIntensityTolerance &&
      std::fabs(m_fLastRadius - radius) < kMoveTolerance && std::fabs(m_vLastPosition.x - centre.x) < kMoveTolerance &&
      std::fabs(m_vLastPosition.y - centre.y) < kMoveTolerance &&
      std::fabs(m_vLastPosition.z - centre.z) < kMoveTolerance) {
    return;
  }
  m_vLastPosition = centre;

  if (!collision->VolumeQuery(centre, true, false, false, CCollisionWorld::kQueryExact, false, true, radius)) {
    m_uiTriangleCount = 0;
    return;
  }
  const i32 found = collision->GetTriangleResultCount();
  // Triangles beyond kMaxTriangles are dropped, because the stream is created once at that
  // capacity and then reused.
  const u32 n = found <= 0 ? 0 : (static_cast<u32>(found) < kMaxTriangles ? static_cast<u32>(found) : kMaxTriangles);
  if (n == 0) {
    m_uiTriangleCount = 0;
    return;
  }
  if (!m_pVertexStream) {
    m_pVertexStream = new (std::nothrow) CVertexStream();
    if (m_pVertexStream &&
        !m_pVertexStream->Create(kVertexFormat, kMaxTriangles * 3, u16(kPrimitiveTriangles), kUsageRespecify)) {
      delete m_pVertexStream;
      m_pVertexStream = nullptr;
    }
    if (!m_pVertexStream) {
      m_uiTriangleCount = 0;
      return;
    }
  }

  u32 hash = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 id =
        static_cast<u32>(reinterpret_cast<std::uintptr_t>(collision->GetTriangleResult(static_cast<i32>(i))));
    // Mixes the triangles' addresses, not their coordinates. Rotating by the index makes order
    // count: A then B gives Rotl32(B ^ A, 1) ^ A, while B then A ends in ^ B.
    hash = Rotl32(id ^ hash, i) ^ hash;
  }
  const Vec3 up = m_bGroundAligned ? Vec3{0.0f, 1.0f, 0.0f} : m_Spatial.m_World.m_Transform.rows[1];

  // The same triangles keep their vertices and their old anchor; the anchor minus centre offset in
  // UpdateTransformFrom slides the texture across them. Only a large enough change of intensity
  // rewrites the colours.
  if (n == m_uiTriangleCount && hash == m_uiTriangleHash) {
    const float change = std::fabs(m_fLastIntensity - intensity);
    m_fLastRadius = radius;
    m_fLastIntensity = intensity;
    if (change < kIntensityTolerance) return;
    if (auto* vertices = static_cast<u8*>(m_pVertexStream->Lock(0, kMaxTriangles * 3))) {
      Recolour(vertices, 3 * n, up);
      m_pVertexStream->Unlock();
    }
    return;
  }

  auto* vertices = static_cast<u8*>(m_pVertexStream->Lock(0, kMaxTriangles * 3));
  if (!vertices) {
    m_uiTriangleCount = 0;
    return;
  }
  m_uiTriangleHash = hash;
  m_fLastRadius = radius;
  m_fLastIntensity = intensity;
  m_uiTriangleCount = n;
  const Vec3 anchor = centre;
  // The texture matrix was computed against the previous anchor. With the anchor now at the centre
  // the offset is zero, leaving just the 0.5 shift, so both translations must change together.
  m_ModelMatrix.Translation() = anchor;
  m_TextureMatrix.Translation() = {0.5f, 0.5f, 0.5f};
  for (u32 i = 0; i < n; ++i) {
    const CTriangle* triangle = collision->GetTriangleResult(static_cast<i32>(i));
    for (u32 j = 0; j < 3; ++j) {
      // Lifted along `up` from the ground it copies: a corner at height 3 under an anchor at 5 is
      // stored at -1.8. The colour is a placeholder until Recolour runs below.
      const SProjectorVertex vertex{triangle->m_vVertices[j] - anchor + up * kLift, 0};
      std::memcpy(vertices + (3 * i + j) * sizeof vertex, &vertex, sizeof vertex);
    }
  }
  Recolour(vertices, 3 * n, up);
  m_pVertexStream->Unlock();
}

}  // namespace vost
