// Files on Windows: only disk files are read, answers are written through temporary files that
// stay open without delete sharing until they are renamed over the target, keeping the
// replaced file's attributes, and a file is deleted only while its name still stands for it.
#include <windows.h>
// After windows.h, which it needs.
#include <ntsecapi.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_detail.hpp"
#include "platform/platform.hpp"

namespace tomarigi::platform {

namespace {

// ReadFile and WriteFile take 32-bit counts; bigger files go in pieces of this size.
constexpr DWORD kIoPiece = 1u << 30;
// Attempts at a fresh temporary name before FileReplacer gives up.
constexpr int kTempNameAttempts = 16;
// The attributes an answer takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// wchar_t is a 16-bit UTF-16 unit on Windows, so the two text types share their layout.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() < kIoPiece ? static_cast<DWORD>(bytes.size()) : kIoPiece;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Sets the attributes of an open file; 0 stands for none.
bool SetAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times left at zero stay as they are
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

bool DeleteOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames an open file (opened with DELETE access) over target, which is replaced.
bool RenameOpenFile(HANDLE file, const std::u16string& target) {
  std::u16string full(MAX_PATH, u'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(Wide(target), static_cast<DWORD>(full.size()),
                                     reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (n == 0) return false;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  const std::size_t nameBytes = full.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, full.data(), nameBytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// What changes whenever the file's bytes do: its size, and its last write and change times.
bool StampOf(HANDLE file, std::int64_t (&stamp)[3]) {
  FILE_BASIC_INFO times{};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    stamp[0] = stamp[1] = stamp[2] = -1;
    return false;
  }
  stamp[0] = size.QuadPart;
  stamp[1] = times.LastWriteTime.QuadPart;
  stamp[2] = times.ChangeTime.QuadPart;
  return true;
}

// The names GetTempFileNameW gave earlier versions: "tmg", one to four hexadecimal digits,
// ".tmp".
bool IsOlderTemporaryName(std::u16string_view name) {
  if (name.size() < 8 || name.size() > 11) return false;
  if (name.substr(0, 3) != u"tmg" && name.substr(0, 3) != u"TMG") return false;
  if (name.substr(name.size() - 4) != u".tmp" && name.substr(name.size() - 4) != u".TMP") {
    return false;
  }
  for (const char16_t c : name.substr(3, name.size() - 7)) {
    const bool hex =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    if (!hex) return false;
  }
  return true;
}

// Removes the temporary files in folder that no running writer holds: each writer keeps its
// own open without delete sharing until it ends, so the deletion fails for those.
void RemoveStaleTemporaries(const std::u16string& folder, const std::u16string& own) {
  WIN32_FIND_DATAW found{};
  const std::u16string pattern = folder + u"*.tmp";
  const HANDLE search = FindFirstFileW(Wide(pattern), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (!detail::IsTemporaryName(name) && !IsOlderTemporaryName(name)) continue;
    const std::u16string path = folder + name;
    if (path != own) DeleteFileW(Wide(path));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool IsExistingFile(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A link: judged by its target. Opening for attributes only is not refused by another
  // process's sharing mode.
  const HANDLE target = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(target, &info) != 0;
  CloseHandle(target);
  return known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFileAt(const std::u16string& path) {
  if (path.empty()) return false;
  return DeleteFileW(Wide(path)) != 0;
}

FileIdentity IdentityOf(const std::u16string& path) {
  if (path.empty()) return {};
  const HANDLE file =
      CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known ? IdentityFrom(info) : FileIdentity{};
}

// The name is opened itself, a link as the link, and deleted through that handle, so that the
// file checked is the file deleted. A read-only file is deleted too, as on POSIX.
bool DeleteFileIfSame(const std::u16string& path, const FileIdentity& id) {
  if (!id.known || path.empty() || IdentityOf(path) != id) return false;
  const HANDLE file =
      CreateFileW(Wide(path), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool deleted = false;
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || IdentityFrom(info) == id)) {
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) SetAttributes(file, info.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    deleted = DeleteOpenFile(file);
    if (!deleted && readOnly) SetAttributes(file, info.dwFileAttributes);
  }
  CloseHandle(file);
  return deleted;
}

bool OverwriteFileIfSame(const std::u16string& path, const FileIdentity& id,
                         std::string_view bytes) {
  if (!id.known || path.empty()) return false;
  const HANDLE file =
      CreateFileW(Wide(path), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const auto empty = [file] {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  };
  bool done = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IdentityFrom(info) == id &&
              empty();
  if (done && !(WriteAll(file, bytes) && FlushFileBuffers(file))) done = empty();
  CloseHandle(file);
  return done;
}

// Only a file on disk is read: a device or a pipe behind the name is never read from, so it
// cannot make the command wait. A directory does not open without backup semantics.
InputFile::InputFile(const std::u16string& path, ReadFault* fault) : fault_(fault) {
  if (path.empty()) {
    missing_ = true;
    return;
  }
  // No one may write the file while it is open here, so that what was read stays what is
  // there; a file another program holds open for writing still opens, and Unchanged tells.
  HANDLE file = CreateFileW(Wide(path), GENERIC_READ, kShareAll & ~DWORD{FILE_SHARE_WRITE}, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
    file = CreateFileW(Wide(path), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    missing_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (!missing_) identity_ = IdentityOf(path);
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  if (known) identity_ = IdentityFrom(info);
  if (GetFileType(file) != FILE_TYPE_DISK || !known ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
  StampOf(file, stamp_);
}

bool InputFile::Unchanged() const {
  std::int64_t now[3];
  return handle_ != kNoHandle && StampOf(AsHandle(handle_), now) && now[0] == stamp_[0] &&
         now[1] == stamp_[1] && now[2] == stamp_[2];
}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

std::ptrdiff_t InputFile::Read(char* into, std::size_t n) {
  if (handle_ == kNoHandle || !detail::AllowRead(fault_, n)) return -1;
  // One call reads at most what a DWORD counts.
  const DWORD ask = n > kIoPiece ? kIoPiece : static_cast<DWORD>(n);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), into, ask, &got, nullptr)) return -1;
  detail::CountRead(fault_, got);
  return static_cast<std::ptrdiff_t>(got);
}

// An offset in the OVERLAPPED structure makes the read start there; the handle is not
// overlapped, so the call still waits for the bytes.
std::ptrdiff_t InputFile::ReadAt(std::uint64_t offset, char* into, std::size_t n) {
  if (handle_ == kNoHandle || !detail::AllowRead(fault_, n)) return -1;
  const DWORD ask = n > kIoPiece ? kIoPiece : static_cast<DWORD>(n);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), into, ask, &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  detail::CountRead(fault_, got);
  return static_cast<std::ptrdiff_t>(got);
}

// Windows takes no locks, and its commit leaves nothing to remove: options change nothing here.
FileReplacer::FileReplacer(const std::u16string& target, const ReplaceOptions& options)
    : target_(target), options_(options) {
  if (target.empty()) return;
  const std::size_t slash = target.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? u"" : target.substr(0, slash + 1);
  const DWORD old = GetFileAttributesW(Wide(target));
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    keep_ = old & kKeptAttributes;
  }
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    unsigned char random[detail::kTempRandomBytes];
    if (!RtlGenRandom(random, sizeof random)) return;
    const std::u16string name = folder + detail::TemporaryName(random);
    // No sharing at all: no one else deletes, renames or reads the file while it is written.
    const HANDLE file = CreateFileW(Wide(name), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    temp_ = name;
    RemoveStaleTemporaries(folder, name);
    return;
  }
}

FileReplacer::~FileReplacer() {
  if (handle_ != kNoHandle) {
    const HANDLE file = AsHandle(handle_);
    DeleteOpenFile(file);
    CloseHandle(file);
  } else if (!temp_.empty()) {
    SetFileAttributesW(Wide(temp_), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(temp_));
  }
}

bool FileReplacer::Write(std::string_view bytes) {
  if (handle_ == kNoHandle || failed_) return false;
  if (!WriteAll(AsHandle(handle_), bytes)) failed_ = true;
  return !failed_;
}

// The file is renamed through its own handle, so it is never without its writer; a file
// system that cannot rename that way gets the rename by name. A read-only target is made
// writable for the replacement and made read-only again when it fails.
bool FileReplacer::Commit() {
  if (handle_ == kNoHandle || failed_) return false;
  const HANDLE file = AsHandle(handle_);
  if (!FlushFileBuffers(file)) {
    failed_ = true;
    return false;  // the destructor removes the temporary file
  }
  if (keep_ != 0) SetAttributes(file, keep_);
  const DWORD targetAttributes = GetFileAttributesW(Wide(target_));
  const bool targetReadOnly = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                              (targetAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (targetReadOnly) {
    SetFileAttributesW(Wide(target_), targetAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  bool renamed = RenameOpenFile(file, target_);
  handle_ = kNoHandle;
  CloseHandle(file);  // the bytes are flushed: a failure here loses nothing
  if (!renamed) {
    renamed = MoveFileExW(Wide(temp_), Wide(target_),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!renamed) {
    if (targetReadOnly) SetFileAttributesW(Wide(target_), targetAttributes);
    failed_ = true;
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace tomarigi::platform
