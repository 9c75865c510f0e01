#pragma once

// CSocialSharing: a poster of short text messages to an outside social
// network. It says whether posting is possible and whether a text is too
// long, posts a text, and reports the outcome of a post it could start as
// Event_SharingResult.
//
// This base is the poster of a platform without one: it cannot post, finds
// no text too long, and answers every post with kSharingPostNotOffered,
// firing nothing. A platform's poster derives from it. The application
// hooks do nothing here.
//
// Allocation: the source's listener array. Main thread only.

#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// What Post answers.
enum ESharingPostStatus : i32 {
  /// The platform's compose sheet is up; the result follows as an event.
  kSharingPostShown = 0,
  /// Taken by a general poster; no event follows.
  kSharingPostAccepted = 1,
  kSharingPostNotOffered = 3,
};

/// The outcome of a post.
enum ESharingResult : u32 {
  kSharingResultPosted = 0,
  kSharingResultCancelled = 4,
};

struct Event_SharingResult {
  u32 m_uiResult = kSharingResultPosted;
  /// 0 for both results.
  u32 m_uiDetail = 0;
};

class CSocialSharing {
 public:
  CSocialSharing() = default;
  CSocialSharing(const CSocialSharing&) = delete;
  CSocialSharing& operator=(const CSocialSharing&) = delete;
  /// The source unlinks its listeners.
  virtual ~CSocialSharing() = default;

  virtual bool CanPost() { return false; }
  virtual bool IsTooLong(const StringW& text);
  /// An ESharingPostStatus.
  virtual i32 Post(const StringW& text);

  // The application's moments, for posters that need them.
  static void OnAppStart() {}
  static void OnAppTerminate() {}
  static void OnAppBecomeActive() {}
  /// Whether the URL was handled; never here.
  static bool OnOpenURL(const String& url);

  TEventHandler<Event_SharingResult>& GetResultEvent() { return m_ResultEvent; }

 private:
  TEventHandler<Event_SharingResult> m_ResultEvent;
};

}  // namespace vost
