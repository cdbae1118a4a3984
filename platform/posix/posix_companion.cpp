// The POSIX side of what the companion asks of the system: the user's language, the terminal,
// the reasons of failures, and reading whatever a user hands it.
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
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
// Links followed before a name counts as a loop (as the system's own limit).
constexpr int kMostLinks = 40;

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

// The folder part of path with its '/', "" for a bare name.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the links in folder are the kernel's own (/proc/self/fd/1 and the like): they stand
// for open files, not for names, and are written through, never replaced.
bool OnProcessFileSystem(const std::string& folder) {
#ifdef __linux__
  struct statfs info {};
  return ::statfs(folder.empty() ? "." : folder.c_str(), &info) == 0 &&
         info.f_type == PROC_SUPER_MAGIC;
#else
  (void)folder;
  return false;
#endif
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

OutputPlace PlaceOfOutput(const std::u16string& name) {
  std::string path = PathBytes(name);
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      // Nothing there yet (or nothing that can be looked at): a new file, whose making says why
      // it cannot be made.
      return {OutputPlace::Kind::kFile, PathText(path)};
    }
    if (S_ISREG(info.st_mode)) return {OutputPlace::Kind::kFile, PathText(path)};
    if (S_ISDIR(info.st_mode)) return {OutputPlace::Kind::kFolder, PathText(path)};
    if (!S_ISLNK(info.st_mode)) return {OutputPlace::Kind::kStream, PathText(path)};
    const std::string folder = FolderPart(path);
    if (OnProcessFileSystem(folder)) return {OutputPlace::Kind::kStream, PathText(path)};
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      return {OutputPlace::Kind::kStream, PathText(path)};  // opening it says why
    }
    target.resize(static_cast<std::size_t>(n));
    path = target.starts_with('/') ? target : folder + target;
  }
  // A loop of links: opening the name tells so.
  return {OutputPlace::Kind::kStream, name};
}

OutputStream::OutputStream(const std::u16string& path) {
  const std::string bytes = PathBytes(path);
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  // A regular file behind the kernel's links is standard output sent to a file: written on
  // after what is there, as standard output itself would be.
  struct stat info {};
  if (::stat(bytes.c_str(), &info) == 0 && S_ISREG(info.st_mode)) flags |= O_APPEND;
  int fd = -1;
  do {
    fd = ::open(bytes.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_ = ErrorOf(errno);
    return;
  }
  handle_ = fd;
}

OutputStream::~OutputStream() {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
}

bool OutputStream::Write(std::string_view bytes) {
  if (handle_ == kNoHandle) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = ErrorOf(errno);
      return false;
    }
    if (written == 0) {
      error_ = ErrorOf(EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool OutputStream::Close() {
  if (handle_ == kNoHandle) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  if (::close(fd) != 0 && errno != EINTR) {
    error_ = ErrorOf(errno);
    return false;
  }
  return true;
}

}  // namespace tomarigi::platform
