// A window of the host's own in which a plug-in opens its editor, as a host's
// plug-in window does on Linux: a top-level X11 window of the size the
// plug-in asks for, handed to it as the parent, with the idle calls a host
// makes while the editor is open. The X test extension clicks into it as a
// user would, and its pixels can be read back.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "plugin_host.h"

namespace vsthost {

struct EditorSize {
  int width = 0;
  int height = 0;
};

// The plug-in's answer to effEditGetRect; zero when it gives none.
EditorSize editorSize(Plugin& plugin);

// A top-level window at the top left of the screen that a plug-in's editor
// opens inside, as hosts' plug-in windows are; used for any plug-in format.
class HostWindow {
 public:
  HostWindow(Display* display, EditorSize size);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  Window id() const { return window_; }
  // A button-1 click at window coordinates, through the X test extension.
  void click(int x, int y);
  // The pixel at window coordinates as 0xRRGGBB.
  uint32_t pixel(int x, int y);

 private:
  Display* display_;
  Window window_;
};

class EditorFrame {
 public:
  // Opens the plug-in's editor in a new window at the top left of the
  // screen; null with `error` set when the plug-in has no editor or it does
  // not open. `display` stays the caller's.
  static std::unique_ptr<EditorFrame> open(Plugin& plugin, Display* display, std::string& error);
  ~EditorFrame();  // effEditClose, then the window goes
  EditorFrame(const EditorFrame&) = delete;
  EditorFrame& operator=(const EditorFrame&) = delete;

  // One idle call of the host's.
  void idle();
  void click(int x, int y) { window_.click(x, y); }
  uint32_t pixel(int x, int y) { return window_.pixel(x, y); }
  EditorSize size() const { return size_; }

 private:
  EditorFrame(Plugin& plugin, Display* display, EditorSize size)
      : plugin_(plugin), window_(display, size), size_(size) {}

  Plugin& plugin_;
  HostWindow window_;
  EditorSize size_;
};

}  // namespace vsthost
