// The plug-in's own editor as an LV2 X11 UI, in a binary of its own: the
// host hands it a parent window, sends the control ports' values (the
// parameters and the meters) as port events, and gives it time through the
// idle interface, where all drawing and event handling happen. Edits go back
// through the host's write function, framed by touch when the host offers it.
#include <lv2/ui/ui.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>

#include "editor_host.h"
#include "editor_layout.h"
#include "editor_window.h"
#include "meter_outputs.h"
#include "parameter_description.h"
#include "plugin_uri.h"
#include "resident_libraries.h"
#include "ui_description.h"

namespace {

using tonequiver::MeasurementRing;
using tonequiver::editor::EditorHost;
using tonequiver::editor::EditorWindow;

// Port events arrive at the host's pace; the trace spaces them by the time
// between idle calls, counted in samples at this nominal rate.
constexpr float kTraceRate = 44100.0f;

class Lv2Editor final : private EditorHost {
 public:
  Lv2Editor(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
      : write_(write), controller_(controller), touch_(touch) {
    for (std::size_t index = 0; index < params_.size(); ++index) {
      params_[index] = tonequiver::describedParameter(tonequiver::kParamDescriptions[index]);
    }
    ring_.publishSetting(440.0f, kTraceRate);
  }

  bool open(unsigned long parent) { return window_.open(parent); }
  unsigned long window() const { return window_.window(); }

  // A control port's new value: a parameter, or one of the meters.
  void portEvent(uint32_t port, float value) {
    const iplug::Lv2PortLayout layout{static_cast<uint32_t>(params_.size()),
                                      tonequiver::kMeterCount};
    if (port < layout.controls) {
      params_[port].setFromValue(static_cast<double>(value));
      if (port == tonequiver::kParamRefA) ring_.publishSetting(value, kTraceRate);
      return;
    }
    for (uint32_t meter = 0; meter < layout.meters; ++meter) {
      if (port != layout.meter(meter)) continue;
      meters_[meter] = value;
      metered_ = true;
    }
  }

  // Editor thread: the meters as one measurement, then the window's turn.
  void idle() {
    const auto now = std::chrono::steady_clock::now();
    if (metered_) {
      const double seconds = std::chrono::duration<double>(now - lastMeasurement_).count();
      const double frames =
          std::min(seconds * double{kTraceRate}, double{MeasurementRing::kMaxFrames});
      ring_.publish({meters_[tonequiver::kMeterDetectedPitch],
                     meters_[tonequiver::kMeterTargetPitch],
                     meters_[tonequiver::kMeterVoiced] >= 0.5f, static_cast<uint32_t>(frames)});
      metered_ = false;
      lastMeasurement_ = now;
    }
    window_.idle();
  }

 private:
  float parameterPosition(int32_t index) override {
    return params_[static_cast<std::size_t>(index)].position();
  }
  void beginEdit(int32_t index) override {
    if (touch_ != nullptr) touch_->touch(touch_->handle, static_cast<uint32_t>(index), true);
  }
  void editParameter(int32_t index, float position) override {
    iplug::Parameter& param = params_[static_cast<std::size_t>(index)];
    param.setFromPosition(static_cast<double>(position));
    const auto value = static_cast<float>(param.value);
    write_(controller_, static_cast<uint32_t>(index), sizeof value, 0, &value);
  }
  void endEdit(int32_t index) override {
    if (touch_ != nullptr) touch_->touch(touch_->handle, static_cast<uint32_t>(index), false);
  }
  const MeasurementRing& measurements() override { return ring_; }

  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Touch* touch_;
  std::array<iplug::Parameter, tonequiver::kParamCount> params_;
  std::array<float, tonequiver::kMeterCount> meters_{};
  bool metered_ = false;
  std::chrono::steady_clock::time_point lastMeasurement_ = std::chrono::steady_clock::now();
  MeasurementRing ring_;
  EditorWindow window_{*this};
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (; features != nullptr && *features != nullptr; ++features) {
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  }
  return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
  try {
    if (std::strcmp(pluginUri, tonequiver::lv2::kPluginUri) != 0) return nullptr;
    const void* parent = feature(features, LV2_UI__parent);
    if (parent == nullptr || write == nullptr) return nullptr;
    tonequiver::editor::keepDrawingLibrariesResident();
    auto editor = std::make_unique<Lv2Editor>(
        write, controller, static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch)));
    if (!editor->open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)))) {
      return nullptr;
    }
    if (const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize))) {
      resize->ui_resize(resize->handle, tonequiver::editor::kEditorWidth,
                        tonequiver::editor::kEditorHeight);
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(editor->window()));
    return editor.release();
  } catch (...) {
    return nullptr;
  }
}

void cleanup(LV2UI_Handle handle) {
  delete static_cast<Lv2Editor*>(handle);
}

// Only float values of control ports are taken; anything else is not ours.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
  if (format != 0 || size != sizeof(float) || buffer == nullptr) return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  static_cast<Lv2Editor*>(handle)->portEvent(port, value);
}

int idle(LV2UI_Handle handle) {
  try {
    static_cast<Lv2Editor*>(handle)->idle();
    return 0;
  } catch (...) {
    return 1;
  }
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {tonequiver::lv2::kUiUri, instantiate, cleanup, portEvent,
                                      extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
