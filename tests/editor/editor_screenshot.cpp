// Writes a picture of the plug-in's editor as our host shows it, after three
// seconds of a sung-like tone that drifts around A4 with C major snapping:
//   editor_screenshot PLUGIN.so OUT.png
// Run under an X server (xvfb-run); the README's picture is made with it.
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "editor_frame.h"
#include "parameter_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PLUGIN.so OUT.png\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  std::string error;
  auto plugin = vsthost::Plugin::load(argv[1], error);
  if (plugin == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  constexpr int32_t kBlock = 512;
  constexpr double kRate = 44100.0;
  plugin->open();
  plugin->setSampleRate(kRate);
  plugin->setBlockSize(kBlock);
  // C major, snapping every note of it, with a firm correction.
  const bool cMajor[12] = {true,  false, true, true,  false, true,
                           false, true,  true, false, true,  false};
  for (int note = 0; note < 12; ++note) {
    plugin->setParameter(tonequiver::kParamNoteA + note, cMajor[note] ? 1.0f : 0.0f);
  }
  plugin->setParameter(tonequiver::kParamStrength, 0.8f);
  plugin->resume();
  auto frame = vsthost::EditorFrame::open(*plugin, display, error);
  if (frame == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<float> in(kBlock), out0(kBlock), out1(kBlock);
  double phase = 0.0;
  int64_t sample = 0;
  for (int block = 0; block < 3 * 44100 / kBlock; ++block) {
    for (float& x : in) {
      const double t = static_cast<double>(sample++) / kRate;
      // A slow drift from G4 up past A4, with a 5.5 Hz vibrato.
      const double semitones = -2.0 + 2.6 * t / 3.0 + 0.3 * std::sin(2.0 * M_PI * 5.5 * t);
      phase += 440.0 * std::pow(2.0, semitones / 12.0) / kRate;
      x = static_cast<float>(0.4 * std::sin(2.0 * M_PI * phase) +
                             0.15 * std::sin(4.0 * M_PI * phase));
    }
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    plugin->processReplacing(inputs, outputs, kBlock);
    frame->idle();
  }
  for (int i = 0; i < 10; ++i) {
    frame->idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const vsthost::EditorSize size = frame->size();
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  cairo_surface_flush(picture);
  unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (int y = 0; y < size.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < size.width; ++x) row[x] = frame->pixel(x, y);
  }
  cairo_surface_mark_dirty(picture);
  const cairo_status_t status = cairo_surface_write_to_png(picture, argv[2]);
  cairo_surface_destroy(picture);
  frame.reset();
  plugin.reset();
  XCloseDisplay(display);
  return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
