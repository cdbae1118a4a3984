// Recolour, the engine's one entry, against the form's run over the same store and against the
// engine's plain steps in turn: the same answer byte for byte and the same record of every
// point, on the small drawings of the command's tests, on random drawings through every path of
// the index and the searches ahead, and (the form alone) when Escape stops the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "engine/engine.hpp"
#include "platform/null_window.hpp"
#include "store/jgdata.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;

using Fill = std::function<void(TJGdata&)>;

// The tuning of a case, for the form and the engine alike.
struct Tuning {
  IndexOptions index;
  NodeOptions nodes;
};

struct Outcome {
  std::string answer;
  TRunTrace record;
};

// Escape seen from the escapeAt-th look on.
int escapeLooks = 0;
int escapeAt = 0;
bool EscapeAtLook() { return ++escapeLooks >= escapeAt; }

// The form's run on what fill puts in a fresh store, Escape by query.
Outcome ByForm(const Fill& fill, int32_t mode, const Tuning& tuning, EscapeWatch::Query query) {
  platform::NullWindow window;
  TForm1 form(window);
  form.JG = std::make_unique<TJGdata>();
  fill(*form.JG);
  form.JG->S_Init();
  form.AppMode = mode;
  form.IndexTuning = tuning.index;
  form.NodeTuning = tuning.nodes;
  form.EscapeKey = query;
  Outcome out;
  form.Trace = &out.record;
  ScratchDir dir;
  escapeLooks = 0;
  form.RunGaibuProc(U((dir.Path() / "answer.txt").string()));
  out.answer = ReadBytes(dir.Path() / "answer.txt");
  return out;
}

// The answer of the store as the form writes it after the engine.
std::string AnswerOf(TJGdata& jg, bool finished) {
  ScratchDir dir;
  const std::u16string fn = U((dir.Path() / "answer.txt").string());
  jg.BeginAnswer(fn);
  jg.SendMem(u"hd");
  if (finished) {
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  } else {
    jg.StopJwwGaibu();
    jg.S_LGrp(jg.CurLGrp);
    jg.S_Lay(jg.CurLay);
  }
  jg.SaveTempFile(fn);
  return ReadBytes(dir.Path() / "answer.txt");
}

// Recolour on the same, then the answer.
Outcome ByEngine(const Fill& fill, int32_t mode, const Tuning& tuning, EscapeWatch::Query query,
                 bool& finished) {
  auto jg = std::make_unique<TJGdata>();
  fill(*jg);
  jg->S_Init();
  Outcome out;
  EscapeWatch escape(query);
  escapeLooks = 0;
  finished = Recolour(*jg, RunOptions{mode, tuning.index, tuning.nodes}, escape, &out.record);
  out.answer = AnswerOf(*jg, finished);
  return out;
}

// The plain way: the engine's steps in turn, each over every entity in order, no index and no
// thread.
Outcome ByPlainSteps(const Fill& fill, int32_t mode) {
  auto jg = std::make_unique<TJGdata>();
  fill(*jg);
  jg->S_Init();
  Outcome out;
  EscapeWatch never;
  CurveNodes nodes;
  for (int32_t i = 1; i <= 99 && jg->IPoints[static_cast<std::size_t>(i)].flg; ++i) {
    const TJwwIndPoint point = jg->IPoints[static_cast<std::size_t>(i)];
    const PickedEntity picked = PickNearest(*jg, point.x, point.y, never);
    TracePick(out.record, i, point, picked);
    if (picked.pos < 0) continue;
    CollectNodes(*jg, picked, NodeOptions{}, never, nodes);
    TraceNodes(out.record, *jg, picked, nodes);
    ReplaceEntity(*jg, picked, nodes, mode, &out.record);
    TracePieces(out.record, *jg);
  }
  out.answer = AnswerOf(*jg, true);
  return out;
}

void ExpectSameRecord(const TRunTrace& got, const TRunTrace& expected) {
  ASSERT_EQ(got.points.size(), expected.points.size());
  for (std::size_t k = 0; k < expected.points.size(); ++k) {
    EXPECT_TRUE(got.points[k] == expected.points[k]) << "point " << k;
  }
}

void ExpectSameOutcome(const Fill& fill, int32_t mode, const Tuning& tuning = {},
                       EscapeWatch::Query query = nullptr, bool expectFinished = true) {
  const Outcome form = ByForm(fill, mode, tuning, query);
  const int formLooks = escapeLooks;
  bool finished = false;
  const Outcome engine = ByEngine(fill, mode, tuning, query, finished);
  EXPECT_EQ(finished, expectFinished);
  EXPECT_EQ(escapeLooks, formLooks);
  EXPECT_EQ(engine.answer, form.answer);
  ExpectSameRecord(engine.record, form.record);
  if (!expectFinished) return;
  const Outcome plain = ByPlainSteps(fill, mode);
  EXPECT_EQ(engine.answer, plain.answer);
  ExpectSameRecord(engine.record, plain.record);
}

// ---- The command's small drawings, in every mode ----------------------------------------------

struct FileCase {
  std::string name;
};

class EntryOnFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(EntryOnFile, RecolourGivesTheFormsAnswerAndRecord) {
  const fs::path input = fs::path(TOMARIGI_TEST_DATA) / "engine" / (GetParam().name + ".in.txt");
  const std::string bytes = ReadBytes(input);
  ASSERT_FALSE(bytes.empty());
  ScratchDir dir;
  const fs::path copy = dir.Path() / "JWC_TEMP.TXT";
  const Fill fill = [&](TJGdata& jg) {
    WriteBytes(copy, bytes);
    ASSERT_TRUE(jg.OpenTempFile(U(copy.string())));
  };
  for (int32_t mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    ExpectSameOutcome(fill, mode);
  }
}

