// The store: defaults, the index and its growth, the colour and line-type maps.
#include <gtest/gtest.h>

#include "store/jgdata.hpp"

namespace tomarigi {
namespace {

TEST(Store, FreshStoreHasDefaults) {
  TJGdata jg;
  EXPECT_EQ(jg.CurCol, 1);
  EXPECT_EQ(jg.CurLtp, 1);
  EXPECT_EQ(jg.ZumenXsize, 1189.0);
  EXPECT_EQ(jg.ZumenYsize, 841.0);
  for (double s : jg.LGrpScale) EXPECT_EQ(s, 1.0);
  // Text kinds are numbered from 1, so the loop checks entries 1 to 10 and leaves entry 0 alone.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(jg.Mojisyu[k].MjsW, 3.0);
    EXPECT_EQ(jg.Mojisyu[k].MjsH, 3.0);
    EXPECT_EQ(jg.Mojisyu[k].MjsD, 0.0);
    EXPECT_EQ(jg.Mojisyu[k].MjsC, 2);
  }
  EXPECT_EQ(jg.IPoints.size(), 100u);
  EXPECT_EQ(jg.LayName.size(), 256u);
  EXPECT_EQ(jg.w_Font, u"<ＭＳ ゴシック>");
  // The length counts UTF-16 units: two brackets, two wide letters, one space and four kana make
  // 9.
  EXPECT_EQ(jg.w_Font.size(), 9u);
  EXPECT_EQ(jg.EntSunLine.att.Col, 1);
  EXPECT_EQ(jg.EntSunLine.x2, 1.0);
}

TEST(Store, IndexGrowsInBlocksOfThousand) {
  TJGdata jg;
  jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  EXPECT_EQ(jg.EntNo[0].yn, kKindLine);
  EXPECT_EQ(jg.EntNo[0].no, 0);
  EXPECT_EQ(jg.EntNo.size(), 1000u);
  EXPECT_EQ(jg.EntLine.size(), 1000u);
  // With the one added above this makes exactly 1000 entities, which fill the first block without
  // growing it. The next add, number 1001, brings the second block.
  for (int i = 1; i < 1000; ++i) jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  EXPECT_EQ(jg.EntNo.size(), 1000u);
  jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  EXPECT_EQ(jg.EntNo.size(), 2000u);
  EXPECT_EQ(jg.EntLine.size(), 2000u);
  EXPECT_EQ(jg.EntN, 1001);
  // Slot 1500 lies past the 1001 used ones, so this checks that grown but unused slots read as
  // zero.
  EXPECT_EQ(jg.EntLine[1500].CrvNo, 0);
}

// In an index entry, yn is the kind and no is the position within that kind's own array. The
// second line therefore has no 1 although it is third in the index.
TEST(Store, IndexKeepsOrderOfArrivalAcrossKinds) {
  TJGdata jg;
  jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
  jg.AddEntity(kKindLine, jg.EntLine, jg.EntLineN);
  ASSERT_EQ(jg.EntN, 3);
  EXPECT_EQ(jg.EntNo[0].yn, 1);
  EXPECT_EQ(jg.EntNo[1].yn, 2);
  EXPECT_EQ(jg.EntNo[1].no, 0);
  EXPECT_EQ(jg.EntNo[2].yn, 1);
  EXPECT_EQ(jg.EntNo[2].no, 1);
}

TEST(Store, NewEntityTakesCurrentAttributes) {
  TJGdata jg;
  jg.w_IPNo = 4;
  jg.w_LGrp = 2;
  jg.w_Lay = 3;
  jg.w_Col = 5;
  jg.w_Ltp = 6;
  jg.w_Wid = 7;
  jg.w_Attr = 9;
  const TJwwEntCircle& c = jg.AddEntity(kKindCircle, jg.EntCirc, jg.EntCircN);
  EXPECT_EQ(c.att.IPNo, 4);
  EXPECT_EQ(c.att.LGrp, 2);
  EXPECT_EQ(c.att.Lay, 3);
  EXPECT_EQ(c.att.Col, 5);
  EXPECT_EQ(c.att.Ltp, 6);
  EXPECT_EQ(c.att.Wid, 7);
  EXPECT_EQ(c.att.Attr, 9);
}

struct MapCase {
  int in;
  int expected;
};

TEST(Store, ColorItems) {
  TJGdata jg;
  jg.CurCol = 6;
  // Zero and negative numbers fall back to CurCol, 1 and 9 pass unchanged, and from 10 the result
  // is 91 higher: 10 gives 101, 25 gives 116.
  for (auto [in, expected] : {MapCase{0, 6}, {-3, 6}, {1, 1}, {9, 9}, {10, 101}, {25, 116}}) {
    EXPECT_EQ(jg.GetColorItems(in), expected) << in;
  }
}

TEST(Store, LtypeItems) {
  TJGdata jg;
  jg.CurLtp = 4;
  // Zero and negatives fall back to CurLtp. 10 to 18 move up by one, while 19 jumps by twelve to
  // 31.
  for (auto [in, expected] :
       {MapCase{0, 4}, {-1, 4}, {9, 9}, {10, 11}, {18, 19}, {19, 31}, {1, 1}}) {
    EXPECT_EQ(jg.GetLtypeItems(in), expected) << in;
  }
}

TEST(Store, ColorDisp) {
  // clang-format off
  for (auto [in, expected] : {MapCase{2, 0}, {101, 0}, {108, 0}, {50, 0}, {102, 255},
                              {1, 12632064}, {0, 0}, {-1, 0}, {117, 0}, {116, 8421504},
                              {9, 255 + 128 * 256 + 255 * 65536}}) {
    // clang-format on
    EXPECT_EQ(TJGdata::GetColorDisp(in), expected) << in;
  }
}

TEST(Store, StopDropsOutputBuffer) {
  TJGdata jg;
  jg.t_Mem.Append(u"hd");
  jg.t_MemN = 1;
  jg.StopJwwGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_Mem.Count(), 0);
  EXPECT_EQ(jg.t_Mem.Length(), 0);
}

}  // namespace
}  // namespace tomarigi
