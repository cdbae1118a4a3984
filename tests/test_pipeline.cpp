// The hand-off between stages and the pool of tasks worked out ahead: values arrive whole and in
// order, each task and each item a task shares is done exactly once, and what the owner takes is
// what it would have computed alone, whatever the number of helpers and however the threads are
// paused.
#include "base/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tomarigi::test {
namespace {

// A pause of up to 50 microseconds, different on each call and thread.
void RandomPause() {
  thread_local std::minstd_rand random(
      static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  const auto us = static_cast<int>(random() % 51);
  if (us > 25) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// A value that depends on the task's number only, and takes a little while.
uint64_t TaskValue(std::size_t k) {
  uint64_t v = k * 0x9E3779B97F4A7C15ULL + 1;
  for (int i = 0; i < 200; ++i) v = v * 6364136223846793005ULL + 1442695040888963407ULL;
  return v;
}

TEST(HandOff, ValuesArriveInOrderAcrossThreadsAtEveryCapacity) {
  for (const std::size_t capacity : {1u, 2u, 3u, 16u}) {
    HandOff<std::string> queue(capacity);
    constexpr int kValues = 2000;
    std::jthread producer([&] {
      for (int i = 0; i < kValues; ++i) {
        RandomPause();
        ASSERT_TRUE(queue.Put(std::to_string(i)));
      }
      queue.Close();
    });
    std::vector<std::string> got;
    while (std::optional<std::string> value = queue.Take()) {
      if (got.size() % 7 == 0) RandomPause();
      got.push_back(*value);
    }
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kValues)) << "capacity " << capacity;
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(got[static_cast<std::size_t>(i)], std::to_string(i));
  }
}

TEST(HandOff, ClosingDrainsWhatIsInThenEndsBothSides) {
  HandOff<int> queue(4);
  EXPECT_TRUE(queue.Empty());
  EXPECT_FALSE(queue.TryTake().has_value());
  EXPECT_TRUE(queue.Put(1));
  EXPECT_TRUE(queue.Put(2));
  EXPECT_FALSE(queue.Empty());
  queue.Close();
  EXPECT_FALSE(queue.Put(3));  // dropped
  EXPECT_EQ(queue.Take(), std::optional<int>(1));
  EXPECT_EQ(queue.TryTake(), std::optional<int>(2));
  EXPECT_EQ(queue.Take(), std::nullopt);
  EXPECT_EQ(queue.Take(), std::nullopt);
}

TEST(HandOff, CloseWakesATakerAndAPutterThatWait) {
  HandOff<int> empty(1);
  std::optional<int> taken = 0;
  std::jthread taker([&] { taken = empty.Take(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  empty.Close();
  taker.join();
  EXPECT_EQ(taken, std::nullopt);

  HandOff<int> full(1);
  ASSERT_TRUE(full.Put(1));
  bool put = true;
  std::jthread putter([&] { put = full.Put(2); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  full.Close();
  putter.join();
  EXPECT_FALSE(put);
  EXPECT_EQ(full.Take(), std::optional<int>(1));
}

TEST(AheadPool, ResultsEqualTheTasksDoneInTurnForAnyHelpersAndOrderOfTaking) {
  constexpr std::size_t kTasks = 300;
  std::vector<uint64_t> alone(kTasks);
  for (std::size_t k = 0; k < kTasks; ++k) alone[k] = TaskValue(k);

  std::minstd_rand random(7);
  for (const std::size_t helpers : {0u, 1u, 2u, 5u, 16u}) {
    for (const bool inOrder : {true, false}) {
      std::vector<uint64_t> results(kTasks, 0);
      std::vector<std::atomic<int>> runs(kTasks);
      {
        AheadPool pool(kTasks, helpers, [&](std::size_t k) {
          RandomPause();
          runs[k].fetch_add(1);
          results[k] = TaskValue(k);
        });
        std::vector<std::size_t> order(kTasks);
        for (std::size_t k = 0; k < kTasks; ++k) order[k] = k;
        if (!inOrder) std::shuffle(order.begin(), order.end(), random);
        for (const std::size_t k : order) {
          pool.Await(k);
          EXPECT_EQ(results[k], alone[k]) << "helpers " << helpers << ", task " << k;
        }
      }
      for (std::size_t k = 0; k < kTasks; ++k) {
        EXPECT_EQ(runs[k].load(), 1) << "helpers " << helpers << ", task " << k;
      }
    }
  }
}

TEST(AheadPool, LeavingEarlyRunsNoTaskTwiceAndWaitsForThoseUnderWay) {
  for (const std::size_t helpers : {0u, 1u, 4u}) {
    constexpr std::size_t kTasks = 200;
    std::vector<std::atomic<int>> runs(kTasks);
    std::atomic<int> underWay = 0;
    {
      AheadPool pool(kTasks, helpers, [&](std::size_t k) {
        underWay.fetch_add(1);
        RandomPause();
        runs[k].fetch_add(1);
        underWay.fetch_sub(1);
      });
      pool.Await(10);
      EXPECT_EQ(runs[10].load(), 1);
    }
    // The pool is gone: nothing it started is still running.
    EXPECT_EQ(underWay.load(), 0);
    for (std::size_t k = 0; k <= 10; ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
    for (std::size_t k = 11; k < kTasks; ++k) EXPECT_LE(runs[k].load(), 1) << "task " << k;
  }
}

TEST(AheadPool, WithoutHelpersTheOwnerDoesEachTaskWhenItComesToIt) {
  std::vector<std::size_t> done;
  AheadPool pool(5, 0, [&](std::size_t k) { done.push_back(k); });
  pool.Await(2);
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2}));
  pool.Await(0);  // already done
  pool.AwaitAll();
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_GE(AheadPool::HelpersForMachine(), 1u);
}

// Taken one by one, whoever does them: each task once, each result that of the task in turn.
TEST(AheadPool, AwaitWorkingGivesTheResultsInTurnForAnyHelpers) {
  constexpr std::size_t kTasks = 300;
  for (const std::size_t helpers : {0u, 1u, 3u}) {
    std::vector<uint64_t> results(kTasks, 0);
    std::vector<std::atomic<int>> runs(kTasks);
    {
      AheadPool pool(kTasks, helpers, [&](std::size_t k) {
        RandomPause();
        runs[k].fetch_add(1);
        results[k] = TaskValue(k);
      });
      for (std::size_t k = 0; k < kTasks; ++k) {
        pool.AwaitWorking(k);
        ASSERT_EQ(results[k], TaskValue(k)) << "helpers " << helpers << ", task " << k;
      }
    }
    for (std::size_t k = 0; k < kTasks; ++k) EXPECT_EQ(runs[k].load(), 1) << "task " << k;
  }
}

// While the helper holds task 0, which cannot end before task 1 is done, the owner waiting for
// task 0 does task 1 itself.
TEST(AheadPool, AwaitWorkingStartsTheNextTaskWhileAHelperHoldsTheOneAwaited) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> secondDone = false;
    std::atomic<bool> firstSawSecond = false;
    AheadPool pool(2, 1, [&](std::size_t k) {
      if (k == 1) {
        secondDone = true;
        return;
      }
      // Bounded, so that a pool that waits instead fails the test rather than hangs it.
      for (int i = 0; i < 10000 && !secondDone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      firstSawSecond = secondDone.load();
    });
    pool.AwaitWorking(0);
    EXPECT_TRUE(firstSawSecond) << round;
    pool.AwaitAll();
  }
}

// A task that throws, on whichever thread, is done all the same; its exception reaches the
// owner when it takes that task, and no other task's result is lost.
TEST(AheadPool, ATasksExceptionReachesItsOwnerWhenItTakesTheTask) {
  constexpr std::size_t kTasks = 64, kFailing = 37;
  for (const std::size_t helpers : {0u, 1u, 4u}) {
    for (const bool working : {false, true}) {
      std::vector<uint64_t> results(kTasks, 0);
      AheadPool pool(kTasks, helpers, [&](std::size_t k) {
        RandomPause();
        if (k == kFailing) throw std::bad_alloc();
        results[k] = TaskValue(k);
      });
      for (std::size_t k = 0; k < kTasks; ++k) {
        if (k == kFailing) {
          EXPECT_THROW(working ? pool.AwaitWorking(k) : pool.Await(k), std::bad_alloc)
              << "helpers " << helpers;
          EXPECT_THROW(pool.Await(k), std::bad_alloc) << "taken again";
          continue;
        }
        working ? pool.AwaitWorking(k) : pool.Await(k);
        EXPECT_EQ(results[k], TaskValue(k)) << "helpers " << helpers << ", task " << k;
      }
    }
  }
}

// Tasks that share items of their own work, several at once, with the owner taking results in
// turn or out of it: every item runs once, before Share returns, whoever runs it.
TEST(AheadPool, SharedItemsRunOnceEachBeforeShareReturnsForAnyHelpers) {
  constexpr std::size_t kTasks = 120;
  std::minstd_rand random(3);
  for (const std::size_t helpers : {0u, 1u, 3u, 15u}) {
    for (const bool working : {false, true}) {
      std::vector<uint64_t> results(kTasks, 0);
      {
        AheadPool pool(helpers);
        pool.Begin(kTasks, [&](std::size_t k) {
          const std::size_t count = k % 5 == 0 ? 0 : k % 41;
          std::vector<std::atomic<int>> runs(count);
          std::vector<uint64_t> values(count, 0);
          pool.Share(count, [&](std::size_t i) {
            RandomPause();
            runs[i].fetch_add(1);
            values[i] = TaskValue(k * 100 + i);
          });
          uint64_t sum = 0;
          for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "task " << k << ", item " << i;
            sum += values[i];
          }
          results[k] = sum;
        });
        std::vector<std::size_t> order(kTasks);
        for (std::size_t k = 0; k < kTasks; ++k) order[k] = k;
        if (!working) std::shuffle(order.begin(), order.end(), random);
        for (const std::size_t k : order) {
          working ? pool.AwaitWorking(k) : pool.Await(k);
          uint64_t sum = 0;
          for (std::size_t i = 0; i < (k % 5 == 0 ? 0 : k % 41); ++i) sum += TaskValue(k * 100 + i);
          ASSERT_EQ(results[k], sum) << "helpers " << helpers << ", task " << k;
        }
      }
    }
  }
}

// An item that throws: the others all run, and the exception comes out of Share, so it reaches
// the owner with the task.
TEST(AheadPool, AnItemsExceptionComesOutOfShareOnceTheOthersAreDone) {
  for (const std::size_t helpers : {0u, 1u, 4u}) {
    std::atomic<int> ran = 0;
    AheadPool pool(1, helpers, [&](std::size_t) {
      pool.Share(50, [&](std::size_t i) {
        RandomPause();
        if (i == 17) throw std::bad_alloc();
        ran.fetch_add(1);
      });
    });
    EXPECT_THROW(pool.Await(0), std::bad_alloc) << "helpers " << helpers;
    EXPECT_EQ(ran.load(), 49) << "helpers " << helpers;
  }
}

// A pool kept over many short rounds, each ended at a random task, as the passes of a run use
// it: the tasks taken are done once, those left are never started after the round ends, and
// items shared in one round never run in another.
TEST(AheadPool, RoundsKeepTheHelpersAndAnEndedRoundStartsNothingMore) {
  std::minstd_rand random(9);
  AheadPool pool(6);
  EXPECT_EQ(pool.Helpers(), 6u);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t tasks = 1 + random() % 40;
    std::vector<std::atomic<int>> runs(tasks);
    std::atomic<bool> ended = false;
    std::atomic<int> late = 0;
    pool.Begin(tasks, [&](std::size_t k) {
      if (ended) late.fetch_add(1);
      runs[k].fetch_add(1);
      if (k % 3 == 0) {
        std::vector<std::atomic<int>> items(9);
        pool.Share(items.size(), [&](std::size_t i) { items[i].fetch_add(1); });
        for (const auto& item : items) EXPECT_EQ(item.load(), 1);
      }
    });
    const std::size_t taken = random() % (tasks + 1);
    for (std::size_t k = 0; k < taken; ++k) pool.AwaitWorking(k);
    pool.End();
    ended = true;
    EXPECT_EQ(late.load(), 0) << "round " << round;
    for (std::size_t k = 0; k < tasks; ++k) {
      ASSERT_LE(runs[k].load(), 1) << "round " << round << ", task " << k;
      if (k < taken) {
        ASSERT_EQ(runs[k].load(), 1) << "round " << round << ", task " << k;
      }
    }
    // Nothing of the round runs once it has ended.
    const int before =
        std::accumulate(runs.begin(), runs.end(), 0,
                        [](int sum, const std::atomic<int>& r) { return sum + r.load(); });
    std::this_thread::sleep_for(std::chrono::microseconds(round % 100 == 0 ? 2000 : 0));
    const int after =
        std::accumulate(runs.begin(), runs.end(), 0,
                        [](int sum, const std::atomic<int>& r) { return sum + r.load(); });
    ASSERT_EQ(before, after) << "round " << round;
  }
}

TEST(RunTogether, BothPartsRunAndEitherPartsExceptionComesOutHere) {
  int first = 0, second = 0;
  RunTogether([&] { first = 1; }, [&] { second = 2; });
  EXPECT_EQ(first + second, 3);

  bool secondRan = false;
  EXPECT_THROW(RunTogether([] { throw std::bad_alloc(); }, [&] { secondRan = true; }),
               std::bad_alloc);
  EXPECT_TRUE(secondRan);
  bool firstRan = false;
  EXPECT_THROW(RunTogether([&] { firstRan = true; }, [] { throw std::length_error("second"); }),
               std::length_error);
  EXPECT_TRUE(firstRan);
  // Both throw: the first's comes out.
  EXPECT_THROW(RunTogether([] { throw std::bad_alloc(); }, [] { throw std::length_error("x"); }),
               std::bad_alloc);
}

TEST(AheadPool, NoTasks) {
  int calls = 0;
  AheadPool pool(0, 3, [&](std::size_t) { ++calls; });
  pool.AwaitAll();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tomarigi::test
