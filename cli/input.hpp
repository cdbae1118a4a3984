// What the companion is handed as IN, read whole before anything is run: a file, standard input
// ("-"), a pipe or a device. The bytes then run exactly as the host-facing command runs them.
#pragma once

#include <string>
#include <vector>

#include "cli/messages.hpp"
#include "platform/platform.hpp"

namespace tomarigi::cli {

struct Input {
  std::u16string name;  // as messages call it: the user's name, or standard input's
  platform::WholeInput read;
};

// Reads in ("-" for standard input); false with the problem, named as the user named it.
bool ReadInput(const std::u16string& in, Lang lang, Input& input, Problem& problem);

// The warnings that the bytes of an input call for, in the order they are given.
std::vector<Msg> TextWarnings(std::string_view bytes);
// Whether the bytes have no byte-order mark, are valid UTF-8 and hold a character outside ASCII
// (read as CP932 all the same, as the host reads them).
bool LooksLikeUtf8WithoutMark(std::string_view bytes);

// One line on standard error for a warning about the input.
void Warn(Lang lang, const Input& input, Msg warning);

}  // namespace tomarigi::cli
