/*
 * Puts the editor in an X11 child window of the host's and runs it from idle calls. open creates
 * the window, cairo surface, session and log together, and close takes them down. idle first
 * handles queued events, then updates the session from the host, and paints once if either left
 * the frame dirty, so many events cost one paint.
 */
#include "editor_window.h"

#include <cairo-xlib.h>

#include "editor_layout.h"
#include "editor_painter.h"
#include "x_connection.h"

namespace tonequiver::editor {

namespace {

constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;

}  // namespace

bool EditorWindow::open(unsigned long parent) {
  if (isOpen() || parent == 0) return false;
  display_ = sharedDisplay();
  if (display_ == nullptr) return false;
  XErrorTrap trap(display_);
  window_ = XCreateSimpleWindow(display_, parent, 0, 0, kEditorWidth, kEditorHeight, 0, 0, 0);
  XSelectInput(display_, window_, kEventMask);
  XMapWindow(display_, window_);
  // The attributes call waits for the server's reply, so errors from the requests above have
  // arrived by the time the trap is checked.
  XWindowAttributes attributes;
  // A parent that is no window (or is gone already) opens nothing.
  if (XGetWindowAttributes(display_, window_, &attributes) == 0 || trap.failed()) {
    window_ = 0;
    return false;
  }
  surface_ =
      cairo_xlib_surface_create(display_, window_, attributes.visual, kEditorWidth, kEditorHeight);
  // A fresh session on every opening, so the trace and chooser start over.
  session_ = std::make_unique<EditorSession>(host_);
  log_ = std::make_unique<DrawLog>();
  dirty_ = true;
  XFlush(display_);
  return true;
}

void EditorWindow::close() {
  if (!isOpen()) return;
  // X destroys a window along with its parent, so these requests may name one already gone.
  const XErrorTrap trap(display_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  // Events still queued for the destroyed window would never be read.
  XEvent stale;
  while (XCheckWindowEvent(display_, window_, kEventMask, &stale)) {
  }
  window_ = 0;
  session_.reset();
  log_.reset();
}

void EditorWindow::idle() {
  if (!isOpen()) return;
  const XErrorTrap trap(display_);
  XEvent event;
  // Only this window's events: other editors on the shared connection take theirs.
  while (XCheckWindowEvent(display_, window_, kEventMask, &event)) handle(event);
  if (session_->update()) dirty_ = true;
  if (dirty_) paint();
}

void EditorWindow::handle(const XEvent& event) {
  switch (event.type) {
    case Expose:
      dirty_ = true;
      break;
    case ButtonPress:
      // X reports the wheel as button presses too, so other buttons are filtered out.
      if (event.xbutton.button == Button1) session_->press(event.xbutton.x, event.xbutton.y);
      dirty_ = true;
      break;
    case MotionNotify:
      session_->drag(event.xmotion.x, event.xmotion.y);
      dirty_ = true;
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1) session_->release();
      break;
    default:
      break;
  }
}

void EditorWindow::paint() {
  cairo_t* cr = cairo_create(surface_);
  // Drawn off screen first, so the window never shows a half-drawn frame.
  cairo_push_group(cr);
  paintEditor(cr, session_->model());
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  XFlush(display_);
  // Recorded after painting; record drops a line equal to the last, so repaints of the same state
  // add nothing.
  log_->record(session_->model().summary());
  dirty_ = false;
}

}  // namespace tonequiver::editor
