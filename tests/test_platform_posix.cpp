// The POSIX platform layer: replacing writes, file queries, the process and the stop signals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/posix/posix_paths.hpp"
#include "support/test_support.hpp"

namespace tomarigi::platform {
namespace {

namespace fs = std::filesystem;
using test::U;

std::u16string PathOf(const fs::path& path) { return U(path.string()); }

// The names in folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Backing memory ahead leaves its bytes as they are; giving it back clears only the whole pages
// inside the range, never the bytes of a page the range only partly covers.
TEST(Memory, PrepareKeepsBytesAndReleaseTakesWholePagesOnly) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> block(6 * page, 0xAB);
  // A page boundary inside the block, and a range from a little after it to a little before
  // another one three pages on: one whole page lies inside.
  const auto address = reinterpret_cast<std::uintptr_t>(block.data());
  const std::size_t boundary = (address + page - 1) / page * page - address;
  const std::size_t from = boundary + 100, to = boundary + 3 * page - 100;
  PrepareMemory(block.data(), block.size());
  EXPECT_EQ(std::count(block.begin(), block.end(), 0xAB),
            static_cast<std::ptrdiff_t>(block.size()));
  ReleaseMemory(block.data() + from, to - from);
  for (std::size_t k = 0; k < block.size(); ++k) {
    const bool wholePageInside = k >= boundary + page && k < boundary + 2 * page;
    ASSERT_EQ(block[k], wholePageInside ? 0 : 0xAB) << k;
  }
}

// The processors of the process's affinity, not of the machine: a child held to one sees one.
TEST(Processors, UsableProcessorsFollowTheAffinity) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&mine)));
  int first = 0;
  while (!CPU_ISSET(first, &mine)) ++first;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    _exit(::sched_setaffinity(0, sizeof one, &one) == 0 && UsableProcessors() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileReplacer, TargetReplacedOnlyOnCommit) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(target, "old answer\r\n");
  {
    FileReplacer file(PathOf(target));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("hd\r\n"));
    EXPECT_TRUE(file.Write(""));
    EXPECT_TRUE(file.Write("hq\r\n"));
    EXPECT_EQ(test::ReadBytes(target), "old answer\r\n");
    EXPECT_EQ(Entries(dir.Path()).size(), 2u);  // the target and the temporary file
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Commit());  // once only
  }
  EXPECT_EQ(test::ReadBytes(target), "hd\r\nhq\r\n");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// The command leaves the replaced file's removal to a thread while it frees its store: the
// target is the answer at once, another writer in the folder meanwhile leaves the locked old
// file alone, and once waited for, the folder holds the answers only.
TEST(FileReplacer, ReplacedFileRemovedLater) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  const fs::path settings = dir.Path() / "tomarigi.dat";
  test::WriteBytes(target, std::string(1 << 20, 'x'));
  platform::LaterRemovals removals;
  platform::ReplaceOptions later;
  later.removals = &removals;
  {
    FileReplacer file(PathOf(target), later);
    ASSERT_TRUE(file.Write("hd\r\n"));
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(test::ReadBytes(target), "hd\r\n");
  {
    FileReplacer file(PathOf(settings), later);
    ASSERT_TRUE(file.Write("0\r\n"));
    EXPECT_TRUE(file.Commit());
  }
  removals.Wait();
  EXPECT_EQ(test::ReadBytes(target), "hd\r\n");
  EXPECT_EQ(test::ReadBytes(settings), "0\r\n");
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tomarigi.dat"}));
}

TEST(FileReplacer, WithoutCommitLeavesTargetAndNoTemporaryFile) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  test::WriteBytes(target, "old");
  {
    FileReplacer file(PathOf(target));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("partial"));
  }
  EXPECT_EQ(test::ReadBytes(target), "old");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST(FileReplacer, CreatesNewFile) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "new.txt";
  FileReplacer file(PathOf(target));
  ASSERT_TRUE(file.Write(std::string("a\0b", 3)));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(test::ReadBytes(target), std::string("a\0b", 3));
  // Created with the usual permissions for a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(FileReplacer, MissingFolderFailsAndLeavesNothing) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "missing" / "JWC_TEMP.TXT";
  FileReplacer file(PathOf(target));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Write("hd\r\n"));
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(FileReplacer, EmptyNameFails) {
  FileReplacer file(u"");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Commit());
}

TEST(FileReplacer, FailedRenameRemovesTemporaryFile) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "taken";
  fs::create_directory(target);
  fs::create_directory(target / "inside");  // a non-empty folder cannot be replaced
  {
    FileReplacer file(PathOf(target));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("hd\r\n"));
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"taken"});
}

