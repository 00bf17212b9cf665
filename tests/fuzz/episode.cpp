#include "episode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "fp_control.h"
#include "guarded_buffer.h"
#include "hostile_input.h"
#include "operation_trace.h"
#include "plugin_host.h"
#include "vst2/abi.h"

namespace fuzz {

namespace {

constexpr int32_t kParamCount = 27;
// Parameter names, labels and displays fit this many bytes with their terminator.
constexpr std::size_t kParamTextCapacity = 32;
// The chunk the plug-in answers with: a 4-byte tag, a 4-byte version, 27 doubles.
constexpr std::size_t kChunkBytes = 8 + 27 * 8;
constexpr uint8_t kChunkTag[4] = {0x74, 0x66, 0x66, 0x70};
// The longest block a call hands over: 64 times the longest announced block.
constexpr int32_t kLongestAnnouncedBlock = 8192;
constexpr int32_t kMaxBlockFactor = 64;

uint64_t episodeSeed(uint64_t seed, uint64_t episode) {
  uint64_t z = seed * 0x9E3779B97F4A7C15ull + episode + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

enum class Callback { accumulating, replacing, doubleReplacing };
const Callback kCallbacks[] = {Callback::accumulating, Callback::replacing,
                               Callback::doubleReplacing};
const char* callbackName(Callback c) {
  switch (c) {
    case Callback::accumulating:
      return "process";
    case Callback::replacing:
      return "processReplacing";
    case Callback::doubleReplacing:
      return "processDoubleReplacing";
  }
  return "?";
}

// Output samples of a replacing call start as this pattern; any left after
// the call were not written.
constexpr uint32_t kUnwrittenFloat = 0x7FA5A5A5u;
constexpr uint64_t kUnwrittenDouble = 0x7FF5A5A5A5A5A5A5ull;
template <typename Sample>
Sample unwritten() {
  if constexpr (sizeof(Sample) == 4) {
    return std::bit_cast<float>(kUnwrittenFloat);
  } else {
    return std::bit_cast<double>(kUnwrittenDouble);
  }
}
template <typename Sample>
bool isUnwritten(Sample s) {
  if constexpr (sizeof(Sample) == 4) {
    return std::bit_cast<uint32_t>(s) == kUnwrittenFloat;
  } else {
    return std::bit_cast<uint64_t>(s) == kUnwrittenDouble;
  }
}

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
std::unique_ptr<GuardedBuffer> randomBuffer(Dice& dice, std::size_t bytes) {
  auto buffer = std::make_unique<GuardedBuffer>(bytes);
  for (std::size_t i = 0; i < bytes; ++i) buffer->data()[i] = static_cast<uint8_t>(dice.bits());
  return buffer;
}

// A text buffer of `capacity` bytes at a page end, filled with non-zero bytes.
std::unique_ptr<GuardedBuffer> textBuffer(Dice& dice, std::size_t capacity) {
  auto buffer = std::make_unique<GuardedBuffer>(capacity);
  for (std::size_t i = 0; i < capacity; ++i) {
    buffer->data()[i] = static_cast<uint8_t>(1 + dice.below(255));
  }
  return buffer;
}

void checkCanaries(const GuardedBuffer& buffer, const char* what) {
  if (!buffer.canariesIntact()) fail("%s: written below the start of the host's buffer", what);
}

// A text the plug-in wrote (any byte changed) ends within the buffer.
void checkText(const GuardedBuffer& buffer, const std::vector<uint8_t>& before, const char* what) {
  checkCanaries(buffer, what);
  if (std::memcmp(buffer.data(), before.data(), before.size()) == 0) return;
  if (std::memchr(buffer.data(), 0, buffer.size()) == nullptr) {
    fail("%s: text not terminated within %zu bytes", what, buffer.size());
  }
}

std::vector<uint8_t> contents(const GuardedBuffer& buffer) {
  return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size());
}

// Every call into the plug-in: counted, and the FP control bits checked.
class Caller {
 public:
  explicit Caller(std::atomic<uint64_t>& calls) : calls_(calls) {}
  template <typename F>
  auto operator()(const char* what, F&& f) {
    const FpControl before = readFpControl();
    calls_.fetch_add(1, std::memory_order_relaxed);
    auto result = f();
    const FpControl after = readFpControl();
    if (!(after == before)) {
      fail("%s: FP control bits changed: MXCSR %#x -> %#x, x87 %#x -> %#x", what, before.mxcsr,
           after.mxcsr, before.x87, after.x87);
    }
    return result;
  }

