// An entity read from a line that the writer would write the same way goes back to the host as
// that line, copied from the exchange file instead of formatted anew: which lines qualify, and
// that the answer is byte for byte the formatted one, also when the file cannot be read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "geom/numbers.hpp"
#include "platform/null_window.hpp"
#include "platform/platform.hpp"
#include "platform/text_codec.hpp"
#include "store/jgdata.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

struct OwnLineCase {
  const char* lines;  // the last line adds the entity looked at, if any
  bool own;
};

TEST(OwnLines, OnlyLinesWrittenTheSameWay) {
  const std::vector<OwnLineCase> cases = {
      {"0 0 10 5", true},
      {"-1.5 0.25 1000 0.001", true},
      {"0 0 123456789.012345 5", true},
      {"0 0 10 5.50", false},                        // a trailing zero
      {"0 0 +10 5", false},                          // a plus sign
      {"0 0 010 5", false},                          // a leading zero
      {"0 0  10 5", false},                          // two blanks
      {"0\t0 10 5", false},                          // a tab
      {" 0 0 10 5", false},                          // a leading blank
      {"0 0 1e1 5", false},                          // an exponent
      {"0 0 10 5.0000000000000001", false},          // seventeen digits
      {"0 0 10 0.00001", false},                     // written with an exponent
      {"pl\r\n0 0 10 5", true},                      // in a polyline
      {"msg\r\n0 0 10 5\r\ncs 1 2 1 0 \"x", false},  // a dimension: three lines
      {"ci 1 2 3", true},
      {"ci 1 2 3.0", false},
      {"ci 1 2 3 0 90 1 0", true},
      {"ci 1 2 3 0 90 0.5 30", true},
      {"ci 1 2 3 0 90 1 0 7", false},  // a word past the arc's last
      {"pt 1 2", true},
      {"pt 1 2 1 0 3", false},  // a mark
      {"sl 0 0 1 1", true},
      {"sl 0 0 1 0 1 1", true},
      {"sl 0 0 0 0 1 1", false},  // coinciding corners: read as two corners
      {"sl 0 0 1 0 1 1 0 1", true},
      {"sl 0 0 1 0 1 1 0 1 9", false},
      // Four corners as read, though the writer takes two as one: noted, yet written as three.
      {"sl 1000 0 1000.00000000001 0 1001 1 1000 1", true},
      {"sc 0 0 1 1 0 0 360 0", false},
      {"ch 0 0 1 0 \"text", false},
      {"ci 1 2 3 \"", false},
      // Blanks about the 64th byte, where the words are cut a block of 64 bytes at a time.
      {"sl 123456.789012345 223456.789012345 323456.789012345 1234.5678 1.25 2.5 3 4", true},
      {"sl 123456.789012345 223456.789012345 323456.789012345 1234.56789 1.25 2.5 3 4", true},
      {"sl 123456.789012345 223456.789012345 323456.789012345 1234.5678  1.25 2.5 3 4", false},
  };
  ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  for (const OwnLineCase& c : cases) {
    WriteBytes(path, std::string("lc3\r\n") + c.lines + "\r\n");
    TJGdata jg;
    ASSERT_TRUE(jg.OpenTempFile(U(path.string())));
    const bool own = jg.EntN > 0 && jg.HasOwnLine(jg.EntN - 1);
    EXPECT_EQ(own, c.own) << c.lines;
  }
}

// A store read from memory has no file to read lines back from.
TEST(OwnLines, NoneWithoutAFile) {
  TJGdata jg;
  platform::TextLineReader lines(std::string("0 0 10 5\r\nci 1 2 3\r\n"));
  ASSERT_TRUE(jg.ReadTempLines(lines, 0));
  ASSERT_EQ(jg.EntN, 2);
  EXPECT_FALSE(jg.HasOwnLine(0));
  EXPECT_FALSE(jg.HasOwnLine(1));
}

// ---- Whole runs ------------------------------------------------------------------------------

