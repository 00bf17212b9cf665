// A loaded plug-in binary: dlopen/dlsym on Linux and macOS, LoadLibrary and
// GetProcAddress on Windows, behind one small interface.
#pragma once

#include <memory>
#include <string>

namespace vsthost {

class PluginModule {
 public:
  // Null and `error` set (with the loader's own message) when it does not load.
  static std::unique_ptr<PluginModule> open(const std::string& path, std::string& error);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // The exported symbol, or null.
  void* symbol(const char* name) const;

 private:
  explicit PluginModule(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace vsthost
