// The narrow layer between the command and the operating system: process path, files, the
// ANSI code page, the Escape key and the main window. One POSIX and one Win32 implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tomarigi::platform {

// Full path of the running executable (links resolved on POSIX).
std::u16string ExecutablePath();
// The separator that ends ExeFolder: '\' on Windows, '/' on POSIX.
char16_t PathSeparator();
// The first command-line argument, if there is one (set by the program entry).
std::optional<std::u16string> FirstArgument();
void SetArguments(int argc, const char16_t* const* argv);

// True when path names an existing file that is not a directory (a link counts by its target).
bool IsExistingFile(const std::u16string& path);
// Deletes a file; false on any failure.
bool DeleteFileAt(const std::u16string& path);
// Reads a whole regular file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string& bytes);
// True when path names an existing folder (a link counts by its target).
bool IsExistingFolder(const std::u16string& path);
// The names of the files in folder, without folders; false when it cannot be listed.
bool ListFiles(const std::u16string& folder, std::vector<std::u16string>& names);
// When path (links followed) was last written, in units that only compare with one another;
// false when it cannot be looked at.
bool ModificationTime(const std::u16string& path, std::int64_t& time);

// Standard output takes bytes as they are (never a text-mode translation); false on failure.
bool WriteStandardOutput(std::string_view bytes);
// One message to standard error: to a console as text, elsewhere as UTF-8 bytes.
void WriteStandardError(std::u16string_view text);
// Text for people on standard output, given as UTF-8: to a console as text (so that Japanese
// shows on Windows), elsewhere as the bytes given; false on failure.
bool WriteStandardOutputText(std::string_view utf8);

// Which file a name stood for: device and inode on POSIX, volume and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool known = false;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file path names now, links followed; unknown when it names none that can be looked at.
FileIdentity IdentityOf(const std::u16string& path);
// Deletes path only while it still names the file id (a link to it: the link); false when it
// names another file, none, a directory, or the deletion fails.
bool DeleteFileIfSame(const std::u16string& path, const FileIdentity& id);
// Empties the regular file path names while it is still the file id (links followed) and writes
// bytes into it; when they cannot all be written it is left empty. For a file that must not be
// read back as it was but cannot be removed. False when path names another file or none, or it
// could not even be emptied.
bool OverwriteFileIfSame(const std::u16string& path, const FileIdentity& id,
                         std::string_view bytes);

// For the companion, which people run.
// Whether the user reads Japanese: on POSIX the first of LC_ALL, LC_MESSAGES and LANG that is
// set begins with "ja"; on Windows the user's interface language is Japanese.
bool UserReadsJapanese();
// Whether the process has a console window of its own, which closes when it ends (started by
// a double-click on Windows); never on POSIX.
bool ConsoleOfItsOwn();
// Waits until a line (Enter) or the end comes on standard input.
void WaitForEnter();

// Why a file could not be used, as the system tells it.
struct SystemError {
  enum class Kind { kNone, kMissing, kDenied, kNoSpace, kReadOnly, kIsFolder, kOther };
  Kind kind = Kind::kNone;
  std::u16string message;  // strerror on POSIX, the system's message on Windows
};
// The error of the last failed system call of this thread.
SystemError LastSystemError();

// All that a file, a pipe or a device gives until its end: for the companion, which reads what
// users hand it. The name is opened as it stands (a link is followed; "-" is a name like any).
struct WholeInput {
  std::string bytes;
  FileIdentity identity;  // what was read
  bool regular = false;   // a regular file
};
bool ReadEverything(const std::u16string& path, WholeInput& into, SystemError& error);
bool ReadEverythingFromStandardInput(WholeInput& into, SystemError& error);

// What an output name stands for, links followed to their end: a regular file or nothing yet
// (to be replaced through a temporary file, as FileReplacer does), something that is written as
// it stands (a device, a FIFO, a terminal, standard output by a name of its own), or a folder.
struct OutputPlace {
  enum class Kind { kFile, kStream, kFolder };
  Kind kind = Kind::kFile;
  std::u16string path;  // the file to replace, or the name to open
};
OutputPlace PlaceOfOutput(const std::u16string& name);

// A device, FIFO or terminal opened for writing as it stands (a FIFO waits for its reader).
class OutputStream {
 public:
  explicit OutputStream(const std::u16string& path);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  bool IsOpen() const { return handle_ != kNoHandle; }
  bool Write(std::string_view bytes);
  bool Close();
  // Why the last of these failed.
  const SystemError& Error() const { return error_; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a file descriptor or a HANDLE
  SystemError error_;
};

// For tests: a read fault shared by the InputFiles opened with it. While bytesLeft is set, their
// reads give that many more bytes, then fail; tests may set and clear it while they are open.
struct ReadFault {
  std::optional<std::uint64_t> bytesLeft;
};

// A regular file read from its start, piece by piece. It is opened without waiting: a
// directory, a pipe or a device does not open, and neither makes the command block.
class InputFile {
 public:
  explicit InputFile(const std::u16string& path, ReadFault* fault = nullptr);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return handle_ != kNoHandle; }
  // True when the name stands for nothing at all (or is empty), as against something that
  // cannot be read.
  bool IsMissing() const { return missing_; }
  // The file the name stood for when it was opened, also when it could not be opened.
  const FileIdentity& Identity() const { return identity_; }
  // Fills at most n bytes; returns how many, 0 at the end, -1 on failure.
  std::ptrdiff_t Read(char* into, std::size_t n);
  // The same from the given offset, wherever Read has got to (where Read goes on afterwards is
  // left open: Windows moves the file position, POSIX does not).
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* into, std::size_t n);
  // The file's size when it was opened; 0 when unknown.
  std::uint64_t Size() const { return size_; }
  // Whether the open file is still as it was when it was opened: the same size, modification
  // time and change time (on Windows the last write and change times). False once it cannot
  // be looked at. No other process may write the file on Windows while it is open here, where
  // the system lets that be refused.
  bool Unchanged() const;

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;  // a file descriptor or a HANDLE
  std::uint64_t size_ = 0;
  std::int64_t stamp_[3] = {};  // the size, modification and change times when opened
  FileIdentity identity_;
  ReadFault* fault_ = nullptr;
  bool missing_ = false;
};

