/*
 * Compares the outputs of two runs by two ratios: the worst single gap against the reference's
 * peak, and the RMS of the gaps against the reference's RMS. For each setting, compareRuns loads
 * both files, lets measure gather the raw figures in one pass, then scales, prints and checks
 * them. A pair that cannot be compared is counted as failed and skipped.
 */
#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "check.h"
#include "render.h"
#include "sample_file.h"

namespace compat {

namespace {

struct Difference {
  double peak = 0.0;     // largest magnitude of the reference
  double rms = 0.0;      // of the reference
  double largest = 0.0;  // largest absolute difference
  double rmsDifference = 0.0;
  size_t at = 0;         // where the largest is
  size_t differing = 0;  // how many samples differ at all
};

// Needs a non-empty reference and an `other` of the same length, since it divides by the count and
// indexes both together. For {0.3, 0.4} against {0.3, 0.3} the peak is 0.4 and the largest gap
// 0.1, a ratio of 0.25; the RMS ratio is 0.1 / 0.5 = 0.2.
Difference measure(const std::vector<float>& reference, const std::vector<float>& other) {
  Difference d;
  double energy = 0.0;
  double differenceEnergy = 0.0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const auto r = static_cast<double>(reference[i]);
    const double gap = std::fabs(r - static_cast<double>(other[i]));
    d.peak = std::max(d.peak, std::fabs(r));
    energy += r * r;
    differenceEnergy += gap * gap;
    if (gap > 0.0) ++d.differing;
    if (gap > d.largest) {
      d.largest = gap;
      d.at = i;
    }
  }
  const auto count = static_cast<double>(reference.size());
  d.rms = std::sqrt(energy / count);
  d.rmsDifference = std::sqrt(differenceEnergy / count);
  return d;
}

}  // namespace

void compareRuns(const std::string& referenceFolder, const std::string& otherFolder,
                 Tolerance tolerance) {
  const auto referenceInput = readSamples(referenceFolder + "/input.f32");
  const auto otherInput = readSamples(otherFolder + "/input.f32");
  if (COMPAT_CHECK(referenceInput && otherInput)) {
    COMPAT_CHECK(*referenceInput == *otherInput);
  }

  for (const Setting& setting : comparedSettings()) {
    const std::string file = std::string("/") + setting.name + ".f32";
    const auto reference = readSamples(referenceFolder + file);
    const auto other = readSamples(otherFolder + file);
    if (!COMPAT_CHECK(reference && other)) continue;
    if (!COMPAT_CHECK_EQ(other->size(), reference->size())) continue;
    // Two empty files would pass the size check, yet leave measure dividing by zero.
    if (!COMPAT_CHECK(!reference->empty())) continue;

    const Difference d = measure(*reference, *other);
    const double largest = d.peak > 0.0 ? d.largest / d.peak : d.largest;
    const double rms = d.rms > 0.0 ? d.rmsDifference / d.rms : d.rmsDifference;
    std::printf(
        "%s: %zu samples, peak %.6g, %zu differ; largest difference %.3g = %.3g of peak "
        "(allowed %.3g) at sample %zu; RMS difference %.3g of RMS (allowed %.3g)\n",
        setting.name, reference->size(), d.peak, d.differing, d.largest, largest, tolerance.largest,
        d.at, rms, tolerance.rms);
    COMPAT_CHECK(largest <= tolerance.largest);
    COMPAT_CHECK(rms <= tolerance.rms);
  }
}

}  // namespace compat
