#include "resident_libraries.h"

#include <dlfcn.h>

#include <initializer_list>

namespace tonequiver::editor {

void keepDrawingLibrariesResident() {
  // Both are loaded already, as the module's own dependencies; this only
  // marks them (and what they load) never to be unloaded, which outlasts the
  // handle.
  for (const char* library : {"libcairo.so.2", "libX11.so.6"}) {
    if (void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

}  // namespace tonequiver::editor
