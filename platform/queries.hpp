// The command's file and keyboard queries, over the platform layer.
#pragma once

#include <string>

namespace tomarigi {

// False for the empty name; otherwise whether the name is an existing file, not a directory.
bool FileFound(const std::u16string& name);
// False for the empty name or when the deletion fails.
bool RemoveFile(const std::u16string& name);
bool EscapePressed();

}  // namespace tomarigi
