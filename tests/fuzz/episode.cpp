/*
 * Plays one seeded episode against the plug-in: load it, usually open it, take 20 to 319 random
 * steps, close it, then add the results to the run's totals. The choices made here come from
 * dice_, so the order of draws is part of the replay: a draw added or moved changes those after
 * it. Calls into the plug-in go through call_, which counts them and checks the floating-point
 * state. The rate last sent is kept alike in hostRate_, judge_ and input_, and the block size last
 * sent in announcedBlock_.
 */
#include "episode_parts.h"

namespace fuzz {

namespace {

// Multiplies the seed before adding the episode, so seed 1 episode 2 and seed 2 episode 1 start
// from different sums; the shifts and multiplications then spread neighbouring episodes over all
// 64 bits. The unsigned arithmetic wraps by design.
uint64_t episodeSeed(uint64_t seed, uint64_t episode) {
  uint64_t z = seed * 0x9E3779B97F4A7C15ull + episode + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// Keeps references to options and totals, so both must outlive the episode. The XOR gives input_
// another seed than dice_, so the signal does not follow the same stream as the choices. call_
// refers to calls_, which is declared before it.
Episode::Episode(const RunOptions& options, uint64_t episode, RunTotals& totals)
    : options_(options),
      episode_(episode),
      totals_(totals),
      dice_(episodeSeed(options.seed, episode)),
      input_(episodeSeed(options.seed, episode) ^ 0x5555),
      judge_(options.levelChecks),
      call_(calls_) {}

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

void Episode::run() {
  std::string error;
  // A fresh host state for every episode, as hosts leave it.
  HostMxcsr host;
  host.flushToZero = dice_.chance(0.3);
  host.denormalsAreZero = dice_.chance(0.3);
  // Nearest (0) comes up in 5 of 8 episodes: the half that fixes it, and a quarter of the rest.
  host.rounding = dice_.chance(0.5) ? 0 : static_cast<uint32_t>(dice_.below(4));
  host.unmaskInvalid = dice_.chance(0.2);
  host.unmaskDivideByZero = dice_.chance(0.2);
  host.unmaskOverflow = dice_.chance(0.2);
  call_.setHostMxcsr(host.bits());
  // Caller stores what the lambda returns, so a lambda with nothing to report still has to return
  // a value.
  call_("entry point", [&] {
    plugin_ = vsthost::Plugin::load(options_.plugin, error);
    return 0;
  });
  if (plugin_ == nullptr)
    fail("episode %llu: the plug-in does not load: %s", static_cast<unsigned long long>(episode_),
         error.c_str());
  const auto kinds = static_cast<uint64_t>(InputKind::count);
  input_.choose(static_cast<InputKind>(dice_.below(kinds)), static_cast<double>(hostRate_));
  judge_.setRate(static_cast<double>(hostRate_));
  trace("e%llu: load, input %s (%g Hz, amplitude %g), MXCSR %#x",
        static_cast<unsigned long long>(episode_), inputKindName(input_.kind()), input_.frequency(),
        input_.amplitude(), call_.hostMxcsr());
  // One episode in ten skips effOpen, so its steps reach an instance that was loaded but never
  // opened.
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

  // Read after the close, so that call is counted too.
  totals_.calls += calls_.load();
  // Adds up the counts but keeps the details of the worst finding. A total of 3 with ratio 2.0 and
  // an episode of 2 with ratio 5.0 give 5 with the episode's details. The sum is taken first
  // because the assignment overwrites total.count.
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

void Episode::step() {
  // The bounds are cumulative, so each share is the gap to the bound before: 42 in 100 steps
  // process a block, 18 send a hostile request, and the last 3 run concurrently.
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
  // Later draws override earlier ones: with hostile rates on, 72% come from the table, 18% from
  // anywhere between 8000 and 384000, and 10% are hostile. With them off, that last chance is not
  // drawn at all.
  float rate = dice_.oneOf(sane);
  if (dice_.chance(0.2)) rate = static_cast<float>(8000.0 + dice_.unit() * 376000.0);
  if (options_.hostileRates && dice_.chance(0.1)) rate = dice_.oneOf(hostile);
  TRACE_OP("effSetSampleRate %g", static_cast<double>(rate));
  dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
  hostRate_ = rate;
  judge_.setRate(static_cast<double>(rate));
  // Chooses the same kind again, so the signal is set up for the new rate.
  input_.choose(input_.kind(), static_cast<double>(rate));
}

void Episode::setBlockSize() {
  const intptr_t sane[] = {1, 16, 32, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096, 8192};
  const intptr_t hostile[] = {0, -1, INT32_MAX, INT32_MIN, intptr_t{1} << 20, intptr_t{1} << 40};
  const intptr_t block = dice_.chance(0.85) ? dice_.oneOf(sane) : dice_.oneOf(hostile);
  TRACE_OP("effSetBlockSize %lld", static_cast<long long>(block));
  dispatch(vst2::effSetBlockSize, 0, block, nullptr, 0.0f);
  // Stored even when hostile, so code that sizes a block from it must cope with 0, negative values
  // and 2^40.
  announcedBlock_ = block;
}

// Rates and block sizes around suspend and resume, in hostile orders too.
void Episode::lifecycle() {
  const uint64_t roll = dice_.below(6);
  if (roll == 0) {
    // TRACE_OP needs at least one argument after the format, hence the empty string.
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
  // Also asks for -2, -1, 27 and 28, two indices beyond each end of the table.
  for (int32_t index = -2; index < kParamCount + 2; ++index) {
    const float position = caller("getParameter", [&] { return e->getParameter(e, index); });
    const bool inTable = index >= 0 && index < kParamCount;
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // reported as well.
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

void runEpisode(const RunOptions& options, uint64_t episode, RunTotals& totals) {
  Episode(options, episode, totals).run();
}

}  // namespace fuzz
