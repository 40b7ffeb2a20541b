// All of the program's threading: a group of threads that begin together, a thread that is
// waited for, a barrier between steps, and work shared by a crew. Every piece of work here
// runs on the calling thread alone where no thread can be had, and a count of one asks for
// no thread at all: that is the switch that the tests and the benchmark use, and what the
// program uses where the process may run on one CPU.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Up to count threads, the k-th running job(k, threads) once all of them are there: a job's
// first touches of new memory would hold up the making of the next thread. As many as can be
// had; ended (waited for) with the group.
class thread_group {
 public:
  template <typename job_type>
  thread_group(int count, const job_type& job) : thread_group(count, job, [] {}) {}

  // As above, and before_begin() run on this thread once the threads are made, before any of
  // them begins.
  template <typename job_type, typename prelude_type>
  thread_group(int count, const job_type& job, const prelude_type& before_begin) {
    threads_.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; k++) {
      try {
        threads_.emplace_back([this, &job, k] {
          {
            std::unique_lock<std::mutex> hold(lock_);
            all_there_.wait(hold, [this] { return begun_; });
          }
          job(k, size());
        });
      } catch (const std::exception&) {
        break;  // no thread to be had (std::system_error), or no memory for one
      }
    }
    before_begin();
    {
      std::lock_guard<std::mutex> hold(lock_);
      begun_ = true;
    }
    all_there_.notify_all();
  }
  thread_group(const thread_group&) = delete;
  thread_group& operator=(const thread_group&) = delete;
  ~thread_group() {
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }
  int size() const { return static_cast<int>(threads_.size()); }

 private:
  // A mutex and its condition, not an atomic's wait: that can miss its notice on systems
  // without futexes (Windows) in this C++ library.
  std::mutex lock_;
  std::condition_variable all_there_;
  bool begun_ = false;
  std::vector<std::thread> threads_;
};

// A thread that is waited for before its owner ends, however that ends.
class waited_thread {
 public:
  waited_thread() = default;
  waited_thread(const waited_thread&) = delete;
  waited_thread& operator=(const waited_thread&) = delete;
  ~waited_thread() { wait(); }
  // Starts job on the thread; false where no thread can be had.
  template <typename job_type>
  bool start(job_type job) {
    try {
      thread_ = std::thread(std::move(job));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void wait() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  std::thread thread_;
};

// Where the threads of work_together wait for each other between two steps.
class step_barrier {
 public:
  // Returns once `threads` threads have come here (this one too) since the last time.
  void wait_for(int threads);

 private:
  std::mutex lock_;
  std::condition_variable all_came_;
  int arrived_ = 0;
  unsigned long round_ = 0;
};

// Runs job(k, threads, barrier) on up to `most` threads, k from 0, and returns when all have
// ended; on this thread alone (as the one of one) where `most` is one or no thread can be
// had. This thread only waits: a new thread is often started on the CPU of the thread that
// starts it, and would wait for it there.
template <typename job_type>
void work_together(int most, const job_type& job) {
  step_barrier barrier;
  auto run = [&job, &barrier](int k, int threads) { job(k, threads, barrier); };
  thread_group threads(most > 1 ? most : 0, run);
  if (threads.size() == 0) {
    run(0, 1);
  }
}
