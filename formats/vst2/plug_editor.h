// A plug-in's own editor window, as a plug-in format shows it to its host:
// a fixed size, opened inside a window of the host's, given time in the
// host's idle calls, closed again. Every call comes from the host's editor
// thread. Format-neutral: the format passes its host's native window.
#pragma once

namespace iplug {

class PlugEditor {
 public:
  virtual ~PlugEditor() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // `parent` is the host's native window; false when the editor cannot open.
  virtual bool open(void* parent) = 0;
  virtual void idle() = 0;
  virtual void close() = 0;
};

}  // namespace iplug