 private:
  std::atomic<uint64_t>& calls_;
};

class Episode {
 public:
  Episode(const RunOptions& options, uint64_t episode, RunTotals& totals)
      : options_(options),
        episode_(episode),
        totals_(totals),
        dice_(episodeSeed(options.seed, episode)),
        input_(episodeSeed(options.seed, episode) ^ 0x5555),
        judge_(options.levelChecks),
        call_(calls_) {}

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

void Episode::run() {
  std::string error;
  // A fresh host state for every episode, as hosts leave it.
  setFlushBits(dice_.chance(0.3), dice_.chance(0.3));
  plugin_ = vsthost::Plugin::load(options_.plugin, error);
  if (plugin_ == nullptr)
    fail("episode %llu: the plug-in does not load: %s", static_cast<unsigned long long>(episode_),
         error.c_str());
  const auto kinds = static_cast<uint64_t>(InputKind::count);
  input_.choose(static_cast<InputKind>(dice_.below(kinds)), static_cast<double>(hostRate_));
  judge_.setRate(static_cast<double>(hostRate_));
  trace("e%llu: load, input %s (%g Hz, amplitude %g), MXCSR %#x",
        static_cast<unsigned long long>(episode_), inputKindName(input_.kind()), input_.frequency(),
        input_.amplitude(), readFpControl().mxcsr);
  if (dice_.chance(0.9)) {
    trace("e%llu: open", static_cast<unsigned long long>(episode_));
    dispatch(vst2::effOpen, 0, 0, nullptr, 0.0f);
  }
  const auto steps = 20 + dice_.below(300);
  for (operation_ = 0; operation_ < steps; ++operation_) step();
  trace("e%llu: close", static_cast<unsigned long long>(episode_));
  call_("close", [&] {
    plugin_.reset();
    return 0;
  });
  setFlushBits(false, false);

  totals_.calls += calls_.load();
  auto keepWorst = [&](LevelFinding& total, const LevelFinding& mine) {
    if (mine.count == 0) return;
    const uint64_t count = total.count + mine.count;
    if (mine.worstRatio > total.worstRatio || total.count == 0) {
      total = mine;
      total.episode = episode_;
    }
    total.count = count;
  };
  keepWorst(totals_.nonFinite, judge_.nonFinite());
  keepWorst(totals_.overLevel, judge_.overLevel());
}

#define TRACE_OP(format, ...) \
  trace("e%llu op%u: " format, static_cast<unsigned long long>(episode_), operation_, __VA_ARGS__)

void Episode::step() {
  const uint64_t roll = dice_.below(100);
  if (roll < 42) {
    processCall(dice_.oneOf(kCallbacks), blockFrames(true));
  } else if (roll < 60) {
    hostileRequest();
  } else if (roll < 68) {
    parameters();
  } else if (roll < 78) {
    lifecycle();
  } else if (roll < 84) {
    chunks();
  } else if (roll < 88) {
    texts();
  } else if (roll < 91) {
    events();
  } else if (roll < 93) {
    arrangement();
  } else if (roll < 97) {
    const auto kind = static_cast<InputKind>(dice_.below(static_cast<uint64_t>(InputKind::count)));
    input_.choose(kind, static_cast<double>(hostRate_));
    TRACE_OP("input %s (%g Hz, amplitude %g)", inputKindName(kind), input_.frequency(),
             input_.amplitude());
  } else {
    concurrently();
  }
}

// Any request number with hostile index, value and option; buffers of the
// documented sizes where the request writes or reads one, random bytes that
// must stay untouched where it does neither.
void Episode::hostileRequest() {
  const int32_t known[] = {vst2::effSetProgram,
                           vst2::effGetProgram,
                           vst2::effSetProgramName,
                           vst2::effGetProgramName,
                           vst2::effGetParamLabel,
                           vst2::effGetParamDisplay,
                           vst2::effGetParamName,
                           vst2::effMainsChanged,
                           vst2::effEditGetRect,
                           vst2::effEditOpen,
                           vst2::effEditClose,
                           vst2::effEditIdle,
                           vst2::effIdentify,
                           vst2::effCanBeAutomated,
                           vst2::effString2Parameter,
                           vst2::effGetProgramNameIndexed,
                           vst2::effGetInputProperties,
                           vst2::effGetOutputProperties,
                           vst2::effGetPlugCategory,
                           vst2::effSetBypass,
                           vst2::effGetEffectName,
                           vst2::effGetVendorString,
                           vst2::effGetProductString,
                           vst2::effGetVendorVersion,
                           vst2::effVendorSpecific,
                           vst2::effCanDo,
                           vst2::effGetTailSize,
                           vst2::effIdle,
                           vst2::effGetParameterProperties,
                           vst2::effGetVstVersion,
                           vst2::effGetMidiKeyName,
                           vst2::effBeginSetProgram,
                           vst2::effEndSetProgram,
                           vst2::effStartProcess,
                           vst2::effStopProcess,
                           vst2::effSetProcessPrecision,
                           vst2::effGetNumMidiInputChannels,
                           vst2::effGetNumMidiOutputChannels};
  int32_t opcode = 0;
  if (dice_.chance(0.7)) {
    opcode = dice_.oneOf(known);
  } else if (dice_.chance(0.7)) {
    opcode = static_cast<int32_t>(dice_.below(100));
  } else {
    opcode = static_cast<int32_t>(dice_.bits());
  }
  // Requests handled elsewhere with their own records; closing ends the episode.
  const int32_t elsewhere[] = {vst2::effOpen,
                               vst2::effClose,
                               vst2::effSetSampleRate,
                               vst2::effSetBlockSize,
                               vst2::effGetChunk,
                               vst2::effSetChunk,
                               vst2::effProcessEvents,
                               vst2::effSetSpeakerArrangement,
                               vst2::effGetSpeakerArrangement};
  if (std::find(std::begin(elsewhere), std::end(elsewhere), opcode) != std::end(elsewhere)) {
    opcode = vst2::effIdle;
  }
  int32_t index = dice_.index();
  const intptr_t value = dice_.value();
  const float opt = dice_.opt();

  std::size_t textCapacity = 0;  // the request writes a text of at most this size
  bool readsText = false;        // the request reads a terminated text
  std::size_t recordSize = 0;    // the request writes a record of this size
  switch (opcode) {
    case vst2::effGetProgramName:
    case vst2::effGetProgramNameIndexed:
      textCapacity = vst2::kVstMaxProgNameLen;
      break;
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
      textCapacity = kParamTextCapacity;
      break;
    case vst2::effVendorSpecific:
      if (dice_.chance(0.5)) index = 7;
      textCapacity = kParamTextCapacity;
      break;
    case vst2::effGetEffectName:
      textCapacity = vst2::kVstMaxEffectNameLen;
      break;
    case vst2::effGetVendorString:
      textCapacity = vst2::kVstMaxVendorStrLen;
      break;
    case vst2::effGetProductString:
      textCapacity = vst2::kVstMaxProductStrLen;
      break;
    case vst2::effSetProgramName:
    case vst2::effCanDo:
    case vst2::effString2Parameter:
      readsText = true;
      break;
    case vst2::effGetInputProperties:
    case vst2::effGetOutputProperties:
      recordSize = sizeof(vst2::VstPinProperties);
      break;
    default:
      break;
  }

  std::unique_ptr<GuardedBuffer> buffer;
  if (!dice_.chance(0.1)) {
    if (textCapacity > 0) {
      buffer = textBuffer(dice_, textCapacity);
    } else if (recordSize > 0) {
      buffer = randomBuffer(dice_, recordSize);
    } else if (readsText) {
      const char* capabilities[] = {"receiveVstTimeInfo",
                                    "hasCockosExtensions",
                                    "sendVstMidiEvent",
                                    "hasCockosViewAsConfig",
                                    "",
                                    "bypass"};
      const std::string text = dice_.chance(0.5) ? capabilities[dice_.below(6)] : std::string();
      const std::size_t size = text.empty() ? 1 + dice_.below(400) : text.size() + 1;
      buffer = textBuffer(dice_, size);
      std::memcpy(buffer->data(), text.data(), text.size());
      buffer->data()[size - 1] = 0;
    } else {
      buffer = randomBuffer(dice_, dice_.below(300));
    }
  }
  const std::vector<uint8_t> before = buffer ? contents(*buffer) : std::vector<uint8_t>();
  TRACE_OP("dispatch opcode %d index %d value %lld ptr %s(%zu) opt %g", opcode, index,
           static_cast<long long>(value), buffer ? "buffer" : "null",
           buffer ? buffer->size() : std::size_t{0}, static_cast<double>(opt));
  const intptr_t answer = dispatch(opcode, index, value, buffer ? buffer->data() : nullptr, opt);
  if (!buffer) return;
  if (textCapacity > 0) {
    checkText(*buffer, before, "text request");
  } else if (recordSize > 0) {
    checkCanaries(*buffer, "pin properties");
    const auto* pin = buffer->as<vst2::VstPinProperties>();
    if (answer != 0 && std::memchr(pin->label, 0, sizeof pin->label) == nullptr) {
      fail("pin properties: label not terminated");
    }
  } else {
    checkCanaries(*buffer, "request");
    if (contents(*buffer) != before) {
      fail("request %d wrote into a buffer it has no use for", opcode);
    }
  }
}

void Episode::setRate() {
  const float sane[] = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  32000.0f,  44100.0f, 48000.0f,
                        88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f};
  const float hostile[] = {0.0f,
                           -44100.0f,
                           1.0f,
                           7999.9f,
                           384001.0f,
                           1e9f,
                           3e38f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  float rate = dice_.oneOf(sane);
  if (dice_.chance(0.2)) rate = static_cast<float>(8000.0 + dice_.unit() * 376000.0);
  if (options_.hostileRates && dice_.chance(0.1)) rate = dice_.oneOf(hostile);
  TRACE_OP("effSetSampleRate %g", static_cast<double>(rate));
  dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
  hostRate_ = rate;
  judge_.setRate(static_cast<double>(rate));
  input_.choose(input_.kind(), static_cast<double>(rate));
}

void Episode::setBlockSize() {
  const intptr_t sane[] = {1, 16, 32, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096, 8192};
  const intptr_t hostile[] = {0, -1, INT32_MAX, INT32_MIN, intptr_t{1} << 20, intptr_t{1} << 40};
  const intptr_t block = dice_.chance(0.85) ? dice_.oneOf(sane) : dice_.oneOf(hostile);
  TRACE_OP("effSetBlockSize %lld", static_cast<long long>(block));
  dispatch(vst2::effSetBlockSize, 0, block, nullptr, 0.0f);
  announcedBlock_ = block;
}

// Rates and block sizes around suspend and resume, in hostile orders too.
void Episode::lifecycle() {
  const uint64_t roll = dice_.below(6);
  if (roll == 0) {
    TRACE_OP("suspend, rate, block, resume%s", "");
    dispatch(vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    dispatch(vst2::effStopProcess, 0, 0, nullptr, 0.0f);
    setRate();
    setBlockSize();
    dispatch(vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    dispatch(vst2::effStartProcess, 0, 0, nullptr, 0.0f);
  } else if (roll == 1) {
    setRate();  // while running
  } else if (roll == 2) {
    setBlockSize();  // while running
  } else {
    const intptr_t value =
        dice_.chance(0.8) ? static_cast<intptr_t>(dice_.below(2)) : dice_.value();
    TRACE_OP("effMainsChanged %lld", static_cast<long long>(value));
    dispatch(vst2::effMainsChanged, 0, value, nullptr, 0.0f);
  }
}

// Every position the host reads lies within 0..1, and 0 outside the table.
void Episode::checkParameterRange(Caller& caller) {
  vst2::Effect* e = effect();
  for (int32_t index = -2; index < kParamCount + 2; ++index) {
    const float position = caller("getParameter", [&] { return e->getParameter(e, index); });
    const bool inTable = index >= 0 && index < kParamCount;
    if (!(position >= 0.0f && position <= 1.0f) || (!inTable && position != 0.0f)) {
      fail("getParameter(%d) answered %g", index, static_cast<double>(position));
    }
  }
}

void Episode::parameters() {
  vst2::Effect* e = effect();
  const int count = 1 + static_cast<int>(dice_.below(8));
  for (int i = 0; i < count; ++i) {
    const int32_t index = dice_.index();
    const float position = dice_.position();
    TRACE_OP("setParameter %d %g", index, static_cast<double>(position));
    call_("setParameter", [&] {
      e->setParameter(e, index, position);
      return 0;
    });
  }
  checkParameterRange(call_);
}

std::vector<uint8_t> Episode::readChunk(Caller& caller, bool program, const char* what) {
  GuardedBuffer slot(sizeof(void*));
  std::memset(slot.data(), 0xEE, slot.size());
  const intptr_t size = caller(what, [&] {
    return plugin_->dispatch(vst2::effGetChunk, program ? 1 : 0, 0, slot.data(), 0.0f);
  });
  checkCanaries(slot, what);
  const auto* bytes = *slot.as<const uint8_t*>();
  if (size != static_cast<intptr_t>(kChunkBytes) || bytes == nullptr) {
    fail("%s: chunk of %lld bytes at %p", what, static_cast<long long>(size),
         static_cast<const void*>(bytes));
  }
  std::vector<uint8_t> chunk(bytes, bytes + kChunkBytes);
  if (std::memcmp(chunk.data(), kChunkTag, 4) != 0) fail("%s: chunk without its tag", what);
  for (std::size_t i = 8; i < kChunkBytes; i += 8) {
    double value = 0.0;
    std::memcpy(&value, chunk.data() + i, 8);
    if (!std::isfinite(value)) fail("%s: chunk value %zu is %g", what, (i - 8) / 8, value);
  }
  return chunk;
}

// What the plug-in gives is what it takes back, to the byte.
void Episode::chunkRoundTrip() {
  const bool program = dice_.chance(0.5);
  const std::vector<uint8_t> saved = readChunk(call_, program, "get chunk");
  GuardedBuffer copy(saved.size());
  std::memcpy(copy.data(), saved.data(), saved.size());
  TRACE_OP("chunk round trip (%s)", program ? "program" : "bank");
  const intptr_t answer = dispatch(vst2::effSetChunk, program ? 1 : 0,
                                   static_cast<intptr_t>(copy.size()), copy.data(), 0.0f);
  checkCanaries(copy, "set chunk");
  if (answer != 1) fail("set chunk: its own chunk answered %lld", static_cast<long long>(answer));
  if (readChunk(call_, !program, "get chunk again") != saved) {
    fail("chunk round trip not exact");
  }
}

// Chunks of random sizes and bytes, some with the right tag and random values.
void Episode::chunks() {
  if (dice_.chance(0.4)) {
    chunkRoundTrip();
    return;
  }
  const std::size_t sizes[] = {0, 1, 7, 8, 9, 15, 16, 215, 216, 223, 224, 225, 1000};
  const std::size_t size = dice_.chance(0.7) ? dice_.oneOf(sizes) : dice_.below(2000);
  auto buffer = randomBuffer(dice_, size);
  const bool tagged = dice_.chance(0.6);
  if (tagged && size >= 8) {
    std::memcpy(buffer->data(), kChunkTag, 4);
    const uint32_t version = 0x10000;
    std::memcpy(buffer->data() + 4, &version, 4);
  }
  const std::size_t valuesAt = tagged && dice_.chance(0.7) ? 8 : 0;
  for (std::size_t at = valuesAt; tagged && at + 8 <= size; at += 8) {
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             440.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    const double value = dice_.chance(0.5) ? dice_.oneOf(values) : dice_.unit() * 1000.0 - 500.0;
    std::memcpy(buffer->data() + at, &value, 8);
  }
  const bool program = dice_.chance(0.5);
  TRACE_OP("set chunk of %zu %s bytes (%s)", size, tagged ? "tagged" : "random",
           program ? "program" : "bank");
  const intptr_t answer = dispatch(vst2::effSetChunk, program ? 1 : 0, static_cast<intptr_t>(size),
                                   buffer->data(), 0.0f);
  checkCanaries(*buffer, "set chunk");
  if (answer != 0 && answer != 1) fail("set chunk answered %lld", static_cast<long long>(answer));
  checkParameterRange(call_);
  chunkRoundTrip();
}

// Every parameter's texts and the identity texts in buffers of exactly their
// documented sizes.
void Episode::texts() {
  TRACE_OP("texts of every parameter%s", "");
  for (int32_t index = 0; index < kParamCount; ++index) {
    for (int32_t opcode :
         {vst2::effGetParamName, vst2::effGetParamLabel, vst2::effGetParamDisplay}) {
      auto buffer = textBuffer(dice_, kParamTextCapacity);
      const std::vector<uint8_t> before = contents(*buffer);
      dispatch(opcode, index, 0, buffer->data(), 0.0f);
      checkText(*buffer, before, "parameter text");
      if (contents(*buffer) == before)
        fail("parameter %d: request %d wrote no text", index, opcode);
    }
  }
  const struct {
    int32_t opcode;
    std::size_t capacity;
  } identity[] = {{vst2::effGetEffectName, vst2::kVstMaxEffectNameLen},
                  {vst2::effGetVendorString, vst2::kVstMaxVendorStrLen},
                  {vst2::effGetProductString, vst2::kVstMaxProductStrLen},
                  {vst2::effGetProgramName, vst2::kVstMaxProgNameLen}};
  for (const auto& text : identity) {
    auto buffer = textBuffer(dice_, text.capacity);
    const std::vector<uint8_t> before = contents(*buffer);
    dispatch(text.opcode, 0, 0, buffer->data(), 0.0f);
    checkText(*buffer, before, "identity text");
  }
}

// Lists of MIDI and other events, each record and the list itself at a page end.
void Episode::events() {
  const auto count = static_cast<int32_t>(dice_.below(dice_.chance(0.2) ? 300 : 8));
  const std::size_t listBytes = offsetof(vst2::VstEvents, events) + sizeof(void*) * count;
  GuardedBuffer list(std::max(listBytes, offsetof(vst2::VstEvents, events)));
  std::memset(list.data(), 0, list.size());
  auto* header = list.as<vst2::VstEvents>();
  header->numEvents = count;
  auto** slots =
      reinterpret_cast<vst2::VstEvent**>(list.data() + offsetof(vst2::VstEvents, events));
  std::vector<std::unique_ptr<GuardedBuffer>> records;
  for (int32_t i = 0; i < count; ++i) {
    if (dice_.chance(0.05)) {
      slots[i] = nullptr;
      continue;
    }
    if (dice_.chance(0.7)) {
      records.push_back(randomBuffer(dice_, sizeof(vst2::VstMidiEvent)));
      auto* midi = records.back()->as<vst2::VstMidiEvent>();
      midi->type = vst2::kVstMidiType;
      midi->byteSize = sizeof(vst2::VstMidiEvent) - 8;
    } else {
      // Any other event: a header and byteSize bytes after its first 8.
      // (records keep the 8-byte alignment hosts give them)
      const auto byteSize = static_cast<int32_t>(8 + 8 * dice_.below(25));
      records.push_back(randomBuffer(dice_, static_cast<std::size_t>(byteSize) + 8));
      auto* event = records.back()->as<vst2::VstEvent>();
      event->type = static_cast<int32_t>(2 + dice_.below(10));
      event->byteSize = byteSize;
    }
    slots[i] = records.back()->as<vst2::VstEvent>();
  }
  TRACE_OP("effProcessEvents with %d events", count);
  const intptr_t answer = dispatch(vst2::effProcessEvents, 0, 0, list.data(), 0.0f);
  if (answer != 1) fail("effProcessEvents answered %lld", static_cast<long long>(answer));
  checkCanaries(list, "event list");
  for (const auto& record : records) checkCanaries(*record, "event");
}

// Narrowed, widened and hostile arrangements, each record just as long as its
// channel count needs.
void Episode::arrangement() {
  auto record = [&](int32_t channels) {
    const std::size_t speakers = static_cast<std::size_t>(std::clamp(channels, 0, 8));
    auto buffer = randomBuffer(dice_, offsetof(vst2::VstSpeakerArrangement, speakers) +
                                          speakers * sizeof(vst2::VstSpeakerProperties));
    buffer->as<vst2::VstSpeakerArrangement>()->numChannels = channels;
    return buffer;
  };
  const int32_t counts[] = {0, 1, 2, 2, 2, 3, 8, -1, INT32_MIN, INT32_MAX};
  const int32_t inputs = dice_.oneOf(counts), outputs = dice_.oneOf(counts);
  auto in = record(inputs), out = record(outputs);
  TRACE_OP("effSetSpeakerArrangement %d in, %d out", inputs, outputs);
  const intptr_t answer = dispatch(vst2::effSetSpeakerArrangement, 0,
                                   reinterpret_cast<intptr_t>(in->data()), out->data(), 0.0f);
  checkCanaries(*in, "input arrangement");
  checkCanaries(*out, "output arrangement");
  if (answer == 1) {
    connectedInputs_ = std::clamp(inputs, 0, 2);
    connectedOutputs_ = std::clamp(outputs, 0, 2);
  }
  GuardedBuffer inSlot(sizeof(void*)), outSlot(sizeof(void*));
  if (dispatch(vst2::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inSlot.data()),
               outSlot.data(), 0.0f) == 1) {
    for (GuardedBuffer* slot : {&inSlot, &outSlot}) {
      checkCanaries(*slot, "arrangement slot");
      const auto* a = *slot->as<const vst2::VstSpeakerArrangement*>();
      if (a == nullptr || a->numChannels != 2)
        fail("effGetSpeakerArrangement: not the plug-in's record");
    }
  }
}

// Frames for one call: mostly within the announced block, now and then up to
// 64 times it, zero or negative.
int32_t Episode::blockFrames(bool hostile) {
  const auto block =
      static_cast<int32_t>(std::clamp<intptr_t>(announcedBlock_, 1, kLongestAnnouncedBlock));
  const uint64_t roll = dice_.below(100);
  if (hostile && roll < 6) return 0;
  if (hostile && roll < 9) return -static_cast<int32_t>(dice_.below(5000)) - 1;
  if (roll < 70) return 1 + static_cast<int32_t>(dice_.below(static_cast<uint64_t>(block)));
  if (roll < 95 || !hostile) return block + static_cast<int32_t>(dice_.below(3u * block + 1));
  return static_cast<int32_t>(dice_.below(static_cast<uint64_t>(kMaxBlockFactor) * block + 1));
}

void Episode::processCall(Callback callback, int32_t frames) {
  if (callback == Callback::doubleReplacing) {
    processWith<double>(callback, frames);
  } else {
    processWith<float>(callback, frames);
  }
}

template <typename Sample>
void Episode::processWith(Callback callback, int32_t frames) {
  const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  const int32_t ins = connectedInputs_, outs = connectedOutputs_;
  const bool inPlace = ins > 0 && outs > 0 && dice_.chance(0.2);
  const bool accumulate = callback == Callback::accumulating;

  std::vector<std::unique_ptr<GuardedBuffer>> buffers;
  auto channel = [&] {
    buffers.push_back(std::make_unique<GuardedBuffer>(n * sizeof(Sample)));
    return buffers.back()->as<Sample>();
  };
  // Channel arrays hold exactly the connected channels; now and then one is null.
  auto pointerArray = [&](int32_t count) -> Sample** {
    if (count == 0 && dice_.chance(0.5)) return nullptr;
    buffers.push_back(std::make_unique<GuardedBuffer>(sizeof(Sample*) * count));
    return buffers.back()->as<Sample*>();
  };
  Sample** inputs = pointerArray(ins);
  Sample** outputs = pointerArray(outs);
  for (int32_t c = 0; c < ins; ++c) inputs[c] = dice_.chance(0.03) ? nullptr : channel();
  for (int32_t c = 0; c < outs; ++c) {
    const bool shared = inPlace && c < ins && inputs[c] != nullptr;
    outputs[c] = dice_.chance(0.03) ? nullptr : shared ? inputs[c] : channel();
  }

  // What the engine hears: input channel 0 when there is one.
  std::vector<double> heard(n, 0.0);
  Sample* first = ins > 0 ? inputs[0] : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const auto sample = static_cast<Sample>(input_.next());
    if (first != nullptr) {
      first[i] = sample;
      heard[i] = static_cast<double>(sample);
    }
  }
  if (ins > 1 && inputs[1] != nullptr) {
    // The second input is never heard: anything goes.
    for (std::size_t i = 0; i < n; ++i) {
      inputs[1][i] =
          dice_.chance(0.5)
              ? std::bit_cast<Sample>(
                    static_cast<std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>>(
                        dice_.bits()))
              : static_cast<Sample>(dice_.unit());
    }
  }
  // Each output's content before the call: the input it shares, the sum an
  // accumulating call adds to, or the pattern that shows an unwritten sample.
  std::vector<std::vector<Sample>> start(static_cast<std::size_t>(outs));
  std::vector<bool> shared(static_cast<std::size_t>(outs), false);
  for (int32_t c = 0; c < outs; ++c) {
    Sample* out = outputs[c];
    if (out == nullptr) continue;
    shared[static_cast<std::size_t>(c)] = c < ins && out == inputs[c];
    if (!shared[static_cast<std::size_t>(c)]) {
      const bool silentStart = dice_.chance(0.5);
      for (std::size_t i = 0; i < n; ++i) {
        out[i] = accumulate ? (silentStart ? Sample(0) : static_cast<Sample>(dice_.unit() - 0.5))
                            : unwritten<Sample>();
      }
    }
    start[static_cast<std::size_t>(c)].assign(out, out + n);
  }

  TRACE_OP("%s %d frames (block %lld), %d in, %d out%s", callbackName(callback), frames,
           static_cast<long long>(announcedBlock_), ins, outs, inPlace ? ", in place" : "");
  call_(callbackName(callback), [&] {
    vst2::Effect* e = effect();
    if constexpr (sizeof(Sample) == 8) {
      e->processDoubleReplacing(e, inputs, outputs, frames);
    } else if (accumulate) {
      e->process(e, inputs, outputs, frames);
    } else {
      e->processReplacing(e, inputs, outputs, frames);
    }
    return 0;
  });
  for (const auto& buffer : buffers) checkCanaries(*buffer, callbackName(callback));
  totals_.samples += n;

  // A block without one of its channel arrays is no block: nothing is written.
  const bool noBlock = (ins > 0 && inputs == nullptr) || (outs > 0 && outputs == nullptr);
  std::vector<double> produced(n, 0.0);
  const Sample* reference = nullptr;
  for (int32_t c = 0; c < outs && !noBlock; ++c) {
    const Sample* out = outputs[c];
    if (out == nullptr) continue;
    const std::vector<Sample>& before = start[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < n && !accumulate && !shared[static_cast<std::size_t>(c)]; ++i) {
      if (isUnwritten(out[i])) {
        fail("%s: output %d sample %zu of %zu not written", callbackName(callback), c, i, n);
      }
    }
    // An accumulated output tells the plug-in's samples apart from what it
    // was added to only where that was a plain number (not so for an output
    // that shares the second input's random bits).
    const bool readable = !accumulate || std::all_of(before.begin(), before.end(), [](Sample v) {
      return std::abs(v) <= Sample(1);
    });
    if (reference == nullptr && readable) {
      reference = out;
      for (std::size_t i = 0; i < n; ++i) {
        produced[i] =
            static_cast<double>(out[i]) - (accumulate ? static_cast<double>(before[i]) : 0.0);
      }
    } else if (!accumulate && reference != nullptr &&
               std::memcmp(reference, out, n * sizeof(Sample)) != 0) {
      fail("%s: the two outputs differ", callbackName(callback));
    }
  }
  if (noBlock) return;
  for (std::size_t i = 0; i < n; ++i) {
    judge_.input(heard[i]);
    const char* why = nullptr;
    if (reference != nullptr && !judge_.output(produced[i], why)) {
      fail("%s: sample %zu of %zu is %g: %s (input peak %g, %g s after bad input)",
           callbackName(callback), i, n, produced[i], why, judge_.recentInputPeak(),
           judge_.secondsSinceBadInput());
    }
  }
}

// A second host thread sets parameters and reads texts and chunks while this
// one processes.
void Episode::concurrently() {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> otherCalls{0};
  const uint64_t otherSeed = dice_.bits();
  const int blocks = 4 + static_cast<int>(dice_.below(40));
  TRACE_OP("concurrent phase: %d blocks against parameters, texts and chunks", blocks);
  std::thread other([&] {
    Dice dice(otherSeed);
    Caller caller(otherCalls);
    vst2::Effect* e = effect();
    while (!stop.load(std::memory_order_relaxed)) {
      const uint64_t roll = dice.below(4);
      if (roll == 0) {
        const int32_t index = dice.index();
        const float position = dice.position();
        caller("setParameter (second thread)", [&] {
          e->setParameter(e, index, position);
          return 0;
        });
      } else if (roll == 1) {
        checkParameterRange(caller);
      } else if (roll == 2) {
        auto buffer = textBuffer(dice, kParamTextCapacity);
        const std::vector<uint8_t> before = contents(*buffer);
        const auto index = static_cast<int32_t>(dice.below(kParamCount));
        caller("display (second thread)", [&] {
          return plugin_->dispatch(vst2::effGetParamDisplay, index, 0, buffer->data(), 0.0f);
        });
        checkText(*buffer, before, "display (second thread)");
      } else {
        readChunk(caller, dice.chance(0.5), "get chunk (second thread)");
      }
    }
  });
  for (int block = 0; block < blocks; ++block)
    processCall(dice_.oneOf(kCallbacks), blockFrames(false));
  stop.store(true);
  other.join();
  calls_ += otherCalls.load();
}

}  // namespace

void runEpisode(const RunOptions& options, uint64_t episode, RunTotals& totals) {
  Episode(options, episode, totals).run();
}

}  // namespace fuzz
