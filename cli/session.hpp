// One recolouring run of the companion command on an exchange file named by the user: the same
// reader, engine and writer as the host-facing command, with the run's record kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/unit1.hpp"
#include "engine/run_trace.hpp"
#include "platform/platform.hpp"

namespace tomarigi::cli {

// Why a session could not do its work; the message names the file.
struct Failure {
  std::u16string file;
  std::u16string reason;
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads in as the host-facing command reads its exchange file; mode 1, 2 or 3. With
  // noteRecordLines, the line of each entity's record is noted as it is read (RecordLine).
  bool Load(const std::u16string& in, int32_t mode, Failure& failure, bool noteRecordLines = false);
  // The same for bytes read whole already (a file, standard input, a pipe).
  void LoadBytes(const std::string& bytes, int32_t mode, bool noteRecordLines = false);
  // The recolouring run with the answer saved over target (see NamedFileSink); target is never
  // touched when the run fails.
  bool RunInto(const std::u16string& target, Failure& failure);
  // The same run with the answer written to standard output.
  bool RunToStandardOutput(Failure& failure);
  // The same run with the answer handed to write piece by piece once it is whole; false from
  // write stops it.
  bool RunToWriter(const std::function<bool(std::string_view)>& write, Failure& failure);
  // The run for its record only (and the kinds before it); the answer goes nowhere.
  bool RunForRecord(Failure& failure);
  // The run with its record kept and its answer written to sink; false when the answer could
  // not be written whole.
  bool RunIntoSink(AnswerSink& sink);

  int32_t Mode() const { return form_.AppMode; }
  const TJGdata& Store() const { return *form_.JG; }
  const TRunTrace& Record() const { return trace_; }
  // How many entities the file held (the pieces come after them in the store).
  int32_t ReadCount() const { return readCount_; }
  // The kinds of the entities read, as they were before the run.
  const std::vector<int32_t>& KindsBefore() const { return kindsBefore_; }
  // The 1-based line of the record of the entity at pos, or 0 when unknown (a piece, or the
  // lines were not noted).
  int32_t RecordLine(int32_t pos) const;

 private:
  // The form is never shown: the companion drives its run directly.
  std::unique_ptr<platform::FormWindow> window_;
  TForm1 form_;
  TRunTrace trace_;
  int32_t readCount_ = 0;
  std::vector<int32_t> kindsBefore_;
};

// The folder part of path with its separator; empty for a bare file name.
std::u16string FolderOf(const std::u16string& path);

}  // namespace tomarigi::cli
