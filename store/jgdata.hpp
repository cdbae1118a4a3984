// TJGdata: the one object through which the command sees the drawing. It holds the host's
// settings, the indicated points, every entity in one array per kind with an index in order of
// arrival, and the writer's state and output buffer. Its operations live in:
//   jgdata.cpp          the store itself: defaults, the index, the colour and line-type maps
//   reader.cpp          the exchange file into the store, through:
//     record_table.cpp    the record table: what each record code does (the format itself)
//     words.hpp           a record's words, cut by word_split.hpp (general form) and
//                         word_split_masks.hpp (bit-mask form)
//     plain_line.cpp      the fast path for plain lines
//     line_batch.cpp      lines made ready for the table a batch at a time
//     reading_thread.cpp  the second thread that makes them ready
//     store_room.hpp      the store's room backed ahead while it fills
//   adders.cpp          entities and attributes added without output
//   attr_writer.cpp     attribute records, sent only when their value changes
//   entity_writer.cpp   geometry records
//   stored_writer.cpp   the stored entities written back, each with its attributes
//   answer_file.cpp     the save of the answer and the hand-on of held lines to its sink
//   answer_writer.cpp   the threaded writer: the answer's sink written on a second thread while
//                       the buffer fills
//   answer_sink.hpp     where the answer goes: the exchange file and any named file
//                       (file_sinks.*), standard output, memory
//   line_copier.cpp     the line copier: the input's lines the answer takes over as they stand
// Beside them: records.hpp (the entity records), entity_rules.hpp (when an entity is drawn at
// all, and the limits of its values), output_lines.* (the output line buffer), answer_writer.hpp
// (the answer's file and its thread), text_style.hpp
// (the look of a new text) and writer_detail.hpp (what the writer files share).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/default_init_allocator.hpp"
#include "platform/platform.hpp"
#include "store/answer_sink.hpp"
#include "store/answer_writer.hpp"
#include "store/entity_rules.hpp"
#include "store/file_sinks.hpp"
#include "store/line_copier.hpp"
#include "store/output_lines.hpp"
#include "store/records.hpp"

namespace tomarigi {

namespace platform {
class TextLineReader;
}

namespace detail {
class Words;
}

// How the exchange file is read.
struct ReadOptions {
  // Notes the line of each entity's record (RecordLines), at no cost when off.
  bool noteRecordLines = false;
  // Keeps the file open after reading, so that the answer copies back the lines of entities
  // that it writes as they were read (see LineCopier) instead of formatting them again.
  bool copyLinesBack = true;
  // A file of at least this many bytes is cut into words on a second thread.
  std::uint64_t threadFrom = std::uint64_t{1} << 20;
  // Called by that thread after each batch it cut, when set (tests make it wait).
  void (*pauseForTests)() = nullptr;
  // For tests: the reads of the file, those of the lines copied back included, go through this
  // fault when set; it must outlive the store's hold on the file.
  platform::ReadFault* readFault = nullptr;
};

// The growable arrays of the index and the entity kinds.
template <class T>
using EntArray = std::vector<T, DefaultInitAllocator<T>>;

class TJGdata {
 public:
  TJGdata();           // Create: DataInit
  virtual ~TJGdata();  // Destroy: DataFree

  void DataInit();
  void DataFree();
  // Drops the output buffer so that a later save writes the empty-buffer record.
  void StopJwwGaibu();
  // Appends one index entry; the index grows in blocks of 1000.
  // Inline: both run once for every entity read.
  void SetEntNo(int32_t a_yn, int32_t a_no) {
    ++EntN;
    if (EntN % 1000 == 1) EntNo.resize(static_cast<std::size_t>(EntN) + 999);
    EntNo[static_cast<std::size_t>(EntN) - 1] = TJwwEntNo{a_yn, a_no};
  }
  void SetEntAttr(TJwwEntAttr& at) const {
    at.IPNo = w_IPNo;
    at.LGrp = w_LGrp;
    at.Lay = w_Lay;
    at.Col = w_Col;
    at.Ltp = w_Ltp;
    at.Wid = w_Wid;
    at.Attr = w_Attr;
  }

  int32_t GetColorItems(int32_t col) const;
  int32_t GetLtypeItems(int32_t ltp) const;
  static int32_t GetColorDisp(int32_t col);

