// The built LV2 module loaded into the test process (its own mapping, unloaded
// with the object) and the descriptor of the plug-in it offers.
#pragma once

#include <lv2/core/lv2.h>

#include <string>

namespace lv2test {

class Lv2Module {
 public:
  Lv2Module();
  ~Lv2Module();
  Lv2Module(const Lv2Module&) = delete;
  Lv2Module& operator=(const Lv2Module&) = delete;

  // Null when the module or the plug-in's descriptor is missing; `error` says which.
  const LV2_Descriptor* descriptor() const { return descriptor_; }
  const std::string& error() const { return error_; }
  // A new instance at `rate`, without host features; null when refused.
  LV2_Handle instantiate(double rate) const;

 private:
  void* handle_ = nullptr;
  const LV2_Descriptor* descriptor_ = nullptr;
  std::string error_;
};

}  // namespace lv2test
