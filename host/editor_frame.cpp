/*
 * Shows a plug-in's editor in a bare X11 window and lets the caller click in it and read its
 * pixels. Opening asks the plug-in for its size, creates a window of that size and passes it to
 * effEditOpen as the parent. The caller then drives the editor through idle, and destroying the
 * frame closes it.
 */
#include "editor_frame.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vsthost {

EditorSize editorSize(Plugin& plugin) {
  vst2::ERect* rect = nullptr;
  if (plugin.dispatch(vst2::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr) return {};
  return {rect->right - rect->left, rect->bottom - rect->top};
}

std::unique_ptr<EditorFrame> EditorFrame::open(Plugin& plugin, Display* display,
                                               std::string& error) {
  if ((plugin.flags() & vst2::effFlagsHasEditor) == 0) {
    error = "the plug-in has no editor";
    return nullptr;
  }
  // Checked before the window is made, since X11 refuses a window with a zero width or height.
  const EditorSize size = editorSize(plugin);
  if (size.width <= 0 || size.height <= 0) {
    error = "the plug-in gives no editor size";
    return nullptr;
  }
  std::unique_ptr<EditorFrame> frame(new EditorFrame(plugin, display, size));
  // An X11 window id is a number, not an address; it travels in the pointer argument by value.
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(frame->window_.id()));
  if (plugin.dispatch(vst2::effEditOpen, 0, 0, parent) == 0) {
    error = "effEditOpen failed";
    return nullptr;
  }
  return frame;
}

EditorFrame::~EditorFrame() {
  // Sent from the destructor body, which runs before the members are destroyed, so the parent
  // window still exists while the editor closes.
  plugin_.dispatch(vst2::effEditClose);
}

void EditorFrame::idle() {
  plugin_.dispatch(vst2::effEditIdle);
}

HostWindow::HostWindow(Display* display, EditorSize size)
    : display_(display),
      window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                  static_cast<unsigned>(size.width),
                                  static_cast<unsigned>(size.height), 0, 0, 0)) {
  // Hosts place their plug-in windows themselves: no window manager moves it.
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  XChangeWindowAttributes(display_, window_, CWOverrideRedirect, &attributes);
  XMapRaised(display_, window_);
  // Waits until the server has handled the requests, so the window exists before its id is handed
  // to the plug-in, which may use its own connection.
  XSync(display_, False);
}

HostWindow::~HostWindow() {
  XDestroyWindow(display_, window_);
  XSync(display_, False);
}

void HostWindow::click(int x, int y) {
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  // XTest moves the pointer in root coordinates, so the window position is translated first.
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                        &child);
  XTestFakeMotionEvent(display_, -1, rootX, rootY, 0);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
}

uint32_t HostWindow::pixel(int x, int y) {
  XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Keeps the low 24 bits, dropping any padding or alpha above them. A failed read returns 0, the
  // same as a pixel whose low bits are all zero.
  return static_cast<uint32_t>(value & 0xffffff);
}

}  // namespace vsthost
