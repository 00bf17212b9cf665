/*
 * Reads the sample files of two run folders and judges them pair by pair, inputs for equality and
 * outputs by their largest gap relative to the reference's peak. Each usable output pair passes
 * through measure, and the verdicts go to the tally behind the check macros, so a failed pair is
 * counted and the loop moves on.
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
  double largest = 0.0;  // largest absolute difference
  size_t at = 0;         // where it is
  size_t differing = 0;  // how many samples differ at all
};

// Walks the reference's length and indexes `other` with it, so the sizes must already be known to
// match.
Difference measure(const std::vector<float>& reference, const std::vector<float>& other) {
  Difference d;
  for (size_t i = 0; i < reference.size(); ++i) {
    const auto r = static_cast<double>(reference[i]);
    const double gap = std::fabs(r - static_cast<double>(other[i]));
    d.peak = std::max(d.peak, std::fabs(r));
    if (gap > 0.0) ++d.differing;
    // Strictly greater, so on a tie the earliest sample is reported.
    if (gap > d.largest) {
      d.largest = gap;
      d.at = i;
    }
  }
  return d;
}

}  // namespace

void compareRuns(const std::string& referenceFolder, const std::string& otherFolder,
                 double relativeTolerance) {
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
    if (!COMPAT_CHECK(!reference->empty())) continue;

    const Difference d = measure(*reference, *other);
    // A silent reference has no peak to divide by, so the absolute gap stands in for the ratio.
    const double relative = d.peak > 0.0 ? d.largest / d.peak : d.largest;
    std::printf(
        "%s: %zu samples, peak %.6g, %zu differ, largest difference %.3g (%.3g of peak) at "
        "sample %zu; tolerance %.3g of peak\n",
        setting.name, reference->size(), d.peak, d.differing, d.largest, relative, d.at,
        relativeTolerance);
    COMPAT_CHECK(relative <= relativeTolerance);
  }
}

}  // namespace compat
