/*
 * Autocorrelates the middle half of the input ring through its power spectrum and leaves the
 * result, with a running energy, in the detection buffers that choosePitch is called on.
 */
#include "pitch_detection_reference.h"

#include <cmath>
#include <cstdint>

#include "pitch_detection.h"

namespace tonequiver {

void detectPitchPlainly(CorrectionEngine& engine) {
  const uint32_t n = engine.bufSize;
  const uint32_t w = engine.inWrite;
  float* r = engine.detection.fftTime.get();
  float* re = engine.detection.fftRe.get();
  float* im = engine.detection.fftIm.get();
  // Counts back from the write position; the zeros around the frame keep lags up to n / 2 free of
  // wrap-around.
  const auto sample = [&](uint32_t i) {
    const bool inFrame = i >= n / 4 && i < 3 * n / 4;
    return inFrame ? engine.inBuf[(w + n - i) % n] : 0.0f;
  };
  for (uint32_t i = 0; i < n; ++i) r[i] = sample(i);
  engine.detection.fft->forward(r, re, im);
  re[0] = 0.0f;
  im[0] = 0.0f;
  for (uint32_t k = 1; k < engine.detection.corrSize; ++k) {
    const double a = static_cast<double>(re[k]);
    const double b = static_cast<double>(im[k]);
    re[k] = static_cast<float>(a * a + b * b);
    im[k] = 0.0f;
  }
  engine.detection.fft->inverse(re, im, r);
  const float energy = r[0];
  const float scale = energy > 0.0f ? static_cast<float>(1.0 / static_cast<double>(energy)) : 0.0f;
  // Silence gives scale 0, and a tiny energy such as 1e-40 overflows it to infinity; both zero the
  // lags.
  const bool usable = scale > 0.0f && std::isfinite(scale);
  for (uint32_t i = 1; i < n; ++i) r[i] = usable ? r[i] * scale : 0.0f;
  r[0] = 1.0f;
  double sum = 0.0;
  for (uint32_t k = 0; k <= n / 2; ++k) {
    // Stored before adding: samples 1, 2, 3 give 0, 1, 5, 14.
    im[k] = usable ? static_cast<float>(sum) : 0.0f;
    const double y = static_cast<double>(sample(n / 4 + k));
    sum += y * y;
  }
  choosePitch(engine);
}

}  // namespace tonequiver
