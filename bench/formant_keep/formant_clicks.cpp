// Counts the clicks an effect adds above the input's band: short bursts of
// broadband energy where the input has none. The input's band ends where its
// long-term spectrum falls 60 dB below its peak (8 kHz for festival's 16 kHz
// voices); above it, a 5 ms frame of the output counts as a click when its
// energy there stands 20 dB above the median frame of the 25 ms either side
// of it and of the whole output, and no more than 50 dB below the output's
// loudest frame; neighbouring frames count once. The frames around it are
// what makes a click a burst: a held note corrected upwards carries the top
// of its band over the band's end for as long as it lasts, and against the
// whole output's median alone its frames rose and fell over the threshold
// as its harmonics moved and counted as dozens of clicks in every shifter.
//   formant_clicks INPUT OUTPUT [--times]
// With --times, each click's start (seconds) and its energy above the band
// against the median frame around it (dB) follow the count, one a line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <numbers>
#include <string_view>
#include <vector>

#include "mono_audio.h"
#include "real_fft.h"

namespace {

constexpr int kFrame = 256;               // about 5 ms at 44.1 and 48 kHz
constexpr double kAroundSeconds = 0.025;  // the neighbourhood a click stands out of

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

// The median of a span of frame energies.
double medianOf(std::vector<double>::const_iterator begin,
                std::vector<double>::const_iterator end) {
  std::vector<double> sorted(begin, end);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  return *middle;
}

}  // namespace

int main(int argc, char** argv) {
  const bool times = argc == 4 && std::string_view(argv[3]) == "--times";
  if (argc != 3 && !times) {
    std::fprintf(stderr, "usage: formant_clicks INPUT OUTPUT [--times]\n");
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
    const double median = medianOf(high.begin(), high.end());
    const double loudest = *std::max_element(high.begin(), high.end());
    const auto around = static_cast<std::ptrdiff_t>(
        std::lround(kAroundSeconds * output.rate / static_cast<double>(kFrame / 2)));
    struct Click {
      double seconds;
      double aboveDb;  // the first frame's energy against the median frame around it
    };
    std::vector<Click> clicks;
    bool inClick = false;
    const auto frames = static_cast<std::ptrdiff_t>(high.size());
    for (std::ptrdiff_t f = 0; f < frames; ++f) {
      const double baseline =
          std::max(median, medianOf(high.begin() + std::max<std::ptrdiff_t>(0, f - around),
                                    high.begin() + std::min(frames, f + around + 1)));
      const double h = high[static_cast<size_t>(f)];
      const bool click = h > 100.0 * baseline && h > loudest * 1e-5;
      if (click && !inClick) {
        clicks.push_back(
            {static_cast<double>(f * (kFrame / 2)) / output.rate, 10.0 * std::log10(h / baseline)});
      }
      inClick = click;
    }
    std::printf("%zu\n", clicks.size());
    if (times) {
      for (const Click& click : clicks) std::printf("%.4f %.1f\n", click.seconds, click.aboveDb);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "formant_clicks: %s\n", error.what());
    return 1;
  }
  return 0;
}
