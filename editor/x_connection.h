// The one connection to the X server that every editor of this process
// shares. Cairo's X11 backend keeps caches for each connection it draws on,
// so opening one per editor would grow the host's memory with every open.
#pragma once

#include <X11/Xlib.h>

namespace tonequiver::editor {

// Editor thread: the shared connection, opened on first use; null when no X
// server can be reached. It stays open until the module is unloaded.
Display* sharedDisplay();

// While alive, X errors on the shared connection are ignored instead of
// ending the process (Xlib's default), and errors on other connections go to
// whatever handler the host had set. A host may destroy its window, and the
// editor's within it, at any time; the editor's requests on it then fail
// harmlessly. Editor thread only; ends with a sync, so every error of the
// requests made meanwhile has arrived.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // After a sync: whether a request made since the trap was set failed.
  bool failed();

 private:
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace tonequiver::editor
