/*
 * Maps whole pages for each buffer, makes the last page inaccessible and sets the buffer flush
 * against it, with the gap in front filled with canary bytes that canariesIntact scans afterwards.
 */
#include "guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace fuzz {

namespace {

constexpr uint8_t kCanary = 0xA5;
// At least this many canary bytes lie in front of every buffer.
constexpr std::size_t kCanaryBytes = 64;

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t bytes) : size_(bytes) {
  const std::size_t page = pageSize();
  // Rounds up to whole pages with room for the canaries: with 4096-byte pages, 24 bytes give
  // usable 4096 and data_ at offset 4072, while 4033 bytes already need 8192.
  const std::size_t usable = (bytes + kCanaryBytes + page - 1) / page * page;
  mappingSize_ = usable + page;
  void* mapping =
      mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  mapping_ = static_cast<uint8_t*>(mapping);
  if (mprotect(mapping_ + usable, page, PROT_NONE) != 0) std::abort();
  data_ = mapping_ + usable - bytes;
  std::memset(mapping_, kCanary, usable - bytes);
}

GuardedBuffer::~GuardedBuffer() {
  munmap(mapping_, mappingSize_);
}

bool GuardedBuffer::canariesIntact() const {
  for (const uint8_t* p = mapping_; p < data_; ++p) {
    if (*p != kCanary) return false;
  }
  return true;
}

}  // namespace fuzz
