#include "x_connection.h"

#include <cairo.h>

namespace tonequiver::editor {

namespace {

class Connection {
 public:
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* get() {
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    return display_;
  }

 private:
  Display* display_ = nullptr;
};

}  // namespace

Display* sharedDisplay() {
  static Connection connection;
  return connection.get();
}

}  // namespace tonequiver::editor
