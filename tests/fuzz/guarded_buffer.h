// Host memory as a hostile host hands it out: a buffer that ends exactly at
// a page the process may not touch, so a read or write one byte past its end
// faults at once, with canary bytes in front of it that show a write below
// its start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t bytes);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  template <typename T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }
  // True while every canary byte in front of the buffer is as written.
  bool canariesIntact() const;

 private:
  uint8_t* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace fuzz
