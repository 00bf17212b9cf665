// The only file that talks to the operating system's loader; everything else
// in the host library is portable.
#include "plugin_module.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vsthost {

#ifdef _WIN32

namespace {

// The first call only measures and the second fills a string of exactly that size. Passing the
// byte count instead of -1 leaves the terminator out of the result: "é" is two UTF-8 bytes and
// gives a length of 1. Empty text returns early because the conversion rejects a zero length.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// `length` counts characters without a terminator. Zero returns before `text` is touched, which
// covers systemMessage() passing a null buffer when no message was found.
std::string narrow(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::string systemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the call stores a new buffer's address through this argument, hence the
  // cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 as text, since
  // no arguments are supplied for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = narrow(buffer, static_cast<int>(length));
  if (buffer != nullptr) LocalFree(buffer);
  // System messages usually end in a full stop and a line break, so "Not found.\r\n" becomes "Not
  // found".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "error " + std::to_string(code);
  return message;
}

}  // namespace

// setup only: allocates
std::unique_ptr<PluginModule> PluginModule::open(const std::string& path, std::string& error) {
  // The loader's search rules expect backslashes; paths often come with slashes.
  std::wstring widePath = widen(path);
  for (wchar_t& c : widePath) {
    if (c == L'/') c = L'\\';
  }
  HMODULE handle = widePath.empty() ? nullptr : LoadLibraryW(widePath.c_str());
  if (handle == nullptr) {
    error = path + ": " + systemMessage(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<PluginModule>(new PluginModule(static_cast<void*>(handle)));
}

PluginModule::~PluginModule() {
  // Addresses from symbol() must not be used after this, so Plugin sends effClose before it resets
  // its module.
  FreeLibrary(static_cast<HMODULE>(handle_));
}

void* PluginModule::symbol(const char* name) const {
  const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  return reinterpret_cast<void*>(address);
}

#else

// setup only: allocates
std::unique_ptr<PluginModule> PluginModule::open(const std::string& path, std::string& error) {
  dlerror();  // forget any earlier failure so the message below is this one's
  // RTLD_NOW makes an unresolved symbol fail here, with a message, not at a later call. RTLD_LOCAL
  // keeps one plug-in's exports from satisfying another's references.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading dlerror() also clears it, so its one answer is kept for both the test and the text.
    const char* message = dlerror();
    error = message != nullptr ? message : path + ": the loader gave no reason";
    return nullptr;
  }
  return std::unique_ptr<PluginModule>(new PluginModule(handle));
}

PluginModule::~PluginModule() {
  // The loader counts opens of the same binary, so each object gives back just its own.
  dlclose(handle_);
}

void* PluginModule::symbol(const char* name) const {
  return dlsym(handle_, name);
}

#endif

}  // namespace vsthost
