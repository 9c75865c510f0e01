#pragma once

// CTelnetDeviceIOS: the text console device. It lets one remote terminal talk
// to the running game over TCP: once opened it listens on a loopback port,
// accepts one client at a time (a newer client replaces the older one), greets
// it, assembles the bytes the client sends into lines (CConsoleLineAssembler)
// and fires every complete line through the line event; a line too long for
// a string is dropped whole with one line in the log. Text written to the
// device goes to the client.
//
// Nothing happens between polls: accepting, reading and firing all run inside
// Update, which the frame calls once and which never blocks (every socket is
// non-blocking). A device that was never opened does nothing at all.
//
// Allocation: the pending line grows with the input; Update reads into an
// 8 KB stack buffer. Main thread only, no lock. The log is not owned and must
// outlive the device.

#include "app/ConsoleLineAssembler.h"
#include "foundation/EventReceiver.h"
#include "foundation/Log.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTelnetDeviceIOS : public CEventReceiver {
 public:
  /// Ports tried by Open, the requested one included, before it gives up.
  static constexpr u32 kPortAttempts = 32;
  /// Bytes one poll may take in; input beyond it is dropped.
  static constexpr i32 kReadBufferSize = 8192;
  /// Bytes asked for by one read.
  static constexpr i32 kReadPieceSize = 1024;

  /// Notices go to `log`; null sends them nowhere.
  explicit CTelnetDeviceIOS(ILog* log = nullptr);
  ~CTelnetDeviceIOS() override;

  /// Closes, then listens on 127.0.0.1 at `port`, or at the next port up when
  /// that one cannot be bound, up to kPortAttempts ports and never past 65535.
  /// Port 0 lets the system choose. False, and closed, when no port could be
  /// bound; GetPort then answers 0.
  bool Open(u32 port) override;
  /// Drops the client and stops listening; the pending line is cleared.
  void Close() override;
  /// Accepts waiting clients, then reads the client's input and fires the
  /// lines it completes.
  void Update() override;
  /// Sends all of `text` to the client in one write; a shorter write closes the
  /// whole device. Without a client nothing happens.
  void Write(const String& text, CContext* context) override;
  /// Writes the input received since the last line end.
  void WritePendingLine() override;
  /// The port listened on; 0 while closed.
  u32 GetPort() override { return m_uiPort; }

  bool IsOpen() const { return m_iListenSocket >= 0; }
  bool HasClient() const { return m_iClientSocket >= 0; }

 private:
  void AcceptClients();
  void AttachClient(int socket);
  void CloseClient();
  /// Reads what the client has sent into `buffer`; -1 after an overflow.
  /// `peerGone` is set when the client closed its side or the connection broke.
  i32 ReadInput(u8* buffer, bool* peerGone);
  void AssembleLines(const u8* bytes, i32 count);
  void FireLine();

  ILog* m_pLog;
  int m_iListenSocket = -1;
  int m_iClientSocket = -1;
  CConsoleLineAssembler m_Assembler;
  u32 m_uiPort = 0;
  // Counts the closes: a line handler that closes (or reopens) the device
  // ends the reading of the input that was taken in before.
  u32 m_uiSession = 0;
};

}  // namespace vost
