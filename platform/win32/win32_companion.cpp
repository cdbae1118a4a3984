// The Win32 side of what the companion asks of the system: the user's language, the console,
// the reasons of failures, and reading whatever a user hands it.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi::platform {

namespace {

// Also the most that OutputStream::Write passes to one WriteFile call, whose count is a DWORD.
constexpr DWORD kReadPiece = 1u << 20;

// WriteConsoleW takes a DWORD count; long texts go in pieces (never splitting a surrogate pair).
constexpr std::size_t kConsolePiece = 1u << 14;

// Drops from the front of text only what each call reports as written, so a partial write resumes
// where it stopped. An empty text succeeds without a call.
bool WriteConsoleText(HANDLE console, std::u16string_view text) {
  while (!text.empty()) {
    std::size_t piece = text.size() < kConsolePiece ? text.size() : kConsolePiece;
    // A high surrogate at the end of a piece waits for the next one: if unit 16383 is the first
    // half of a pair, this piece has 16383 units and the next starts with the whole pair. The last
    // piece needs no such step, since nothing follows it.
    if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    // A call that succeeds but writes nothing counts as a failure, or the loop would never end.
    if (!WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data()),
                       static_cast<DWORD>(piece), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

// Sorts the code into a kind and adds the system's own text for it. The code comes as a parameter
// because the calls made here may change the thread's last error.
SystemError ErrorOf(DWORD code) {
  SystemError error;
  switch (code) {
    case ERROR_SUCCESS: error.kind = SystemError::Kind::kNone; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: error.kind = SystemError::Kind::kMissing; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: error.kind = SystemError::Kind::kDenied; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: error.kind = SystemError::Kind::kNoSpace; break;
    case ERROR_WRITE_PROTECT: error.kind = SystemError::Kind::kReadOnly; break;
    case ERROR_DIRECTORY: error.kind = SystemError::Kind::kIsFolder; break;
    default: error.kind = SystemError::Kind::kOther; break;
  }
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // hence the cast of a pointer to the pointer; LocalFree releases it. Inserts are ignored because
  // no arguments are passed for them.
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n > 0 && text != nullptr) {
    error.message.assign(reinterpret_cast<const char16_t*>(text), n);
    LocalFree(text);
    // The system ends its messages with a full stop and a line end; the line goes on after it.
    while (!error.message.empty() &&
           (error.message.back() == u'\r' || error.message.back() == u'\n' ||
            error.message.back() == u' ' || error.message.back() == u'.' ||
            error.message.back() == u'\u3002')) {
      error.message.pop_back();
    }
  }
  // Reached when the system has no text for the code, or when trimming left none; code 1234 then
  // reads "error 1234".
  if (error.message.empty()) {
    const std::string digits = std::to_string(code);
    error.message = u"error " + std::u16string(digits.begin(), digits.end());
  }
  return error;
}

// Reads from the handle's current position to its end and leaves closing it to the caller. A
// folder is refused before into.bytes is cleared; a read that fails later leaves the bytes that
// came before it.
bool ReadToEnd(HANDLE file, WholeInput& into, SystemError& error) {
  BY_HANDLE_FILE_INFORMATION info{};
  into.regular = false;
  into.identity = {};
  // Pipes, consoles and other devices skip this block, so they stay non-regular with an empty
  // identity but are still read.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = ErrorOf(ERROR_DIRECTORY);
      return false;
    }
    // The two halves of the file index make one 64-bit number: high 1 and low 2 give 0x100000002.
    // The high half is widened before the shift, which would otherwise push it out of 32 bits.
    into.identity =
        FileIdentity{info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
    into.regular = true;
  }
  into.bytes.clear();
  std::string piece(kReadPiece, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, piece.data(), kReadPiece, &got, nullptr)) {
      const DWORD code = GetLastError();
      // A pipe whose writer has gone has ended.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return true;
      error = ErrorOf(code);
      return false;
    }
    if (got == 0) return true;
    into.bytes.append(piece.data(), got);
  }
}

}  // namespace

bool WriteStandardOutputText(std::string_view utf8) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console. Output redirected to a file or pipe fails it and
  // gets the UTF-8 bytes unconverted.
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    std::u16string text;
    Utf8ToUtf16(utf8, text);
    return WriteConsoleText(handle, text);
  }
  return WriteStandardOutput(utf8);
}

