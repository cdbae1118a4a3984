// End-to-end runs of the built command on exchange and position files that are not what they
// should be: unreadable, not regular files, read-only or private, beside stale temporary
// files, in a folder whose name is not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
    {"link_loop", [](const fs::path& p) { fs::create_symlink(p, p); }, true, true, false},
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
