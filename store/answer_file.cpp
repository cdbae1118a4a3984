// Saving the answer: the output buffer's senders, the hand-on of held lines to the answer's
// sink (store/answer_writer.cpp writes them there) and the save.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "store/answer_writer.hpp"
#include "store/jgdata.hpp"

namespace tomarigi {

void TJGdata::SendMem(std::u16string_view s) {
  t_Mem.Append(s);
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

void TJGdata::SendAscii(std::string_view s) {
  t_Mem.AppendAscii(s);
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

// The record's text is made where the line is read or written: on the answer's second thread
// for the lines handed on. While that thread is still busy with the block before, the numbers
// of this one are formatted here instead: both threads then share the formatting rather than
// this one waiting.
void TJGdata::SendReals(std::string_view keyword, std::initializer_list<double> values,
                        std::u16string_view tail) {
  if (answer_ && answer_->Busy()) {
    t_Mem.AppendRealsText(keyword, values, tail);
  } else {
    t_Mem.AppendReals(keyword, values, tail);
  }
  t_MemN = t_Mem.Count();
  HandOnWhenFull();
}

bool TJGdata::SendOwnLine() {
  std::string_view line;
  if (!lineCopier_.LineOf(ownLinePos_, line)) return false;
  SendAscii(line);
  return true;
}

ExchangeFileSink TJGdata::ExchangeFileAt(const std::u16string& fn,
                                         const platform::ReplaceOptions& replacing) const {
  return ExchangeFileSink(fn, fn == tempName_ ? std::optional(tempIdentity_) : std::nullopt,
                          MojiCode, replacing);
}

void TJGdata::BeginAnswer(const std::u16string& fn) {
  DropAnswer();
  exchangeSink_ = std::make_unique<ExchangeFileSink>(ExchangeFileAt(fn));
  BeginAnswer(*exchangeSink_);
}

// A sink that cannot start again is given the whole answer at the save.
void TJGdata::BeginAnswer(AnswerSink& sink) {
  answer_.reset();  // an answer begun before goes first, once its thread is done with it
  if (!sink.CanStartAgain()) return;
  sink.Open();
  answer_ = std::make_unique<AnswerWriter>(sink, answerOptions);
}

void TJGdata::DropAnswer() {
  answer_.reset();  // its thread is done before the answer's file goes
  exchangeSink_.reset();
}

// A failed write is remembered by the writer: the save then fails as a whole.
void TJGdata::HandOnHeld() { answer_->HandOn(t_Mem, MojiCode); }

// The whole answer is written to a temporary file beside fn and renamed over it only when
// every byte is out, so the host never applies a partial answer. On failure neither the
// temporary file nor the exchange file this run read is left behind; a file another run has
// put there since stays.
bool TJGdata::SaveTempFile(const std::u16string& fn) {
  const bool begun = answer_ && exchangeSink_ && &answer_->Sink() == exchangeSink_.get() &&
                     exchangeSink_->Target() == fn;
  std::unique_ptr<ExchangeFileSink> sink = begun ? std::move(exchangeSink_) : nullptr;
  if (!begun) {
    DropAnswer();
    sink = std::make_unique<ExchangeFileSink>(ExchangeFileAt(fn));
  }
  return SaveAnswer(*sink);
}

bool TJGdata::SaveAnswer(AnswerSink& sink) {
  // The exchange file is not read again: it is closed before the answer replaces it.
  lineCopier_.Clear();
  bool saved = false;
  {
    // The answer begun into sink holds the lines handed on; without it nothing may have been
    // handed on, or the answer would be incomplete. A begun sink that could not be opened took
    // nothing: the save tries afresh.
    const bool begun = answer_ && &answer_->Sink() == &sink && sink.IsOpen();
    std::unique_ptr<AnswerWriter> writer = begun ? std::move(answer_) : nullptr;
    answer_.reset();
    if (!writer && sink.Open()) writer = std::make_unique<AnswerWriter>(sink, answerOptions);
    if (writer && (begun || t_Mem.FirstHeld() == 0)) {
      const int32_t n = std::max(std::min(t_MemN, t_Mem.Count()), t_Mem.FirstHeld());
      saved = writer->Finish(t_Mem, n, MojiCode);
    }
  }
  if (!saved) sink.Abandon();
  return saved;
}

}  // namespace tomarigi
