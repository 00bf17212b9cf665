#include "lv2_plugin.h"

#include <algorithm>

#include "tonequiver.h"

namespace lv2test {

std::vector<float> defaultControls() {
  const tonequiver::Tonequiver table;
  std::vector<float> values;
  for (int32_t i = 0; i < table.paramCount(); ++i) {
    values.push_back(static_cast<float>(table.paramAt(i)->value));
  }
  return values;
}

std::unique_ptr<Lv2Plugin> Lv2Plugin::load(double rate, std::string& error) {
  std::unique_ptr<Lv2Plugin> plugin(new Lv2Plugin);
  plugin->descriptor_ = plugin->module_.descriptor();
  if (plugin->descriptor_ == nullptr) {
    error = plugin->module_.error();
    return nullptr;
  }
  plugin->instance_ = plugin->module_.instantiate(rate);
  if (plugin->instance_ == nullptr) {
    error = "instantiate failed";
    return nullptr;
  }
  plugin->controls_ = defaultControls();
  plugin->ports_ = {static_cast<uint32_t>(plugin->controls_.size())};
  for (uint32_t port = 0; port < plugin->ports_.controls; ++port) {
    plugin->descriptor_->connect_port(plugin->instance_, port, &plugin->controls_[port]);
  }
  plugin->descriptor_->connect_port(plugin->instance_, plugin->ports_.latency(), &plugin->latency_);
  plugin->activate();
  return plugin;
}

Lv2Plugin::~Lv2Plugin() {
  if (instance_ != nullptr) {
    if (active_) descriptor_->deactivate(instance_);
    descriptor_->cleanup(instance_);
  }
}

void Lv2Plugin::activate() {
  descriptor_->activate(instance_);
  active_ = true;
}

void Lv2Plugin::deactivate() {
  descriptor_->deactivate(instance_);
  active_ = false;
}

void Lv2Plugin::run(const float* input, float* output, uint32_t frames) {
  descriptor_->connect_port(instance_, ports_.audioInput(), const_cast<float*>(input));
  descriptor_->connect_port(instance_, ports_.audioOutput(), output);
  descriptor_->run(instance_, frames);
}

std::vector<float> Lv2Plugin::process(const std::vector<float>& input, uint32_t block) {
  std::vector<float> output(input.size());
  for (std::size_t done = 0; done < input.size(); done += block) {
    const auto frames = static_cast<uint32_t>(std::min<std::size_t>(block, input.size() - done));
    run(input.data() + done, output.data() + done, frames);
  }
  return output;
}

void Lv2Plugin::processInPlace(std::vector<float>& samples) {
  run(samples.data(), samples.data(), static_cast<uint32_t>(samples.size()));
}

}  // namespace lv2test
