// End-to-end runs of the built command on exchange and position files that are not what they
// should be: unreadable, not regular files, read-only or private, beside stale temporary
// files, in a folder whose name is not UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TOMARIGI_TEST_DATA) / "roundtrip";
constexpr char kDefaultPosition[] =
    "\xEF\xBB\xBF"
    "50\r\n50\r\n";

// The Windows build stands in for the command under Wine (scripts/test-windows), where pipes,
// devices and permission bits are those of the POSIX system beneath and not Windows' own.
bool UnderWine() { return std::getenv("TOMARIGI_WINDOWS_EXE") != nullptr; }

std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// How a run is started beyond what the host does: as another user, within an address space.
struct RunLimits {
  std::optional<uid_t> user;  // with that user's group
  std::optional<rlim_t> addressSpace;
};

// Runs exe in a child that takes the limits first; its output is dropped.
int RunLimited(const fs::path& exe, const RunLimits& limits) {
  const std::string path = exe.string();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (limits.addressSpace) {
      const struct rlimit limit = {*limits.addressSpace, *limits.addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(120);
    }
    if (limits.user) {
      const struct passwd* who = ::getpwuid(*limits.user);
      if (who == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(who->pw_gid) != 0 ||
          ::setuid(*limits.user) != 0) {
        ::_exit(121);
      }
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    ::_exit(122);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<uid_t> Nobody() {
  const struct passwd* who = ::getpwnam("nobody");
  if (who == nullptr) return std::nullopt;
  return who->pw_uid;
}

// An exchange file that cannot be removed after a failed save is not left as it was, for the
// host would read its own input back as the answer: it holds the empty answer instead. Tests
// run as root, whom no permission stops: the run goes as "nobody" then.
struct UndeletableCase {
  const char* name;
  fs::perms folder;
  bool otherOwner;  // the file is not the runner's (a sticky folder keeps it then)
};

const UndeletableCase kUndeletableCases[] = {
    {"read_only_folder",
     fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
         fs::perms::others_read | fs::perms::others_exec,
     false},
    {"sticky_folder", fs::perms::all | fs::perms::sticky_bit, true},
};

void PrintTo(const UndeletableCase& c, std::ostream* os) { *os << c.name; }

class UndeletableExchange : public testing::TestWithParam<UndeletableCase> {};

TEST_P(UndeletableExchange, EmptyAnswerInPlace) {
  const UndeletableCase& c = GetParam();
  if (UnderWine()) GTEST_SKIP() << "POSIX permissions only";
  const bool root = ::geteuid() == 0;
  if (c.otherOwner && !root) GTEST_SKIP() << "needs a second user";
  const std::optional<uid_t> nobody = Nobody();
  if (root && !nobody) GTEST_SKIP() << "no user nobody";
  struct Input {
    const char* name;
    std::string bytes;
    std::string emptyAnswer;
  };
  for (const Input& input :
       {Input{"code_page", "hd\r\n0 0 10 0\r\n0 5 10 5\r\n", "hq\r\n"},
        Input{"utf8", "\xEF\xBB\xBFhd\r\n0 0 10 0\r\n", "\xEF\xBB\xBFhq\r\n"}}) {
    SCOPED_TRACE(input.name);
    ScratchDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path folder = dir.Path() / "host";
    fs::create_directory(folder);
    const fs::path exe = InstallCommand(folder);
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path exchange = folder / "JWC_TEMP.TXT";
    WriteBytes(exchange, input.bytes);
    fs::permissions(exchange, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write);
    fs::permissions(folder, c.folder);

    const int exitCode = RunLimited(exe, RunLimits{root ? nobody : std::nullopt, std::nullopt});

    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadBytes(exchange), input.emptyAnswer);
    for (const std::string& name : FolderEntries(folder)) {
      EXPECT_FALSE(name.starts_with(".tomarigi-")) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, UndeletableExchange, testing::ValuesIn(kUndeletableCases),
                         CaseName());

// The address sanitizer reserves terabytes of shadow memory at start, so a command built with
// it cannot start under a limit of the address space at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

// A run that finds no memory to go on with (here: an exchange file far bigger than the address
// space allowed) ends without a crash and without an answer: the input goes. In a folder where
// it cannot go, it holds the empty answer.
TEST(Memory, RunOutOfMemoryGivesNoAnswer) {
  if (UnderWine()) GTEST_SKIP() << "POSIX limits only";
  if (kAddressSanitized) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  const bool root = ::geteuid() == 0;
  const std::optional<uid_t> nobody = Nobody();
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
    if (readOnly && root && !nobody) continue;
    ScratchDir dir;
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path folder = dir.Path() / "host";
    fs::create_directory(folder);
    const fs::path exe = InstallCommand(folder);
    fs::permissions(exe, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path exchange = folder / "JWC_TEMP.TXT";
    // The selection's first lines, then a hole of a terabyte that takes no room on disk.
    WriteBytes(exchange, "hd\r\n0 0 10 0\r\n0 5 10 5\r\n");
    if (::truncate(exchange.c_str(), off_t{1} << 40) != 0) GTEST_SKIP() << "no sparse files";
    fs::permissions(exchange, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::others_read | fs::perms::others_write);
    if (readOnly) {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    const int exitCode =
        RunLimited(exe, RunLimits{readOnly && root ? nobody : std::nullopt, rlim_t{1} << 30});

    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(exitCode, 0);
    if (readOnly) {
      ASSERT_EQ(fs::file_size(exchange), 4u);
      EXPECT_EQ(ReadBytes(exchange), "hq\r\n");
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(exchange)));
    }
  }
}

// An exchange file that is there but cannot be read to its end gives no answer: the run does
// not happen, and the host, finding no file, leaves the drawing as it was. The name is removed
// where it stood for a file (a link: the link); a folder stays. The window position is kept.
struct UnreadableCase {
  const char* name;
  std::function<void(const fs::path& exchange)> make;
  bool stays;        // the name still stands for something after the run (not a regular file)
  bool posixOnly;    // what the case builds means something else under Wine
  bool needsLimits;  // permissions do not stop root from reading
};

const UnreadableCase kUnreadableCases[] = {
    {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false, true,
     false},
    {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false, true, false},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }, true, false, false},
    {"link_loop", [](const fs::path& p) { fs::create_symlink(p, p); }, false, true, false},
    {"no_permission",
     [](const fs::path& p) {
       fs::copy_file(kData / "points.in.txt", p);
       fs::permissions(p, fs::perms::none);
     },
     false, true, true},
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableExchange : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableExchange, NoAnswerAndPositionKept) {
  const UnreadableCase& c = GetParam();
  if (c.posixOnly && UnderWine()) GTEST_SKIP() << "POSIX files only";
  if (c.needsLimits && ::geteuid() == 0) GTEST_SKIP() << "root reads without permission";
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path exchange = dir.Path() / "JWC_TEMP.TXT";
  c.make(exchange);

  const CommandResult run = RunCommand(exe);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  std::error_code error;  // a link loop has no status
  EXPECT_FALSE(fs::is_regular_file(exchange, error));
  EXPECT_EQ(fs::exists(fs::symlink_status(exchange)), c.stays);
  EXPECT_EQ(ReadBytes(dir.Path() / "tomarigi.dat"), kDefaultPosition);
  std::set<std::string> expected = {"tomarigi", "tomarigi.dat"};
  if (c.stays) expected.insert("JWC_TEMP.TXT");
  EXPECT_EQ(FolderEntries(dir.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableExchange, testing::ValuesIn(kUnreadableCases),
                         CaseName());

// A pipe or a device in place of the position file reads as no position file; it is replaced
// by the position after the run, and the answer is the usual one.
TEST(PositionFile, PipeOrDeviceReadsAsMissing) {
  if (UnderWine()) GTEST_SKIP() << "POSIX files only";
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "device");
    ScratchDir dir;
    const fs::path exe = InstallCommand(dir.Path());
    const fs::path dat = dir.Path() / "tomarigi.dat";
    if (pipe) {
      ASSERT_EQ(::mkfifo(dat.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", dat);
    }
    fs::copy_file(kData / "records.in.txt", dir.Path() / "JWC_TEMP.TXT");

    const CommandResult run = RunCommand(exe);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dat)));
    EXPECT_EQ(ReadBytes(dat), kDefaultPosition);
    EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), ReadBytes(kData / "records.expected.txt"));
  }
}

