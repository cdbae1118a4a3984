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

// The picture's own colours for a drawing: a dark background or a light one, and marks and
// halos that stand apart from every colour the drawing uses.
struct Look {
  bool dark = false;
  std::string marker, pickedHalo, newPenHalo, nearMiss;
};
Look ChooseLook(const Session& session);
// Colour number colour as the picture draws it ("#rrggbb"); a solid's, with its own value.
std::string ScreenColour(const Session& session, int32_t colour);
std::string SolidColour(const Session& session, int32_t colour, int32_t value);
// The dash pattern of a line type in pixels; nullptr for a solid line.
const char* DashOf(int32_t lineType);

std::string RenderSvg(const Session& session, const Diagnostics& diagnostics,
                      const RenderOptions& options);

// text as XML character data or attribute value: escaped, and characters that XML cannot hold
// replaced by U+FFFD.
void AppendXmlText(std::string& out, std::u16string_view text);
void AppendXmlText(std::string& out, std::string_view utf8);

}  // namespace tomarigi::cli