TEST(FileReplacer, RelativeTargetUsesCurrentFolder) {
  test::ScratchDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
  {
    FileReplacer file(u"rel.txt");
    EXPECT_TRUE(file.Write("x"));
    EXPECT_TRUE(file.Commit());
  }
  fs::current_path(previous);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "rel.txt"), "x");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"rel.txt"});
}

TEST(FileReplacer, JapaneseNames) {
  test::ScratchDir dir;
  const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC.txt";  // 日本.txt
  const std::u16string path = PathOf(dir.Path()) + u"/\u65E5\u672C.txt";
  FileReplacer file(path);
  ASSERT_TRUE(file.Write("x"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{name});
  EXPECT_TRUE(IsExistingFile(path));
}

// The answer takes over the permission bits of the file it replaces: a private file stays
// private, a read-only one read-only.
TEST(FileReplacer, KeepsPermissionBitsOfReplacedFile) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0444}, mode_t{0640}, mode_t{0755}, mode_t{0}}) {
    SCOPED_TRACE(mode);
    test::ScratchDir dir;
    const fs::path target = dir.Path() / "JWC_TEMP.TXT";
    test::WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    FileReplacer file(PathOf(target));
    ASSERT_TRUE(file.Write("hd\r\n"));
    ASSERT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    fs::permissions(target, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(test::ReadBytes(target), "hd\r\n");
  }
}

// While it is written, the temporary file is its owner's alone and has a name no one can
// foresee: a random part from the system, different for every file.
TEST(FileReplacer, TemporaryNamesAreRandomAndPrivate) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  FileReplacer first(PathOf(target));
  FileReplacer second(PathOf(target));
  ASSERT_TRUE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  const std::string pattern = "^\\.tomarigi-[0-9a-f]{32}\\.tmp$";
  for (const FileReplacer* file : {&first, &second}) {
    const fs::path temp = test::Utf8(file->TemporaryName());
    EXPECT_EQ(temp.parent_path(), dir.Path());
    EXPECT_THAT(temp.filename().string(), testing::MatchesRegex(pattern));
    struct stat info {};
    ASSERT_EQ(::stat(temp.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
  }
  EXPECT_NE(first.TemporaryName(), second.TemporaryName());
  EXPECT_EQ(test::Utf8(first.TemporaryName()).find(std::to_string(::getpid())), std::string::npos);
}

// A new writer removes the temporary files that runs killed before them left behind, and
// never the file of a writer still going (held by a lock), nor anything else.
TEST(FileReplacer, RemovesOnlyTemporaryFilesNoOneHolds) {
  test::ScratchDir dir;
  const fs::path target = dir.Path() / "JWC_TEMP.TXT";
  const std::vector<std::string> stale = {".tomarigi-0123456789abcdef0123456789abcdef.tmp",
                                          ".tomarigi-4242-0.tmp", ".tomarigi-4242-17.tmp"};
  const std::vector<std::string> others = {"notes.tmp", ".tomarigi-x.tmp", "tomarigi-1.tmp",
                                           ".tomarigi-1.tmp.old"};
  for (const auto& name : stale) test::WriteBytes(dir.Path() / name, "stale answer");
  for (const auto& name : others) test::WriteBytes(dir.Path() / name, "someone's");
  fs::create_directory(dir.Path() / ".tomarigi-abc.tmp");
  // A writer of another run that is still going: it holds a lock on its file.
  const fs::path held = dir.Path() / ".tomarigi-feed.tmp";
  test::WriteBytes(held, "being written");
  const int heldFd = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(::flock(heldFd, LOCK_EX | LOCK_NB), 0);
  // And a writer of this run, opened first.
  FileReplacer running(PathOf(dir.Path() / "tomarigi.dat"));
  ASSERT_TRUE(running.IsOpen());

  {
    FileReplacer file(PathOf(target));
    ASSERT_TRUE(file.Write("hd\r\n"));
    ASSERT_TRUE(file.Commit());
  }

  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir.Path() / ".tomarigi-abc.tmp"));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(test::Utf8(running.TemporaryName())));
  EXPECT_TRUE(running.Commit());
  EXPECT_EQ(test::ReadBytes(target), "hd\r\n");
  ::close(heldFd);
}

