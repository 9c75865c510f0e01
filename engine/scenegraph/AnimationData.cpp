/*
 * Turns a keyframe block into tracks and back. Reading goes header first, then track by track,
 * because the length of a track's value block is never stored: it follows from the frame count,
 * the track's targets and its type. Both directions pass each value through a pair of helpers that
 * must stay mirror images.
 */
#include "scenegraph/AnimationData.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGStream.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CAnimationData, "CAnimationData", CSerializable);
VOST_DEFINE_CLASS_RECORD(CAnimationData, "ANDA", nullptr);

namespace {

/// One stored component: a raw word for type 0, a 16.16 real otherwise.
bool ReadComponent(CChunkReader& reader, u32 type, float& value) {
  if (type != ANIMTRACK_U32) return reader.ReadReal(value);
  u32 word = 0;
  if (!reader.ReadU32(word)) return false;
  // The bits are copied, not converted: a stored 1 becomes the float with bit pattern 1, not 1.0f.
  // WriteComponent undoes this the same way.
  std::memcpy(&value, &word, 4);
  return true;
}

bool WriteComponent(CChunkWriter& writer, u32 type, float value) {
  if (type != ANIMTRACK_U32) return writer.WriteReal(value);
  u32 word = 0;
  std::memcpy(&word, &value, 4);
  return writer.WriteU32(word);
}

}  // namespace

bool CAnimationData::Read(CChunkReader& reader) {
  if (!reader.ReadReal(m_fRate)) return false;
  if (reader.GetVersion() >= kFirstFrameVersion && !reader.ReadU32(m_uFirstFrame)) return false;
  u32 trackCount = 0;
  if (!reader.ReadU32(m_uFrameCount) || m_uFrameCount > MAX_ANIM_FRAMES) return false;
  if (!reader.ReadU32(trackCount) || trackCount > MAX_ANIM_TRACKS) return false;
  for (u32 i = 0; i < trackCount; ++i) {
    SAnimTrack* track = m_aTracks.AppendNew();
    if (!track) return false;
    if (!ReadTrack(reader, *track)) {
      // ReadTrack fills only the track it is given, so the last entry is still the one appended
      // above.
      m_aTracks.RemoveAt(m_aTracks.GetCount() - 1);
      return false;
    }
  }
  return true;
}

bool CAnimationData::ReadTrack(CChunkReader& reader, SAnimTrack& track) const {
  u32 targetCount = 0;
  if (!reader.ReadString(track.m_strName) || !reader.ReadU32(track.m_uFlags) || !reader.ReadU32(track.m_uType) ||
      !reader.ReadU32(targetCount) || targetCount > MAX_TRACK_TARGETS) {
    return false;
  }
  if (!track.m_aTargets.Reserve(targetCount)) return false;
  for (u32 j = 0; j < targetCount; ++j) {
    SAnimTrackTarget target;
    if (!reader.ReadString(target.m_strNode) || !reader.ReadReal(target.m_fReal)) return false;
    track.m_aTargets.Append(target);
  }
  // At the limits this is 18000 * 1000 * 4 = 72,000,000 floats, so the narrowing to u32 below
  // loses nothing. For 30 frames, 2 targets and a VEC3 it is 180 floats, 720 bytes.
  const u64 floats = static_cast<u64>(m_uFrameCount) * targetCount * track.GetWidth();
  if (floats == 0) return true;
  // A header may claim far more values than the stream holds: check first.
  if (floats * 4 > sgstream::BytesLeft(reader)) return false;
  if (!track.m_afValues.SetCount(static_cast<u32>(floats))) return false;
  for (float& value : track.m_afValues) {
    if (!ReadComponent(reader, track.m_uType, value)) return false;
  }
  return true;
}

bool CAnimationData::Write(CChunkWriter& writer) const {
  if (!writer.WriteReal(m_fRate) || !writer.WriteU32(m_uFirstFrame) || !writer.WriteU32(m_uFrameCount) ||
      !writer.WriteU32(m_aTracks.GetCount())) {
    return false;
  }
  for (const SAnimTrack& track : m_aTracks) {
    if (!writer.WriteString(track.m_strName) || !writer.WriteU32(track.m_uFlags) || !writer.WriteU32(track.m_uType) ||
        !writer.WriteU32(track.m_aTargets.GetCount())) {
      return false;
    }
    for (const SAnimTrackTarget& target : track.m_aTargets) {
      if (!writer.WriteString(target.m_strNode) || !writer.WriteReal(target.m_fReal)) return false;
    }
    // No length is written: the block must hold exactly frames x targets x width floats, or a
    // reader takes the next track from the wrong place.
    for (float value : track.m_afValues) {
      if (!WriteComponent(writer, track.m_uType, value)) return false;
    }
  }
  return true;
}

}  // namespace vost
