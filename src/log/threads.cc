/*
 * Holds threads until the last one arrives; a change of round releases them, so the barrier can be
 * used again.
 */
#include "log/threads.h"

void step_barrier::wait_for(int threads) {
  std::unique_lock<std::mutex> hold(lock_);
  unsigned long round = round_;
  if (++arrived_ == threads) {
    arrived_ = 0;
    round_++;
    all_came_.notify_all();
    return;
  }
  all_came_.wait(hold, [this, round] { return round_ != round; });
}