// Where the file system refuses locks, the answer is still written, and no writer leaves its
// temporary file behind, whether it commits, fails or gives up; another run's temporary file
// goes only once it has not been written for an hour, since no lock tells whether its writer
// is still going.
TEST(FileReplacer, WithoutLocksSavesAndLeavesOnlyRecentTemporaries) {
  for (const int error : {ENOLCK, EOPNOTSUPP}) {
    SCOPED_TRACE(error);
    test::ScratchDir dir;
    const fs::path target = dir.Path() / "JWC_TEMP.TXT";
    test::WriteBytes(target, "the input");
    const std::string recent = ".tomarigi-00000000000000000000000000000001.tmp";
    const std::string old = ".tomarigi-00000000000000000000000000000002.tmp";
    test::WriteBytes(dir.Path() / recent, "being written");
    test::WriteBytes(dir.Path() / old, "left by a killed run");
    const auto twoHoursAgo = fs::last_write_time(dir.Path() / old) - std::chrono::hours(2);
    fs::last_write_time(dir.Path() / old, twoHoursAgo);
    const auto tooRecent = fs::last_write_time(dir.Path() / recent) - std::chrono::minutes(50);
    fs::last_write_time(dir.Path() / recent, tooRecent);
    platform::ReplaceOptions refused;
    refused.lockRefusal = error;
    {
      FileReplacer unfinished(PathOf(target), refused);
      ASSERT_TRUE(unfinished.IsOpen());
      EXPECT_TRUE(unfinished.Write("half"));
    }
    {
      FileReplacer file(PathOf(target), refused);
      ASSERT_TRUE(file.IsOpen());
      EXPECT_TRUE(file.Write("hd\r\n"));
      EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadBytes(target), "hd\r\n");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{recent, "JWC_TEMP.TXT"}));
  }
}

// Files with the names the older writers used, planted in numbers, make no save fail.
TEST(FileReplacer, PlantedOldNamesDoNotStopTheSave) {
  test::ScratchDir dir;
  for (int k = 0; k < 300; ++k) {
    test::WriteBytes(
        dir.Path() / (".tomarigi-" + std::to_string(::getpid()) + "-" + std::to_string(k) + ".tmp"),
        "planted");
  }
  FileReplacer file(PathOf(dir.Path() / "JWC_TEMP.TXT"));
  ASSERT_TRUE(file.Write("hd\r\n"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// Only regular files are opened; nothing makes the open wait. Only a name that stands for
// nothing is missing; what cannot be opened still tells which file it is where it can (a loop
// of links: its first link).
TEST(InputFile, OnlyRegularFilesOpen) {
  test::ScratchDir dir;
  const fs::path d = dir.Path();
  test::WriteBytes(d / "file", "x");
  fs::create_directory(d / "folder");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", d / "to-device");
  fs::create_symlink(d / "file", d / "to-file");
  fs::create_symlink(d / "gone", d / "dangling");
  fs::create_symlink(d / "loop", d / "loop");
  test::WriteBytes(d / "private", "x");
  fs::permissions(d / "private", fs::perms::none);
  const bool root = ::geteuid() == 0;  // reads whatever the permissions say
  struct Case {
    std::string name;
    bool open;
    bool missing;
    bool identified;
  };
  const std::vector<Case> cases = {
      {"file", true, false, true},       {"to-file", true, false, true},
      {"missing", false, true, false},   {"dangling", false, true, false},
      {"folder", false, false, true},    {"fifo", false, false, true},
      {"to-device", false, false, true}, {"loop", false, false, true},
      {"private", root, false, true},
  };
  for (const Case& c : cases) {
    InputFile file(PathOf(d / c.name));
    EXPECT_EQ(file.IsOpen(), c.open) << c.name;
    EXPECT_EQ(file.IsMissing(), c.missing) << c.name;
    EXPECT_EQ(file.Identity().known, c.identified) << c.name;
    if (c.identified) {
      EXPECT_EQ(file.Identity(), IdentityOf(PathOf(d / c.name))) << c.name;
    }
  }
  InputFile noName(u"");
  EXPECT_TRUE(noName.IsMissing());
  EXPECT_FALSE(noName.IsOpen());
  // A pipe or a device behind the position file's name reads as unreadable, at once.
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(PathOf(d / "fifo"), bytes));
  EXPECT_FALSE(ReadWholeFile(PathOf(d / "to-device"), bytes));
}

// An injected fault: the reads give the bytes up to it, then fail.
TEST(InputFile, InjectedReadFault) {
  test::ScratchDir dir;
  test::WriteBytes(dir.Path() / "f", std::string(100, 'a'));
  ReadFault fault;
  InputFile file(PathOf(dir.Path() / "f"), &fault);
  ASSERT_TRUE(file.IsOpen());
  fault.bytesLeft = 30;
  char buffer[64];
  EXPECT_EQ(file.Read(buffer, 20), 20);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 10);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), -1);
  EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), -1);
  fault.bytesLeft.reset();
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 64);
  // A file opened without it reads on.
  InputFile other(PathOf(dir.Path() / "f"));
  fault.bytesLeft = 0;
  EXPECT_EQ(other.Read(buffer, sizeof buffer), 64);
}

