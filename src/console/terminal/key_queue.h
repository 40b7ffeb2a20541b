// Key codes waiting to be read, oldest first, in a ring of fixed size.
#pragma once

class key_queue {
 public:
  static constexpr int CAPACITY = 64;

  // False, and the key dropped, when the queue is full.
  bool push(int key);
  // The oldest key, or -1 when there is none.
  int pop();
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }

 private:
  int keys_[CAPACITY] = {};
  int head_ = 0;
  int count_ = 0;
};
