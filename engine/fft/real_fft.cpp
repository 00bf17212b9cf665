#include "real_fft.h"

namespace tonequiver {
RealFft::RealFft(int32_t n) : size_(n), binCount_(n / 2 + 1), workBuf_(new float[n]()) {}
void RealFft::forward(const float*, float*, float*) {}
void RealFft::inverse(const float*, const float*, float*) {}
void RealFft::hartleyTransform(float*) const {}
}  // namespace tonequiver
