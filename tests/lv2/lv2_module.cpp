/*
 * Loads the built module with dlopen, walks the descriptors its entry function returns and keeps
 * the one with the plug-in's URI. A failed step leaves its message in error_ and descriptor_ null,
 * which makes instantiate return null.
 */
#include "lv2_module.h"

#include <dlfcn.h>

#include <cstring>

#include "plugin_uri.h"

namespace lv2test {

Lv2Module::Lv2Module() {
  handle_ = dlopen(TONEQUIVER_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = dlerror();
    return;
  }
  using DescriptorFunction = const LV2_Descriptor* (*)(uint32_t);
  auto entry = reinterpret_cast<DescriptorFunction>(dlsym(handle_, "lv2_descriptor"));
  if (entry == nullptr) {
    error_ = "no lv2_descriptor";
    return;
  }
  // The index runs until the entry function returns null, which is how LV2 marks the end of the
  // list.
  for (uint32_t i = 0; const LV2_Descriptor* d = entry(i); ++i) {
    if (std::strcmp(d->URI, tonequiver::lv2::kPluginUri) == 0) descriptor_ = d;
  }
  if (descriptor_ == nullptr) error_ = "no descriptor for the plug-in's URI";
}

Lv2Module::~Lv2Module() {
  if (handle_ != nullptr) dlclose(handle_);
}

LV2_Handle Lv2Module::instantiate(double rate, bool withMap) {
  if (descriptor_ == nullptr) return nullptr;
  const LV2_Feature mapFeature = {LV2_URID__map, &map_};
  // A null pointer ends the list, so without the map it is empty from its first element.
  const LV2_Feature* const features[] = {withMap ? &mapFeature : nullptr, nullptr};
  return descriptor_->instantiate(descriptor_, rate, TONEQUIVER_LV2_BUNDLE "/", features);
}

uint32_t Lv2Module::map(const char* uri) {
  for (std::size_t i = 0; i < uris_.size(); ++i) {
    if (uris_[i] == uri) return static_cast<uint32_t>(i + 1);
  }
  // Numbering starts at 1 because LV2 reserves URID 0.
  uris_.emplace_back(uri);
  return static_cast<uint32_t>(uris_.size());
}

}  // namespace lv2test
