/*
 * Opens one X connection on first use and catches its errors by swapping Xlib's process-wide error
 * handler; the trap's state is file-wide, so two traps must not overlap.
 */
#include "x_connection.h"

namespace tonequiver::editor {

namespace {

class Connection {
 public:
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* get() {
    // A failed open leaves null, so the next call tries again.
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    return display_;
  }

 private:
  Display* display_ = nullptr;
};

// The connection whose errors the trap ignores, and the host's handler.
Display* trappedDisplay = nullptr;
XErrorHandler hostHandler = nullptr;
bool trappedError = false;

int trapError(Display* display, XErrorEvent* error) {
  if (display == trappedDisplay) {
    trappedError = true;
    return 0;
  }
  return hostHandler != nullptr ? hostHandler(display, error) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  // Errors of earlier requests arrive here, under the previous handler, so failed() does not count
  // them.
  XSync(display_, False);
  trappedDisplay = display_;
  trappedError = false;
  previous_ = XSetErrorHandler(trapError);
  hostHandler = previous_;
}

XErrorTrap::~XErrorTrap() {
  // Errors still on their way must reach trapError before the previous handler is back.
  XSync(display_, False);
  XSetErrorHandler(previous_);
  trappedDisplay = nullptr;
  hostHandler = nullptr;
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return trappedError;
}

Display* sharedDisplay() {
  static Connection connection;
  return connection.get();
}

}  // namespace tonequiver::editor