// After a POSIX commit the file an answer replaced is removed, which costs a file system such
// as ext4 tens of milliseconds when that file's blocks were already on disk. A program with
// more to do at its end (freeing its store) may hand that removal to LaterRemovals, which makes
// it on a thread of its own, and must wait for it (Wait, or the destructor) before it ends;
// until then the old file may still be seen under the temporary name, unlocked (another
// writer's cleanup may remove it first). Windows replaces a file without a removal.
class LaterRemovals {
 public:
  LaterRemovals() = default;
  ~LaterRemovals() { Wait(); }
  LaterRemovals(const LaterRemovals&) = delete;
  LaterRemovals& operator=(const LaterRemovals&) = delete;

  // Runs remove on a thread of its own; here when the system gives no thread.
  void Run(std::function<void()> remove);
  // Returns once every removal run so far is done.
  void Wait();

 private:
  std::mutex mutex_;
  std::vector<std::jthread> threads_;
};

// How a FileReplacer replaces its target.
struct ReplaceOptions {
  // Where the replaced file is removed after a commit: null, in Commit itself.
  LaterRemovals* removals = nullptr;
  // For tests: every lock the replacer asks for is refused with this error number, as some
  // network and FUSE file systems refuse them (ENOLCK, EOPNOTSUPP). POSIX only: Windows takes
  // no locks.
  std::optional<int> lockRefusal;
};

// Writes a file through a temporary file in the same folder that is renamed over the target
// only on Commit, so the target never holds a partial answer. The destructor removes the
// temporary file when Commit was not reached or failed. The new file keeps the permission bits
// (POSIX) or the attributes (Windows) of the file it replaces.
//
// Temporary names hold a random part from the system and are created exclusively. A writer
// keeps its temporary file locked (POSIX) or open without delete sharing (Windows) until it
// ends; each new writer removes the temporary files of the folder that no writer holds any
// more, left by runs that were killed. Where the file system refuses locks, a writer goes on
// without one, and the temporary files there count as left behind only once they have not been
// written for an hour.
class FileReplacer {
 public:
  explicit FileReplacer(const std::u16string& target, const ReplaceOptions& options = {});
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  bool IsOpen() const { return handle_ != kNoHandle; }
  bool Write(std::string_view bytes);
  bool Commit();
  // The temporary file's full name while it exists (for tests).
  const std::u16string& TemporaryName() const { return temp_; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::u16string target_;
  std::u16string temp_;
  ReplaceOptions options_;
  std::intptr_t handle_ = kNoHandle;  // a file descriptor or a HANDLE
  std::intptr_t lock_ = kNoHandle;    // POSIX: a second descriptor that holds the lock
  std::uint32_t keep_ = 0;            // the permission bits or attributes to give the new file
  bool failed_ = false;
};

// The system ANSI code page (CP932 for the host's files; TOMARIGI_CODEPAGE may name another
// iconv code page on POSIX). Invalid input bytes become U+FFFD; characters the code page cannot
// hold become '?'.
void AnsiToUtf16(std::string_view bytes, std::u16string& out);
void Utf16ToAnsi(std::u16string_view text, std::string& out);
// For tests: the same made by the system's converter a whole line or text at a time, without
// the answers kept for code page 932 on POSIX (on Windows, the same as above).
void AnsiToUtf16Direct(std::string_view bytes, std::u16string& out);
void Utf16ToAnsiDirect(std::u16string_view text, std::string& out);

// Asks the system to back part of a block with memory now, leaving its bytes as they are, so
// that the first writes there cost no page faults: a thread that would otherwise wait can do
// this ahead of the one that writes. Only a hint; where there is no such request it does nothing.
void PrepareMemory(void* memory, std::size_t bytes);
// Gives the whole pages of part of a block back to the system, which makes them read as zeros
// when next touched; for room that was backed ahead and is not used. Only a hint, like
// PrepareMemory.
void ReleaseMemory(void* memory, std::size_t bytes);

// How many processors this process may run on (fewer than the machine has under taskset or a
// job's affinity); 0 when the system does not tell.
unsigned UsableProcessors();

// Whether the Escape key is down now. On POSIX: true from the moment SIGINT or SIGTERM arrived.
bool EscapeKeyDown();
// Installs what EscapeKeyDown needs (signal handlers on POSIX).
void WatchEscape();

// The window behind the main form. Close runs the form's close handler before it returns.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual void Minimise() = 0;
  virtual int32_t Left() const = 0;
  virtual int32_t Top() const = 0;
  virtual void SetLeft(int32_t left) = 0;
  virtual void SetTop(int32_t top) = 0;
  virtual void SetLabelText(const std::u16string& text) = 0;
  virtual void Close() = 0;
};

}  // namespace tomarigi::platform
