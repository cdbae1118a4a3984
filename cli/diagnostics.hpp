// What the run nearly found at each indicated point: the entity nearest after the picked one,
// the curves that come within a small gap of the picked curve where it has no node, the nodes
// where several curves meet, and the pieces too short to see. Worked out from the store and
// the run's record with geometry of its own; the run and its answer never see it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/messages.hpp"
#include "cli/session.hpp"

namespace tomarigi::cli {

// An entity of the store at the time of a point, as people find it: its position in EntNo,
// kind (1 line, 2 circle, 3 arc) and the line of its record (0 for a piece).
struct EntityRef {
  int32_t pos = -1;
  int32_t kind = 0;
  int32_t line = 0;
};

struct RunnerUp {
  EntityRef entity;
  double distance = 0.0;
  // Within 1% of the picked entity's distance.
  bool nearTie = false;
};

struct NearMiss {
  EntityRef entity;
  double gap = 0.0;
  std::array<double, 2> at{};  // the nearest place on the picked curve
};

struct MergedNode {
  std::array<double, 2> at{};
  std::vector<EntityRef> entities;  // in store order
};

struct PointDiagnostics {
  std::optional<RunnerUp> runnerUp;
  std::vector<NearMiss> nearMisses;  // in order along the picked curve
  std::vector<MergedNode> merged;    // in the order of the nodes
  std::vector<int32_t> tiny;         // indices into the point's pieces
};

struct Diagnostics {
  double diagonal = 0.0;  // of the extent of the entities read
  double gap = 0.0;
  std::vector<PointDiagnostics> points;  // one for each point of the record
};

// The gap defaults to this share of the selection's diagonal.
inline constexpr double kDefaultGapShare = 1e-4;
// A piece shorter than this share of the selection's diagonal is tiny.
inline constexpr double kTinyShare = 1e-6;

// gap in drawing units; the default share of the diagonal when none is given.
Diagnostics Diagnose(const Session& session, std::optional<double> gap);

// The fields a point gains in explain's JSON, each after ",\n" at the point's indent.
void AppendJsonDiagnostics(std::string& out, const PointDiagnostics& point);
// The lines a point gains in explain's table, in lang.
void AppendTableDiagnostics(std::string& out, const PointDiagnostics& point, Lang lang);

}  // namespace tomarigi::cli
