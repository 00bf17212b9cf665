#include "output_judge.h"

#include <algorithm>
#include <cmath>

namespace fuzz {

namespace {

// The input an output sample may still carry: the engine's longest buffer
// (4096 samples) three times over, on top of the hold after bad input.
constexpr double kWindowExtraSamples = 3.0 * 4096.0;

void note(LevelFinding& finding, double output, double peak) {
  ++finding.count;
  // Over silence the bound is the floor: measure against what that allows.
  const double bound = std::max(peak, OutputJudge::kLevelFloor / OutputJudge::kLevelFactor);
  const double ratio = std::isfinite(output) ? std::abs(output) / bound : HUGE_VAL;
  if (ratio > finding.worstRatio || finding.count == 1) {
    finding.worstRatio = ratio;
    finding.worstOutput = output;
    finding.worstPeak = peak;
  }
}

}  // namespace

OutputJudge::OutputJudge(LevelChecks mode) : mode_(mode) {
  setRate(rate_);
}

// A new rate keeps the peaks heard so far: the bound stays as loose as the
// input the engine may still carry.
void OutputJudge::setRate(double rate) {
  checkable_ = rate >= 8000.0 && rate <= 384000.0;
  if (!checkable_) return;
  rate_ = rate;
  const auto chunks = static_cast<std::size_t>((rate + kWindowExtraSamples) / kChunk) + 1;
  if (chunks < chunkPeaks_.size()) {
    chunkPeaks_.erase(chunkPeaks_.begin(), chunkPeaks_.end() - static_cast<std::ptrdiff_t>(chunks));
  } else {
    chunkPeaks_.insert(chunkPeaks_.begin(), chunks - chunkPeaks_.size(), windowPeak_);
  }
  windowPeak_ = *std::max_element(chunkPeaks_.begin(), chunkPeaks_.end());
}

void OutputJudge::input(double sample) {
  const bool bad = !(std::abs(sample) <= 1.0);
  if (bad) {
    sinceBad_ = 0;
    everBad_ = true;
  } else {
    ++sinceBad_;
  }
  // Bad input does not raise the bound: after the hold the output answers
  // for the sound input alone.
  if (!bad) chunkPeak_ = std::max(chunkPeak_, std::abs(sample));
  if (++chunkFill_ == kChunk) {
    std::rotate(chunkPeaks_.begin(), chunkPeaks_.begin() + 1, chunkPeaks_.end());
    chunkPeaks_.back() = chunkPeak_;
    windowPeak_ = *std::max_element(chunkPeaks_.begin(), chunkPeaks_.end());
    chunkFill_ = 0;
    chunkPeak_ = 0.0;
  }
}

double OutputJudge::recentPeak() const {
  return std::max(windowPeak_, chunkPeak_);
}

bool OutputJudge::output(double sample, const char*& why) {
  if (mode_ == LevelChecks::off || !checkable_) return true;
  if (everBad_ && static_cast<double>(sinceBad_) < kBadInputHold * rate_) return true;
  const double peak = recentPeak();
  if (!std::isfinite(sample)) {
    note(nonFinite_, sample, peak);
    why = "output not finite one second after the last bad input";
    return mode_ != LevelChecks::on;
  }
  if (std::abs(sample) > kLevelFactor * peak + kLevelFloor) {
    note(overLevel_, sample, peak);
    why = "output beyond 8 times the recent input peak";
    return mode_ != LevelChecks::on;
  }
  return true;
}

}  // namespace fuzz
