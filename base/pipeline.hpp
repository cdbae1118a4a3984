// The one way the program hands work to another thread. Two shapes cover every place:
// - HandOff: a bounded queue from one stage to the next, for streams (the lines read, the
//   blocks of the answer);
// - AheadPool: numbered tasks worked out ahead by helpers, each result taken by its owner, for
//   work whose results are consumed in a fixed order (the searches of a picked curve, the halves
//   of a pass, a removal waited for at exit).
// Neither decides a value: whichever thread does a task, it is the same call on the same input,
// so an answer never depends on the number of threads or their timing. Where no thread can be
// had, the owner does the work itself.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tomarigi {

// f on a new thread, or nullopt when the system gives none.
template <class F>
std::optional<std::jthread> TryStartThread(F&& f) {
  try {
    return std::jthread(std::forward<F>(f));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// first() on a second thread while second() runs on this one, or both here, first() first, when
// no thread can be had. Returns once both are done; an exception of either comes out here (the
// first's when both throw), so that a part out of memory ends the run as it would on one thread.
template <class First, class Second>
void RunTogether(First&& first, Second&& second) {
  std::exception_ptr firstFailed;
  std::optional<std::jthread> thread = TryStartThread([&] {
    try {
      first();
    } catch (...) {
      firstFailed = std::current_exception();
    }
  });
  if (!thread) {
    first();
    second();
    return;
  }
  std::exception_ptr secondFailed;
  try {
    second();
  } catch (...) {
    secondFailed = std::current_exception();
  }
  thread->join();
  if (firstFailed) std::rethrow_exception(firstFailed);
  if (secondFailed) std::rethrow_exception(secondFailed);
}

// Values from one stage to the next, in the order put, at most capacity waiting at once.
template <class T>
class HandOff {
 public:
  explicit HandOff(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Waits while full; false, with value dropped, once closed.
  bool Put(T value) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closed_ || values_.size() < capacity_; });
      if (closed_) return false;
      values_.push_back(std::move(value));
    }
    changed_.notify_all();
    return true;
  }

  // Waits while empty; nullopt once closed and every value taken.
  std::optional<T> Take() {
    std::optional<T> value;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closed_ || !values_.empty(); });
      if (values_.empty()) return std::nullopt;
      value.emplace(std::move(values_.front()));
      values_.pop_front();
    }
    changed_.notify_all();
    return value;
  }

  // Never waits.
  std::optional<T> TryTake() {
    std::optional<T> value;
    {
      std::lock_guard lock(mutex_);
      if (values_.empty()) return std::nullopt;
      value.emplace(std::move(values_.front()));
      values_.pop_front();
    }
    changed_.notify_all();
    return value;
  }

  // Whether nothing is ready now.
  bool Empty() const {
    std::lock_guard lock(mutex_);
    return values_.empty();
  }

  // No more values go in; both sides wake. Values already in can still be taken.
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> values_;
  bool closed_ = false;
};

// Tasks 0..tasks-1, started in index order by up to `helpers` threads and by the owner while it
// waits. Await(k) returns once task k is done; a task nobody has started when the owner waits
// for it is done by the owner, so the owner never waits for a helper that has not begun.
class AheadPool {
 public:
  using Work = std::function<void(std::size_t task)>;

  AheadPool(std::size_t tasks, std::size_t helpers, Work work)
      : work_(std::move(work)), done_(tasks, 0), failures_(tasks) {
    helpers = std::min(helpers, tasks);
    threads_.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) {
      std::optional<std::jthread> thread = TryStartThread([this] { Help(); });
      if (!thread) break;  // fewer helpers: the owner does more
      threads_.push_back(std::move(*thread));
    }
  }
  AheadPool(const AheadPool&) = delete;
  AheadPool& operator=(const AheadPool&) = delete;
  // Helpers finish the task in hand and stop; tasks not started are never done.
  ~AheadPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    threads_.clear();  // joins
  }

  std::size_t Tasks() const { return done_.size(); }

  // Task k is done when this returns. Until it is, the owner starts the next task nobody has.
  // An exception of task k comes out here.
  void Await(std::size_t k) {
    WaitFor(k, /*working=*/false);
    Taken(k);
  }

  // The same, but while task k is in a helper's hands the owner starts the next task nobody has,
  // beyond k: no thread stands idle while tasks remain, at the cost of the owner coming back to
  // k only when its own task is done. For passes that take many results one by one.
  void AwaitWorking(std::size_t k) {
    WaitFor(k, /*working=*/true);
    Taken(k);
  }

  void AwaitAll() {
    for (std::size_t k = 0; k < done_.size(); ++k) Await(k);
  }

  // Helpers worth starting on this machine for work that keeps every core busy: one core is the
  // owner's. At least one, so that a machine that cannot tell still gets one.
  static std::size_t HelpersForMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? cores - 1 : 1;
  }

 private:
  void WaitFor(std::size_t k, bool working) {
    for (;;) {
      std::size_t mine = 0;
      {
        std::unique_lock lock(mutex_);
        if (done_[k] != 0) return;
        if (next_ == done_.size() || (!working && next_ > k)) {
          // k is someone's: wait for it rather than start work beyond it.
          finished_.wait(lock, [&] { return done_[k] != 0; });
          return;
        }
        mine = next_++;
      }
      Run(mine);
    }
  }

  // A task that throws (out of memory, say) is done all the same; its owner gets the exception
  // when it takes the task, on its own thread, as if it had done the task itself.
  void Run(std::size_t k) {
    std::exception_ptr failure;
    try {
      work_(k);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      failures_[k] = failure;
      done_[k] = 1;
    }
    finished_.notify_all();
  }

  // Task k is done: its failure, if it had one, goes on here. Written before done_[k] under the
  // lock and never again, so it is read without it.
  void Taken(std::size_t k) const {
    if (failures_[k]) std::rethrow_exception(failures_[k]);
  }

  void Help() {
    for (;;) {
      std::size_t k = 0;
      {
        std::lock_guard lock(mutex_);
        if (stopping_ || next_ == done_.size()) return;
        k = next_++;
      }
      Run(k);
    }
  }

  Work work_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<char> done_;
  std::vector<std::exception_ptr> failures_;
  std::size_t next_ = 0;  // tasks below this are started
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace tomarigi
