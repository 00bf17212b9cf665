// The editor as an LV2 UI, fed as an LV2 host feeds it: the built LV2
// plug-in runs a tone, its meter ports go to the UI as port events, the UI
// draws in its idle calls, and a click on a key comes back through the
// host's write function framed by touch.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "editor_frame.h"
#include "editor_layout.h"
#include "heap_in_use.h"
#include "lv2_module.h"
#include "lv2_plugin.h"
#include "meter_outputs.h"
#include "parameter_description.h"
#include "shown_editor.h"

namespace {

// Loads the built UI library afresh for each test and drives it through its C descriptor:
// instantiate, port_event, idle, cleanup. One HostSide object stands behind both the controller
// and the feature handles, so write, touch and resize record there what the UI sends. The first
// test runs the plug-in, passes its values on by port number and reads the drawn result from the
// log through ShownEditor; the second opens and closes the UI repeatedly and measures the heap. A
// UI has to be cleaned up before the fixture unloads the library that holds its code.
constexpr uint32_t kBlock = 512;
constexpr double kRate = 44100.0;

// What the UI sent back to its host.
struct HostSide {
  std::vector<std::pair<uint32_t, float>> writes;
  std::vector<std::pair<uint32_t, bool>> touches;
  int width = 0;
  int height = 0;
};

void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
           const void* buffer) {
  // Format 0 is LV2's plain float value; anything else would be misread by the cast below, so it
  // is dropped.
  if (format != 0 || size != sizeof(float)) return;
  static_cast<HostSide*>(controller)->writes.emplace_back(port, *static_cast<const float*>(buffer));
}

void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
  static_cast<HostSide*>(handle)->touches.emplace_back(port, grabbed);
}

int resize(LV2UI_Feature_Handle handle, int width, int height) {
  static_cast<HostSide*>(handle)->width = width;
  static_cast<HostSide*>(handle)->height = height;
  // Zero tells the UI that the resize was accepted.
  return 0;
}

