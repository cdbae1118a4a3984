// An SVG picture of the selection before and after the run, and a close-up of each point.
#pragma once

#include <cstdint>
#include <string>

#include "cli/diagnostics.hpp"
#include "cli/messages.hpp"
#include "cli/session.hpp"

namespace tomarigi::cli {

enum class RenderView { kBefore, kAfter, kBoth };

struct RenderOptions {
  Lang lang = Lang::kEnglish;
  RenderView view = RenderView::kBoth;
  double width = 0.0;  // of the whole picture in pixels; 0 for the default
  bool closeUps = true;
  int32_t onlyPoint = 0;    // draw only the close-up of this point (0: the whole picture)
  std::u16string fileName;  // shown in the title
};

// The default width of a panel, and the narrowest picture drawn.
inline constexpr double kPanelWidth = 880.0;
inline constexpr double kNarrowestPicture = 240.0;

std::string RenderSvg(const Session& session, const Diagnostics& diagnostics,
                      const RenderOptions& options);

// text as XML character data or attribute value: escaped, and characters that XML cannot hold
// replaced by U+FFFD.
void AppendXmlText(std::string& out, std::u16string_view text);
void AppendXmlText(std::string& out, std::string_view utf8);

}  // namespace tomarigi::cli
