#pragma once

// CEventReceiver: the base of the console devices. A device listens to an
// event of console text (every text the console prints arrives at its Write)
// and passes the lines it receives on through its own line event.
//
// The text listener is bound to Write at construction; derived devices
// override the operations below. Allocation: the listener's callback at
// construction, link arrays when connected. Main thread only.

#include "foundation/Event.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CEventReceiver {
 public:
  CEventReceiver();
  CEventReceiver(const CEventReceiver&) = delete;
  CEventReceiver& operator=(const CEventReceiver&) = delete;
  /// Unlinks the line event's listeners first, then the text listener.
  virtual ~CEventReceiver();

  /// Starts serving on `port`; false in the base.
  virtual bool Open(u32 port);
  virtual void Close();
  /// Polled once per frame.
  virtual void Update();
  /// Sends `text` to the device's peer. `context` is the text event's extra
  /// argument; devices do not use it.
  virtual void Write(const String& text, CContext* context);
  virtual void WritePendingLine();
  /// The port served; 0 in the base.
  virtual u32 GetPort();

  /// Connect this to an event of console text to have the text written here.
  TEventListener<String>& GetTextListener() { return m_TextListener; }
  /// Fired with every complete line the device receives.
  TEventHandler<String>& GetLineEvent() { return m_LineEvent; }

 private:
  // Declared in this order so that the line event is destroyed first.
  TEventListener<String> m_TextListener;
  TEventHandler<String> m_LineEvent;
};

}  // namespace vost
