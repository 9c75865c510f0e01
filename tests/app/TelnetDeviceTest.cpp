/*
 * Drives the telnet device through real loopback sockets, all from one thread. A client sends
 * bytes, a call to Update lets the device accept, read and fire finished lines, and the test then
 * compares what reached the line sink, the client and the log. Bytes must have arrived before
 * Update runs, which the client's Send takes care of. The fixture starts its tests with a client
 * already greeted, while the opening tests build their own devices to check ports and closing. The
 * last test looks up interface addresses.
 */
#include "app/NetworkHelper.h"
#include "app/TelnetDeviceIOS.h"
#include "foundation/Runtime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace vost;
using namespace std::string_view_literals;

namespace {

// Has no line end: the old client gets exactly this text before its connection closes, whereas the
// log's version adds a prefix and "\r\n".
constexpr std::string_view kNotice = "Incoming call! Closing old connection and setting up new!";

// The text contains the port actually bound, so it can be built only after Open has succeeded.
std::string Greeting(u32 port) { return "Connected to TelnetDeviceIOS(" + std::to_string(port) + ")...\r\n"; }

class CRecordingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[256];
    VSNPrintf(buffer, sizeof(buffer), format, args);
    m_sText += buffer;
  }
  std::string m_sText;
};

// Stores each fired line and then runs an optional action, so a line is on record even when the
// action closes the device. The listener is bound to this very object, which must therefore stay
// where it was built.
struct SLineSink {
  SLineSink() { m_Listener.Bind(this, &SLineSink::OnLine); }
  void OnLine(const String& line, CContext*) {
    // The explicit length keeps any zero byte inside a line visible to the comparison.
    m_aLines.emplace_back(line.GetCStr(), static_cast<size_t>(line.GetLength()));
    if (m_Action) m_Action();
  }
  std::vector<std::string> m_aLines;
  std::function<void()> m_Action;
  TEventListener<String> m_Listener;
};

// Takes the address in network byte order, as htonl or an interface entry gives it, but the port
// in host order.
sockaddr_in Address(in_addr_t ip, u32 port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u16>(port));
  address.sin_addr.s_addr = ip;
  return address;
}

// A socket listening on 127.0.0.1 at `port` (0: any), or -1; `bound` gets its port.
int Listen(u32 port, u32* bound) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Address(htonl(INADDR_LOOPBACK), port);
  socklen_t length = sizeof(address);
  // For port 0 the system chooses the number during bind, so getsockname has to read it back.
  // `bound` is written only on success, and the caller then owns the descriptor.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return fd;
}

// The probing socket is closed before returning, as the caller's own bind to this port would fail
// otherwise.
u32 FreePort() {
  u32 port = 0;
  int fd = Listen(0, &port);
  close(fd);
  return port;
}

