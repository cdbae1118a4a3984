// The POSIX side of folders and the standard streams, for the companion command and the
// exchange trace.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

std::string PathBytes(std::u16string_view path) {
  std::string out;
  Utf16ToUtf8(path, out);
  return out;
}

// A write may take only part of the bytes, so the view shrinks by what was taken: of 10 bytes with
// 4 written, the next call offers the last 6. Empty input succeeds without a call.
bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Trying again after zero bytes could loop forever.
    if (written == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool IsExistingFolder(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat info {};
  // Links are followed, so a link to a folder counts as one.
  return ::stat(PathBytes(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives bare names in readdir's order, unsorted; names is emptied even when the folder cannot be
// opened.
bool ListFiles(const std::u16string& folder, std::vector<std::u16string>& names) {
  names.clear();
  const std::string folderBytes = PathBytes(folder);
  DIR* dir = ::opendir(folderBytes.c_str());
  if (dir == nullptr) return false;
  std::u16string name;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    struct stat info {};
    // stat needs the folder in front, or it would look in the current directory; "a" and "a/" both
    // give "a/x".
    const std::string full = folderBytes + (folderBytes.ends_with('/') ? "" : "/") + entryName;
    // A dangling link, or an entry removed since it was listed, is skipped.
    if (::stat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    Utf8ToUtf16(entryName, name);
    names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

bool ModificationTime(const std::u16string& path, std::int64_t& time) {
  struct stat info {};
  if (path.empty() || ::stat(PathBytes(path).c_str(), &info) != 0) return false;
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. On failure time keeps its old
  // value.
  time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool WriteStandardOutput(std::string_view bytes) { return WriteAllTo(STDOUT_FILENO, bytes); }

void WriteStandardError(std::u16string_view text) {
  std::string bytes;
  Utf16ToUtf8(text, bytes);
  WriteAllTo(STDERR_FILENO, bytes);
}

}  // namespace tomarigi::platform