// The position file's first lines are all that is read of it: one of a terabyte (a hole after
// the two lines) costs no more than any other, within an address space of a gigabyte.
TEST(PositionFile, HugeFileReadOnlyAtItsStart) {
  if (UnderWine()) GTEST_SKIP() << "POSIX limits only";
  if (kAddressSanitized) GTEST_SKIP() << "no address-space limit under the address sanitizer";
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path dat = dir.Path() / "tomarigi.dat";
  WriteBytes(dat, "120\r\n80\r\n");
  if (::truncate(dat.c_str(), off_t{1} << 40) != 0) GTEST_SKIP() << "no sparse files";
  fs::copy_file(kData / "records.in.txt", dir.Path() / "JWC_TEMP.TXT");

  EXPECT_EQ(RunLimited(exe, RunLimits{std::nullopt, rlim_t{1} << 30}), 0);

  ASSERT_LT(fs::file_size(dat), 100u);
  EXPECT_EQ(ReadBytes(dat),
            "\xEF\xBB\xBF"
            "120\r\n80\r\n");
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), ReadBytes(kData / "records.expected.txt"));
}

// The answer keeps the exchange file's permission bits: a private file stays private, a
// read-only one read-only (the answer still lands).
TEST(Answer, KeepsPermissionBits) {
  for (const fs::perms perms :
       {fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
    const bool readOnly = (perms & fs::perms::owner_write) == fs::perms::none;
    if (!readOnly && UnderWine()) continue;  // Windows keeps attributes, not permission bits
    SCOPED_TRACE(readOnly ? "read-only" : "private");
    ScratchDir dir;
    const fs::path exe = InstallCommand(dir.Path());
    const fs::path exchange = dir.Path() / "JWC_TEMP.TXT";
    fs::copy_file(kData / "points.in.txt", exchange);
    fs::permissions(exchange, perms);

    const CommandResult run = RunCommand(exe);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadBytes(exchange), ReadBytes(kData / "points.mode1.expected.txt"));
    EXPECT_EQ(fs::status(exchange).permissions(), perms);
  }
}

