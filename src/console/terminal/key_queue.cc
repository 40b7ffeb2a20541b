/*
 * Stores keys in a ring that head_ and count_ alone describe.
 */
#include "console/terminal/key_queue.h"

bool key_queue::push(int key) {
  if (count_ == CAPACITY) {
    return false;
  }
  // With head_ 63 and count_ 2, this fills slot 1.
  keys_[(head_ + count_) % CAPACITY] = key;
  count_++;
  return true;
}

int key_queue::pop() {
  if (count_ == 0) {
    return -1;
  }
  int key = keys_[head_];
  head_ = (head_ + 1) % CAPACITY;
  count_--;
  return key;
}
