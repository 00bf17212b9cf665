// The built plug-in's editor opened by our host in a window of its own, as a
// user meets it: it shows a tone's note and cents, a click on a key reaches
// the host as one edit gesture, it follows the host's changes, and opening
// and closing it again and again leaves memory and descriptors flat.
// Runs under a virtual X server; without any X server it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor_frame.h"
#include "editor_layout.h"
#include "heap_in_use.h"
#include "parameter_description.h"
#include "shown_editor.h"

namespace {

using tonequiver::editor::keyRect;

constexpr int32_t kBlock = 512;
constexpr double kRate = 44100.0;
// What the editor draws: a white key "in" and "snap", the detected note's outline.
constexpr uint32_t kInColour = 0xccccc7;
constexpr uint32_t kSnapColour = 0x66c773;
constexpr uint32_t kDetectedColour = 0x59a6ff;

class EditorWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = XOpenDisplay(nullptr); }
  static void TearDownTestSuite() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void SetUp() override {
    if (display_ == nullptr) GTEST_SKIP() << "no X server";
    std::string error;
    plugin_ = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error, {}, vsthost::HostLogging::keep);
    ASSERT_NE(plugin_, nullptr) << error;
    plugin_->open();
    plugin_->setSampleRate(kRate);
    plugin_->setBlockSize(kBlock);
    plugin_->resume();
  }
  void TearDown() override { plugin_.reset(); }

  std::unique_ptr<vsthost::EditorFrame> openEditor() {
    std::string error;
    auto frame = vsthost::EditorFrame::open(*plugin_, display_, error);
    EXPECT_NE(frame, nullptr) << error;
    return frame;
  }

  // One block of a sine of `hz`, as a host's audio thread would send it.
  void feedTone(double hz, int blocks) {
    std::vector<float> in(kBlock);
    std::vector<float> out0(kBlock);
    std::vector<float> out1(kBlock);
    for (int block = 0; block < blocks; ++block) {
      for (int32_t i = 0; i < kBlock; ++i) {
        in[static_cast<std::size_t>(i)] = static_cast<float>(
            0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(phase_++) / kRate));
      }
      float* inputs[2] = {in.data(), in.data()};
      float* outputs[2] = {out0.data(), out1.data()};
      plugin_->processReplacing(inputs, outputs, kBlock);
    }
  }

  std::string idleUntilShown(vsthost::EditorFrame& frame, const std::string& wanted) {
    return shown_.idleUntil([&] { frame.idle(); }, wanted);
  }

  // The pixel once it is `wanted`, or what it still is after a second: the
  // editor draws on a connection of its own, which the server serves apart.
  static uint32_t pixelOnceDrawn(vsthost::EditorFrame& frame, const tonequiver::editor::Rect& r,
                                 double dx, double dy, uint32_t wanted) {
    uint32_t pixel = 0;
    for (int round = 0; round < 50; ++round) {
      pixel = frame.pixel(static_cast<int>(r.x + dx), static_cast<int>(r.y + dy));
      if (pixel == wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pixel;
  }

  static int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
      ++count;
    }
    return count;
  }

  static inline Display* display_ = nullptr;
  editortest::ShownEditor shown_;
  std::unique_ptr<vsthost::Plugin> plugin_;
  int64_t phase_ = 0;
};

TEST_F(EditorWindow, ShowsATonesNoteAndCentsAndItsFixedSize) {
  ASSERT_TRUE(plugin_->flags() & vst2::effFlagsHasEditor);
  const vsthost::EditorSize before = vsthost::editorSize(*plugin_);
  EXPECT_EQ(before.width, tonequiver::editor::kEditorWidth);
  EXPECT_EQ(before.height, tonequiver::editor::kEditorHeight);
  auto frame = openEditor();
  ASSERT_NE(frame, nullptr);
  const vsthost::EditorSize after = vsthost::editorSize(*plugin_);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);

  // 450 Hz is A4 +39 cents against the default concert A of 440 Hz.
  feedTone(450.0, 80);
  const std::string shown = idleUntilShown(*frame, "voiced=1");
  ASSERT_NE(shown.find("note=A4 cents="), std::string::npos) << shown;
  std::printf("editor shows: %s\n", shown.c_str());
  EXPECT_NEAR(editortest::ShownEditor::cents(shown), 39, 3) << shown;
  // The A key is marked as the detected note: its outline (below the black
  // keys) in the detected pitch's colour.
  EXPECT_EQ(pixelOnceDrawn(*frame, keyRect(0), 1, 70, kDetectedColour), kDetectedColour);
}

