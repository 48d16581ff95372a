#pragma once
// A min-heap of clipping planes keyed by how far outside they lie.
#include <cstdint>

constexpr int maxQueuedPlanes = 512;

struct PlaneQueue {
  float keys[maxQueuedPlanes];       // heap order on the key
  int32_t payloads[maxQueuedPlanes];  // the face each key belongs to; its plane is computed when popped
  int count = 0;

  // Appends and sifts up while the parent's key is strictly greater; false when full.
  bool push(float key, int32_t payload) {
    if (count == maxQueuedPlanes) return false;
    int child = count++;
    keys[child] = key;
    payloads[child] = payload;
    while (child > 0) {
      int parent = (child - 1) / 2;
      if (!(keys[parent] > keys[child])) break;
      swapEntries(parent, child);
      child = parent;
    }
    return true;
  }

  // Removes the root (read it first): the last entry moves to the root and
  // sifts down towards the smaller child (the left one on equal keys) while
  // that child's key is strictly smaller.
  void popMin() {
    count -= 1;
    keys[0] = keys[count];
    payloads[0] = payloads[count];
    int parent = 0;
    for (;;) {
      int child = 2 * parent + 1;
      if (child >= count) break;
      if (child + 1 < count && keys[child + 1] < keys[child]) child += 1;
      if (!(keys[child] < keys[parent])) break;
      swapEntries(parent, child);
      parent = child;
    }
  }

 private:
  void swapEntries(int i, int j) {
    float key = keys[i];
    keys[i] = keys[j];
    keys[j] = key;
    int32_t payload = payloads[i];
    payloads[i] = payloads[j];
    payloads[j] = payload;
  }
};
