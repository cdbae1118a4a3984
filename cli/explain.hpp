// What the run did at each indicated point, for people (a table) and for programs (JSON).
#pragma once

#include <string>

#include "cli/diagnostics.hpp"
#include "cli/messages.hpp"
#include "cli/session.hpp"

namespace tomarigi::cli {

// Each point with its diagnostics; the top level echoes their gap.
std::string ExplainJson(const Session& session, const Diagnostics& diagnostics);
std::string ExplainTable(const Session& session, const Diagnostics& diagnostics, Lang lang);

// A real for people: at most ten significant digits, trailing zeros dropped.
std::u16string TableNumber(double value);
// A real as the shortest text that reads back as the same double; null when not finite.
void AppendJsonNumber(std::string& out, double value);

}  // namespace tomarigi::cli