// The system completes the handshake for a listening socket by itself, so this succeeds without
// any Update of the device.
bool Connects(in_addr_t ip, u32 port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Address(ip, port);
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

// A terminal on the loopback address. Reads wait at most two seconds.
class CClient {
 public:
  // Connecting needs only a listening device; the greeting comes with the next Update. The receive
  // timeout turns a missing answer into a failed comparison instead of a hang.
  explicit CClient(u32 port) : m_iSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    timeval timeout{2, 0};
    setsockopt(m_iSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address = Address(htonl(INADDR_LOOPBACK), port);
    m_bConnected = connect(m_iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~CClient() { close(m_iSocket); }

  bool IsConnected() const { return m_bConnected; }

  // Returns once the device's socket holds every byte, so the next poll sees
  // exactly what was sent so far.
  void Send(std::string_view bytes) {
    // MSG_NOSIGNAL makes sending to a closed connection an error here rather than a SIGPIPE that
    // ends the test program.
    ASSERT_EQ(send(m_iSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Starts above zero so that a failing ioctl also ends in the assertion below. SIOCOUTQ counts
    // the bytes the peer's side has not acknowledged; zero means they all wait in the device's
    // socket.
    int unacknowledged = 1;
    while (ioctl(m_iSocket, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(100);
    }
    ASSERT_EQ(unacknowledged, 0);
  }

  // Up to `count` bytes, fewer at the end of the stream or the timeout.
  std::string Receive(size_t count) {
    std::string text;
    char buffer[256];
    while (text.size() < count) {
      // Never asks for more than is still missing, so bytes beyond `count` stay in the socket for
      // Unread or SeesEnd to find.
      ssize_t got = recv(m_iSocket, buffer, std::min(sizeof(buffer), count - text.size()), 0);
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

  // What has arrived and not been read, without waiting.
  std::string Unread() {
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = recv(m_iSocket, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) text.append(buffer, got);
    return text;
  }

  // True when the device has closed the connection.
  bool SeesEnd() {
    char byte;
    // Only an orderly end gives 0. A silent open connection gives -1 after the timeout, and
    // waiting data gives 1 and loses a byte, so read the expected text first.
    return recv(m_iSocket, &byte, 1, 0) == 0;
  }

 private:
  int m_iSocket;
  bool m_bConnected = false;
};

// An open device with one greeted client and a line sink.
class TelnetDevice : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Device.Open(0));
    m_Device.GetLineEvent().Connect(m_Sink.m_Listener);
    m_pClient = std::make_unique<CClient>(m_Device.GetPort());
    ASSERT_TRUE(m_pClient->IsConnected());
    // This one poll both accepts the connection and sends the greeting.
    m_Device.Update();
    ASSERT_EQ(m_pClient->Receive(Greeting(m_Device.GetPort()).size()), Greeting(m_Device.GetPort()));
    // Drops the "New Connection!" message, so that tests see only what they cause themselves.
    m_Log.m_sText.clear();
  }

  // Declared before the device, which is given its address and so has to be destroyed first.
  CRecordingLog m_Log;
  CTelnetDeviceIOS m_Device{&m_Log};
  SLineSink m_Sink;
  std::unique_ptr<CClient> m_pClient;
};

}  // namespace

TEST(TelnetDeviceOpen, GreetsAClientOnTheRequestedPort) {
  CRecordingLog log;
  CTelnetDeviceIOS device(&log);
  const u32 port = FreePort();
  ASSERT_TRUE(device.Open(port));
  EXPECT_EQ(device.GetPort(), port);

  CClient client(port);
  ASSERT_TRUE(client.IsConnected());
  device.Update();
  EXPECT_TRUE(device.HasClient());
  EXPECT_EQ(client.Receive(Greeting(port).size()), Greeting(port));
  EXPECT_EQ(client.Unread(), "");
  EXPECT_EQ(log.m_sText, "CTelnetDeviceIOS: New Connection!\r\n");
}

TEST(TelnetDeviceOpen, ServesTheLoopbackAddressOnly) {
  in_addr_t other = 0;
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    other = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
  }
  freeifaddrs(list);
  if (other == 0) GTEST_SKIP() << "no IPv4 address outside the loopback interface";

  CTelnetDeviceIOS device;
  ASSERT_TRUE(device.Open(0));
  EXPECT_FALSE(Connects(other, device.GetPort()));
  // Shows that the port is being served, so the refusal above is due to the address.
  EXPECT_TRUE(Connects(htonl(INADDR_LOOPBACK), device.GetPort()));
}

TEST(TelnetDeviceOpen, AnOccupiedPortMovesToTheNextFreeOne) {
  u32 taken = 0;
  int occupier = Listen(0, &taken);
  ASSERT_GE(occupier, 0);

  CTelnetDeviceIOS device;
  ASSERT_TRUE(device.Open(taken));
  const u32 port = device.GetPort();
  EXPECT_GT(port, taken);  // normally taken + 1, unless that one is busy too
  // The requested port counts as the first attempt, which leaves kPortAttempts - 1 ports after it.
  EXPECT_LT(port, taken + CTelnetDeviceIOS::kPortAttempts);

  CClient client(port);
  device.Update();
  EXPECT_EQ(client.Receive(Greeting(port).size()), Greeting(port));
  close(occupier);
}

TEST(TelnetDeviceOpen, GivesUpAfterABoundedRunOfBusyPorts) {
  // Occupy a whole run of ports the device would try.
  std::vector<int> occupiers;
  u32 first = 0;
  // Another program may hold a port inside the run, so an incomplete run is released and a new one
  // is tried from a fresh start, up to 20 times.
  for (int tries = 0; tries < 20 && occupiers.size() < CTelnetDeviceIOS::kPortAttempts; ++tries) {
    for (int fd : occupiers) close(fd);
    occupiers.clear();
    first = FreePort();
    for (u32 i = 0; i < CTelnetDeviceIOS::kPortAttempts; ++i) {
      u32 bound = 0;
      int fd = Listen(first + i, &bound);
      if (fd < 0) break;
      occupiers.push_back(fd);
    }
  }
  ASSERT_EQ(occupiers.size(), CTelnetDeviceIOS::kPortAttempts);

  CRecordingLog log;
  CTelnetDeviceIOS device(&log);
  // Each port from `first` to first + kPortAttempts - 1 is held by now, so every attempt must
  // fail.
  EXPECT_FALSE(device.Open(first));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.GetPort(), 0u);
  EXPECT_NE(log.m_sText.find("ERROR"), std::string::npos);
  for (int fd : occupiers) close(fd);

  // Past the last port there is nothing to try.
  EXPECT_FALSE(device.Open(65536));
  EXPECT_EQ(device.GetPort(), 0u);
}

TEST(TelnetDeviceOpen, ClosedDeviceDoesNothingAndCloseStopsListening) {
  CTelnetDeviceIOS device;
  // Before Open these calls must simply return; there is no socket to use and no log to print to.
  device.Update();
  device.Write(String("ignored"), nullptr);
  device.WritePendingLine();
  EXPECT_EQ(device.GetPort(), 0u);
  EXPECT_FALSE(device.IsOpen());

  ASSERT_TRUE(device.Open(0));
  const u32 port = device.GetPort();
  EXPECT_NE(port, 0u);
  device.Close();
  EXPECT_EQ(device.GetPort(), 0u);
  EXPECT_FALSE(Connects(htonl(INADDR_LOOPBACK), port));

  // Reopening the same port works, and the destructor closes it again.
  {
    CTelnetDeviceIOS again;
    ASSERT_TRUE(again.Open(port));
    EXPECT_EQ(again.GetPort(), port);
  }
  EXPECT_FALSE(Connects(htonl(INADDR_LOOPBACK), port));
}

TEST_F(TelnetDevice, AssemblesLinesAcrossReads) {
  struct Case {
    const char* name;
    // The case with a zero byte needs the sv suffix, because a view made from a plain literal ends
    // at the first zero.
    std::vector<std::string_view> reads;  // one poll after each
    std::vector<std::string> lines;
    std::string echo;
  };
  // A CR ends a line as "\r\n" and echoes "\n" to the client; an LF ends it as "\n" without an
  // echo. So "abc\r\n" fires "abc\r\n" and then a lone "\n". In the zero byte case "ab" fires
  // without its line end, "cd" is lost, and "ef" is whole again.
  const Case cases[] = {
      {"backspace, then CR", {"ab\b\r"}, {"a\r\n"}, "\n"},
      {"line split over two reads", {"ab", "c\r"}, {"abc\r\n"}, "\n"},
      {"backspace alone removes earlier input", {"ab", "\b", "\r"}, {"a\r\n"}, "\n"},
      {"backspace on an empty line", {"\b\bx\n"}, {"x\n"}, ""},
      {"CR then LF fire two lines", {"abc\r\n"}, {"abc\r\n", "\n"}, "\n"},
      {"zero byte ends its segment's text", {"ab\0cd\nef\r"sv}, {"ab", "ef\r\n"}, "\n"},
      {"unfinished input waits", {"abc"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::string_view read : c.reads) {
      m_pClient->Send(read);
      m_Device.Update();
    }
    EXPECT_EQ(m_Sink.m_aLines, c.lines);
    EXPECT_EQ(m_pClient->Unread(), c.echo);
    // An LF is used because it leaves no echo behind for the next case to read.
    m_pClient->Send("\n");  // ends what a case left pending
    m_Device.Update();
    m_Sink.m_aLines.clear();
  }
}

TEST_F(TelnetDevice, InputLimitsOfOnePoll) {
  struct Case {
    size_t size;  // bytes sent between two polls, the last one a CR
    bool fires;
    bool logged;
  };
  // The size includes the CR: 8190 bytes are 8189 characters and a CR, and fire within one poll.
  // With 8191 or 8192 the line does not fire in that poll, yet nothing is logged. With 9000 the
  // overflow is logged.
  const Case cases[] = {{8190, true, false}, {8191, false, false}, {8192, false, false}, {9000, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string input(c.size - 1, 'x');
    input += '\r';
    m_pClient->Send(input);
    m_Device.Update();
    const std::vector<std::string> none, line{std::string(c.size - 1, 'x') + "\r\n"};
    EXPECT_EQ(m_Sink.m_aLines, c.fires ? line : none);
    EXPECT_EQ(m_pClient->Unread(), c.fires ? "\n" : "");  // the overflow notice is not the client's
    EXPECT_EQ(m_Log.m_sText, c.logged ? "ERROR: Buffer overflow!\r\n" : "");

    // Start the next case clean: take in what the poll left and end the line.
    m_Device.Update();
    // Ends whatever part of the line is still pending, so that it can't lead the next case's line.
    // Everything this produces is thrown away below.
    m_pClient->Send("\n");
    m_Device.Update();
    m_pClient->Unread();
    m_Sink.m_aLines.clear();
    m_Log.m_sText.clear();
  }
}

TEST_F(TelnetDevice, ALineTooLongForAStringIsDroppedWholeAndTheConnectionGoesOn) {
  // It used to be cut to what a string holds and fired without its line end.
  for (const size_t length : {size_t(String::kMaxLength - 2), size_t(String::kMaxLength - 1)}) {
    SCOPED_TRACE(length);
    const std::string line(length, 'x');
    // Pieces of 8000 bytes, each polled at once, stay below the limit of one poll, so only the
    // length of the line is tested.
    for (size_t at = 0; at < line.size(); at += 8000) {
      m_pClient->Send(std::string_view(line).substr(at, 8000));
      m_Device.Update();
    }
    // The "ok" in the same read must fire in both cases, which shows that dropping a line leaves
    // nothing behind.
    m_pClient->Send("\rok\n");
    m_Device.Update();
    const bool fits = length + 2 <= size_t(String::kMaxLength);  // with "\r\n"
    const std::vector<std::string> expected =
        fits ? std::vector<std::string>{line + "\r\n", "ok\n"} : std::vector<std::string>{"ok\n"};
    EXPECT_EQ(m_Sink.m_aLines, expected);
    EXPECT_EQ(m_Log.m_sText, fits ? "" : "CTelnetDeviceIOS: Line longer than 32765 characters dropped!\r\n");
    // The CR is echoed even when its line was dropped; the LF after "ok" adds nothing.
    EXPECT_EQ(m_pClient->Unread(), "\n");
    m_Sink.m_aLines.clear();
    m_Log.m_sText.clear();
  }
}

TEST_F(TelnetDevice, ASecondClientReplacesTheFirst) {
  m_pClient->Send("ab");
  m_Device.Update();

  // A single Update has to notify and close the old client as well as greet the new one.
  CClient second(m_Device.GetPort());
  m_Device.Update();
  EXPECT_EQ(m_pClient->Receive(kNotice.size() + 1), kNotice);  // and then the end
  EXPECT_TRUE(m_pClient->SeesEnd());
  EXPECT_EQ(second.Receive(Greeting(m_Device.GetPort()).size()), Greeting(m_Device.GetPort()));
  EXPECT_EQ(m_Log.m_sText,
            "CTelnetDeviceIOS: Incoming call! Closing old connection and setting up new!\r\n"
            "CTelnetDeviceIOS: New Connection!\r\n");

  // The first client's unfinished "ab" went with it.
  second.Send("c\r");
  m_Device.Update();
  EXPECT_EQ(m_Sink.m_aLines, std::vector<std::string>{"c\r\n"});
}

TEST_F(TelnetDevice, LinesSentBeforeTheClientLeftStillFire) {
  m_pClient->Send("quit\rtail");
  // Closing before the poll lets one Update meet both the data and the end of the stream. The
  // greeting was read in SetUp, which matters because closing a socket with unread data resets the
  // connection.
  m_pClient.reset();
  m_Device.Update();
  EXPECT_EQ(m_Sink.m_aLines, std::vector<std::string>{"quit\r\n"});
  EXPECT_FALSE(m_Device.HasClient());
  EXPECT_TRUE(m_Device.IsOpen());

  // The next client is greeted without a replacement notice and starts afresh.
  CClient next(m_Device.GetPort());
  m_Device.Update();
  EXPECT_EQ(next.Receive(Greeting(m_Device.GetPort()).size()), Greeting(m_Device.GetPort()));
  EXPECT_EQ(m_Log.m_sText, "CTelnetDeviceIOS: New Connection!\r\n");
  next.Send("x\r");
  m_Device.Update();
  // Were "tail" still pending, this line would be "tailx\r\n".
  EXPECT_EQ(m_Sink.m_aLines.back(), "x\r\n");
}

TEST_F(TelnetDevice, WrittenTextReachesTheClient) {
  TEventHandler<String> console;
  console.Connect(m_Device.GetTextListener());
  // Text fired at the listener goes out at once, with no Update in between.
  console.Fire(String("status: ok\r\n"), nullptr);
  EXPECT_EQ(m_pClient->Receive(12), "status: ok\r\n");

  m_pClient->Send("hel\blo");
  m_Device.Update();
  // Sends the unfinished line as edited so far: the backspace takes the second "l" input away,
  // "hel" becomes "he", and "lo" makes it "helo".
  m_Device.WritePendingLine();
  EXPECT_EQ(m_pClient->Receive(4), "helo");
}

TEST_F(TelnetDevice, AFailedWriteClosesTheWholeDevice) {
  m_pClient.reset();
  // The first write after the peer left may still succeed; a later one fails
  // (and must not raise SIGPIPE).
  for (int i = 0; i < 100 && m_Device.IsOpen(); ++i) {
    m_Device.Write(String("x"), nullptr);
    usleep(100);
  }
  EXPECT_FALSE(m_Device.IsOpen());
  EXPECT_FALSE(m_Device.HasClient());
  // The listening port is gone too, unlike after a client's leaving noticed by Update, which keeps
  // the device open.
  EXPECT_EQ(m_Device.GetPort(), 0u);
}

TEST_F(TelnetDevice, AHandlerThatClosesTheDeviceDoesNotChangeTheLineForLaterHandlers) {
  SLineSink later;
  m_Device.GetLineEvent().Connect(later.m_Listener);
  // Close runs here while the line event is still being fired, so the text handed to the second
  // sink must not depend on state that Close clears.
  m_Sink.m_Action = [this] { m_Device.Close(); };
  m_pClient->Send("ab\r");
  m_Device.Update();
  EXPECT_FALSE(m_Device.IsOpen());
  EXPECT_EQ(m_Sink.m_aLines, std::vector<std::string>{"ab\r\n"});
  EXPECT_EQ(later.m_aLines, std::vector<std::string>{"ab\r\n"});
}

TEST_F(TelnetDevice, InputAfterALineWhoseHandlerClosedTheDeviceIsDropped) {
  m_Sink.m_Action = [this] { m_Device.Close(); };
  // All three pieces arrive in one read, so the device must notice after "stop" that it was closed
  // and not go on to "next".
  m_pClient->Send("stop\rnext\rtail");
  m_Device.Update();
  EXPECT_EQ(m_Sink.m_aLines, std::vector<std::string>{"stop\r\n"});

  // Reopened by the handler: the old client's unfinished input does not open
  // the next client's first line.
  const u32 port = FreePort();
  // Opens the device again while it is open and in the middle of firing, which moves it to `port`.
  m_Sink.m_Action = [this, port] { m_Device.Open(port); };
  ASSERT_TRUE(m_Device.Open(0));
  CClient old(m_Device.GetPort());
  m_Device.Update();
  old.Send("restart\rabc");
  m_Device.Update();
  // Otherwise the "x" line below would reopen the device once more.
  m_Sink.m_Action = nullptr;
  ASSERT_EQ(m_Device.GetPort(), port);
  CClient next(port);
  m_Device.Update();
  next.Send("x\r");
  m_Device.Update();
  // The sink isn't cleared between the two halves, so "stop" is still first. A leftover "abc"
  // would show as "abcx\r\n".
  EXPECT_EQ(m_Sink.m_aLines, (std::vector<std::string>{"stop\r\n", "restart\r\n", "x\r\n"}));
}

TEST(NetworkHelper, AnswersTheInterfacesIPv4AddressOrTheNotFoundText) {
  EXPECT_EQ(VOSTNetworkHelper::GetInterfaceAddress("lo"), "127.0.0.1");
  EXPECT_EQ(VOSTNetworkHelper::GetInterfaceAddress("no-such-if"), "*** No WIFI address found ***");
  // Where en0 exists the answer depends on the machine, so the fixed text is expected only without
  // it.
  if (if_nametoindex("en0") == 0) {
    EXPECT_EQ(VOSTNetworkHelper::GetLocalIP(), "*** No WIFI address found ***");
  }
}