std::vector<FileCase> FileCases() {
  std::vector<FileCase> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(TOMARIGI_TEST_DATA) / "engine")) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".in.txt";
    if (file.size() > suffix.size() && file.ends_with(suffix)) {
      cases.push_back({file.substr(0, file.size() - suffix.size())});
    }
  }
  std::sort(cases.begin(), cases.end(),
            [](const FileCase& a, const FileCase& b) { return a.name < b.name; });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, EntryOnFile, ::testing::ValuesIn(FileCases()), CaseName{});

// ---- Random drawings, through every path of the index and the searches ahead ---------------

// Lines, circles, circular and elliptic arcs over a small area, so that most cross, and points
// near them.
void FillRandom(TJGdata& jg, uint32_t seed) {
  jg.CurCol = 2;
  jg.CurLtp = 1;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(-50.0, 50.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    jg.w_Col = 1 + static_cast<int32_t>(rng() % 9);
    const double x = std::round(pos(rng) * 4.0) / 4.0, y = std::round(pos(rng) * 4.0) / 4.0;
    const double kind = unit(rng);
    if (kind < 0.55) {
      const double a = unit(rng) * 2.0 * M_PI, l = 2.0 + 30.0 * unit(rng);
      jg.A_Line(x, y, x + l * std::cos(a), y + l * std::sin(a));
    } else if (kind < 0.7) {
      jg.A_Circle(x, y, 1.0 + 10.0 * unit(rng));
    } else if (kind < 0.85) {
      jg.A_Arc(x, y, 1.0 + 10.0 * unit(rng), std::round(unit(rng) * 8) * 45,
               std::round(unit(rng) * 8) * 45, 1.0, 0.0);
    } else {
      jg.A_Arc(x, y, 1.0 + 10.0 * unit(rng), unit(rng) * 360, unit(rng) * 360,
               0.3 + 0.6 * unit(rng), unit(rng) * 180);
    }
  }
  for (int k = 1; k <= 40; ++k) jg.IPoints[k] = TJwwIndPoint{true, pos(rng), pos(rng), 0};
}

struct RandomCase {
  std::string name;
  uint32_t seed;
  Tuning tuning;
};

class EntryOnRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(EntryOnRandom, RecolourGivesTheFormsAnswerAndRecord) {
  const RandomCase& c = GetParam();
  const Fill fill = [&](TJGdata& jg) { FillRandom(jg, c.seed); };
  ExpectSameOutcome(fill, 1 + static_cast<int32_t>(c.seed % 3), c.tuning);
  // The drawing is one that exercises the engine: most points pick a curve that has nodes.
  bool finished = false;
  const Outcome engine = ByEngine(fill, 1, c.tuning, nullptr, finished);
  int picked = 0, withNodes = 0;
  for (const TTracePoint& point : engine.record.points) {
    picked += point.pos >= 0 ? 1 : 0;
    withNodes += point.nodes.empty() ? 0 : 1;
  }
  EXPECT_GT(picked, 30);
  EXPECT_GT(withNodes, 25);
}

std::vector<RandomCase> RandomCases() {
  // Index in halves on two threads, laid over a few entities' extent and laid again, and
  // searches worked out ahead from the first on; or all in one thread.
  const Tuning oneThread{{1 << 30, 1 << 14, 1024}, {1 << 30, nullptr}};
  const Tuning halves{{0, 1 << 14, 1024}, {1, nullptr}};
  const Tuning sampled{{0, 16, 1 << 20}, {1, nullptr}};
  const Tuning laidAgain{{1 << 30, 16, 0}, {2, nullptr}};
  std::vector<RandomCase> cases;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    const std::string s = std::to_string(seed);
    cases.push_back({"OneThread" + s, seed, oneThread});
    cases.push_back({"Halves" + s, seed, halves});
    cases.push_back({"Sampled" + s, seed, sampled});
    cases.push_back({"LaidAgain" + s, seed, laidAgain});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Engine, EntryOnRandom, ::testing::ValuesIn(RandomCases()), CaseName{});

// ---- Escape ---------------------------------------------------------------------------------

// A line crossed by many short lines, with points on it.
void FillLongRun(TJGdata& jg) {
  jg.CurLGrp = 2;
  jg.CurLay = 11;
  jg.CurCol = 2;
  jg.w_Col = 5;
  jg.A_Line(0, 0, 1500, 0);
  for (int k = 0; k < 1500; ++k) jg.A_Line(k + 0.5, -1, k + 0.5, 1);
  jg.IPoints[1] = TJwwIndPoint{true, 700.2, 0.1, 0};
  jg.IPoints[2] = TJwwIndPoint{true, 20.2, -0.1, 0};
}

// Wherever Escape is seen, Recolour says so, and the answer and record are the form's; seen by
// no look, the run finishes.
TEST(EntryEscape, RecolourStopsWhereTheFormsRunStops) {
  for (const int at : {1, 2, 3, 10, 40, 1 << 30}) {
    SCOPED_TRACE(at);
    escapeAt = at;
    ExpectSameOutcome(FillLongRun, 1, {}, &EscapeAtLook, at == 1 << 30);
  }
}

}  // namespace
}  // namespace tomarigi::test