  // ---- Reader -----------------------------------------------------------------------------
  // Reads the exchange file into the store; false when it read nothing. A missing file is the
  // empty selection; a file that cannot be read to its end (not a regular file, no permission,
  // a read error) reads nothing either and marks the input unreadable.
  bool OpenTempFile(const std::u16string& fn, const ReadOptions& options = {});
  // Whether the last OpenTempFile found a file it could not read. Half a selection must not
  // be answered as the whole of it: such a run gives no answer at all (DropTempFile).
  bool TempFileUnreadable() const { return tempUnreadable_; }
  // DropExchangeFile for fn while it is still the file OpenTempFile looked at (not one another
  // run has put there since).
  void DropTempFile(const std::u16string& fn);
  // Whether OpenTempFile has looked at a file, and the file it found there (unknown for none).
  bool TempFileLookedAt() const { return !tempName_.empty(); }
  const platform::FileIdentity& TempFileIdentity() const { return tempIdentity_; }
  // OpenTempFile's work once the file is open: every line of lines, in order. expectedBytes (0
  // when unknown) sizes the arrays. False when the bytes could not all be read.
  bool ReadTempLines(platform::TextLineReader& lines, std::uint64_t expectedBytes,
                     const ReadOptions& options = {});
  // Parses one input line, as the reader does each line in file order (for tests).
  void ReadTempLine(std::u16string_view line);
  // With ReadOptions::noteRecordLines, the 1-based line of the record of each entity read, by
  // index position; empty otherwise.
  const std::vector<int32_t>& RecordLines() const { return recordLines_; }

  // ---- Output buffer and the answer file ----------------------------------------------------
  void SendMem(std::u16string_view s);
  // The same for a line that is plain ASCII.
  void SendAscii(std::string_view s);
  // A numeric record: the keyword, then the values in the real format separated by blanks,
  // then tail as it stands (a text record's text, a code). Its text is made only when the
  // line is read or written.
  void SendReals(std::string_view keyword, std::initializer_list<double> values,
                 std::u16string_view tail = {});
  // Writes the buffer over fn ("hq" when empty) through fn's ExchangeFileSink; on failure
  // drops fn as DropTempFile does.
  bool SaveTempFile(const std::u16string& fn);
  // Starts fn's answer before the buffer is filled: from then on, whenever the buffer holds a
  // few megabytes, its lines go on to the answer's temporary file, and SaveTempFile(fn)
  // completes that file. Without it the whole answer is held until SaveTempFile.
  void BeginAnswer(const std::u16string& fn);
  // The same into any sink, which must outlive the save: SaveAnswer(sink) completes it; on
  // failure the sink is abandoned.
  void BeginAnswer(AnswerSink& sink);
  bool SaveAnswer(AnswerSink& sink);
  // The sink of the exchange file fn: a failed answer removes fn while it is still the file
  // OpenTempFile looked at; replacing says where the file it replaces is removed.
  ExchangeFileSink ExchangeFileAt(const std::u16string& fn,
                                  const platform::ReplaceOptions& replacing = {}) const;
  // How the answer's writer works (tests set it).
  AnswerOptions answerOptions;

