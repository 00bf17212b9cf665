// The editor as an X11 child window of the host's window, drawn with cairo.
// Everything happens on the host's editor thread: opening and closing, and in
// each idle call the window's pending events, then a redraw when anything
// shown changed. Nothing runs between idle calls.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>

#include "draw_log.h"
#include "editor_host.h"
#include "editor_session.h"

namespace tonequiver::editor {

class EditorWindow {
 public:
  explicit EditorWindow(EditorHost& host) : host_(host) {}
  ~EditorWindow() { close(); }
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  // Opens inside the host's window `parent`; false when there is no X
  // server or the editor is already open.
  bool open(unsigned long parent);
  void idle();
  void close();
  bool isOpen() const { return window_ != 0; }
  // The editor's own window, 0 while closed.
  unsigned long window() const { return window_; }

 private:
  void handle(const XEvent& event);
  void paint();

  EditorHost& host_;
  Display* display_ = nullptr;
  Window window_ = 0;
  cairo_surface_t* surface_ = nullptr;
  std::unique_ptr<EditorSession> session_;
  std::unique_ptr<DrawLog> log_;
  bool dirty_ = false;
};

}  // namespace tonequiver::editor
