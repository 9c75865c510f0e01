#include "app/TelnetDeviceIOS.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>

#include <utility>

namespace vost {

namespace {

constexpr u32 kHighestPort = 65535;
constexpr int kListenBacklog = 8;
// Above this the input of one poll is dropped without a word: the buffer has
// to keep two bytes spare.
constexpr i32 kLargestInput = CTelnetDeviceIOS::kReadBufferSize - 2;

constexpr char kReplaceNotice[] = "Incoming call! Closing old connection and setting up new!";

// A non-blocking socket listening on 127.0.0.1 at `port`; -1 when it cannot be
// bound or cannot listen. `bound` receives the port actually bound (the
// system's choice for port 0).
int ListenOnLoopback(u32 port, u32* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets the device reopen its port while old connections linger in TIME_WAIT;
  // a port another socket listens on still refuses the bind.
  int reuse = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u16>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, kListenBacklog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return fd;
}

bool HasInput(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

CTelnetDeviceIOS::CTelnetDeviceIOS(ILog* log) : m_pLog(log) {}

CTelnetDeviceIOS::~CTelnetDeviceIOS() { Close(); }

bool CTelnetDeviceIOS::Open(u32 port) {
  Close();
  for (u32 attempt = 0; attempt < kPortAttempts && port + attempt <= kHighestPort; ++attempt) {
    u32 bound = 0;
    int fd = ListenOnLoopback(port + attempt, &bound);
    if (fd < 0) continue;
    m_iListenSocket = fd;
    m_uiPort = bound;
    return true;
  }
  if (m_pLog) m_pLog->Log("CTelnetDeviceIOS: ERROR, Failed to listen on a port from %u up!\r\n", port);
  return false;
}

void CTelnetDeviceIOS::Close() {
  CloseClient();
  m_uiPort = 0;
  if (m_iListenSocket >= 0) close(m_iListenSocket);
  m_iListenSocket = -1;
  m_Assembler.Clear();
  ++m_uiSession;
}

void CTelnetDeviceIOS::CloseClient() {
  if (m_iClientSocket >= 0) close(m_iClientSocket);
  m_iClientSocket = -1;
}

void CTelnetDeviceIOS::Update() {
  AcceptClients();
  if (m_iClientSocket < 0 || !HasInput(m_iClientSocket)) return;

  u8 buffer[kReadBufferSize];
  bool peerGone = false;
  i32 count = ReadInput(buffer, &peerGone);
  // The input a departing client sent before it left still counts; nothing is
  // echoed to it any more, and its unfinished line goes with it.
  if (peerGone) CloseClient();
  if (count >= 1 && count <= kLargestInput) AssembleLines(buffer, count);
  if (peerGone) m_Assembler.Clear();
}

void CTelnetDeviceIOS::AcceptClients() {
  while (m_iListenSocket >= 0) {
    int fd = accept4(m_iListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      AttachClient(fd);
    } else if (errno != EINTR && errno != ECONNABORTED) {
      return;  // none waiting, or none can be taken now: try again next poll
    }
  }
}

void CTelnetDeviceIOS::AttachClient(int socket) {
  if (m_iClientSocket >= 0) {
    // Sent straight to the old client: it is dropped either way, so a failed
    // send must not close the device as a failed Write would.
    send(m_iClientSocket, kReplaceNotice, sizeof(kReplaceNotice) - 1, MSG_NOSIGNAL);
    if (m_pLog) m_pLog->Log("CTelnetDeviceIOS: %s\r\n", kReplaceNotice);
    CloseClient();
    m_Assembler.Clear();
  }
  m_iClientSocket = socket;
  if (m_pLog) m_pLog->Log("CTelnetDeviceIOS: New Connection!\r\n");
  String greeting;
  greeting.Format("Connected to TelnetDeviceIOS(%d)...\r\n", static_cast<int>(m_uiPort));
  Write(greeting, nullptr);
}

i32 CTelnetDeviceIOS::ReadInput(u8* buffer, bool* peerGone) {
  i32 total = 0;
  while (HasInput(m_iClientSocket)) {
    if (total + kReadPieceSize > kReadBufferSize) {
      if (m_pLog) m_pLog->Log("ERROR: Buffer overflow!\r\n");
      return -1;
    }
    ssize_t got = recv(m_iClientSocket, buffer + total, kReadPieceSize, MSG_DONTWAIT);
    if (got > 0) {
      total += static_cast<i32>(got);
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      break;
    } else {
      *peerGone = true;  // end of stream, or the connection broke
      break;
    }
  }
  return total;
}

void CTelnetDeviceIOS::AssembleLines(const u8* bytes, i32 count) {
  const u32 session = m_uiSession;
  for (i32 at = 0; at < count;) {
    const CConsoleLineAssembler::SStep step = m_Assembler.Take(bytes + at, count - at);
    at += step.m_iTaken;
    if (step.m_bEchoLineFeed) Write(String("\n"), nullptr);
    // A failed echo closes the device, and what follows came from a
    // connection that is gone: it must neither fire on a closed device nor
    // open the next client's first line. So must a handler that closed it.
    if (m_uiSession != session) return;
    if (step.m_eKind == CConsoleLineAssembler::EStep::kDropped) {
      if (m_pLog) m_pLog->Log("CTelnetDeviceIOS: Line longer than %d characters dropped!\r\n", String::kMaxLength);
    } else if (step.m_eKind == CConsoleLineAssembler::EStep::kLine) {
      FireLine();
      if (m_uiSession != session) return;
    }
  }
}

void CTelnetDeviceIOS::FireLine() {
  // Taken out before firing: a handler that closes the device (which clears
  // the pending line) must not change the line the later handlers receive.
  const String line = m_Assembler.TakeLine();
  GetLineEvent().Fire(line, nullptr);
}

void CTelnetDeviceIOS::Write(const String& text, CContext*) {
  if (m_iClientSocket < 0 || text.IsEmpty()) return;
  const size_t length = static_cast<size_t>(text.GetLength());
  ssize_t sent = send(m_iClientSocket, text.GetCStr(), length, MSG_NOSIGNAL);
  if (sent < 0 || static_cast<size_t>(sent) < length) Close();
}

void CTelnetDeviceIOS::WritePendingLine() { Write(m_Assembler.GetPending(), nullptr); }

}  // namespace vost
