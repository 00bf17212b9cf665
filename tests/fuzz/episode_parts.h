// What the parts of an episode share: the episode's state and its random
// choices, the checked call into the plug-in and the host-buffer helpers.
// Private to the hostile host's episode files.
#pragma once

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "episode.h"
#include "fp_control.h"
#include "guarded_buffer.h"
#include "hostile_input.h"
#include "operation_trace.h"
#include "output_judge.h"
#include "plugin_host.h"
#include "vst2/abi.h"

namespace fuzz {

inline constexpr int32_t kParamCount = 27;
// Parameter names, labels and displays fit this many bytes with their terminator.
inline constexpr std::size_t kParamTextCapacity = 32;
// The chunk the plug-in answers with: a 4-byte tag, a 4-byte version, 27 doubles.
inline constexpr std::size_t kChunkBytes = 8 + 27 * 8;
inline constexpr uint8_t kChunkTag[4] = {0x74, 0x66, 0x66, 0x70};
// The longest block a call hands over: 64 times the longest announced block.
inline constexpr int32_t kLongestAnnouncedBlock = 8192;
inline constexpr int32_t kMaxBlockFactor = 64;

enum class Callback { accumulating, replacing, doubleReplacing };
inline constexpr Callback kCallbacks[] = {Callback::accumulating, Callback::replacing,
                                          Callback::doubleReplacing};
const char* callbackName(Callback c);

// Random choices of one stream.
class Dice {
 public:
  explicit Dice(uint64_t seed) : random_(seed) {}
  uint64_t bits() { return random_(); }
  // 0 .. n - 1
  uint64_t below(uint64_t n) { return n == 0 ? 0 : random_() % n; }
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  template <typename T, std::size_t n>
  T oneOf(const T (&values)[n]) {
    return values[below(n)];
  }

  int32_t index() {
    if (chance(0.6)) return static_cast<int32_t>(below(kParamCount));
    const int32_t hostile[] = {-1, kParamCount, INT32_MIN, INT32_MAX, 1000, -27};
    return chance(0.7) ? oneOf(hostile) : static_cast<int32_t>(bits());
  }
  intptr_t value() {
    const intptr_t values[] = {0,    1,          -1,         2,         7,
                               1024, INTPTR_MAX, INTPTR_MIN, INT32_MAX, intptr_t{1} << 40};
    return chance(0.8) ? oneOf(values) : static_cast<intptr_t>(bits());
  }
  float opt() {
    const float values[] = {0.0f,
                            1.0f,
                            -1.0f,
                            0.5f,
                            2.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f,
                            std::numeric_limits<float>::denorm_min()};
    if (chance(0.4)) return static_cast<float>(unit());
    return chance(0.8) ? oneOf(values) : std::bit_cast<float>(static_cast<uint32_t>(bits()));
  }
  float position() { return chance(0.85) ? static_cast<float>(unit()) : opt(); }

 private:
  std::mt19937_64 random_;
};

// A host buffer of random bytes at a page end.
std::unique_ptr<GuardedBuffer> randomBuffer(Dice& dice, std::size_t bytes);
// A text buffer of `capacity` bytes at a page end, filled with non-zero bytes.
std::unique_ptr<GuardedBuffer> textBuffer(Dice& dice, std::size_t capacity);
void checkCanaries(const GuardedBuffer& buffer, const char* what);
// A text the plug-in wrote (any byte changed) ends within the buffer.
void checkText(const GuardedBuffer& buffer, const std::vector<uint8_t>& before, const char* what);
std::vector<uint8_t> contents(const GuardedBuffer& buffer);

// Every call into the plug-in: counted, made under the host's FP control
// state, and that state checked afterwards, flags included (the plug-in's
// must not reach the host). The host's own work between calls runs in its
// default state, where its arithmetic on hostile values cannot trap.
class Caller {
 public:
  explicit Caller(std::atomic<uint64_t>& calls) : calls_(calls) {}
  void setHostMxcsr(uint32_t mxcsr) { hostMxcsr_ = mxcsr; }
  uint32_t hostMxcsr() const { return hostMxcsr_; }

  template <typename F>
  auto operator()(const char* what, F&& f) {
    const FpControl own = readFpControl();
    setMxcsr(hostMxcsr_);
    const FpControl before = readFpControl();
    calls_.fetch_add(1, std::memory_order_relaxed);
    auto result = f();
    const FpControl after = readFpControl();
    setMxcsr(own.mxcsr);
    if (!(after == before)) {
      fail("%s: FP control state changed: MXCSR %#x -> %#x, x87 %#x -> %#x", what, before.mxcsr,
           after.mxcsr, before.x87, after.x87);
    }
    return result;
  }

 private:
  std::atomic<uint64_t>& calls_;
  uint32_t hostMxcsr_ = HostMxcsr{}.bits();
};

class Episode {
 public:
  Episode(const RunOptions& options, uint64_t episode, RunTotals& totals);

  void run();

 private:
  vst2::Effect* effect() const { return plugin_->effect(); }
  intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return call_("dispatcher", [&] { return plugin_->dispatch(opcode, index, value, ptr, opt); });
  }

  void step();
  void hostileRequest();
  void lifecycle();
  void setRate();
  void setBlockSize();
  void parameters();
  void checkParameterRange(Caller& caller);
  void chunks();
  void texts();
  void events();
  void arrangement();
  void processCall(Callback callback, int32_t frames);
  template <typename Sample>
  void processWith(Callback callback, int32_t frames);
  int32_t blockFrames(bool hostile);
  void concurrently();
  void otherThreadOperation(Dice& dice, Caller& caller);

  std::vector<uint8_t> readChunk(Caller& caller, bool program, const char* what);
  void chunkRoundTrip();

  const RunOptions& options_;
  uint64_t episode_;
  RunTotals& totals_;
  Dice dice_;
  HostileInput input_;
  OutputJudge judge_;
  std::atomic<uint64_t> calls_{0};
  Caller call_;
  std::unique_ptr<vsthost::Plugin> plugin_;
  uint32_t operation_ = 0;
  float hostRate_ = 44100.0f;
  intptr_t announcedBlock_ = 1024;
  int32_t connectedInputs_ = 2;
  int32_t connectedOutputs_ = 2;
};

#define TRACE_OP(format, ...) \
  trace("e%llu op%u: " format, static_cast<unsigned long long>(episode_), operation_, __VA_ARGS__)

}  // namespace fuzz
