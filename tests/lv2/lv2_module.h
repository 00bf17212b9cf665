// The built LV2 module loaded into the test process (its own mapping, unloaded
// with the object) and the descriptor of the plug-in it offers.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // A new instance at `rate`, with the URID map as the only host feature
  // (or none when `withMap` is false); null when refused.
  LV2_Handle instantiate(double rate, bool withMap = true);
  // The URID the map gives `uri`.
  uint32_t map(const char* uri);

 private:
  std::vector<std::string> uris_;  // URID n is uris_[n - 1]
  LV2_URID_Map map_{this, [](LV2_URID_Map_Handle self, const char* uri) {
                      return static_cast<Lv2Module*>(self)->map(uri);
                    }};

  void* handle_ = nullptr;
  const LV2_Descriptor* descriptor_ = nullptr;
  std::string error_;
};

}  // namespace lv2test
