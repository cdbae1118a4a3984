// The command on real drawings: with the indicated points removed nothing is recoloured, so the
// answer must give back the selection itself. Each answer is read again and compared with the
// input entity by entity, on the fields that the answer carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geom/numbers.hpp"
#include "geom/text.hpp"
#include "geom/tolerances.hpp"
#include "platform/platform.hpp"
#include "store/jgdata.hpp"
#include "support/run_command.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = TOMARIGI_CORPUS;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kCorpus, ec)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The drawings are the repository's own: a missing folder or an empty one is a failure, and
// every drawing has its source and licence in the folder's note.
TEST(CorpusFolder, HoldsDrawingsEachWithItsSource) {
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << kCorpus;
  const std::string note = ReadBytes(kCorpus / "SOURCES.md");
  for (const fs::path& file : files) {
    EXPECT_NE(note.find("| " + file.filename().string() + " |"), std::string::npos)
        << file.filename() << " is not listed in SOURCES.md";
  }
}

// The file without its indicated-point records (first word starting with "hp").
std::string WithoutPoints(const std::string& bytes) {
  std::string out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string_view line(bytes.data() + pos, end - pos);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.substr(first, 2) != "hp") out.append(line);
    pos = end;
  }
  return out;
}

// What the answer carries of one entity: its kind and the values that go out for that kind.
struct Carried {
  int32_t kind = 0;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<std::u16string> texts;
  bool operator==(const Carried&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Carried& c) {
  os << "kind " << c.kind << " ints";
  for (int32_t v : c.ints) os << ' ' << v;
  os << " reals";
  for (double v : c.reals) os << ' ' << Utf8(FloatToText(v));
  for (const auto& t : c.texts) os << " \"" << Utf8(t) << '"';
  return os;
}

bool Same(double a, double b, double c, double d) {
  return std::fabs(a - c) < kEps && std::fabs(b - d) < kEps;
}

void AddLineAttr(Carried& c, const TJwwEntAttr& att) {
  c.ints.insert(c.ints.end(), {att.LGrp, att.Lay, att.Col, att.Ltp, att.Wid, att.Attr});
}

// A text's kind, sizes and colour as the text kind record carries them: a predefined kind is
// sent by number only, so its sizes and colour come from the host's table on reading.
void AddTextFields(Carried& c, const TJwwEntText& t) {
  c.ints.insert(c.ints.end(), {t.no, t.cc, t.cn});
  if (t.cn < 1 || t.cn > 10) {
    c.ints.push_back(t.att.Col);
    c.reals.insert(c.reals.end(), {t.mw, t.mh, t.md});
  }
  c.reals.insert(c.reals.end(), {t.x1, t.y1, t.x2, t.y2});
  c.texts.insert(c.texts.end(), {t.fo, t.st});
}

void AddSolidAttr(Carried& c, const TJwwEntAttr& att, int32_t color, bool withWidth) {
  c.ints.insert(c.ints.end(), {att.LGrp, att.Lay, att.Col, att.Attr});
  if (att.Col == 10) c.ints.push_back(color);
  if (withWidth) c.ints.push_back(att.Wid);
}

// The entities of a store as the answer carries them, in index order. Deleted entities, block
// inserts and the degenerate geometry that the writer drops have no place in the answer.
std::vector<Carried> CarriedEntities(const TJGdata& jg) {
  std::vector<Carried> out;
  for (int32_t p = 0; p < jg.EntN; ++p) {
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(p)];
    const auto i = static_cast<std::size_t>(e.no);
    Carried c;
    c.kind = e.yn;
    switch (e.yn) {
      case kKindLine: {
        const auto& r = jg.EntLine[i];
        if (Same(r.x1, r.y1, r.x2, r.y2)) continue;
        AddLineAttr(c, r.att);
        c.reals = {r.x1, r.y1, r.x2, r.y2};  // CrvNo is not carried: polylines become lines
        break;
      }
      case kKindCircle: {
        const auto& r = jg.EntCirc[i];
        if (r.cr <= kEps) continue;
        AddLineAttr(c, r.att);
        c.reals = {r.cx, r.cy, r.cr};
        break;
      }
      case kKindArc: {
        const auto& r = jg.EntArc[i];
        if (r.cr <= kEps || std::fabs(r.he) <= kEps) continue;
        AddLineAttr(c, r.att);
        c.reals = {r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka};
        break;
      }
      case kKindText: {
        const auto& r = jg.EntText[i];
        if (std::fabs(r.x2) <= kEps && std::fabs(r.y2) <= kEps) continue;
        if (StripBlanks(r.st).empty()) continue;
        c.ints = {r.att.LGrp, r.att.Lay, r.att.Attr};
        AddTextFields(c, r);
        break;
      }
      case kKindPoint: {
        const auto& r = jg.EntPnt[i];
        c.ints = {r.att.LGrp, r.att.Lay, r.att.Col, r.att.Wid, r.att.Attr};
        c.reals = {r.px, r.py};
        break;
      }
      case kKindMark: {
        const auto& r = jg.EntMark[i];
        const int32_t cod = (r.cod < -7 || r.cod > 11) ? -3 : r.cod;
        const double bai = std::fabs(r.bai) <= kEps ? 1.0 : r.bai;
        c.ints = {r.att.LGrp, r.att.Lay, r.att.Col, r.att.Wid, r.att.Attr, cod};
        c.reals = {r.px, r.py, bai, r.ang};
        break;
      }
      case kKindDim: {
        const auto& r = jg.EntDim[i];
        if (Same(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2)) continue;
        if (std::fabs(r.txt.x2) <= kEps && std::fabs(r.txt.y2) <= kEps) continue;
        c.ints = {r.att.LGrp, r.att.Lay, r.att.Attr, r.lin.att.Col, r.lin.att.Ltp, r.lin.att.Wid};
        c.reals = {r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2};
        TJwwEntText txt = r.txt;
        // An empty dimension text goes out as the line's length; the corpus has none.
        EXPECT_FALSE(StripBlanks(txt.st).empty());
        AddTextFields(c, txt);
        break;
      }
      case kKindSolid2: {
        const auto& r = jg.EntSld2[i];
        if (Same(r.x1, r.y1, r.x2, r.y2)) continue;
        AddSolidAttr(c, r.att, r.Color, true);
        c.reals = {r.x1, r.y1, r.x2, r.y2};
        break;
      }
      case kKindSolid3: {
        const auto& r = jg.EntSld3[i];
        if (Same(r.x1, r.y1, r.x2, r.y2) || Same(r.x1, r.y1, r.x3, r.y3) ||
            Same(r.x2, r.y2, r.x3, r.y3)) {
          continue;
        }
        AddSolidAttr(c, r.att, r.Color, false);
        c.reals = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
        break;
      }
      case kKindSolid4: {
        const auto& r = jg.EntSld4[i];
        // Corners that coincide within the writer's tolerance would turn it into a three-corner
        // solid; the corpus has none, so such a solid fails the comparison visibly.
        AddSolidAttr(c, r.att, r.Color, false);
        c.reals = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4};
        break;
      }
      case kKindSolidC:
      case kKindSolidE: {
        const auto& r = (e.yn == kKindSolidC ? jg.EntSldC : jg.EntSldE)[i];
        AddSolidAttr(c, r.att, r.Color, e.yn == kKindSolidE);
        c.ints.push_back(r.fl);
        c.reals = {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da};
        break;
      }
      case kKindSolidO:
      case kKindSolidG: {
        const auto& r = (e.yn == kKindSolidO ? jg.EntSldO : jg.EntSldG)[i];
        AddSolidAttr(c, r.att, r.Color, false);
        c.reals = {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri};
        break;
      }
      default: continue;  // deleted entities and block inserts are not written
    }
    out.push_back(std::move(c));
  }
  return out;
}

