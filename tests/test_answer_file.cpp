// The output buffer and the saved answer: its encoding, its hand-on in chunks and its failures.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/jgdata.hpp"
#include "store/output_lines.hpp"
#include "support/sent_lines.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::Lines;
using test::Sent;
using test::U;

// ---- Output buffer ----------------------------------------------------------------------------

TEST(OutputBuffer, GrowsInBlocksOfThousandAndRestartsAfterStop) {
  TJGdata jg;
  EXPECT_EQ(jg.t_Mem.Length(), 0);
  for (int k = 0; k < 1000; ++k) jg.SendMem(u"0 0 1 0");
  EXPECT_EQ(jg.t_MemN, 1000);
  EXPECT_EQ(jg.t_Mem.Length(), 1000);
  jg.SendMem(u"#");
  EXPECT_EQ(jg.t_MemN, 1001);
  EXPECT_EQ(jg.t_Mem.Count(), 1001);
  EXPECT_EQ(jg.t_Mem.Length(), 2000);
  jg.StopJwwGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_Mem.Length(), 0);
  jg.SendMem(u"pl");
  EXPECT_EQ(jg.t_MemN, 1);
  EXPECT_EQ(jg.t_Mem.Length(), 1000);
  EXPECT_EQ(Sent(jg), Lines{"pl"});
}

// A numeric record given its text at once (as the writer does while the answer's thread is busy)
// is the very line of one kept as values and given its text later.
template <class... Values>
void AppendBoth(OutputLines& later, OutputLines& atOnce, std::string_view keyword,
                std::u16string_view tail, Values... values) {
  later.AppendReals(keyword, {values...}, tail);
  atOnce.AppendRealsText(keyword, {values...}, tail);
}

TEST(OutputBuffer, RecordTextMadeAtOnceIsTheTextMadeLater) {
  const double inf = std::numeric_limits<double>::infinity();
  OutputLines later, atOnce;
  AppendBoth(later, atOnce, "", u"", 1.5, -2.0, 0.0);
  AppendBoth(later, atOnce, "ci ", u" 1 0", 0.1 + 0.2, 1e20, -1e-7);
  AppendBoth(later, atOnce, "sl ", u"", std::nan(""), inf, -inf, -0.0);
  AppendBoth(later, atOnce, "", u"", 123456789012345678.0, 5e-324, 1.7976931348623157e308);
  AppendBoth(later, atOnce, "ch ", U(" \"日本語の文字"), 1.0, 2.0, 25.0, 0.0);
  AppendBoth(later, atOnce, "cs ", U(" \"絵😀文字"), -0.5);
  AppendBoth(later, atOnce, "pt ", u"\"x");
  ASSERT_EQ(later.Count(), atOnce.Count());
  for (int32_t i = 0; i < later.Count(); ++i) EXPECT_EQ(later.Utf8Line(i), atOnce.Utf8Line(i)) << i;
  EXPECT_EQ(later.Utf8Text(0, later.Count()), atOnce.Utf8Text(0, atOnce.Count()));
  EXPECT_EQ(later.NonAsciiLines(), atOnce.NonAsciiLines());
  EXPECT_EQ(atOnce.Utf8Line(1), "ci 0.3 1E20 -1E-7 1 0");
}

TEST(OutputBuffer, KeepsLinesExactly) {
  TJGdata jg;
  const std::u16string text = U("ch 0 0 1 0 \"  「日本」 \"x\" ");
  jg.SendMem(text);
  jg.SendMem(u"");
  ASSERT_EQ(jg.t_MemN, 2);
  EXPECT_EQ(jg.t_Mem.Line(0), text);
  EXPECT_EQ(jg.t_Mem.Line(1), u"");
}

// ---- Saving -----------------------------------------------------------------------------------

class Save : public testing::Test {
 protected:
  std::u16string Target() const { return (dir_.Path() / "JWC_TEMP.TXT").u16string(); }
  std::string Saved() const { return test::ReadBytes(dir_.Path() / "JWC_TEMP.TXT"); }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  test::ScratchDir dir_;
  TJGdata jg_;
};

TEST_F(Save, EmptyBufferIsHq) {
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "hq\r\n");
}

TEST_F(Save, EmptyBufferWithMarkIsHq) {
  jg_.MojiCode = true;
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "\xEF\xBB\xBFhq\r\n");
}