bool UserReadsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// The call returns how many processes share the console, even when they outnumber the array. One
// means this process alone; zero, a failure, gives false as well.
bool ConsoleOfItsOwn() {
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForEnter() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode)) {
    // Line input: ReadConsoleW returns once Enter is pressed.
    wchar_t buffer[64];
    DWORD got = 0;
    ReadConsoleW(input, buffer, 64, &got, nullptr);
    return;
  }
  char c = 0;
  DWORD got = 0;
  // Redirected input is taken one byte at a time so that nothing after the line feed is consumed.
  // The end of the input or a failed read ends the wait too.
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
  }
}

}  // namespace tomarigi::platform

namespace tomarigi::platform {

// Call this straight after the call that failed, before another system call replaces the code.
SystemError LastSystemError() { return ErrorOf(GetLastError()); }

bool ReadEverything(const std::u16string& path, WholeInput& into, SystemError& error) {
  const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Saved first, since GetFileAttributesW may overwrite it.
    const DWORD code = GetLastError();
    // A folder does not open without backup semantics; it is named as one.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
    error = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                ? ErrorOf(ERROR_DIRECTORY)
                : ErrorOf(code);
    return false;
  }
  const bool done = ReadToEnd(file, into, error);
  CloseHandle(file);
  return done;
}

// The handle belongs to the process and stays open. It is null when the process has no standard
// input.
bool ReadEverythingFromStandardInput(WholeInput& into, SystemError& error) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    error = ErrorOf(ERROR_INVALID_HANDLE);
    return false;
  }
  return ReadToEnd(input, into, error);
}

// A link is followed by opening what it names and asking for that file's own path; a device or a
// pipe answers to GetFileType.
OutputPlace PlaceOfOutput(const std::u16string& name) {
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(name.c_str());
  // Backup semantics let a folder open too, and asking only for attributes needs no right to read
  // the contents.
  const HANDLE file = CreateFileW(wide, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A name that does not open, such as a file yet to be created, counts as a plain file under the
  // name given.
  if (file == INVALID_HANDLE_VALUE) return {OutputPlace::Kind::kFile, name};
  OutputPlace place{OutputPlace::Kind::kFile, name};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    place.kind = OutputPlace::Kind::kStream;
  } else if (GetFileInformationByHandle(file, &info) &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    place.kind = OutputPlace::Kind::kFolder;
  } else {
    // Asked by name because the handle already stands for the link's target, whose attributes
    // would not show the link.
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      std::u16string final(MAX_PATH, u'\0');
      for (;;) {
        // On success the result is the length without the terminator, so it is below the size
        // passed; otherwise it is the size needed, terminator included. A path of 300 units first
        // returns 301, the buffer grows to 302, and the second call returns 300. On zero the name
        // given is kept.
        const DWORD n = GetFinalPathNameByHandleW(file, reinterpret_cast<wchar_t*>(final.data()),
                                                  static_cast<DWORD>(final.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) break;
        if (n < final.size()) {
          final.resize(n);
          place.path = final;
          break;
        }
        final.resize(n + 1);
      }
    }
  }
  CloseHandle(file);
  return place;
}

// Opens only what already exists and never creates a file. A failure is kept in error_, and Write
// and Close then return false.
OutputStream::OutputStream(const std::u16string& path) {
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = ErrorOf(GetLastError());
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

OutputStream::~OutputStream() {
  if (handle_ != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Repeats until all bytes are taken, as a pipe or device may accept fewer than offered. After a
// failure, some of the bytes may already have gone out.
bool OutputStream::Write(std::string_view bytes) {
  if (handle_ == kNoHandle) return false;
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() < kReadPiece ? static_cast<DWORD>(bytes.size()) : kReadPiece;
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), piece, &written, nullptr) ||
        written == 0) {
      error_ = ErrorOf(GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool OutputStream::Close() {
  if (handle_ == kNoHandle) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Cleared before closing, so that the destructor does not close the handle again even if
  // CloseHandle fails. A second Close returns false.
  handle_ = kNoHandle;
  if (!CloseHandle(file)) {
    error_ = ErrorOf(GetLastError());
    return false;
  }
  return true;
}

}  // namespace tomarigi::platform
