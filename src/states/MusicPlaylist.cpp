/*
 * Steps a playlist node to its next child and starts that child's pair of music links. The
 * position is stored before the sound manager is looked up, so the list moves on even when nothing
 * can play.
 */
#include "states/MusicPlaylist.h"

#include "database/DBURL.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

namespace vost {

namespace {

constexpr const char* kLastPlayed = "last_played";

CDBNodePtr TrackLink(const CDBNodePtr& track, const char* name) {
  return CDBNode::GetLinkByURL(track, CDBURL(name), CDBNodePtr());
}

}  // namespace

void PlayNextTrack(IGameServices* app, const CDBNodePtr& playlist) {
  const u32 count = playlist ? playlist.GetChildCount() : 0;
  if (count == 0) return;
  // Missing reads as all bits set, so the first entry wraps to track 0.
  u32 next = playlist->GetUI32(kLastPlayed, 0xFFFFFFFFu) + 1u;
  // With 3 tracks, index 2 leads to 3 and so back to 0.
  if (next >= count) next = 0;
  playlist->SetUI32(kLastPlayed, next);
  const CDBNodePtr track = playlist.GetChild(next);
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound) sound->SetMusic(TrackLink(track, "music_l"), TrackLink(track, "music_r"), true);
}

}  // namespace vost
