// The POSIX side of what the companion asks of the system: the user's language, the terminal,
// the reasons of failures, and reading whatever a user hands it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/posix/posix_paths.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 20;

SystemError ErrorOf(int code) {
  SystemError error;
  switch (code) {
    case 0: error.kind = SystemError::Kind::kNone; break;
    case ENOENT:
    case ENOTDIR: error.kind = SystemError::Kind::kMissing; break;
    case EACCES:
    case EPERM: error.kind = SystemError::Kind::kDenied; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: error.kind = SystemError::Kind::kNoSpace; break;
    case EROFS: error.kind = SystemError::Kind::kReadOnly; break;
    case EISDIR: error.kind = SystemError::Kind::kIsFolder; break;
    default: error.kind = SystemError::Kind::kOther; break;
  }
  Utf8ToUtf16(std::strerror(code), error.message);
  return error;
}

// Reads fd to its end into into.bytes.
bool ReadToEnd(int fd, WholeInput& into, SystemError& error) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = ErrorOf(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = ErrorOf(EISDIR);
    return false;
  }
  into.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                               static_cast<std::uint64_t>(info.st_ino), true};
  into.regular = S_ISREG(info.st_mode);
  into.bytes.clear();
  if (into.regular && info.st_size > 0) into.bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::string piece(kReadPiece, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      error = ErrorOf(errno);
      return false;
    }
    if (got == 0) return true;
    into.bytes.append(piece.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

bool WriteStandardOutputText(std::string_view utf8) { return WriteStandardOutput(utf8); }

bool UserReadsJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string_view(value).starts_with("ja");
  }
  return false;
}

bool ConsoleOfItsOwn() { return false; }

void WaitForEnter() {
  char c = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return;
  }
}

SystemError LastSystemError() { return ErrorOf(errno); }

bool ReadEverything(const std::u16string& path, WholeInput& into, SystemError& error) {
  // A FIFO is waited for as any reader of it waits: the user named it.
  const int fd = ::open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = ErrorOf(errno);
    return false;
  }
  const bool done = ReadToEnd(fd, into, error);
  ::close(fd);
  return done;
}

bool ReadEverythingFromStandardInput(WholeInput& into, SystemError& error) {
  return ReadToEnd(STDIN_FILENO, into, error);
}

}  // namespace tomarigi::platform
