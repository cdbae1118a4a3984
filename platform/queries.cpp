// The command's file and keyboard queries, over the platform layer.
#include "platform/queries.hpp"

#include "platform/platform.hpp"

namespace tomarigi {

bool FileFound(const std::u16string& name) {
  return !name.empty() && platform::IsExistingFile(name);
}

bool RemoveFile(const std::u16string& name) {
  return !name.empty() && platform::DeleteFileAt(name);
}

bool EscapePressed() { return platform::EscapeKeyDown(); }

}  // namespace tomarigi