// A file is deleted only while its name still stands for the file that was looked at; a link
// to it is deleted as the link.
TEST(FileQueries, DeleteFileIfSame) {
  test::ScratchDir dir;
  const fs::path d = dir.Path();
  test::WriteBytes(d / "read", "x");
  const FileIdentity read = IdentityOf(PathOf(d / "read"));
  ASSERT_TRUE(read.known);
  test::WriteBytes(d / "newer", "y");
  fs::rename(d / "newer", d / "read");
  EXPECT_FALSE(DeleteFileIfSame(PathOf(d / "read"), read));
  EXPECT_EQ(test::ReadBytes(d / "read"), "y");

  const FileIdentity now = IdentityOf(PathOf(d / "read"));
  fs::create_symlink(d / "read", d / "link");
  EXPECT_TRUE(DeleteFileIfSame(PathOf(d / "link"), now));
  EXPECT_FALSE(fs::is_symlink(d / "link"));
  EXPECT_TRUE(fs::exists(d / "read"));
  fs::permissions(d / "read", fs::perms::owner_read);
  EXPECT_TRUE(DeleteFileIfSame(PathOf(d / "read"), now));
  EXPECT_FALSE(fs::exists(d / "read"));
  EXPECT_FALSE(DeleteFileIfSame(PathOf(d / "read"), now));

  fs::create_directory(d / "folder");
  EXPECT_FALSE(DeleteFileIfSame(PathOf(d / "folder"), IdentityOf(PathOf(d / "folder"))));
  EXPECT_TRUE(fs::is_directory(d / "folder"));
  EXPECT_FALSE(DeleteFileIfSame(PathOf(d / "missing"), FileIdentity{}));
}

// A file is overwritten in place only while its name still stands for it, and only a regular
// file; what cannot all be written leaves it empty (here: the file size limit).
TEST(FileQueries, OverwriteFileIfSame) {
  test::ScratchDir dir;
  const fs::path d = dir.Path();
  test::WriteBytes(d / "read", "the whole input");
  const FileIdentity read = IdentityOf(PathOf(d / "read"));
  EXPECT_TRUE(OverwriteFileIfSame(PathOf(d / "read"), read, "hq\r\n"));
  EXPECT_EQ(test::ReadBytes(d / "read"), "hq\r\n");

  test::WriteBytes(d / "newer", "another run's");
  fs::rename(d / "newer", d / "read");
  EXPECT_FALSE(OverwriteFileIfSame(PathOf(d / "read"), read, "hq\r\n"));
  EXPECT_EQ(test::ReadBytes(d / "read"), "another run's");
  EXPECT_FALSE(OverwriteFileIfSame(PathOf(d / "missing"), read, "hq\r\n"));
  EXPECT_FALSE(OverwriteFileIfSame(PathOf(d / "read"), FileIdentity{}, "hq\r\n"));
  fs::create_directory(d / "folder");
  EXPECT_FALSE(OverwriteFileIfSame(PathOf(d / "folder"), IdentityOf(PathOf(d / "folder")), ""));
  ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(OverwriteFileIfSame(PathOf(d / "pipe"), IdentityOf(PathOf(d / "pipe")), "hq"));

  const FileIdentity now = IdentityOf(PathOf(d / "read"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit limit = {2, 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    ::_exit(OverwriteFileIfSame(PathOf(d / "read"), now, "hq\r\n") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadBytes(d / "read"), "");
}

// File names are bytes: any bytes come back from their text unchanged, and valid UTF-8 reads
// as the characters it encodes.
TEST(Paths, BytesSurviveAsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"ascii", "/tmp/a b", u"/tmp/a b"},
      {"utf8", "/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80", u"/\u65E5\u672C/\U0001F600"},
      {"cp932", "/\x93\xFA\x96\x7B/x", u"/\xDC93\xDCFA\xDC96\x7B/x"},
      {"lone_continuation", "a\x80z", u"a\xDC80z"},
      {"truncated_sequence", "\xE6\x97", u"\xDCE6\xDC97"},
      {"overlong_slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded_surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"beyond_unicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"escape_then_valid", "\xFF\xC3\xA9", u"\xDCFF\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathText(c.bytes), c.text) << c.name;
    EXPECT_EQ(PathBytes(PathText(c.bytes)), c.bytes) << c.name;
  }
}

// A folder whose name is not UTF-8 is written to and read from under its own bytes.
TEST(Paths, FolderNamedInAnotherEncoding) {
  test::ScratchDir dir;
  const fs::path folder = dir.Path() / std::string("\x93\xFA\x96\x7B");
  fs::create_directory(folder);
  const std::u16string target = PathText((folder / "JWC_TEMP.TXT").string());
  FileReplacer file(target);
  ASSERT_TRUE(file.Write("hd\r\n"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"JWC_TEMP.TXT"});
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "hd\r\n");
  EXPECT_TRUE(IsExistingFile(target));
}

TEST(FileQueries, IsExistingFile) {
  test::ScratchDir dir;
  const fs::path file = dir.Path() / "f.txt";
  test::WriteBytes(file, "x");
  fs::create_directory(dir.Path() / "folder");
  fs::create_symlink(file, dir.Path() / "to-file");
  fs::create_symlink(dir.Path() / "folder", dir.Path() / "to-folder");
  fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"f.txt", true},   {"folder", false},    {"missing", false},
      {"to-file", true}, {"to-folder", false}, {"dangling", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(IsExistingFile(PathOf(dir.Path() / name)), expected) << name;
  }
  EXPECT_FALSE(IsExistingFile(u""));
}

