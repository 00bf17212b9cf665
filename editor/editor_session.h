// The editor's behaviour, apart from its window: it follows the host and the
// audio thread's measurements, and turns clicks and drags into parameter
// edits sent through the host, one gesture at a time (begin, positions, end).
#pragma once

#include <cstdint>
#include <optional>

#include "editor_host.h"
#include "editor_model.h"

namespace tonequiver::editor {

class EditorSession {
 public:
  explicit EditorSession(EditorHost& host) : host_(host) {}

  // Editor thread, once per idle call: true when something to show changed.
  bool update();

  // Pointer events in editor coordinates, button 1.
  void press(double x, double y);
  void drag(double x, double y);
  void release();

  const EditorModel& model() const { return model_; }

 private:
  // One whole gesture on a parameter: begin, the position, end.
  void editOnce(int32_t index, float position);
  void applyChosenScale();
  void dragSlider(double x);

  EditorHost& host_;
  EditorModel model_;
  std::optional<std::size_t> draggedControl_;
};

}  // namespace tonequiver::editor