// Temporary answers that killed runs left behind go, whatever their number; the save is not
// stopped by them.
TEST(Answer, StaleTemporaryFilesRemoved) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  for (int pid = 2; pid < 202; ++pid) {
    WriteBytes(dir.Path() / (".tomarigi-" + std::to_string(pid) + "-0.tmp"), "stale answer");
  }
  WriteBytes(dir.Path() / ".tomarigi-00112233445566778899aabbccddeeff.tmp", "stale answer");
  fs::copy_file(kData / "records.in.txt", dir.Path() / "JWC_TEMP.TXT");

  const CommandResult run = RunCommand(exe);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.Path() / "JWC_TEMP.TXT"), ReadBytes(kData / "records.expected.txt"));
  EXPECT_EQ(FolderEntries(dir.Path()),
            (std::set<std::string>{"JWC_TEMP.TXT", "tomarigi", "tomarigi.dat"}));
}

// What a folder holds, folders within it too, with each file's bytes: walked a folder at a time
// (openat), so that paths of any length are seen.
void Snapshot(int folder, const std::string& prefix, std::map<std::string, std::string>& out) {
  const int own = ::dup(folder);
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) return;
  ::rewinddir(dir);  // the copy shares the folder's read position
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
      out[prefix + name + "/"] = "";
      Snapshot(inner, prefix + name + "/", out);
      ::close(inner);
      continue;
    }
    std::string bytes;
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK);
    char piece[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, piece, sizeof piece)) > 0;) bytes.append(piece, n);
    if (fd >= 0) ::close(fd);
    out[prefix + name] = bytes;
  }
  ::closedir(dir);
}

