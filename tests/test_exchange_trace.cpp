// The host-facing command's opt-in trace: copies of the exchange file as the host wrote it and
// of the answer, numbered by run, only the last runs kept, and never a change to the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kInput = fs::path(TOMARIGI_TEST_DATA) / "engine" / "worked.in.txt";
const fs::path kAnswer = fs::path(TOMARIGI_TEST_DATA) / "engine" / "worked.1.expected.txt";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the command once on the worked example in dir; returns the answer.
std::string RunOnce(const ScratchDir& dir, const fs::path& exe) {
  fs::copy_file(kInput, dir.Path() / "JWC_TEMP.TXT", fs::copy_options::overwrite_existing);
  const CommandResult result = RunCommand(exe);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return ReadBytes(dir.Path() / "JWC_TEMP.TXT");
}

TEST(ExchangeTrace, WithoutTheFolderNothingIsKept) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  EXPECT_EQ(RunOnce(dir, exe), ReadBytes(kAnswer));
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{"JWC_TEMP.TXT", "tomarigi", "tomarigi.dat"}));
}

TEST(ExchangeTrace, KeepsTheExchangeAndTheAnswerOfTheLastTwentyRuns) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path trace = dir.Path() / "tomarigi-trace";
  fs::create_directory(trace);
  EXPECT_EQ(RunOnce(dir, exe), ReadBytes(kAnswer));
  EXPECT_EQ(Names(trace),
            (std::vector<std::string>{"0001-args.txt", "0001-in.txt", "0001-out.txt"}));
  EXPECT_EQ(ReadBytes(trace / "0001-args.txt"), "\r\n");  // started without an argument
  EXPECT_EQ(ReadBytes(trace / "0001-in.txt"), ReadBytes(kInput));
  EXPECT_EQ(ReadBytes(trace / "0001-out.txt"), ReadBytes(kAnswer));

  // Runs 2 to 20 as earlier runs left them, and a file of someone else's.
  for (int run = 2; run <= 20; ++run) {
    const std::string stem = (run < 10 ? "000" : "00") + std::to_string(run);
    WriteBytes(trace / (stem + "-in.txt"), "in " + stem);
    WriteBytes(trace / (stem + "-out.txt"), "out " + stem);
  }
  WriteBytes(trace / "notes.txt", "kept");
  EXPECT_EQ(RunOnce(dir, exe), ReadBytes(kAnswer));
  const std::vector<std::string> names = Names(trace);
  EXPECT_EQ(names.size(), 42u);  // runs 2 to 21, their files, and the notes
  EXPECT_EQ(names.front(), "0002-in.txt");
  EXPECT_FALSE(fs::exists(trace / "0001-args.txt"));
  EXPECT_EQ(ReadBytes(trace / "0021-in.txt"), ReadBytes(kInput));
  EXPECT_EQ(ReadBytes(trace / "0021-out.txt"), ReadBytes(kAnswer));
  EXPECT_EQ(ReadBytes(trace / "notes.txt"), "kept");
}

// The host's argument goes beside the exchange file, so that the run can be replayed in its mode.
TEST(ExchangeTrace, KeepsTheArgumentAndTheCompanionReplaysTheRunInItsMode) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path trace = dir.Path() / "tomarigi-trace";
  fs::create_directory(trace);
  fs::copy_file(kInput, dir.Path() / "JWC_TEMP.TXT");
  const CommandResult result = RunCommand(exe, {"/2"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadBytes(trace / "0001-args.txt"), "/2\r\n");
  const std::string args = ReadBytes(trace / "0001-args.txt");
  const CommandResult replay = RunCommand(
      TOMARIGI_CLI_EXE,
      {"run", "--mode", args.substr(0, args.find('\r')), (trace / "0001-in.txt").string()});
  EXPECT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_EQ(replay.output, ReadBytes(trace / "0001-out.txt"));
}

// Numbers go from 0001 to 9999 and round again; the runs kept are the last by time, whatever
// their numbers, and a run takes the number after the newest one's.
TEST(ExchangeTrace, NumbersWrapAfter9999AndTheNewestRunsAreKept) {
  struct Case {
    const char* name;
    std::vector<int> runs;  // oldest first
    std::string next;
    std::vector<int> gone;
  };
  std::vector<int> wrapped;
  for (int run = 9985; run <= 9999; ++run) wrapped.push_back(run);
  for (int run = 1; run <= 7; ++run) wrapped.push_back(run);
  std::vector<int> atTheEnd = {1};  // a run of the round before, older than all others
  for (int run = 9990; run <= 9999; ++run) atTheEnd.push_back(run);
  const Case cases[] = {
      {"after_the_wrap", wrapped, "0008", {9985, 9986, 9987}},
      {"at_9999", atTheEnd, "0001", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path exe = InstallCommand(dir.Path());
    const fs::path trace = dir.Path() / "tomarigi-trace";
    fs::create_directory(trace);
    const auto now = fs::file_time_type::clock::now();
    auto stemOf = [](int run) {
      std::string stem = std::to_string(run);
      return std::string(4 - stem.size(), '0') + stem;
    };
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
      const std::string stem = stemOf(c.runs[k]);
      const auto time = now - std::chrono::minutes(c.runs.size() - k);
      for (const char* suffix : {"-in.txt", "-out.txt"}) {
        WriteBytes(trace / (stem + suffix), "run " + stem);
        fs::last_write_time(trace / (stem + suffix), time);
      }
    }

    EXPECT_EQ(RunOnce(dir, exe), ReadBytes(kAnswer));

    EXPECT_EQ(ReadBytes(trace / (c.next + "-in.txt")), ReadBytes(kInput));
    EXPECT_EQ(ReadBytes(trace / (c.next + "-out.txt")), ReadBytes(kAnswer));
    for (const int run : c.gone) EXPECT_FALSE(fs::exists(trace / (stemOf(run) + "-in.txt"))) << run;
    const std::size_t runsLeft =
        std::min<std::size_t>(20, c.runs.size() + (c.next == "0001" ? 0 : 1));
    EXPECT_EQ(Names(trace).size(), 2 * runsLeft + 1);  // and the new run's argument
  }
}

TEST(ExchangeTrace, AFailedCopyChangesNothingOfTheRun) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path trace = dir.Path() / "tomarigi-trace";
  fs::create_directory(trace);
  // Folders where the copies of run 1 would go: neither copy can be made.
  fs::create_directory(trace / "0001-in.txt");
  fs::create_directory(trace / "0001-out.txt");
  EXPECT_EQ(RunOnce(dir, exe), ReadBytes(kAnswer));
  EXPECT_TRUE(fs::is_directory(trace / "0001-in.txt"));
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"JWC_TEMP.TXT", "tomarigi",
                                                         "tomarigi-trace", "tomarigi.dat"}));
}

}  // namespace
}  // namespace tomarigi::test