  // ---- Attribute records --------------------------------------------------------------------
  void S_Init();
  void S_Comment(std::u16string_view s);
  void S_Area();
  // Sent only when the value changes (or the force flag is set): the test is inline, since the
  // writer makes it for every entity and it nearly always holds.
  void S_LGrp(int32_t lgrp) {
    if (w_FlgLGrp || lgrp != w_LGrp) SendLGrp(lgrp);
  }
  void S_Lay(int32_t lay) {
    if (w_FlgLay || lay != w_Lay) SendLay(lay);
  }
  void S_Col(int32_t col, int32_t mode) {
    if (mode == 1) col = GetColorItems(col);
    if (w_FlgCol || col != w_Col) SendCol(col);
  }
  void S_Ltp(int32_t ltp, int32_t mode) {
    if (mode == 1) ltp = GetLtypeItems(ltp);
    if (w_FlgLtp || ltp != w_Ltp) SendLtp(ltp);
  }
  // Widths are exchanged only when the input carried one.
  void S_Wid(int32_t wid) {
    if (!WidF) return;
    wid = WidthOrZero(wid == -1 ? CurWid : wid);
    if (w_FlgWid || wid != w_Wid) SendWid(wid);
  }
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  // Sent on every call, for each bit set.
  void S_Attr(int32_t att) {
    if ((att & 31) != 0)
      S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
  }
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // ---- Entity output records ----------------------------------------------------------------
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_PLine();
  void S_PLineReset();
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Stored-entity output (override arguments: -1 or out of range keeps the own value) ----
  void S_EntLine(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void S_EntLine(int32_t i, int32_t j, int32_t& cn, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                 int32_t a5);
  void S_EntCircle(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void S_EntArc(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void S_EntText(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntTen(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
  void S_EntMark(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
  void S_EntDim(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                int32_t a7);
  void S_EntSolid2(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void S_EntSolid3(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntSolid4(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntSolidC(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntSolidD(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
  void S_EntSolidO(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntSolidG(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8);

  // ---- Adding entities to the store (no output) ---------------------------------------------
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Mbs(int32_t mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int32_t col, int32_t mode);
  void A_SCol(int32_t col);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  void A_Attr(int32_t att);

  // First form: current attributes. Second form: the attributes of at.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

  // ---- Writer and reader state ---------------------------------------------------------------
  bool w_FlgLGrp = true, w_FlgLay = true, w_FlgCol = true, w_FlgLtp = true, w_FlgWid = true;
  bool w_FlgMjs = true, w_FlgMbs = true, w_FlgFont = true, w_FlgPCol = true, w_FlgSCol = true;
  int32_t w_IPNo = 0;
  int32_t w_LGrp = 0;
  int32_t w_Lay = 0;
  int32_t w_Col = 1;
  int32_t w_Ltp = 1;
  int32_t w_Wid = 0;
  int32_t w_Mjs = 1;
  double w_MjsW = 2.0;
  double w_MjsH = 2.0;
  double w_MjsD = 0.0;
  int32_t w_MjsC = 1;
  int32_t w_Mbs = 0;
  std::u16string w_Font;
  int32_t w_Attr = 0;
  int32_t w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int32_t w_PtCol = 1;
  int32_t w_SlCol = 0;

  // ---- Drawing data -------------------------------------------------------------------------
  bool MojiCode = false;
  double Jikukaku = 0.0;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale{};
  double ZumenXsize = 1189.0;
  double ZumenYsize = 841.0;
  std::array<TJwwMojisyu, 11> Mojisyu{};  // rows 1..10; row 0 unused
  std::array<int32_t, 357> RGB{};         // entries 1..356; entry 0 unused
  bool Zusun = false;
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;
  int32_t CurLGrp = 0;
  int32_t CurLay = 0;
  int32_t CurCol = 1;
  int32_t CurLtp = 1;
  int32_t CurWid = 0;
  int32_t CurMjs = 1;
  double CurMjsW = 2.0, CurMjsH = 2.0, CurMjsD = 0.0;
  int32_t CurMjsC = 1;
  std::u16string CurFont;
  std::vector<TJwwIndPoint> IPoints;  // slots 1..99 of 100
  int32_t IPointN = 0;
  bool WidF = false;
  std::vector<int32_t> LGrpStat;
  std::vector<std::u16string> LGrpName;
  std::vector<int32_t> LayStat;  // index group * 16 + layer
  std::vector<std::u16string> LayName;

  int32_t EntN = 0;
  EntArray<TJwwEntNo> EntNo;
  int32_t EntLineN = 0;
  EntArray<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine;
  int32_t EntCircN = 0;
  EntArray<TJwwEntCircle> EntCirc;
  int32_t EntArcN = 0;
  EntArray<TJwwEntArc> EntArc;
  int32_t EntTextN = 0;
  EntArray<TJwwEntText> EntText;
  int32_t EntPntN = 0;
  EntArray<TJwwEntPnt> EntPnt;
  int32_t EntMarkN = 0;
  EntArray<TJwwEntMark> EntMark;
  int32_t EntDimN = 0;
  EntArray<TJwwEntDim> EntDim;
  int32_t EntBlkN = 0;
  EntArray<TJwwEntBlk> EntBlk;
  int32_t EntSld2N = 0;
  EntArray<TJwwEntSld2> EntSld2;
  int32_t EntSld3N = 0;
  EntArray<TJwwEntSld3> EntSld3;
  int32_t EntSld4N = 0;
  EntArray<TJwwEntSld4> EntSld4;
  int32_t EntSldCN = 0;
  EntArray<TJwwEntSldC> EntSldC;
  int32_t EntSldEN = 0;
  EntArray<TJwwEntSldC> EntSldE;
  int32_t EntSldON = 0;
  EntArray<TJwwEntSldD> EntSldO;
  int32_t EntSldGN = 0;
  EntArray<TJwwEntSldD> EntSldG;

  int32_t t_MemN = 0;
  OutputLines t_Mem;
  int32_t t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;

  int32_t aCol = 0;
  int32_t aSCol = 0;

  // Adds a record of kind to its array (index entry first, growth in blocks of 1000) and
  // returns it; att is filled from the current attributes.
  template <class Rec>
  Rec& AddEntity(int32_t kind, EntArray<Rec>& array, int32_t& count) {
    SetEntNo(kind, count);
    ++count;
    if (count % 1000 == 1) array.resize(static_cast<std::size_t>(count) + 999);
    Rec& rec = array[static_cast<std::size_t>(count) - 1];
    SetEntAttr(rec.att);
    return rec;
  }

  // For the reader: whether exchange-file lines are being noted, and that the entity added last
  // came from the line of length bytes at offset (see LineCopier).
  bool NotingOwnLines() const { return lineCopier_.Noting(); }
  void NoteOwnLine(std::uint64_t offset, std::size_t length) {
    lineCopier_.Note(EntN - 1, offset, length);
  }
  // Whether the entity at index position pos is written back as the line it was read from.
  bool HasOwnLine(int32_t pos) const { return lineCopier_.Has(pos); }

 private:
  // The attribute records themselves, once their value changed.
  void SendLGrp(int32_t lgrp);
  void SendLay(int32_t lay);
  void SendCol(int32_t col);
  void SendLtp(int32_t ltp);
  void SendWid(int32_t wid);
  // The line the entity being written came from, when it has one and it can be read back: then
  // it is sent as it stands, in place of the geometry record it reads as.
  bool SendOwnLine();
  // After each line: hands the buffer's lines on to the answer file once they are many.
  void HandOnWhenFull() {
    if (answer_ && t_Mem.HeldBytes() >= kHandOnBytes && answer_->IsOpen()) HandOnHeld();
  }
  void HandOnHeld();
  // Ends a begun answer and drops its exchange-file sink, if any, with its temporary file.
  void DropAnswer();
  // The most the buffer comes to hold: little more than kHandOnBytes with a begun answer.
  std::size_t HeldBytesAtMost() const {
    return answer_ ? kHandOnBytes + (std::size_t{1} << 16) : SIZE_MAX;
  }

  // Small blocks: the answer's last block, which the save waits for, is short, and the two blocks
  // take little fresh memory; handing on costs a few microseconds a block.
  static constexpr std::size_t kHandOnBytes = std::size_t{1} << 20;
  std::unique_ptr<ExchangeFileSink> exchangeSink_;  // BeginAnswer(fn)'s, before its writer
  std::unique_ptr<AnswerWriter> answer_;            // from BeginAnswer to the save
  // The exchange file OpenTempFile looked at: its name, which file it was, and whether it
  // could not be read.
  std::u16string tempName_;
  platform::FileIdentity tempIdentity_;
  bool tempUnreadable_ = false;
  // The exchange file's lines that the answer takes over, and the index position S_EntAll is
  // writing (-1 elsewhere, so that only its walk takes lines over).
  LineCopier lineCopier_;
  int32_t ownLinePos_ = -1;
  std::vector<int32_t> recordLines_;
  // The writer's record being built (see detail::StartRecord).
  std::u16string recordLine_;
  // The words of ReadTempLine, made on its first call.
  std::unique_ptr<detail::Words> lineWords_;
};

// The default font "<ＭＳ ゴシック>".
const std::u16string& DefaultFontName();

}  // namespace tomarigi
