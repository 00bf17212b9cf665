// The C allocation functions, replaced for this test program: every module of
// the process (the plug-in's statically linked C++ runtime included) resolves
// malloc and its relatives here, and they forward to the C library's own.
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TONEQUIVER_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TONEQUIVER_OWN_ALLOCATOR 1
#endif
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};

[[maybe_unused]] void note() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace allocation_counter {
#ifdef TONEQUIVER_OWN_ALLOCATOR
bool available() {
  return false;
}
#else
bool available() {
  return true;
}
#endif
void start() {
  allocations = 0;
  counting = true;
}
size_t stop() {
  counting = false;
  return allocations.load();
}
}  // namespace allocation_counter

#ifndef TONEQUIVER_OWN_ALLOCATOR
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) {
  note();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  note();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  note();
  return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
  note();
  *result = __libc_memalign(alignment, size);
  return *result != nullptr ? 0 : 12;  // ENOMEM
}
void free(void* pointer) {
  __libc_free(pointer);
}
}
#endif
