/*
 * Reads line-based fixture files: ReadRegularFile loads a bounded amount of a file,
 * ReadFixtureLines checks it line by line and hands the content lines to a callback, and
 * SplitFixtureFields cuts a line at its tabs. Each of these returns false with a reason in its
 * last parameter, and ReadFixtureLines puts the quoted file name and line number before it.
 */
#include "platform/linux/FixtureText.h"

#include "foundation/MessageText.h"
#include "foundation/TextEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vost {

// The fields are views into the caller's text and are valid only as long as it is. On failure
// `fields` still holds those cut so far, the overlong one last.
bool SplitFixtureFields(std::string_view line, size_t maxFieldBytes, std::vector<std::string_view>& fields,
                        std::string& why) {
  fields.clear();
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    // Empty fields are kept: "a\t\tb" gives "a", "" and "b", a trailing tab adds an empty field,
    // and an empty line gives one empty field.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (fields.back().size() > maxFieldBytes) {
      why = "a field is longer than " + std::to_string(maxFieldBytes) + " bytes";
      return false;
    }
    if (tab == std::string_view::npos) return true;
    start = tab + 1;
  }
}

bool ReadFixtureLines(const char* text, size_t size, size_t maxBytes, u32 maxLines, const char* name,
                      const std::function<void(std::string_view line, std::string& why)>& read, std::string& error) {
  const std::string_view all(text ? text : "", text ? size : 0);
  u32 number = 0;
  // A final line feed opens no further line: "a\nb\n" has two lines, the same as "a\nb".
  for (size_t start = 0; start < all.size();) {
    ++number;
    const size_t feed = all.find('\n', start);
    const size_t end = feed == std::string_view::npos ? all.size() : feed;
    const size_t next = feed == std::string_view::npos ? all.size() : feed + 1;
    std::string_view line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    if (number > maxLines) {
      why = "more than " + std::to_string(maxLines) + " lines";
    } else if (next > maxBytes && all.size() > maxBytes) {
      why = "the file is longer than " + std::to_string(maxBytes) + " bytes";
    } else if (line.find('\0') != std::string_view::npos) {
      why = "a zero byte";
    } else if (!IsValidUtf8(line.data(), line.size())) {
      why = "not valid UTF-8";
    } else if (!line.empty() && line.front() != '#') {
      // The callback refuses a line by setting `why`, which ends the reading below.
      read(line, why);
    }
    if (!why.empty()) {
      error = QuotedPath(name) + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    start = next;
  }
  return true;
}

std::string Quoted(std::string_view field, size_t most) {
  // Built by appending: GCC's -Wrestrict takes "'" + string for an overlap.
  const String text = MessageText(field.data(), field.size(), most);
  std::string quoted;
  quoted.reserve(static_cast<size_t>(text.GetLength()) + 2);
  quoted += '\'';
  quoted.append(text.GetCStr(), static_cast<size_t>(text.GetLength()));
  quoted += '\'';
  return quoted;
}

std::string QuotedPath(const char* path) { return Quoted(path ? path : "", kMessagePathBytes); }

bool ReadRegularFile(const char* path, size_t maxBytes, std::string& text, std::string& why) {
  text.clear();
  if (!path) return why = "no file named", false;
  // Opened without waiting: a FIFO would hold the open until a writer came.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return why = std::string("cannot be opened: ") + std::strerror(errno), false;
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the one read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
    ::close(fd);
    return false;
  }
  // One byte over the limit lets the caller see an overlong file: with a limit of 100, a 500-byte
  // file returns true with 101 bytes, which ReadFixtureLines refuses when given the same limit.
  text.resize(maxBytes + 1);
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    // An interrupted read is tried again, and a short one goes on from `got`, until the buffer is
    // full or the file ends.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      text.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return true;
}

}  // namespace vost
