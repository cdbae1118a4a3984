// The exchange trace: copies of the host's exchange file and of the answer, numbered by run.
#include "app/exchange_trace.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "platform/text_codec.hpp"

namespace tomarigi {
namespace {

constexpr std::u16string_view kFolderName = u"tomarigi-trace";
constexpr std::u16string_view kInSuffix = u"-in.txt";
constexpr std::u16string_view kOutSuffix = u"-out.txt";
constexpr std::u16string_view kArgsSuffix = u"-args.txt";
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;
constexpr std::size_t kMinDigits = 4;

// The run number of a trace file name ("0012-in.txt" gives 12), or -1 for any other name.
int64_t RunNumber(std::u16string_view name) {
  std::u16string_view digits;
  if (name.ends_with(kInSuffix)) {
    digits = name.substr(0, name.size() - kInSuffix.size());
  } else if (name.ends_with(kOutSuffix)) {
    digits = name.substr(0, name.size() - kOutSuffix.size());
  } else if (name.ends_with(kArgsSuffix)) {
    digits = name.substr(0, name.size() - kArgsSuffix.size());
  } else {
    return -1;
  }
  if (digits.empty() || digits.size() > 9) return -1;
  int64_t n = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

std::u16string Stem(int64_t number) {
  std::u16string digits;
  for (; number > 0; number /= 10)
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
  while (digits.size() < kMinDigits) digits.insert(digits.begin(), u'0');
  return digits;
}

// Writes bytes as the file to, replaced only when they are all written.
void WriteFile(const std::u16string& to, std::string_view bytes) {
  platform::FileReplacer out(to);
  if (out.IsOpen() && out.Write(bytes)) out.Commit();
}

// Copies from to to through a temporary file; to is replaced only by a complete copy.
void CopyFile(const std::u16string& from, const std::u16string& to) {
  if (!platform::IsExistingFile(from)) return;
  platform::InputFile in(from);
  if (!in.IsOpen()) return;
  platform::FileReplacer out(to);
  if (!out.IsOpen()) return;
  std::string piece(kCopyPiece, '\0');
  for (;;) {
    const std::ptrdiff_t got = in.Read(piece.data(), piece.size());
    if (got < 0) return;  // the replacer removes its temporary file
    if (got == 0) break;
    if (!out.Write(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return;
  }
  out.Commit();
}

}  // namespace

void ExchangeTrace::KeepInput(const std::u16string& exeFolder, const std::u16string& exchangeFile,
                              const std::optional<std::u16string>& argument) {
  folder_.clear();
  stem_.clear();
  const std::u16string folder = exeFolder + std::u16string(kFolderName);
  if (!platform::IsExistingFolder(folder)) return;
  std::vector<std::u16string> names;
  if (!platform::ListFiles(folder, names)) return;
  folder_ = folder + platform::PathSeparator();
  // Each run kept, newest first: by the time its files were last written, then by its number
  // (the runs an older version numbered past 9999 count too).
  struct Run {
    int64_t number = 0;
    int64_t time = 0;
  };
  std::vector<Run> runs;
  for (const std::u16string& name : names) {
    const int64_t n = RunNumber(name);
    if (n < 0) continue;
    int64_t time = 0;
    platform::ModificationTime(folder_ + name, time);
    const auto run =
        std::find_if(runs.begin(), runs.end(), [n](const Run& r) { return r.number == n; });
    if (run == runs.end()) {
      runs.push_back(Run{n, time});
    } else {
      run->time = std::max(run->time, time);
    }
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.time != b.time ? a.time > b.time : a.number > b.number;
  });
  const int64_t newest = runs.empty() ? 0 : runs.front().number;
  const int64_t number = newest >= kLastNumber || newest < 0 ? 1 : newest + 1;
  stem_ = Stem(number);
  // The oldest runs go first, so that the folder never holds more than the runs it keeps.
  const auto kept = static_cast<std::size_t>(kRunsKept - 1);
  for (const std::u16string& name : names) {
    const int64_t n = RunNumber(name);
    if (n < 0) continue;
    const auto at =
        std::find_if(runs.begin(), runs.end(), [n](const Run& r) { return r.number == n; });
    if (n == number || static_cast<std::size_t>(at - runs.begin()) >= kept) {
      platform::DeleteFileAt(folder_ + name);
    }
  }
  CopyFile(exchangeFile, folder_ + stem_ + std::u16string(kInSuffix));
  // The argument decides the mode: the run can be replayed in it (tomarigi-cli run --mode).
  std::string line;
  if (argument) platform::Utf16ToUtf8(*argument, line);
  WriteFile(folder_ + stem_ + std::u16string(kArgsSuffix), line + "\r\n");
}

void ExchangeTrace::KeepAnswer(const std::u16string& exchangeFile) {
  if (folder_.empty()) return;
  CopyFile(exchangeFile, folder_ + stem_ + std::u16string(kOutSuffix));
}

}  // namespace tomarigi
