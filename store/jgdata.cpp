// The store itself: defaults, the index, attribute records and the colour and line-type maps.
#include "store/jgdata.hpp"

#include "geom/numbers.hpp"
#include "store/words.hpp"

namespace tomarigi {

const std::u16string& DefaultFontName() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::u16string font = u"<ＭＳ ゴシック>";
  return font;
}

TJGdata::TJGdata() { DataInit(); }

TJGdata::~TJGdata() { DataFree(); }

// Gives a new store its defaults and empties a used one, so it can be called again at any time
// between two drawings.
void TJGdata::DataInit() {
  S_Init();  // the writer state starts where a reset leaves it
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  Mojisyu.fill(TJwwMojisyu{});
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = 0;
  CurLay = 0;
  CurCol = 1;
  CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = 2.0;
  CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();
  IPoints.assign(100, TJwwIndPoint{});
  IPointN = 0;
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  // 16 groups of 16 layers: layer 3 of group 2 is at 2 * 16 + 3 = 35.
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  // Each count must go to zero together with its array: SetEntNo and AddEntity make room only when
  // the new count is 1, 1001, 2001 and so on, so a count left at 5 over an emptied array would
  // write past its end.
  EntN = 0;
  EntNo.clear();
  // Its notes go by index position, which means nothing once the index is empty.
  lineCopier_.Clear();
  EntLineN = 0;
  EntLine.clear();
  EntSunLine = TJwwEntLine{};
  EntSunLine.att.Col = 1;
  EntSunLine.att.Ltp = 1;
  EntSunLine.x2 = 1.0;
  EntCircN = 0;
  EntCirc.clear();
  EntArcN = 0;
  EntArc.clear();
  EntTextN = 0;
  EntText.clear();
  EntPntN = 0;
  EntPnt.clear();
  EntMarkN = 0;
  EntMark.clear();
  EntDimN = 0;
  EntDim.clear();
  EntBlkN = 0;
  EntBlk.clear();
  EntSld2N = 0;
  EntSld2.clear();
  EntSld3N = 0;
  EntSld3.clear();
  EntSld4N = 0;
  EntSld4.clear();
  EntSldCN = 0;
  EntSldC.clear();
  EntSldEN = 0;
  EntSldE.clear();
  EntSldON = 0;
  EntSldO.clear();
  EntSldGN = 0;
  EntSldG.clear();
  t_MemN = 0;
  t_Mem.Clear();
  DropAnswer();
  recordLines_.clear();
  t_PLineN = 0;
  t_PLine.clear();
  aCol = 0;
  aSCol = 0;
}

// clear() would keep the capacity; swapping with an empty temporary gives the memory back as the
// temporary dies.
template <class Array>
static void Release(Array& v) {
  Array().swap(v);
}

// Frees the storage but leaves counts such as EntN as they were and the group and layer tables
// without slots, so DataInit must run before the store is used again.
void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  Release(EntLine);
  Release(EntCirc);
  Release(EntArc);
  Release(EntText);
  Release(EntPnt);
  Release(EntMark);
  Release(EntDim);
  Release(EntBlk);
  Release(EntSld2);
  Release(EntSld3);
  Release(EntSld4);
  Release(EntSldC);
  Release(EntSldE);
  Release(EntSldO);
  Release(EntSldG);
  DropAnswer();
  t_Mem.Clear();
  Release(t_PLine);
  lineCopier_.Clear();
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  t_Mem.Clear();
  // Lines already handed on to a begun answer go with its temporary file, once its thread is
  // done with them; the answer starts afresh.
  if (answer_) {
    // The writer only refers to its sink, so the reference outlives the reset below; the writer
    // has to end before the sink is opened again.
    AnswerSink& sink = answer_->Sink();
    answer_.reset();
    sink.Open();
    answer_ = std::make_unique<AnswerWriter>(sink, answerOptions);
  }
}

// Zero or less means the current colour. 10 becomes 101 and 25 becomes 116, the extended codes
// GetColorDisp knows; there is no upper limit, so 26 gives 117.
int32_t TJGdata::GetColorItems(int32_t col) const {
  if (col <= 0) return CurCol;
  if (col <= 9) return col;
  return col + 91;
}

// Leaves out 10 and 20 to 30: 10 becomes 11, 18 becomes 19 and 19 becomes 31.
int32_t TJGdata::GetLtypeItems(int32_t ltp) const {
  if (ltp <= 0) return CurLtp;
  if (ltp <= 9) return ltp;
  if (ltp <= 18) return ltp + 1;
  return ltp + 12;
}

int32_t TJGdata::GetColorDisp(int32_t col) {
  struct Rgb {
    int32_t r, g, b;
  };
  // Colours 1..9, then 101..116.
  static constexpr Rgb kBasic[9] = {{0, 192, 192}, {0, 0, 0},     {0, 192, 0},
                                    {192, 192, 0}, {192, 0, 192}, {0, 0, 255},
                                    {0, 128, 128}, {255, 0, 128}, {255, 128, 255}};
  static constexpr Rgb kExtended[16] = {
      {0, 0, 0},     {255, 0, 0},    {0, 255, 0},     {0, 0, 255},
      {255, 255, 0}, {255, 0, 255},  {0, 255, 255},   {0, 0, 0},
      {192, 0, 128}, {192, 128, 64}, {255, 128, 0},   {128, 192, 128},
      {0, 128, 255}, {128, 64, 255}, {192, 192, 192}, {128, 128, 128}};
  // Stays null for a code in neither table, such as 50 or 117, and the result is then 0.
  const Rgb* c = nullptr;
  if (col >= 1 && col <= 9) c = &kBasic[col - 1];
  if (col >= 101 && col <= 116) c = &kExtended[col - 101];
  return c ? MakeRGB(c->r, c->g, c->b) : 0;
}

}  // namespace tomarigi