// Removes what folder holds, a folder at a time.
void EmptyFolder(int folder) {
  const int own = ::dup(folder);
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) return;
  ::rewinddir(dir);  // the copy shares the folder's read position
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner < 0) continue;
    EmptyFolder(inner);
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// Started from a folder whose path is longer than PATH_MAX, the command cannot name its own
// folder whole: it reads and writes nothing, neither there, nor in the working folder, nor in
// a parent that a path cut short would name.
TEST(CommandFolder, PathTooLongForANameTouchesNothing) {
  if (UnderWine()) GTEST_SKIP() << "POSIX paths only";
  ScratchDir dir;
  const fs::path work = dir.Path() / "work";
  fs::create_directory(work);
  fs::copy_file(kData / "points.in.txt", work / "JWC_TEMP.TXT");
  const std::string input = ReadBytes(kData / "points.in.txt");
  int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  const int top = ::dup(folder);
  const std::string step(200, 'd');
  for (std::size_t length = dir.Path().string().size(); length <= PATH_MAX + 400;
       length += step.size() + 1) {
    ASSERT_EQ(::mkdirat(folder, step.c_str(), 0700), 0);
    const int inner = ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(inner, 0);
    // Every folder on the way holds an exchange file a path cut short could name.
    const int exchange = ::openat(inner, "JWC_TEMP.TXT", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(exchange, 0);
    ASSERT_EQ(::write(exchange, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(exchange);
    ::close(folder);
    folder = inner;
  }
  const std::string program = ReadBytes(TOMARIGI_EXE);
  const int exe = ::openat(folder, "tomarigi", O_WRONLY | O_CREAT | O_EXCL, 0700);
  ASSERT_GE(exe, 0);
  ASSERT_EQ(::write(exe, program.data(), program.size()), static_cast<ssize_t>(program.size()));
  ::close(exe);
  std::map<std::string, std::string> before, after;
  Snapshot(top, "", before);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int run = ::openat(folder, "tomarigi", O_RDONLY);
    if (run < 0 || ::chdir(work.c_str()) != 0) ::_exit(120);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    char name[] = "tomarigi";
    char* argv[] = {name, nullptr};
    ::fexecve(run, argv, environ);
    ::_exit(121);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  Snapshot(top, "", after);
  EmptyFolder(top);
  ::close(folder);
  ::close(top);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    ASSERT_NE(now, after.end()) << name.size() << " bytes: " << name.substr(0, 60);
    EXPECT_EQ(now->second, bytes) << name.size() << " bytes: " << name.substr(0, 60);
  }
}

// A folder named in CP932 (日本, not valid UTF-8) is found under its own bytes.
TEST(CommandFolder, NameNotUtf8) {
  if (UnderWine()) GTEST_SKIP() << "POSIX file names only";
  ScratchDir dir;
  const fs::path folder = dir.Path() / std::string("\x93\xFA\x96\x7B");
  fs::create_directory(folder);
  const fs::path exe = InstallCommand(folder);
  fs::copy_file(kData / "points.in.txt", folder / "JWC_TEMP.TXT");

  const CommandResult run = RunCommand(exe, {"/3"});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(folder / "JWC_TEMP.TXT"), ReadBytes(kData / "points.mode3.expected.txt"));
  EXPECT_EQ(ReadBytes(folder / "tomarigi.dat"), kDefaultPosition);
  EXPECT_EQ(FolderEntries(folder),
            (std::set<std::string>{"JWC_TEMP.TXT", "tomarigi", "tomarigi.dat"}));
}

}  // namespace
}  // namespace tomarigi::test
