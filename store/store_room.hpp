// The store's prefaulting: while the store fills, the reading thread asks the system to back
// the room the next batches will write to (store/reading_thread.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/platform.hpp"
#include "store/jgdata.hpp"

namespace tomarigi::detail {

// The room just after the records of the store's big arrays, where the next batches will write:
// the second thread asks the system to back it ahead of the writes (fresh pages cost more than
// the rest of a record's reading together). As much room as the last batch filled, six times
// over: backing memory can take the system longer than filling a batch takes this thread, so the
// room must reach a few batches ahead to be ready in time; arrays that stop growing get no more.
class StoreRoom {
 public:
  struct Room {
    char* at = nullptr;
    std::size_t bytes = 0;
  };

  // Looks at the arrays after a batch; the rooms are those of the arrays that grew.
  const std::vector<Room>& Update(const TJGdata& jg) {
    rooms_.clear();
    slot_ = 0;
    ForEachArray(jg, [this](const auto& array) { Look(array); });
    return rooms_;
  }

  // Asks the system to back the rooms now.
  static void Back(const std::vector<Room>& rooms) {
    for (const Room& room : rooms) platform::PrepareMemory(room.at, room.bytes);
  }

  // Once the store is filled, gives back what was backed ahead and not filled.
  static void GiveBackUnused(const TJGdata& jg) {
    ForEachArray(jg, [](const auto& array) {
      if (array.capacity() * sizeof(array[0]) < kBackedFrom) return;
      const Room unused = Unused(array);
      platform::ReleaseMemory(unused.at, unused.bytes);
    });
  }

 private:
  // The array's room past its records. The bytes are only handed to the system, never read or
  // written through this pointer.
  template <class Rec>
  static Room Unused(const EntArray<Rec>& array) {
    const std::size_t used = array.size() * sizeof(Rec);
    char* const base = reinterpret_cast<char*>(const_cast<Rec*>(array.data()));
    return Room{base + used, array.capacity() * sizeof(Rec) - used};
  }

  template <class Visit>
  static void ForEachArray(const TJGdata& jg, Visit visit) {
    visit(jg.EntNo);
    visit(jg.EntLine);
    visit(jg.EntCirc);
    visit(jg.EntArc);
    visit(jg.EntText);
    visit(jg.EntPnt);
    visit(jg.EntDim);
    visit(jg.EntSld2);
    visit(jg.EntSld3);
    visit(jg.EntSld4);
  }

  static constexpr std::size_t kArrays = 10;
  // Smaller arrays are not worth a request.
  static constexpr std::size_t kBackedFrom = std::size_t{1} << 20;

  template <class Rec>
  void Look(const EntArray<Rec>& array) {
    const std::size_t used = array.size() * sizeof(Rec);
    const std::size_t capacity = array.capacity() * sizeof(Rec);
    std::size_t& before = used_[slot_++];
    const std::size_t grown = used > before ? used - before : 0;
    before = used;
    if (grown == 0 || capacity < kBackedFrom) return;
    const Room unused = Unused(array);
    rooms_.push_back(Room{unused.at, std::min(unused.bytes, 6 * grown)});
  }

  std::array<std::size_t, kArrays> used_{};
  std::size_t slot_ = 0;
  std::vector<Room> rooms_;
};

}  // namespace tomarigi::detail
