// The one connection to the X server that every editor of this process
// shares. Cairo's X11 backend keeps caches for each connection it draws on,
// so opening one per editor would grow the host's memory with every open.
#pragma once

#include <X11/Xlib.h>

namespace tonequiver::editor {

// Editor thread: the shared connection, opened on first use; null when no X
// server can be reached. It stays open until the module is unloaded.
Display* sharedDisplay();

}  // namespace tonequiver::editor
