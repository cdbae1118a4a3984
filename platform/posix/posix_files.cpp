// Files on POSIX: only regular files are read, answers are written through locked temporary
// files that keep the replaced file's permission bits, and a file is deleted only while its
// name still stands for it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_detail.hpp"
#include "platform/platform.hpp"
#include "platform/posix/posix_paths.hpp"

namespace tomarigi::platform {

namespace {

// Attempts at a fresh temporary name before FileReplacer gives up.
constexpr int kTempNameAttempts = 16;
// The permission bits an answer takes over from the file it replaces.
constexpr mode_t kKeptModeBits = 0777;
// A temporary file is readable by its owner only while it is being written.
constexpr mode_t kTempCreateMode = 0600;
// Where locks are refused, a temporary file not written for this long was left by a killed run.
constexpr time_t kUnlockedStaleSeconds = 60 * 60;

// Takes the lock that marks a temporary file as a running writer's, without waiting; refusal,
// when set, is the error number of a file system that refuses locks (for tests).
bool Lock(int fd, const std::optional<int>& refusal) {
  if (refusal) {
    errno = *refusal;
    return false;
  }
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether the last failed lock was refused by the file system itself rather than held by
// another writer.
bool LocksRefused(int error) {
#if ENOTSUP != EOPNOTSUPP
  if (error == ENOTSUP) return true;
#endif
  return error == ENOLCK || error == EOPNOTSUPP;
}

FileIdentity IdentityFrom(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino), true};
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Writes all of bytes to fd, going on after partial writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Removes the replaced file, now under the temporary name at path, then closes lock: on
// removals' thread, when given, else here. The lock is on the answer's inode (it was taken on
// the temporary file before the exchange), not on the file being removed: another writer's
// cleanup may find that one unlocked and remove it first, which only takes away what goes
// anyway (the removal here then fails quietly).
void RemoveReplaced(std::string path, int lock, LaterRemovals* removals) {
  auto remove = [path = std::move(path), lock] {
    ::unlink(path.c_str());  // a failure leaves a stale temporary for a later cleanup
    CloseQuietly(lock);
  };
  if (removals != nullptr) {
    removals->Run(std::move(remove));
  } else {
    remove();
  }
}

// Fills random from the system's generator; false when it cannot.
bool FillRandom(unsigned char (&random)[detail::kTempRandomBytes]) {
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether path is still the name of the file open as fd (no one removed or replaced it).
bool StillNamed(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the temporary files in folder ("" for the current one) that no running writer holds:
// each writer keeps its own locked until it ends, so one that can be locked was left by a run
// that was killed. Where the file system refuses locks, only one that has not been written for
// an hour counts as left. Only regular files are looked at; own is skipped.
void RemoveStaleTemporaries(const std::string& folder, const std::string& own,
                            const std::optional<int>& lockRefusal) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!detail::IsTemporaryName(PathText(entry->d_name))) continue;
    const std::string path = folder + entry->d_name;
    if (path == own) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    bool stale = Lock(fd, lockRefusal);
    if (!stale && LocksRefused(errno)) {
      struct stat open {};
      stale = ::fstat(fd, &open) == 0 && std::time(nullptr) - open.st_mtime > kUnlockedStaleSeconds;
    }
    if (stale && StillNamed(path, fd)) ::unlink(path.c_str());
    CloseQuietly(fd);
  }
  ::closedir(dir);
}

// The permission bits of a new file: what the process's file mode mask leaves of 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// What changes whenever the file's bytes do: its size, and its modification and change times
// in nanoseconds.
void StampOf(const struct stat& info, std::int64_t (&stamp)[3]) {
  constexpr std::int64_t kNanoseconds = 1000000000;
  stamp[0] = static_cast<std::int64_t>(info.st_size);
  stamp[1] = static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec;
  stamp[2] = static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNanoseconds + info.st_ctim.tv_nsec;
}

// The file a name stands for, links followed; a loop of links stands for its first link, which
// is what there is to remove.
bool LookAt(const std::string& path, struct stat& info) {
  if (::stat(path.c_str(), &info) == 0) return true;
  return errno == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

bool IsExistingFile(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat info {};
  if (::stat(PathBytes(path).c_str(), &info) != 0) return false;  // follows links
  return !S_ISDIR(info.st_mode);
}

bool DeleteFileAt(const std::u16string& path) {
  if (path.empty()) return false;
  return ::unlink(PathBytes(path).c_str()) == 0;
}

FileIdentity IdentityOf(const std::u16string& path) {
  struct stat info {};
  if (path.empty() || !LookAt(PathBytes(path), info)) return {};
  return IdentityFrom(info);
}

bool DeleteFileIfSame(const std::u16string& path, const FileIdentity& id) {
  if (!id.known || path.empty()) return false;
  const std::string bytes = PathBytes(path);
  struct stat info {};
  if (!LookAt(bytes, info) || S_ISDIR(info.st_mode)) return false;
  if (IdentityFrom(info) != id) return false;
  return ::unlink(bytes.c_str()) == 0;
}

// Opened without waiting and without taking a terminal, and looked at before anything is cut.
bool OverwriteFileIfSame(const std::u16string& path, const FileIdentity& id,
                         std::string_view bytes) {
  if (!id.known || path.empty()) return false;
  const int fd = ::open(PathBytes(path).c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool done = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && IdentityFrom(info) == id &&
              ::ftruncate(fd, 0) == 0;
  if (done && !WriteAll(fd, bytes)) done = ::ftruncate(fd, 0) == 0;
  return ::close(fd) == 0 && done;
}

// The name is looked at before it is opened, so that a device is not even opened; the open
// does not wait for a writer (a pipe) and what was opened is checked once more.
InputFile::InputFile(const std::u16string& path, ReadFault* fault) : fault_(fault) {
  if (path.empty()) {
    missing_ = true;
    return;
  }
  const std::string bytes = PathBytes(path);
  struct stat info {};
  if (!LookAt(bytes, info)) {
    missing_ = errno == ENOENT;
    return;
  }
  identity_ = IdentityFrom(info);
  if (!S_ISREG(info.st_mode)) return;
  const int fd = ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    missing_ = errno == ENOENT;  // removed in between
    return;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    return;
  }
  identity_ = IdentityFrom(info);
  handle_ = fd;
  if (info.st_size > 0) size_ = static_cast<std::uint64_t>(info.st_size);
  StampOf(info, stamp_);
}

bool InputFile::Unchanged() const {
  struct stat info {};
  if (handle_ == kNoHandle || ::fstat(static_cast<int>(handle_), &info) != 0) return false;
  std::int64_t now[3];
  StampOf(info, now);
  return now[0] == stamp_[0] && now[1] == stamp_[1] && now[2] == stamp_[2];
}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) CloseQuietly(static_cast<int>(handle_));
}