TEST_F(Save, Utf8WithMark) {
  jg_.MojiCode = true;
  jg_.SendMem(u"hd");
  jg_.SendMem(U("ch 0 0 1 0 \"日本語 ①"));
  jg_.SendMem(u"");
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "\xEF\xBB\xBFhd\r\nch 0 0 1 0 \"日本語 ①\r\n\r\n");
}

TEST_F(Save, AnsiCodePageWithoutMark) {
  jg_.SendMem(u"hd");
  jg_.SendMem(U("ch 0 0 1 0 \"日本語"));
  jg_.SendMem(U("cn\"$ＭＳ"));
  jg_.SendMem(u"0 0 1 1");
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(),
            "hd\r\nch 0 0 1 0 \"\x93\xFA\x96\x7B\x8C\xEA\r\n"
            "cn\"$\x82\x6C\x82\x72\r\n0 0 1 1\r\n");
  jg_.t_MemN = 2;  // a count below the buffer's ends the answer within the converted lines
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "hd\r\nch 0 0 1 0 \"\x93\xFA\x96\x7B\x8C\xEA\r\n");
}

TEST_F(Save, SavingTwiceWritesTheSameLines) {
  jg_.SendMem(u"hd");
  jg_.SendMem(u"0 0 1 0");
  ASSERT_TRUE(jg_.SaveTempFile(Target()));
  const std::string first = Saved();
  ASSERT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), first);
  EXPECT_EQ(first, "hd\r\n0 0 1 0\r\n");
  EXPECT_EQ(jg_.t_MemN, 2);
}

TEST_F(Save, BigAnswerCrossesChunks) {
  std::string expected;
  for (int k = 0; k < 300000; ++k) {
    const std::string line = std::to_string(k) + " 0 1 " + (k % 7 == 0 ? "日" : "0");
    jg_.SendMem(U(line));
    expected += line + "\r\n";
  }
  jg_.MojiCode = true;
  ASSERT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "\xEF\xBB\xBF" + expected);
}

// A begun answer takes the lines as the buffer fills; the file is the same as from one save,
// with the mark once, or in the code page with the non-ASCII lines converted.
TEST_F(Save, BegunAnswerGetsEveryLine) {
  for (const bool utf8 : {true, false}) {
    TJGdata jg;
    jg.MojiCode = utf8;
    jg.BeginAnswer(Target());
    std::string expected = utf8 ? "\xEF\xBB\xBF" : "";
    for (int k = 0; k < 400000; ++k) {  // well over the few megabytes the buffer holds
      const std::string line = std::to_string(k) + " 0 1 " + (k % 7 == 0 ? "日" : "0");
      jg.SendMem(U(line));
      expected += (utf8 || k % 7 != 0 ? line : std::to_string(k) + " 0 1 \x93\xFA") + "\r\n";
    }
    jg.SendReals("ci ", {1.5, 2, 3});
    expected += "ci 1.5 2 3\r\n";
    ASSERT_GT(jg.t_Mem.FirstHeld(), 0) << "lines were handed on";
    EXPECT_EQ(jg.t_Mem.Count(), 400001);
    ASSERT_TRUE(jg.SaveTempFile(Target()));
    EXPECT_TRUE(Saved() == expected) << (utf8 ? "UTF-8" : "code page");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"JWC_TEMP.TXT"});
  }
}

// A stop drops what was handed on too; a save to another name than the begun one cannot hold
// the lines handed on, so it fails and leaves nothing.
TEST_F(Save, BegunAnswerStopsAndMismatches) {
  const auto fill = [](TJGdata& jg) {
    for (int k = 0; k < 400000; ++k) jg.SendAscii(std::to_string(k) + " 0 1 0");
  };
  {
    TJGdata jg;
    jg.BeginAnswer(Target());
    fill(jg);
    ASSERT_GT(jg.t_Mem.FirstHeld(), 0);
    jg.StopJwwGaibu();
    EXPECT_EQ(jg.t_Mem.Count(), 0);
    ASSERT_TRUE(jg.SaveTempFile(Target()));
    EXPECT_EQ(Saved(), "hq\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"JWC_TEMP.TXT"});
  }
  {
    TJGdata jg;
    jg.OpenTempFile(Target());  // the answer above, read as this run's input
    jg.BeginAnswer((dir_.Path() / "OTHER.TXT").u16string());
    fill(jg);
    EXPECT_FALSE(jg.SaveTempFile(Target()));
    EXPECT_TRUE(FolderEntries().empty());
  }
}

// Without a mark an all-ASCII answer goes out as it is held; a stop forgets an earlier
// non-ASCII line, and a count below the buffer's saves only the lines it counts.
TEST_F(Save, AsciiAnswerInCodePage) {
  jg_.SendMem(U("ch 0 0 1 0 \"日本語"));
  jg_.StopJwwGaibu();
  std::string expected;
  for (int k = 0; k < 300000; ++k) {
    const std::string line = std::to_string(k) + " 0 1 0";
    jg_.SendAscii(line);
    expected += line + "\r\n";
  }
  ASSERT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_TRUE(Saved() == expected);
  jg_.t_MemN = 2;
  ASSERT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "0 0 1 0\r\n1 0 1 0\r\n");
}

