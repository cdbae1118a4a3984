// Runs the whole command on arbitrary input, in a scratch folder of its own: the form is shown
// and closed as the program entry does, so the input is read from the exchange file, the index
// and the engine work on every indicated point, and the answer is written and saved over the
// file. Nothing may crash, and the folder must end with the answer and the position file only.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/unit1.hpp"
#include "platform/platform.hpp"
#include "platform/posix/headless_window.hpp"
#include "platform/text_codec.hpp"

namespace {

std::string scratch;  // the command's folder, ending in '/'

void RemoveScratch() {
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// The names in the scratch folder other than the answer and the position file.
std::vector<std::string> StrayEntries() {
  std::vector<std::string> stray;
  DIR* dir = ::opendir(scratch.c_str());
  if (dir == nullptr) return {"(folder gone)"};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "JWC_TEMP.TXT" && name != "tomarigi.dat") {
      stray.push_back(name);
    }
  }
  ::closedir(dir);
  return stray;
}

// The scratch folder goes to memory where it can: on a disk, replacing a file by renaming
// flushes it, which would cost more than the whole run.
std::string ScratchParent() {
  if (const char* chosen = std::getenv("TOMARIGI_FUZZ_SCRATCH")) return chosen;
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  if (const char* tmp = std::getenv("TMPDIR")) return tmp;
  return "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = ScratchParent() + "/tomarigi-fuzz-run.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  scratch = folder + "/";
  std::atexit(RemoveScratch);
  return 0;
}

namespace {

// One run as the host starts it; readBudget limits what may be read from the exchange file from
// the start of the run on.
std::string RunOnce(const uint8_t* data, size_t size, std::optional<uint64_t> readBudget) {
  using namespace tomarigi;
  const std::string exchange = scratch + "JWC_TEMP.TXT";
  if (!WriteFile(exchange, data, size)) std::abort();

  // The run mode follows the input's length, so that every mode is reached from any input.
  static const char16_t* const kModes[] = {u"", u"/2", u"/3"};
  const char16_t* argv[] = {u"tomarigi", kModes[size % 3]};
  platform::SetArguments(size % 3 == 0 ? 1 : 2, argv);

  std::u16string exePath;
  platform::Utf8ToUtf16(scratch + "tomarigi", exePath);
  platform::ReadFault fault{readBudget};  // outlives the form, whose store reads through it
  platform::HeadlessWindow window;
  TForm1 form(window);
  form.ReadTuning.readFault = &fault;
  window.SetShowHandler([&form, &exePath] { form.FormShowAt(exePath); });
  window.SetCloseHandler([&form] { form.FormClose(); });
  window.Show();

  std::FILE* file = std::fopen(exchange.c_str(), "rb");
  if (file == nullptr) __builtin_trap();
  std::string answer;
  char piece[65536];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) answer.append(piece, got);
  std::fclose(file);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer = RunOnce(data, size, std::nullopt);
  // A readable input always gets an answer, beginning with the deletion record.
  if (answer.rfind("hd\r\n", 0) != 0 && answer.rfind("\xEF\xBB\xBFhd", 0) != 0) __builtin_trap();
  if (!StrayEntries().empty()) __builtin_trap();
  // Lines taken over from the input as they stand give the answer that formatting gives: the
  // second run can read the input once, and nothing of it back.
  if (RunOnce(data, size, size + 1) != answer) __builtin_trap();
  return 0;
}
