// The real FFT's defining sums, the plain form the transform is held to within
// its rounding error (docs/processing.md, "Real FFT").
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonequiver {

// The defining sums, in double precision, with exact angle reduction: the
// forward transform's cosine and sine parts, the inverse without the 1/n
// factor, and the unnormalised Hartley transform.
class DirectSums {
 public:
  explicit DirectSums(int32_t n) : n_(static_cast<size_t>(n)), cos_(n_), sin_(n_) {
    for (size_t m = 0; m < n_; ++m) {
      const double angle = 2.0 * M_PI * static_cast<double>(m) / static_cast<double>(n_);
      cos_[m] = std::cos(angle);
      sin_[m] = std::sin(angle);
    }
  }

  void forward(const std::vector<float>& x, std::vector<double>& re,
               std::vector<double>& im) const {
    re.assign(n_ / 2 + 1, 0.0);
    im.assign(n_ / 2 + 1, 0.0);
    for (size_t k = 1; k < n_ / 2; ++k) {
      double c = 0.0, s = 0.0;
      for (size_t j = 0; j < n_; ++j) {
        c += static_cast<double>(x[j]) * cos_[phase(j, k)];
        s += static_cast<double>(x[j]) * sin_[phase(j, k)];
      }
      re[k] = c;
      im[k] = s;
    }
    for (size_t j = 0; j < n_; ++j) {
      re[0] += static_cast<double>(x[j]);
      re[n_ / 2] += j % 2 == 0 ? static_cast<double>(x[j]) : -static_cast<double>(x[j]);
    }
  }

  std::vector<double> inverse(const std::vector<float>& re, const std::vector<float>& im) const {
    std::vector<double> out(n_);
    const double nyquist = static_cast<double>(re[n_ / 2]);
    for (size_t j = 0; j < n_; ++j) {
      double s = 0.0;
      for (size_t k = 1; k < n_ / 2; ++k) {
        s += static_cast<double>(re[k]) * cos_[phase(j, k)] +
             static_cast<double>(im[k]) * sin_[phase(j, k)];
      }
      out[j] = static_cast<double>(re[0]) + (j % 2 == 0 ? nyquist : -nyquist) + 2.0 * s;
    }
    return out;
  }

  std::vector<double> hartley(const std::vector<float>& x) const {
    std::vector<double> h(n_);
    for (size_t k = 0; k < n_; ++k) {
      double sum = 0.0;
      for (size_t j = 0; j < n_; ++j) {
        sum += static_cast<double>(x[j]) * (cos_[phase(j, k)] + sin_[phase(j, k)]);
      }
      h[k] = sum;
    }
    return h;
  }

 private:
  // j k mod n, n being a power of two.
  size_t phase(size_t j, size_t k) const { return (j * k) & (n_ - 1); }

  size_t n_;
  std::vector<double> cos_;
  std::vector<double> sin_;
};

}  // namespace tonequiver