class CorpusTest : public testing::TestWithParam<fs::path> {};

TEST_P(CorpusTest, AnswerGivesBackTheSelection) {
  ScratchDir dir;
  const fs::path exe = InstallCommand(dir.Path());
  const fs::path exchange = dir.Path() / "JWC_TEMP.TXT";
  const fs::path input = dir.Path() / "input.txt";
  WriteBytes(input, WithoutPoints(ReadBytes(GetParam())));
  fs::copy_file(input, exchange);

  const CommandResult run = RunCommand(exe);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  const std::string answer = ReadBytes(exchange);

  // "hd" first, CR LF after every line and nowhere else, code page text without a mark.
  ASSERT_EQ(answer.substr(0, 4), "hd\r\n");
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(answer.substr(answer.size() - 2), "\r\n");
  for (std::size_t k = 0; k < answer.size(); ++k) {
    if (answer[k] == '\r') {
      ASSERT_TRUE(k + 1 < answer.size() && answer[k + 1] == '\n') << "lone CR at " << k;
    } else if (answer[k] == '\n') {
      ASSERT_TRUE(k > 0 && answer[k - 1] == '\r') << "lone LF at " << k;
    }
  }
  std::u16string decoded;
  platform::AnsiToUtf16(answer, decoded);
  EXPECT_EQ(decoded.find(u'\uFFFD'), std::u16string::npos);

  TJGdata before;
  ASSERT_TRUE(before.OpenTempFile(U(input.string())));
  TJGdata after;
  ASSERT_TRUE(after.OpenTempFile(U(exchange.string())));
  EXPECT_FALSE(after.MojiCode);
  EXPECT_EQ(after.Zusun, before.Zusun);
  EXPECT_EQ(after.IPointN, 0);

  const std::vector<Carried> expected = CarriedEntities(before);
  const std::vector<Carried> actual = CarriedEntities(after);
  ASSERT_GT(expected.size(), 0u);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(actual[k], expected[k]) << "entity " << k << " of the answer";
  }
  // Polylines come back as single lines.
  for (int32_t k = 0; k < after.EntLineN; ++k) {
    EXPECT_EQ(after.EntLine[static_cast<std::size_t>(k)].CrvNo, 0);
  }
  EXPECT_EQ(after.EntBlkN, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<fs::path>& p) {
                           return p.param.stem().string();
                         });

// With the points left in, the command still answers with a well-formed selection.
TEST(CorpusWithPoints, EveryFileAnswers) {
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty()) << kCorpus;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    ScratchDir dir;
    const fs::path exe = InstallCommand(dir.Path());
    fs::copy_file(file, dir.Path() / "JWC_TEMP.TXT");
    const CommandResult run = RunCommand(exe);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    const std::string answer = ReadBytes(dir.Path() / "JWC_TEMP.TXT");
    EXPECT_EQ(answer.substr(0, 4), "hd\r\n");
    TJGdata after;
    EXPECT_TRUE(after.OpenTempFile(U((dir.Path() / "JWC_TEMP.TXT").string())));
    EXPECT_GT(after.EntN, 0);
  }
}

}  // namespace
}  // namespace tomarigi::test
