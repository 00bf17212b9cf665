// Counts the clicks an effect adds above the input's band: short bursts of
// broadband energy where the input has none. The input's band ends where its
// long-term spectrum falls 60 dB below its peak (8 kHz for festival's 16 kHz
// voices); above it, a 5 ms frame of the output counts as a click when its
// energy there stands 20 dB above the output's median frame and no more than
// 50 dB below the output's loudest frame; neighbouring frames count once.
//   formant_clicks INPUT OUTPUT
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <vector>

#include "mono_audio.h"
#include "real_fft.h"

namespace {

constexpr int kFrame = 256;  // about 5 ms at 44.1 and 48 kHz

// Per frame of kFrame samples (Hann, hopped by half), the power per bin.
std::vector<std::vector<double>> framePowers(const std::vector<double>& samples) {
  tonequiver::RealFft fft(kFrame);
  std::vector<float> frame(kFrame), re(kFrame / 2 + 1), im(kFrame / 2 + 1);
  std::vector<std::vector<double>> powers;
  for (size_t start = 0; start + kFrame <= samples.size(); start += kFrame / 2) {
    for (int j = 0; j < kFrame; ++j) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / kFrame);
      frame[static_cast<size_t>(j)] =
          static_cast<float>(window * samples[start + static_cast<size_t>(j)]);
    }
    fft.forward(frame.data(), re.data(), im.data());
    std::vector<double> p(re.size());
    for (size_t k = 0; k < p.size(); ++k) {
      const auto a = static_cast<double>(re[k]);
      const auto b = static_cast<double>(im[k]);
      p[k] = a * a + b * b;
    }
    powers.push_back(std::move(p));
  }
  return powers;
}

// The first bin above which the long-term spectrum stays 60 dB below its peak.
size_t bandEnd(const std::vector<std::vector<double>>& powers) {
  std::vector<double> mean(kFrame / 2 + 1, 0.0);
  for (const auto& p : powers) {
    for (size_t k = 0; k < mean.size(); ++k) mean[k] += p[k];
  }
  const double peak = *std::max_element(mean.begin(), mean.end());
  size_t end = mean.size();
  while (end > 1 && mean[end - 1] < peak * 1e-6) --end;
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: formant_clicks INPUT OUTPUT\n");
    return 2;
  }
  try {
    const auto input = tonequiver::listening::readMono(argv[1]);
    const auto output = tonequiver::listening::readMono(argv[2]);
    const size_t end = bandEnd(framePowers(input.samples));
    const auto powers = framePowers(output.samples);
    std::vector<double> high;
    for (const auto& p : powers) {
      double sum = 0.0;
      for (size_t k = end; k < p.size(); ++k) sum += p[k];
      high.push_back(sum);
    }
    if (end >= static_cast<size_t>(kFrame / 2) || high.empty()) {
      std::printf("0\n");  // no band above the input's to listen in
      return 0;
    }
    std::vector<double> sorted = high;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double loudest = sorted.back();
    int clicks = 0;
    bool inClick = false;
    for (double h : high) {
      const bool click = h > 100.0 * median && h > loudest * 1e-5;
      if (click && !inClick) ++clicks;
      inClick = click;
    }
    std::printf("%d\n", clicks);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "formant_clicks: %s\n", error.what());
    return 1;
  }
  return 0;
}