TEST(FileQueries, DeleteFileAt) {
  test::ScratchDir dir;
  const fs::path file = dir.Path() / "f.txt";
  test::WriteBytes(file, "x");
  fs::create_directory(dir.Path() / "folder");
  EXPECT_TRUE(DeleteFileAt(PathOf(file)));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(DeleteFileAt(PathOf(file)));
  EXPECT_FALSE(DeleteFileAt(PathOf(dir.Path() / "folder")));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  EXPECT_FALSE(DeleteFileAt(u""));
}

TEST(FileQueries, ReadWholeFile) {
  test::ScratchDir dir;
  std::string big;
  for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>(i * 7 % 256));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"bytes", std::string("\xEF\xBB\xBF"
                            "a\0\x1A\r\n",
                            8)},
      {"big", big},
  };
  for (const auto& [name, bytes] : cases) {
    test::WriteBytes(dir.Path() / name, bytes);
    std::string read = "stale";
    ASSERT_TRUE(ReadWholeFile(PathOf(dir.Path() / name), read)) << name;
    EXPECT_EQ(read, bytes) << name;
  }
  std::string read;
  EXPECT_FALSE(ReadWholeFile(PathOf(dir.Path() / "missing"), read));
  EXPECT_FALSE(ReadWholeFile(PathOf(dir.Path()), read));
  EXPECT_FALSE(ReadWholeFile(u"", read));
}

TEST(Process, ExecutablePathIsTheRealFile) {
  const std::u16string path = ExecutablePath();
  EXPECT_EQ(path, PathOf(fs::canonical("/proc/self/exe")));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), u'/');
  EXPECT_EQ(PathSeparator(), u'/');
}

TEST(Process, FirstArgument) {
  SetArguments(0, nullptr);
  EXPECT_FALSE(FirstArgument().has_value());
  const char16_t* const onlyProgram[] = {u"tomarigi"};
  SetArguments(1, onlyProgram);
  EXPECT_FALSE(FirstArgument().has_value());
  const char16_t* const withMode[] = {u"tomarigi", u"/2", u"/3"};
  SetArguments(3, withMode);
  EXPECT_EQ(FirstArgument(), std::u16string(u"/2"));
  const char16_t* const japanese[] = {u"tomarigi", u"\u65E5\u672C"};
  SetArguments(2, japanese);
  EXPECT_EQ(FirstArgument(), std::u16string(u"\u65E5\u672C"));
  const char16_t* const emptyArgument[] = {u"tomarigi", u""};
  SetArguments(2, emptyArgument);
  EXPECT_EQ(FirstArgument(), std::u16string());
}

TEST(Escape, InterruptCountsAsEscape) {
  WatchEscape();
  EXPECT_FALSE(EscapeKeyDown());
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_TRUE(EscapeKeyDown());
  EXPECT_TRUE(EscapeKeyDown());  // stays down for the rest of the run
}

TEST(EscapeDeathTest, TerminateCountsAsEscape) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WatchEscape();
        const bool before = EscapeKeyDown();
        std::raise(SIGTERM);
        std::exit(!before && EscapeKeyDown() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(EscapeDeathTest, SecondSignalEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WatchEscape();
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace tomarigi::platform
