// The one way the program hands work to another thread. Two shapes cover every place:
// - HandOff: a bounded queue from one stage to the next, for streams (the lines read, the
//   blocks of the answer);
// - AheadPool: numbered tasks worked out ahead by helpers, each result taken by its owner, for
//   work whose results are consumed in a fixed order (the searches of a picked curve, the halves
//   of a pass, a removal waited for at exit); a task may share items of its own work with the
//   pool's idle threads (the windows of a long search).
// Neither decides a value: whichever thread does a task, it is the same call on the same input,
// so an answer never depends on the number of threads or their timing. Where no thread can be
// had, the owner does the work itself.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

// A mutex that tries a short while before it sleeps: the pool's lock is held for a few
// instructions at a time, and a thread put to sleep on it takes far longer to come back.
class BriefMutex {
 public:
  void lock() {
    for (int tries = 0; tries < kTries; ++tries) {
      if (mutex_.try_lock()) return;
      Relax();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

  // A pause for a thread that watches a value another thread will change.
  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }

 private:
  static constexpr int kTries = 256;
  std::mutex mutex_;
};

// Tasks 0..tasks-1, started in index order by up to `helpers` threads and by the owner while it
// waits. Await(k) returns once task k is done; a task nobody has started when the owner waits
// for it is done by the owner, so the owner never waits for a helper that has not begun. A task
// may split its own work into items through Share, which any thread of the pool with nothing
// else in hand takes up before tasks nobody has started. The tasks come in rounds: a pool made
// with its helpers alone keeps them from one round to the next, for work that comes in many
// small rounds, where starting threads would cost more than the work.
class AheadPool {
 public:
  using Work = std::function<void(std::size_t task)>;
  using Item = std::function<void(std::size_t item)>;

