// The POSIX platform layer: replacing writes, file queries, the process and the stop signals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "support/test_support.hpp"

namespace tomarigi::platform {
namespace {

namespace fs = std::filesystem;
using test::U;

std::u16string PathOf(const fs::path& path) { return U(path.string()); }

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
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

TEST(FileQueries, IsExistingFile) {
  test::ScratchDir dir;
  const fs::path file = dir.Path() / "f.txt";
  test::WriteBytes(file, "x");
  fs::create_directory(dir.Path() / "folder");
  fs::create_symlink(file, dir.Path() / "to-file");
  fs::create_symlink(dir.Path() / "folder", dir.Path() / "to-folder");
  fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"f.txt", true},     {"folder", false},     {"missing", false},
      {"to-file", true},   {"to-folder", false},  {"dangling", false},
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
      {"bytes", std::string("\xEF\xBB\xBF" "a\0\x1A\r\n", 8)},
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
