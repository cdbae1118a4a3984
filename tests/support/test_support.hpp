// Helpers shared by the tests: UTF-8 literals to texts, scratch folders, files as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tomarigi::test {

std::u16string U(std::string_view utf8);

// Names the cases of a parameterised test after their name field.
struct CaseName {
  template <class Case>
  std::string operator()(const Case& c) const {
    return c.param.name;
  }
};
std::string Utf8(std::u16string_view text);

// A fresh empty folder under the system's temporary folder, removed when the object dies.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tomarigi::test