std::string Number(std::mt19937_64& rng, double low, double high) {
  static const char* const kOdd[] = {"12.50",
                                     "+3",
                                     "-0",
                                     "1e1",
                                     "007",
                                     "0.00001",
                                     ".5",
                                     "5.",
                                     "123456789012345678",
                                     "3.14159265358979312"};
  const uint64_t kind = rng() % 20;
  if (kind == 0) return kOdd[rng() % std::size(kOdd)];
  double value = low + (high - low) * static_cast<double>(rng() % 1000000) / 1e6;
  if (kind < 15) value = static_cast<double>(static_cast<int64_t>(value * 100)) / 100;
  char text[kFloatTextRoom];
  return std::string(text, FormatFloatAscii(value, text));
}

std::string Separator(std::mt19937_64& rng) {
  const uint64_t kind = rng() % 40;
  return kind == 0 ? "  " : (kind == 1 ? "\t" : " ");
}

// Entities are small and spread over a wide area, so that a picked one meets few others.
std::string Numbers(std::mt19937_64& rng, int n, double low, double high) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    if (k > 0) out += Separator(rng);
    out += Number(rng, low, high);
  }
  return out;
}

// A selection of about `lines` lines: every kind the writer takes over and some it does not,
// attribute records between them, numbers mostly as the writer writes them, and indicated points
// on the area, so that entities are replaced by pieces.
std::string RandomSelection(uint64_t seed, int lines, bool utf8) {
  std::mt19937_64 rng(seed);
  std::string out = utf8 ? "\xEF\xBB\xBF" : "";
  const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line("lc2");
  line("lt1");
  for (int k = 1; k <= 20; ++k) line("hp" + std::to_string(k) + " " + Numbers(rng, 2, 0, 3030));
  const std::string text = utf8 ? "\xE4\xBC\x9A\xE8\xAD\xB0" : "\x89\xEF\x8B\x63";  // a meeting
  double at = 0;
  // Coordinates near the current place, which moves on now and then.
  const auto near = [&rng, &at](int n) { return Numbers(rng, n, at, at + 30); };
  while (out.size() < static_cast<std::size_t>(lines) * 30) {
    if (rng() % 8 == 0) at = static_cast<double>(rng() % 3000);
    switch (rng() % 17) {
      case 0: line("lc" + std::to_string(rng() % 9 + 1)); break;
      case 1: line("lt" + std::to_string(rng() % 9 + 1)); break;
      case 2: line("ly" + std::string(1, "0123456789ABCDEF"[rng() % 16])); break;
      case 3: line("ci " + near(2) + Separator(rng) + Number(rng, 1, 20)); break;
      case 4:
        line("ci " + near(2) + " " + Number(rng, 1, 20) + " " + Numbers(rng, 2, 0, 360) + " " +
             (rng() % 2 == 0 ? "1 0" : "0.5 30"));
        break;
      case 5: line(rng() % 4 == 0 ? "pt " + near(2) + " 1 0 3" : "pt " + near(2)); break;
      case 6: line("sl " + near(2 * static_cast<int>(rng() % 3 + 2))); break;
      case 7: line("sl 1 1 1 1 " + near(4)); break;
      case 8:
        line("pl");
        for (int k = 0; k < 3; ++k) line(near(4));
        line("#");
        break;
      case 9:
        line("msg");
        line(near(4));
        line("cs " + near(2) + " 1 0 \"" + Number(rng, 0, 100));
        break;
      case 10: line("ch " + near(2) + " 1 0 \"" + text); break;
      case 13: line("ch " + near(2) + " 1 0 \"" + std::string(rng() % 400, 'w')); break;
      case 11: line("z1"); break;
      case 12: line("sl 1000 0 1000.00000000001 0 " + near(4)); break;
      default: line(near(4)); break;
    }
  }
  return out;
}

struct Answer {
  std::string bytes;
  int32_t ownLines = 0;
};

