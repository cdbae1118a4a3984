// The interactive view: one self-contained HTML page that draws the selection before and after
// the run on a canvas, pans and zooms, lists the points and shows what each one did.
#pragma once

#include <string>

#include "cli/diagnostics.hpp"
#include "cli/messages.hpp"
#include "cli/session.hpp"

namespace tomarigi::cli {

struct ViewOptions {
  Lang lang = Lang::kEnglish;
  std::u16string fileName;  // shown in the title
};

std::string ViewHtml(const Session& session, const Diagnostics& diagnostics,
                     const ViewOptions& options);

}  // namespace tomarigi::cli
