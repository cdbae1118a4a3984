// The writer on a big selection: every stored entity written back and the answer saved.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "store/jgdata.hpp"

namespace tomarigi {
namespace {

// Fills one TJGdata with a million entities, then times turning them into exchange lines and
// saving those to a temporary file. The store is filled once, outside the timing, and each pass
// makes the same calls in the same order, from StopJwwGaibu to SaveTempFile. The two benchmarks
// differ only in MojiCode, which is set before the first pass.
constexpr int kEntities = 1000000;

// A selection like the host's: mostly lines, some circles, arcs and texts, with attributes that
// change every few entities.
void Fill(TJGdata& jg) {
  for (int k = 0; k < kEntities; ++k) {
    TJwwEntAttr at;
    at.LGrp = k % 16 == 0 ? 1 : 0;
    at.Lay = (k / 7) % 16;
    // Colours run from 1 to 9 and change every 3 entities, layers from 0 to 15 every 7: k = 26
    // gives layer 3 and colour 9.
    at.Col = 1 + (k / 3) % 9;
    at.Ltp = 1;
    at.Attr = k % 50 == 0 ? 1 : 0;
    const double x = k * 0.125, y = k * 0.001;
    switch (k % 10) {
      case 7: {
        TJwwEntCircle& c = jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
        c.att = at, c.cx = x, c.cy = y, c.cr = 12.5;
        break;
      }
      case 8: {
        TJwwEntArc& a = jg.AddEntity(kKindArc, jg.EntArc, jg.EntArcN);
        a.att = at, a.cx = x, a.cy = y, a.cr = 3.3, a.sa = 10, a.ea = 200, a.he = 1, a.ka = 0;
        break;
      }
      case 9: {
        TJwwEntText& t = jg.AddEntity(kKindText, jg.EntText, jg.EntTextN);
        t.att = at, t.cn = 3, t.mw = 3, t.mh = 3, t.x1 = x, t.y1 = y, t.x2 = 1;
        t.fo = DefaultFontName();
        // k ends in 9 here, so k % 20 is 9 or 19 and the texts alternate between one with kanji
        // and one in plain ASCII.
        t.st = k % 20 == 9 ? u"\u5bf8\u6cd5 A-1" : u"Room 101";
        break;
      }
      default: {
        TJwwEntLine& l = jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
        // The 3/7 gives y2 a long decimal fraction, while x1 and x2 are exact in binary.
        l.att = at, l.x1 = x, l.y1 = y, l.x2 = x + 100.25, l.y2 = y - 3.0 / 7.0;
        break;
      }
    }
  }
}

void WriteAndSave(benchmark::State& state, bool utf8) {
  TJGdata jg;
  Fill(jg);
  jg.MojiCode = utf8;
  const auto target = std::filesystem::temp_directory_path() / "tomarigi-bench-JWC_TEMP.TXT";
  std::size_t bytes = 0;
  for (auto _ : state) {
    jg.StopJwwGaibu();
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    jg.SaveTempFile(target.u16string());
    bytes = std::filesystem::file_size(target);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["lines"] = jg.t_MemN;
  std::filesystem::remove(target);
}

void BM_WriteAllUtf8(benchmark::State& state) { WriteAndSave(state, true); }
void BM_WriteAllAnsi(benchmark::State& state) { WriteAndSave(state, false); }

BENCHMARK(BM_WriteAllUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAllAnsi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tomarigi

BENCHMARK_MAIN();
