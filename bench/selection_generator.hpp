// Generated exchange files for the benchmarks: selections whose mixture looks like a drawing, the
// same bytes for the same options on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace tomarigi::bench {

struct SelectionOptions {
  int32_t entities = 1000000;
  int32_t points = 0;  // indicated points, 0..99, each near a line of the selection
  // The points on circles and arcs instead (about one in five on an elliptic arc); the rest of the
  // file stays the same bytes.
  bool pointsOnCurves = false;
  bool utf8 = false;  // UTF-8 with a byte-order mark; otherwise CP932
  uint64_t seed = 1;
};

// A selection of about options.entities entities (a polyline or the settings may carry it a few
// past): plain lines, some of them in polylines, circles, circular and elliptic arcs, solids,
// points and marks, texts in Japanese and ASCII, dimensions, with layer, colour, line type, width
// and text records changing every few entities. Roughly, of the entities: 58% lines, 19% circles
// and arcs, 10% solids, 6% points, 4% texts, 3% dimensions. Every record is one the reader takes
// as intended and the writer sends back.
std::string GenerateSelection(const SelectionOptions& options);

}  // namespace tomarigi::bench