// One run of the command on the selection, as the host starts it; readBack limits what may be
// read from the exchange file once it has been read in.
// edit, when given, changes the exchange file once it has been read in.
Answer RunCommand(const std::string& selection, std::optional<std::uint64_t> readBack,
                  const std::function<void(const std::filesystem::path&)>& edit = nullptr) {
  ScratchDir dir;
  const auto path = dir.Path() / "JWC_TEMP.TXT";
  WriteBytes(path, selection);
  // Written some time ago, as the host wrote it before it started the command: an edit now
  // gives the file another modification time, however coarse the file system's clock.
  std::filesystem::last_write_time(path,
                                   std::filesystem::last_write_time(path) - std::chrono::hours(2));
  platform::ReadFault fault;  // outlives the form, whose store reads through it
  platform::NullWindow window;
  TForm1 form(window);
  form.ExeFolder = U(dir.Path().string() + "/");
  form.JG = std::make_unique<TJGdata>();
  ReadOptions reading;
  reading.readFault = &fault;
  EXPECT_TRUE(form.JG->OpenTempFile(form.ExeFolder + u"JWC_TEMP.TXT", reading));
  form.JG->S_Init();
  Answer answer;
  for (int32_t pos = 0; pos < form.JG->EntN; ++pos) answer.ownLines += form.JG->HasOwnLine(pos);
  if (edit) edit(path);
  fault.bytesLeft = readBack;
  form.RunGaibuProc();
  answer.bytes = ReadBytes(path);
  return answer;
}

struct RunCase {
  const char* name;
  uint64_t seed;
  bool utf8;
};

class OwnLineRuns : public ::testing::TestWithParam<RunCase> {};

// Lines copied, lines formatted because nothing can be read back, and both in one answer (the
// read-back fails after its first window): the same bytes each time.
TEST_P(OwnLineRuns, AnswerIsTheFormattedOne) {
  const RunCase& c = GetParam();
  const std::string selection = RandomSelection(c.seed, 40000, c.utf8);
  const Answer copied = RunCommand(selection, std::nullopt);
  const Answer formatted = RunCommand(selection, 0);
  // Read-back goes a window of 256 KB at a time: it fails within the second window.
  ASSERT_GT(selection.size(), std::size_t{1} << 20);
  const Answer both = RunCommand(selection, (std::size_t{1} << 18) + (std::size_t{1} << 16));
  EXPECT_GT(copied.ownLines, 8000);
  EXPECT_NE(copied.bytes.find("hd\r\n"), std::string::npos);
  EXPECT_EQ(copied.bytes, formatted.bytes);
  EXPECT_EQ(both.bytes, formatted.bytes);
}

// An exchange file written to after it was read (here every '3' becomes 'X' in place, as
// another program or a sync tool may do) gives the answer of what was read: not one line of the
// edited file is copied into it.
TEST_P(OwnLineRuns, InputEditedAfterReadingIsNotCopied) {
  const RunCase& c = GetParam();
  const std::string selection = RandomSelection(c.seed, 40000, c.utf8);
  ASSERT_EQ(selection.find('X'), std::string::npos);
  const Answer formatted = RunCommand(selection, 0);
  const Answer edited = RunCommand(selection, std::nullopt, [](const std::filesystem::path& path) {
    std::string bytes = ReadBytes(path);
    std::replace(bytes.begin(), bytes.end(), '3', 'X');
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  });
  EXPECT_GT(edited.ownLines, 8000);
  EXPECT_EQ(edited.bytes.find('X'), std::string::npos);
  EXPECT_EQ(edited.bytes, formatted.bytes);
}

INSTANTIATE_TEST_SUITE_P(Selections, OwnLineRuns,
                         ::testing::Values(RunCase{"code_page", 1, false}, RunCase{"utf8", 2, true},
                                           RunCase{"code_page_again", 3, false}),
                         CaseName());

}  // namespace
}  // namespace tomarigi::test
