// What the benchmarks run: the plug-in as a host drives it, in blocks of 512
// samples of a sung-like phrase or of the silence after a loud note, with
// default settings, with hard tune, or with hard tune and formant correction off;
// through the 64-bit processing callback, or the 32-bit one that hosts
// processing in single precision call.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "sung_like.h"

namespace bench {

constexpr int32_t kBlock = 512;

enum class Signal { kSung, kSilenceAfterNote };
enum class Setting { kDefault, kHardTune, kHardTuneNoFormant };
enum class Precision { kDouble, kSingle };

// The loaded plug-in, set up and running, and a four-second input that it
// plays in a loop, block after block.
class Workload {
 public:
  Workload(double rate, Signal signal, Setting setting, Precision precision = Precision::kDouble)
      : signal_(signal), precision_(precision) {
    plugin_ = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error_);
    if (!plugin_) return;
    plugin_->open();
    plugin_->setSampleRate(rate);
    plugin_->setBlockSize(kBlock);
    if (setting != Setting::kDefault) {
      for (int32_t note = 3; note <= 14; ++note) plugin_->setParameter(note, 1.0f);  // "snap"
      plugin_->setParameter(15, 1.0f);  // "Correction strength"
    }
    if (setting == Setting::kHardTuneNoFormant) plugin_->setParameter(24, 0.0f);
    plugin_->resume();
    input_ = signal == Signal::kSung ? testutil::sungLike(rate, 4.0)
                                     : testutil::silenceAfterNote(rate, 4.0);
    singleInput_.assign(input_.begin(), input_.end());
    // Play the note (and, for the silence case, ring it out) before measuring.
    position_ = signal == Signal::kSung ? 0 : static_cast<size_t>(rate);
  }

  bool loaded() const { return plugin_ != nullptr; }
  const std::string& error() const { return error_; }

  // One block of kBlock samples, in host calls of hostBlock samples (the last
  // one shorter when hostBlock does not divide kBlock); returns the left output.
  const double* processBlock(int32_t hostBlock = kBlock) {
    if (position_ + kBlock > input_.size()) {
      position_ = signal_ == Signal::kSung ? 0 : input_.size() / 2;
    }
    for (int32_t start = 0; start < kBlock; start += hostBlock) {
      const int32_t frames = std::min(hostBlock, kBlock - start);
      if (precision_ == Precision::kSingle) {
        float* inputs[] = {singleInput_.data() + position_ + start, singleUnused_.data()};
        float* outputs[] = {singleLeft_.data() + start, singleRight_.data() + start};
        plugin_->processReplacing(inputs, outputs, frames);
      } else {
        double* inputs[] = {input_.data() + position_ + start, unused_.data()};
        double* outputs[] = {left_.data() + start, right_.data() + start};
        plugin_->processDouble(inputs, outputs, frames);
      }
    }
    if (precision_ == Precision::kSingle) {
      for (int32_t i = 0; i < kBlock; ++i) left_[i] = static_cast<double>(singleLeft_[i]);
    }
    position_ += kBlock;
    return left_.data();
  }

 private:
  Signal signal_;
  Precision precision_;
  std::string error_;
  std::unique_ptr<vsthost::Plugin> plugin_;
  std::vector<double> input_;
  std::vector<double> unused_ = std::vector<double>(kBlock, 0.0);
  std::vector<double> left_ = std::vector<double>(kBlock);
  std::vector<double> right_ = std::vector<double>(kBlock);
  // The same for the 32-bit callback.
  std::vector<float> singleInput_;
  std::vector<float> singleUnused_ = std::vector<float>(kBlock, 0.0f);
  std::vector<float> singleLeft_ = std::vector<float>(kBlock);
  std::vector<float> singleRight_ = std::vector<float>(kBlock);
  size_t position_ = 0;
};

}  // namespace bench
