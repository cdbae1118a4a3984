// An SVG picture of the selection before and after the run.
#pragma once

#include <string>

#include "cli/session.hpp"

namespace tomarigi::cli {

enum class RenderView { kBefore, kAfter, kBoth };

std::string RenderSvg(const Session& session, RenderView view);

// text as XML character data or attribute value: escaped, and characters that XML cannot hold
// replaced by U+FFFD.
void AppendXmlText(std::string& out, std::u16string_view text);

}  // namespace tomarigi::cli