std::ptrdiff_t InputFile::Read(char* into, std::size_t n) {
  if (handle_ == kNoHandle || !detail::AllowRead(fault_, n)) return -1;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), into, n);
    if (got >= 0) {
      detail::CountRead(fault_, static_cast<std::size_t>(got));
      return got;
    }
    if (errno != EINTR) return -1;
  }
}

std::ptrdiff_t InputFile::ReadAt(std::uint64_t offset, char* into, std::size_t n) {
  if (handle_ == kNoHandle ||
      offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      !detail::AllowRead(fault_, n)) {
    return -1;
  }
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), into, n, static_cast<off_t>(offset));
    if (got >= 0) {
      detail::CountRead(fault_, static_cast<std::size_t>(got));
      return got;
    }
    if (errno != EINTR) return -1;
  }
}

FileReplacer::FileReplacer(const std::u16string& target, const ReplaceOptions& options)
    : target_(target), options_(options) {
  if (target.empty()) return;
  const std::string targetBytes = PathBytes(target);
  const std::size_t slash = targetBytes.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : targetBytes.substr(0, slash + 1);
  struct stat old {};
  keep_ = ::stat(targetBytes.c_str(), &old) == 0 && S_ISREG(old.st_mode)
              ? old.st_mode & kKeptModeBits
              : NewFileMode();
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    unsigned char random[detail::kTempRandomBytes];
    if (!FillRandom(random)) return;
    const std::string name = folder + PathBytes(detail::TemporaryName(random));
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kTempCreateMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    // The lock marks the file as a running writer's; where the file system refuses locks the
    // writer goes on without one. Another writer's cleanup may have taken the file between its
    // creation and the lock: then it is gone, and another name is tried. Any other failure
    // removes the file before the next name.
    int lock = ::dup(fd);
    bool locked = lock >= 0 && Lock(lock, options_.lockRefusal);
    if (!locked && lock >= 0 && LocksRefused(errno)) {
      CloseQuietly(lock);
      lock = -1;
      locked = true;
    }
    if (!locked || !StillNamed(name, fd)) {
      if (StillNamed(name, fd)) ::unlink(name.c_str());
      CloseQuietly(lock);
      CloseQuietly(fd);
      continue;
    }
    handle_ = fd;
    lock_ = lock < 0 ? kNoHandle : lock;
    temp_ = PathText(name);
    RemoveStaleTemporaries(folder, name, options_.lockRefusal);
    return;
  }
}

FileReplacer::~FileReplacer() {
  if (handle_ != kNoHandle) CloseQuietly(static_cast<int>(handle_));
  if (!temp_.empty()) ::unlink(PathBytes(temp_).c_str());
  if (lock_ != kNoHandle) CloseQuietly(static_cast<int>(lock_));  // the lock goes last
}

bool FileReplacer::Write(std::string_view bytes) {
  if (handle_ == kNoHandle || failed_) return false;
  if (!WriteAll(static_cast<int>(handle_), bytes)) failed_ = true;
  return !failed_;
}

bool FileReplacer::Commit() {
  if (handle_ == kNoHandle) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  // A file system that keeps no permission bits refuses them; the answer still goes.
  ::fchmod(fd, static_cast<mode_t>(keep_));
  // A failed close may mean lost data: the target is not replaced then. The lock stays held
  // through the rename.
  if (::close(fd) != 0) failed_ = true;
  if (failed_) return false;  // the destructor removes the temporary file
  const std::string tempBytes = PathBytes(temp_), targetBytes = PathBytes(target_);
#ifdef RENAME_EXCHANGE
  // Over a regular file the two names are exchanged, and the old file, now under the temporary
  // name, is removed. Renaming over a file makes some file systems (ext4) write the new file to
  // disk there and then, which costs a big answer tens of milliseconds that an exchange file
  // read at once by the host does not need. Either way the target names the whole old file or
  // the whole answer at every moment.
  struct stat current {};
  if (::lstat(targetBytes.c_str(), &current) == 0 && S_ISREG(current.st_mode) &&
      ::renameat2(AT_FDCWD, tempBytes.c_str(), AT_FDCWD, targetBytes.c_str(), RENAME_EXCHANGE) ==
          0) {
    temp_.clear();
    const int lock = static_cast<int>(lock_);
    lock_ = kNoHandle;
    RemoveReplaced(tempBytes, lock, options_.removals);
    return true;
  }
  // No exchange on this system or file system, or no file to exchange with: a plain rename.
#endif
  if (::rename(tempBytes.c_str(), targetBytes.c_str()) != 0) {
    failed_ = true;
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace tomarigi::platform