TEST_F(Save, ExistingTargetIsReplaced) {
  test::WriteBytes(dir_.Path() / "JWC_TEMP.TXT", "hd\r\nold old old old old\r\n");
  jg_.SendMem(u"hd");
  EXPECT_TRUE(jg_.SaveTempFile(Target()));
  EXPECT_EQ(Saved(), "hd\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(Save, MissingFolderLeavesNoFile) {
  const auto missing = dir_.Path() / "missing";
  jg_.SendMem(u"hd");
  EXPECT_FALSE(jg_.SaveTempFile((missing / "JWC_TEMP.TXT").u16string()));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_EQ(jg_.t_MemN, 1);  // the buffer is left as it was
}

// ---- The answer's second thread ---------------------------------------------------------------

// Every kind of record the writer sends, numbers of every form (short, fifteen digits, big,
// small, negative), and a text that is not ASCII on every other line, so that whichever line
// ends a handed-on block, one beside it needs the code page. Some texts hold characters the
// code page lacks.
void SendMixture(TJGdata& jg, int pairs) {
  const std::u16string texts[] = {U("日本語の文字"), U("①②③ ｱｲｳ"), U("表\\示 \"x\""), U("絵😀文字"),
                                  U("〜－∥ ¥")};
  for (int k = 0; k < pairs; ++k) {
    const double a = k * 0.1;
    const double b = 1.0 / (k + 3);  // fifteen significant digits
    switch (k % 8) {
      case 0: jg.S_Line(a, b, a + 1e20, -b); break;
      case 1: jg.S_Circle(-a, b * 1e-7, 1.5 + b); break;
      case 2: jg.S_Arc(a, b, 2, 10 + a, 350.25, 0.5 + b, 12.5); break;
      case 3: jg.S_Mark(a, -b, 2, 45, k % 5); break;
      case 4: jg.S_Solid4(0, 0, a + 1, 0, a + 1, b + 1, 0, 1 + b); break;
      case 5: jg.S_SolidC(a, b, 3, 1, 0, 0, 180, 7); break;
      case 6: jg.S_Col(k % 9 + 1, 0); break;
      default: jg.S_Ten(a, b); break;
    }
    const std::u16string& text = texts[static_cast<std::size_t>(k) % std::size(texts)];
    if (k % 3 == 0) {
      jg.S_Text(k % 10, a, b, 2.5, 0, text);
    } else if (k % 3 == 1) {
      jg.S_Dim(0, 0, a + 1, 0, a, b, 1, 0, text);  // three lines, the text in the last
    } else {
      jg.SendMem(U("cn\"$") + text);
    }
  }
}

constexpr int kMixturePairs = 160000;
// Over three blocks' worth of lines go on to the file, so some blocks are handed on while the
// thread still writes the one before.
constexpr std::size_t kSeveralBlocks = std::size_t{12} << 20;

// The bytes an answer holds when the whole of it is held and saved at once.
std::string HeldAnswer(const std::filesystem::path& folder, bool utf8) {
  TJGdata jg;
  jg.MojiCode = utf8;
  SendMixture(jg, kMixturePairs);
  EXPECT_EQ(jg.t_Mem.FirstHeld(), 0);
  const std::filesystem::path file = folder / "HELD.TXT";
  EXPECT_TRUE(jg.SaveTempFile(file.u16string()));
  std::string bytes = test::ReadBytes(file);
  EXPECT_GT(bytes.size(), kSeveralBlocks);
  std::filesystem::remove(file);
  return bytes;
}

struct HandOnCase {
  std::string name;
  bool utf8;
  friend void PrintTo(const HandOnCase& c, std::ostream* os) { *os << c.name; }
};

class HandOn : public testing::TestWithParam<HandOnCase> {
 protected:
  test::ScratchDir dir_;
};

// The held answer read line by line is the saved one: the numbers get the same text whether
// they are read back or written.
TEST(OutputBuffer, HeldLinesReadAsSaved) {
  test::ScratchDir dir;
  TJGdata jg;
  jg.MojiCode = true;
  SendMixture(jg, 2000);
  std::string lines = "\xEF\xBB\xBF";
  for (const std::string& line : Sent(jg)) lines += line + "\r\n";
  const std::filesystem::path file = dir.Path() / "JWC_TEMP.TXT";
  ASSERT_TRUE(jg.SaveTempFile(file.u16string()));
  EXPECT_TRUE(test::ReadBytes(file) == lines);
}

// Handed on block by block on the second thread, the answer is the one saved at once.
TEST_P(HandOn, SameBytesAsOneSave) {
  const std::string held = HeldAnswer(dir_.Path(), GetParam().utf8);
  TJGdata jg;
  jg.MojiCode = GetParam().utf8;
  const std::filesystem::path file = dir_.Path() / "JWC_TEMP.TXT";
  jg.BeginAnswer(file.u16string());
  SendMixture(jg, kMixturePairs);
  EXPECT_GT(jg.t_Mem.FirstHeld(), 0) << "lines were handed on";
  ASSERT_TRUE(jg.SaveTempFile(file.u16string()));
  EXPECT_TRUE(test::ReadBytes(file) == held);
  EXPECT_EQ(held.compare(0, 3, "\xEF\xBB\xBF") == 0, GetParam().utf8);
}

// The second thread stopped for a few random milliseconds before each block and each write:
// the two threads meet at other moments on every run, and the writer formats a different
// share of the numbers itself, but the bytes stay the same.
std::atomic<unsigned> pauseSeed{0};
void RandomPause() {
  thread_local std::minstd_rand random(pauseSeed.load());
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
}

TEST_P(HandOn, BytesDoNotDependOnTiming) {
  const std::string held = HeldAnswer(dir_.Path(), GetParam().utf8);
  for (const unsigned seed : {1u, 2u, 3u}) {
    pauseSeed.store(seed);
    TJGdata jg;
    jg.answerOptions.pauseForTests = RandomPause;
    jg.MojiCode = GetParam().utf8;
    const std::filesystem::path file = dir_.Path() / "JWC_TEMP.TXT";
    jg.BeginAnswer(file.u16string());
    SendMixture(jg, kMixturePairs);
    ASSERT_GT(jg.t_Mem.FirstHeld(), 0);
    ASSERT_TRUE(jg.SaveTempFile(file.u16string()));
    EXPECT_TRUE(test::ReadBytes(file) == held) << "seed " << seed;
  }
}

// A stop while the thread still writes a block waits for it, then drops everything handed on.
TEST_P(HandOn, StopWhileTheThreadWrites) {
  pauseSeed.store(4);
  TJGdata jg;
  jg.answerOptions.pauseForTests = RandomPause;
  jg.MojiCode = GetParam().utf8;
  const std::filesystem::path file = dir_.Path() / "JWC_TEMP.TXT";
  jg.BeginAnswer(file.u16string());
  SendMixture(jg, kMixturePairs);
  ASSERT_GT(jg.t_Mem.FirstHeld(), 0);
  jg.StopJwwGaibu();
  jg.S_Ten(1, 2);
  ASSERT_TRUE(jg.SaveTempFile(file.u16string()));
  EXPECT_EQ(test::ReadBytes(file),
            std::string(GetParam().utf8 ? "\xEF\xBB\xBF" : "") + "pt 1 2\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Every sink gets the same bytes from the threaded writer: memory, handed on block by block, as
// the file saved at once.
TEST_P(HandOn, MemorySinkGetsTheFileBytes) {
  const std::string held = HeldAnswer(dir_.Path(), GetParam().utf8);
  TJGdata jg;
  jg.MojiCode = GetParam().utf8;
  MemorySink sink;
  jg.BeginAnswer(sink);
  SendMixture(jg, kMixturePairs);
  EXPECT_GT(jg.t_Mem.FirstHeld(), 0) << "lines were handed on";
  ASSERT_TRUE(jg.SaveAnswer(sink));
  EXPECT_TRUE(sink.Committed());
  EXPECT_TRUE(sink.Bytes() == held);
}

// A sink that cannot take back what it was given (standard output) is handed nothing before the
// save: an answer stopped and begun again gives it only what follows the stop.
class OnceOnlySink : public MemorySink {
 public:
  bool Open() override {
    ++opened;
    return MemorySink::Open();
  }
  bool CanStartAgain() const override { return false; }
  int opened = 0;
};

TEST_P(HandOn, SinkThatCannotStartAgainGetsTheWholeAnswerAtTheSave) {
  const std::string held = HeldAnswer(dir_.Path(), GetParam().utf8);
  const std::string mark = GetParam().utf8 ? "\xEF\xBB\xBF" : "";
  {
    TJGdata jg;
    jg.MojiCode = GetParam().utf8;
    OnceOnlySink sink;
    jg.BeginAnswer(sink);
    SendMixture(jg, kMixturePairs);
    EXPECT_EQ(jg.t_Mem.FirstHeld(), 0) << "nothing was handed on";
    EXPECT_TRUE(sink.Bytes().empty());
    ASSERT_TRUE(jg.SaveAnswer(sink));
    EXPECT_EQ(sink.opened, 1);
    EXPECT_TRUE(sink.Bytes() == held);
  }
  TJGdata jg;
  jg.MojiCode = GetParam().utf8;
  OnceOnlySink sink;
  jg.BeginAnswer(sink);
  SendMixture(jg, kMixturePairs);
  jg.StopJwwGaibu();
  jg.S_Ten(1, 2);
  ASSERT_TRUE(jg.SaveAnswer(sink));
  EXPECT_EQ(sink.Bytes(), mark + "pt 1 2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Encodings, HandOn,
                         testing::Values(HandOnCase{"utf8", true}, HandOnCase{"code_page", false}),
                         test::CaseName());

#ifndef _WIN32
// A write that fails half-way (here: the file size limit) leaves no temporary file, and removes
// the exchange file this run read, whose old content the host would otherwise apply; a file
// that another run has put in its place since stays.
TEST_F(Save, FailedWriteRemovesOnlyTheFileThisRunRead) {
  struct Case {
    const char* name;
    bool replacedSince;
  };
  for (const Case c : {Case{"file_read_is_removed", false}, Case{"newer_file_stays", true}}) {
    SCOPED_TRACE(c.name);
    const std::u16string target = Target();
    test::WriteBytes(dir_.Path() / "JWC_TEMP.TXT", "hd\r\n0 0 1 0\r\n");
    TJGdata jg;
    jg.OpenTempFile(target);
    ASSERT_EQ(jg.EntLineN, 1);
    if (c.replacedSince) {
      test::WriteBytes(dir_.Path() / "other", "hd\r\n");
      std::filesystem::rename(dir_.Path() / "other", dir_.Path() / "JWC_TEMP.TXT");
    }
    for (int k = 0; k < 200000; ++k) jg.SendMem(u"0 0 100 100");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit limit = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, SIG_IGN);
      _exit(jg.SaveTempFile(target) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    if (c.replacedSince) {
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{"JWC_TEMP.TXT"});
      EXPECT_EQ(Saved(), "hd\r\n");
    } else {
      EXPECT_TRUE(FolderEntries().empty());
    }
  }
}

// A write that fails on the answer's second thread (the file size limit again, reached by the
// first block handed on) fails the save as a whole: no answer, no temporary file, and the
// exchange file this run read is gone.
TEST_F(Save, FailedWriteOnTheSecondThreadFailsTheSave) {
  const std::u16string target = Target();
  test::WriteBytes(dir_.Path() / "JWC_TEMP.TXT", "hd\r\n0 0 1 0\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    TJGdata jg;
    jg.OpenTempFile(target);
    jg.BeginAnswer(target);
    SendMixture(jg, kMixturePairs);
    const bool handedOn = jg.t_Mem.FirstHeld() > 0;
    _exit(!handedOn ? 2 : jg.SaveTempFile(target) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success; 2: nothing was handed on";
  EXPECT_TRUE(FolderEntries().empty());
}
#endif

}  // namespace
}  // namespace tomarigi