class Lv2Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    // A skip or a failed assertion here still leads to TearDown, which is why that checks both
    // pointers for null.
    if (display_ == nullptr) GTEST_SKIP() << "no X server";
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call; RTLD_LOCAL
    // keeps the library's symbols from serving other libraries.
    ui_ = dlopen(TONEQUIVER_LV2_UI, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ui_, nullptr) << dlerror();
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(ui_, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    descriptor_ = entry(0);
    ASSERT_NE(descriptor_, nullptr);
    // LV2 hosts count the index up until they get null, so this holds the library to exactly one
    // UI.
    EXPECT_EQ(entry(1), nullptr);
  }
  void TearDown() override {
    if (ui_ != nullptr) dlclose(ui_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Constructed with the fixture, before SetUp, so the log's path is in the environment before a
  // UI opens.
  editortest::ShownEditor shown_;
  Display* display_ = nullptr;
  void* ui_ = nullptr;
  const LV2UI_Descriptor* descriptor_ = nullptr;
};

TEST_F(Lv2Editor, ShowsTheMeteredToneAndWritesAKeyClickBack) {
  // The plug-in: every port connected, a 450 Hz tone (A4 +39 cents) run.
  lv2test::Lv2Module module;
  ASSERT_NE(module.descriptor(), nullptr) << module.error();
  LV2_Handle plugin = module.instantiate(kRate);
  ASSERT_NE(plugin, nullptr);
  const LV2_Descriptor& d = *module.descriptor();
  std::vector<float> controls = lv2test::defaultControls();
  // Controls take the ports from 0 up, so a control's port number is also its parameter index. The
  // other ports are asked of the layout.
  const iplug::Lv2PortLayout ports{static_cast<uint32_t>(controls.size()), tonequiver::kMeterCount};
  for (uint32_t port = 0; port < ports.controls; ++port)
    d.connect_port(plugin, port, &controls[port]);
  std::vector<float> in(kBlock);
  std::vector<float> out(kBlock);
  // The plug-in keeps the addresses it is given and run uses them, so these variables must stay in
  // place until the last run.
  float latency = 0.0f;
  float meters[tonequiver::kMeterCount] = {};
  d.connect_port(plugin, ports.audioInput(), in.data());
  d.connect_port(plugin, ports.audioOutput(), out.data());
  d.connect_port(plugin, ports.latency(), &latency);
  for (uint32_t meter = 0; meter < ports.meters; ++meter) {
    d.connect_port(plugin, ports.meter(meter), &meters[meter]);
  }
  d.activate(plugin);
  // The phase runs on across blocks, so the sine has no jump at their edges; 80 blocks of 512 are
  // about 0.93 s.
  int64_t phase = 0;
  for (int block = 0; block < 80; ++block) {
    for (float& x : in)
      x = static_cast<float>(0.5 *
                             std::sin(2.0 * M_PI * 450.0 * static_cast<double>(phase++) / kRate));
    d.run(plugin, kBlock);
  }
  EXPECT_EQ(meters[tonequiver::kMeterVoiced], 1.0f);
  // The meter is in semitones from A: 12 * log2(450 / 440) = 0.389, and the tolerance of 0.03 is 3
  // cents.
  EXPECT_NEAR(meters[tonequiver::kMeterDetectedPitch], 0.389, 0.03);

  // The UI, in a window of the host's, with the features hosts give.
  const vsthost::EditorSize size{tonequiver::editor::kEditorWidth,
                                 tonequiver::editor::kEditorHeight};
  vsthost::HostWindow window(display_, size);
  HostSide host;
  LV2UI_Resize resizeFeature{&host, resize};
  LV2UI_Touch touchFeature{&host, touch};
  // The parent feature's data is the window's id itself, cast to a pointer, not the address of a
  // variable.
  const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(window.id())};
  const LV2_Feature resizing{LV2_UI__resize, &resizeFeature};
  const LV2_Feature touching{LV2_UI__touch, &touchFeature};
  const LV2_Feature* features[] = {&parent, &resizing, &touching, nullptr};
  LV2UI_Widget widget = nullptr;
  LV2UI_Handle ui = descriptor_->instantiate(descriptor_, "urn:kestrelab:tonequiver", "", write,
                                             &host, &widget, features);
  ASSERT_NE(ui, nullptr);
  EXPECT_NE(widget, nullptr);
  // HostSide starts at 0 by 0 and nothing has idled yet, so the UI must have asked for its size
  // within instantiate.
  EXPECT_EQ(host.width, size.width);
  EXPECT_EQ(host.height, size.height);
  const auto* idle =
      static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
  ASSERT_NE(idle, nullptr);

  for (uint32_t port = 0; port < ports.controls; ++port) {
    descriptor_->port_event(ui, port, sizeof(float), 0, &controls[port]);
  }
  for (uint32_t meter = 0; meter < ports.meters; ++meter) {
    descriptor_->port_event(ui, ports.meter(meter), sizeof(float), 0, &meters[meter]);
  }
  // idleUntil also returns its last line when it times out, so the text still has to be checked.
  const std::string shown = shown_.idleUntil([&] { idle->idle(ui); }, "voiced=1");
  ASSERT_NE(shown.find("note=A4 cents="), std::string::npos) << shown;
  EXPECT_NEAR(editortest::ShownEditor::cents(shown), 39, 3) << shown;

  // C, "in" by default, clicked once: "snap", the value 2 on its port.
  const tonequiver::editor::Rect c = tonequiver::editor::keyRect(3);
  // Keys count in semitones from A, which makes C number 3. The click is only sent here; the idle
  // calls that follow let the UI act on it.
  window.click(static_cast<int>(c.centreX()), static_cast<int>(c.centreY()));
  shown_.idleUntil([&] { idle->idle(ui); }, "notes=in,in,in,snap,");
  const uint32_t port = tonequiver::kParamNoteA + 3;
  // Comparing the whole list also catches a UI that echoes the host's own port events back as
  // writes.
  EXPECT_EQ(host.writes, (std::vector<std::pair<uint32_t, float>>{{port, 2.0f}}));
  EXPECT_EQ(host.touches, (std::vector<std::pair<uint32_t, bool>>{{port, true}, {port, false}}));

  // The UI goes while its parent window still exists, and the plug-in is deactivated before its
  // cleanup, in reverse of its start.
  descriptor_->cleanup(ui);
  d.deactivate(plugin);
  d.cleanup(plugin);
}

TEST_F(Lv2Editor, OpenAndCloseFiftyTimesLeavesMemoryFlat) {
  const vsthost::EditorSize size{tonequiver::editor::kEditorWidth,
                                 tonequiver::editor::kEditorHeight};
  vsthost::HostWindow window(display_, size);
  HostSide host;
  const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(window.id())};
  // Only the parent is offered here, so the UI has to open without the resize and touch features.
  const LV2_Feature* features[] = {&parent, nullptr};
  const auto* idle =
      static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
  ASSERT_NE(idle, nullptr);
  // An ASSERT inside the lambda leaves only the lambda, so a failed open does not stop the
  // remaining rounds.
  const auto openDrawClose = [&] {
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = descriptor_->instantiate(descriptor_, "urn:kestrelab:tonequiver", "", write,
                                               &host, &widget, features);
    ASSERT_NE(ui, nullptr);
    const iplug::Lv2PortLayout ports{tonequiver::kParamCount, tonequiver::kMeterCount};
    const float voiced = 1.0f;
    descriptor_->port_event(ui, ports.meter(tonequiver::kMeterVoiced), sizeof voiced, 0, &voiced);
    for (int i = 0; i < 3; ++i) idle->idle(ui);
    descriptor_->cleanup(ui);
  };
  const std::ptrdiff_t growth = testutil::heapGrowthOver(50, openDrawClose);
  std::printf("heap growth over 50 LV2 editor opens: %td bytes\n", growth);
  // The limit is for all 50 rounds together: a steady leak of 1311 bytes per open would add up to
  // 65550 and fail.
  EXPECT_LT(growth, 64 * 1024);
}

}  // namespace
