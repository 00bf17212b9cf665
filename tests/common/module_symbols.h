// What a built plug-in module shows the loader.
#pragma once

#include <set>
#include <string>

namespace testutil {

// The names the module at `path` exports (nm -D --defined-only).
std::set<std::string> exportedSymbols(const std::string& path);

// The module's dynamic section (readelf -d), where its NEEDED libraries stand.
std::string dynamicSection(const std::string& path);

}  // namespace testutil
