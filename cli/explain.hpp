// What the run did at each indicated point, for people (a table) and for programs (JSON).
#pragma once

#include <string>

#include "cli/session.hpp"

namespace tomarigi::cli {

std::string ExplainJson(const Session& session);
std::string ExplainTable(const Session& session);

// A real as the shortest text that reads back as the same double; null when not finite.
void AppendJsonNumber(std::string& out, double value);

}  // namespace tomarigi::cli
