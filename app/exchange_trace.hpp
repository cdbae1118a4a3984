// The opt-in record of the host's exchanges, for reproducing a user's case: when a folder
// named "tomarigi-trace" stands beside the executable, each run keeps the exchange file as the
// host wrote it (NNNN-in.txt), the answer (NNNN-out.txt) and the first argument the host passed
// (NNNN-args.txt: one line, empty for none), and only the last runs are kept.
// Runs are numbered from 0001 to 9999, then from 0001 again: the last runs are the newest by
// time, and a run takes the number after the newest one's.
// Nothing here changes a run: every failure is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tomarigi {

class ExchangeTrace {
 public:
  static constexpr int32_t kRunsKept = 20;
  static constexpr int32_t kLastNumber = 9999;

  // Before the run: numbers the run and copies the exchange file and the argument, when the
  // folder exists.
  void KeepInput(const std::u16string& exeFolder, const std::u16string& exchangeFile,
                 const std::optional<std::u16string>& argument);
  // After the save: copies the answer under the run's number.
  void KeepAnswer(const std::u16string& exchangeFile);

 private:
  std::u16string folder_;  // the trace folder with its separator; empty without a trace
  std::u16string stem_;    // the run's number as written in its file names
};

}  // namespace tomarigi
