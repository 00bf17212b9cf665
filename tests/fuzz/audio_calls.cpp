// The audio side of an episode: the three processing callbacks with hostile
// block lengths, channel arrays and buffers, and the second host thread that
// works on parameters, texts and chunks meanwhile.
#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

#include "episode_parts.h"

namespace fuzz {

namespace {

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

}  // namespace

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
// One operation of the second host thread.
void Episode::otherThreadOperation(Dice& dice, Caller& caller) {
  vst2::Effect* e = effect();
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

// A second host thread sets parameters and reads texts and chunks while this
// one processes. Without the second thread (for an exact replay) its
// operations run here between the blocks instead.
void Episode::concurrently() {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> otherCalls{0};
  Dice otherDice(dice_.bits());
  Caller otherCaller(otherCalls);
  otherCaller.setHostMxcsr(call_.hostMxcsr());
  const int blocks = 4 + static_cast<int>(dice_.below(40));
  TRACE_OP("concurrent phase: %d blocks against parameters, texts and chunks", blocks);
  std::thread other;
  if (options_.secondThread) {
    other = std::thread([&] {
      while (!stop.load(std::memory_order_relaxed)) otherThreadOperation(otherDice, otherCaller);
    });
  }
  for (int block = 0; block < blocks; ++block) {
    processCall(dice_.oneOf(kCallbacks), blockFrames(false));
    for (int i = 0; i < 8 && !options_.secondThread; ++i) {
      otherThreadOperation(otherDice, otherCaller);
    }
  }
  stop.store(true);
  if (other.joinable()) other.join();
  calls_ += otherCalls.load();
}

}  // namespace fuzz
