// Where the answer goes. The writer (store/answer_writer.hpp) hands the answer's bytes, in
// order, to one sink: the host's exchange file, a file the companion names, standard output or
// memory.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace tomarigi {

class AnswerSink {
 public:
  virtual ~AnswerSink() = default;

  // Starts the answer, or starts it again: whatever was written before is dropped. False when
  // the sink cannot take an answer (its file cannot be made).
  virtual bool Open() = 0;
  virtual bool IsOpen() const = 0;
  // The next bytes of the answer; false once any write failed.
  virtual bool Write(std::string_view bytes) = 0;
  // Every byte is out: the answer stands (a file then replaces its target). False when it
  // cannot.
  virtual bool Commit() = 0;
  // The answer failed and is given up, after the writer is done with the sink.
  virtual void Abandon() {}
  // Whether Open can drop what was written. A sink that cannot (standard output) gets the whole
  // answer at the save, since a run stopped by Escape starts its answer again.
  virtual bool CanStartAgain() const { return true; }
};

// The answer in memory, for tests.
class MemorySink : public AnswerSink {
 public:
  bool Open() override {
    bytes_.clear();
    committed_ = false;
    return true;
  }
  bool IsOpen() const override { return true; }
  bool Write(std::string_view bytes) override {
    bytes_ += bytes;
    return true;
  }
  bool Commit() override {
    committed_ = true;
    return true;
  }
  // Everything written since the last Open, committed or not.
  const std::string& Bytes() const { return bytes_; }
  bool Committed() const { return committed_; }

 private:
  std::string bytes_;
  bool committed_ = false;
};

// The answer to standard output as it is made.
class StandardOutputSink : public AnswerSink {
 public:
  bool Open() override { return true; }
  bool IsOpen() const override { return true; }
  bool Write(std::string_view bytes) override {
    ok_ = ok_ && platform::WriteStandardOutput(bytes);
    return ok_;
  }
  bool Commit() override { return ok_; }
  bool CanStartAgain() const override { return false; }

 private:
  bool ok_ = true;
};

// An answer that goes nowhere, for a run made for its record only.
class DiscardingSink : public AnswerSink {
 public:
  bool Open() override { return true; }
  bool IsOpen() const override { return true; }
  bool Write(std::string_view) override { return true; }
  bool Commit() override { return true; }
};

}  // namespace tomarigi