TEST_F(EditorWindow, AClickOnAKeyReachesTheHostAsOneEdit) {
  auto frame = openEditor();
  ASSERT_NE(frame, nullptr);
  idleUntilShown(*frame, "notes=");
  // C is "in" by default; one click makes it "snap".
  const tonequiver::editor::Rect c = keyRect(3);
  EXPECT_EQ(pixelOnceDrawn(*frame, c, 10, 6, kInColour), kInColour);
  frame->click(static_cast<int>(c.centreX()), static_cast<int>(c.centreY()));
  const std::string shown = idleUntilShown(*frame, "notes=in,in,in,snap,");
  EXPECT_NE(shown.find("notes=in,in,in,snap,in"), std::string::npos) << shown;

  const int32_t index = tonequiver::kParamNoteA + 3;
  EXPECT_EQ(plugin_->parameter(index), 1.0f);
  EXPECT_EQ(plugin_->paramDisplay(index), "snap");
  const vsthost::HostLog log = plugin_->log();
  ASSERT_EQ(log.automated.size(), 1u);
  EXPECT_EQ(log.automated[0], std::make_pair(index, 1.0f));
  std::vector<int32_t> gesture;
  for (const int32_t request : log.requests) {
    if (request == vst2::audioMasterBeginEdit || request == vst2::audioMasterAutomate ||
        request == vst2::audioMasterEndEdit) {
      gesture.push_back(request);
    }
  }
  EXPECT_EQ(gesture, (std::vector<int32_t>{vst2::audioMasterBeginEdit, vst2::audioMasterAutomate,
                                           vst2::audioMasterEndEdit}));
  EXPECT_EQ(pixelOnceDrawn(*frame, c, 10, 6, kSnapColour), kSnapColour);
}

TEST_F(EditorWindow, FollowsChangesTheHostMakes) {
  auto frame = openEditor();
  ASSERT_NE(frame, nullptr);
  idleUntilShown(*frame, "notes=");
  plugin_->setParameter(tonequiver::kParamMix, 0.5f);
  plugin_->setParameter(tonequiver::kParamRefA, 1.0f);
  plugin_->setParameter(tonequiver::kParamNoteA, 0.0f);
  const std::string shown = idleUntilShown(*frame, "Concert A ref=450.0 Hz");
  EXPECT_NE(shown.find("Mix=0.50"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Concert A ref=450.0 Hz"), std::string::npos) << shown;
  EXPECT_NE(shown.find("notes=out,"), std::string::npos) << shown;
}

// Some hosts destroy their window, and the editor's with it, before they
// close the editor, or hand over a window that is gone: that must neither end
// the host (Xlib ends the process on an X error it is not told to expect)
// nor keep the editor from opening again.
TEST_F(EditorWindow, SurvivesTheHostsWindowGoingAway) {
  EXPECT_EQ(plugin_->dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(0x7654321)), 0);
  auto window = std::make_unique<vsthost::HostWindow>(display_, vsthost::editorSize(*plugin_));
  ASSERT_EQ(plugin_->dispatch(vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(window->id())), 1);
  plugin_->dispatch(vst2::effEditIdle);
  window.reset();
  plugin_->dispatch(vst2::effEditIdle);
  plugin_->dispatch(vst2::effEditClose);
  auto frame = openEditor();
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(idleUntilShown(*frame, "notes=").find("notes="), std::string::npos);
}

TEST_F(EditorWindow, OpenAndCloseFiftyTimesLeavesMemoryAndDescriptorsFlat) {
  feedTone(450.0, 20);
  const auto openDrawClose = [&] {
    auto frame = openEditor();
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 3; ++i) {
      feedTone(450.0, 1);
      frame->idle();
    }
  };
  openDrawClose();
  const int descriptors = openDescriptors();
  const std::ptrdiff_t growth = testutil::heapGrowthOver(50, openDrawClose);
  std::printf("heap growth over 50 editor opens: %td bytes\n", growth);
  EXPECT_LT(growth, 64 * 1024);
  EXPECT_EQ(openDescriptors(), descriptors);
}

}  // namespace
