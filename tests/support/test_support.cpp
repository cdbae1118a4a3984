/*
 * Gives the tests text conversion through the platform codec, scratch folders with a lifetime tied
 * to an object, and whole-file reads and writes in binary mode, so bytes compare exactly.
 */
#include "support/test_support.hpp"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/text_codec.hpp"

namespace tomarigi::test {

std::u16string U(std::string_view utf8) {
  std::u16string out;
  platform::Utf8ToUtf16(utf8, out);
  return out;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  platform::Utf16ToUtf8(text, out);
  return out;
}

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("tomarigi-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    // create_directory returns false for a name that already exists, so the loop draws another;
    // other failures throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tomarigi::test