  // One round of tasks, with at most one helper per task.
  AheadPool(std::size_t tasks, std::size_t helpers, Work work)
      : AheadPool(std::min(helpers, tasks)) {
    Begin(tasks, std::move(work));
  }
  // Helpers that wait for a round.
  explicit AheadPool(std::size_t helpers) {
    threads_.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) {
      std::optional<std::jthread> thread = TryStartThread([this] { Help(); });
      if (!thread) break;  // fewer helpers: the owner does more
      threads_.push_back(std::move(*thread));
    }
  }
  AheadPool(const AheadPool&) = delete;
  AheadPool& operator=(const AheadPool&) = delete;
  ~AheadPool() {
    End();
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      Changed();
    }
    helpersWake_.notify_all();
    threads_.clear();  // joins
  }

  // A new round of tasks; the one before must have ended.
  void Begin(std::size_t tasks, Work work) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      work_ = std::move(work);
      done_.assign(tasks, 0);
      failures_.assign(tasks, nullptr);
      next_ = 0;
      Changed();
      wake = helpers_.asleep > 0;
    }
    if (wake) helpersWake_.notify_all();
  }

  // Ends the round: the tasks in hand are finished, and those not started are never done.
  void End() {
    std::unique_lock lock(mutex_);
    next_ = done_.size();
    awaited_ = kAllTasks;
    Wait(lock, owner_, ownerWake_, [&] { return running_ == 0; });
  }

  std::size_t Tasks() const { return done_.size(); }
  std::size_t Helpers() const { return threads_.size(); }

  // Task k is done when this returns. Until it is, the owner takes up shared items, else starts
  // the next task nobody has. An exception of task k comes out here.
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

  // For a task: item(0) .. item(count - 1), on this thread and on any of the pool's that has
  // nothing else in hand; returns once all are done, with the first exception of one. An item
  // shares nothing itself. Items are claimed without the lock: they may be short.
  void Share(std::size_t count, const Item& item) {
    if (count == 0) return;
    Shared batch(item, count);
    bool wakeHelpers = false, wakeOwner = false;
    {
      std::lock_guard lock(mutex_);
      shared_.push_back(&batch);
      Changed();
      wakeHelpers = helpers_.asleep > 0;
      wakeOwner = owner_.asleep > 0;
    }
    if (wakeHelpers) helpersWake_.notify_all();
    if (wakeOwner) ownerWake_.notify_all();
    WorkOn(batch);
    {
      std::unique_lock lock(mutex_);
      std::erase(shared_, &batch);
      Wait(lock, sharers_, sharersWake_, [&] {
        return batch.done.load(std::memory_order_acquire) == count && batch.joined == 0;
      });
    }
    if (batch.failure) std::rethrow_exception(batch.failure);
  }

  // Helpers worth starting on this machine for work that keeps every core busy: one core is the
  // owner's. At least one, so that a machine that cannot tell still gets one.
  static std::size_t HelpersForMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? cores - 1 : 1;
  }

 private:
  // Items shared by a task, on its stack until they are done and every thread that joined it has
  // left.
  struct Shared {
    Shared(const Item& i, std::size_t n) : item(i), count(n) {}
    const Item& item;
    const std::size_t count;
    std::atomic<std::size_t> next{0};  // items below this are claimed
    std::atomic<std::size_t> done{0};
    std::size_t joined = 0;      // threads other than the sharer at it, under the lock
    std::exception_ptr failure;  // the first, under the lock
  };

  // Threads of one kind that wait: helpers for work, the owner for a task, sharers for those
  // that joined them. Each kind sleeps on a condition of its own and is woken only by what it
  // waits for.
  struct Waiters {
    std::size_t asleep = 0;
  };

  static constexpr std::size_t kAllTasks = ~std::size_t{0};

  // Under the lock, with every change that a thread may wait for, for those that watch.
  void Changed() { changes_.fetch_add(1, std::memory_order_relaxed); }

  // Until ready() holds, under the lock. Waking a thread that sleeps takes longer than many an
  // item, so a waiter first watches for changes a short while, the lock let go.
  template <class Ready>
  void Wait(std::unique_lock<BriefMutex>& lock, Waiters& kind, std::condition_variable_any& wake,
            Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kWatchFor;
    while (!ready()) {
      const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
      if (std::chrono::steady_clock::now() >= until) {
        ++kind.asleep;
        wake.wait(lock, ready);
        --kind.asleep;
        return;
      }
      lock.unlock();
      while (changes_.load(std::memory_order_relaxed) == seen &&
             std::chrono::steady_clock::now() < until) {
        BriefMutex::Relax();
      }
      lock.lock();
    }
  }

  static constexpr std::chrono::microseconds kWatchFor{100};

  // Whether a batch has items to claim, under the lock; batches with none are let go.
  bool OpenBatch() {
    while (!shared_.empty() &&
           shared_.front()->next.load(std::memory_order_relaxed) >= shared_.front()->count) {
      shared_.erase(shared_.begin());
    }
    return !shared_.empty();
  }

  // The oldest batch with items to claim, joined, under the lock; nullptr when there is none.
  Shared* JoinBatch() {
    if (!OpenBatch()) return nullptr;
    Shared* batch = shared_.front();
    ++batch->joined;
    return batch;
  }

  // The sharer waits for the last to leave; the items done by then are seen by it.
  void Leave(Shared& batch) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      if (--batch.joined == 0) {
        Changed();
        wake = sharers_.asleep > 0;
      }
    }
    if (wake) sharersWake_.notify_all();
  }

  // Items of the batch until none is left to claim.
  void WorkOn(Shared& batch) {
    for (;;) {
      const std::size_t i = batch.next.fetch_add(1, std::memory_order_relaxed);
      if (i >= batch.count) return;
      try {
        batch.item(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!batch.failure) batch.failure = std::current_exception();
      }
      batch.done.fetch_add(1, std::memory_order_acq_rel);
    }
  }

  // What a thread took: the items of a batch it joined, else task k.
  void Do(Shared* batch, std::size_t k) {
    if (batch != nullptr) {
      WorkOn(*batch);
      Leave(*batch);
    } else {
      Run(k);
    }
  }

  void WaitFor(std::size_t k, bool working) {
    for (;;) {
      Shared* batch = nullptr;
      std::size_t mine = 0;
      {
        std::unique_lock lock(mutex_);
        if (done_[k] != 0) return;
        batch = JoinBatch();
        if (batch == nullptr) {
          if (next_ == done_.size() || (!working && next_ > k)) {
            // k is someone's: wait for it rather than start a task beyond it.
            awaited_ = k;
            Wait(lock, owner_, ownerWake_, [&] { return done_[k] != 0 || OpenBatch(); });
            continue;
          }
          mine = next_++;
          ++running_;
        }
      }
      Do(batch, mine);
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
    std::lock_guard lock(mutex_);
    failures_[k] = failure;
    done_[k] = 1;
    --running_;
    Changed();
    if (owner_.asleep > 0 && (k == awaited_ || (awaited_ == kAllTasks && running_ == 0))) {
      ownerWake_.notify_all();
    }
  }

  // Task k is done: its failure, if it had one, goes on here. Written before done_[k] under the
  // lock and never again, so it is read without it.
  void Taken(std::size_t k) const {
    if (failures_[k]) std::rethrow_exception(failures_[k]);
  }

  // Until the pool stops, between rounds too.
  void Help() {
    for (;;) {
      Shared* batch = nullptr;
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex_);
        Wait(lock, helpers_, helpersWake_,
             [&] { return stopping_ || OpenBatch() || next_ < done_.size(); });
        if (stopping_) return;
        // The last item of a batch may have been claimed since it was seen.
        batch = JoinBatch();
        if (batch == nullptr) {
          if (next_ == done_.size()) continue;
          k = next_++;
          ++running_;
        }
      }
      Do(batch, k);
    }
  }

  Work work_;
  BriefMutex mutex_;
  std::condition_variable_any helpersWake_, ownerWake_, sharersWake_;
  Waiters helpers_, owner_, sharers_;
  std::vector<char> done_;
  std::vector<std::exception_ptr> failures_;
  std::vector<Shared*> shared_;      // batches with items nobody has, oldest first
  std::size_t next_ = 0;             // tasks below this are started
  std::size_t running_ = 0;          // tasks started and not done
  std::size_t awaited_ = kAllTasks;  // the task the owner waits for
  std::atomic<std::uint64_t> changes_{0};
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace tomarigi
