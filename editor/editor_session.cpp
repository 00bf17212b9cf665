/*
 * Turns pointer events and idle calls into model changes and host edits. Each edit goes both to
 * the host and into the model, so the next frame shows it without waiting for the host. Clicks on
 * notes, chooser buttons and switches make complete gestures at once, while a slider's gesture
 * stays open from press through drag to release, with draggedControl_ set for as long as it lasts.
 */
#include "editor_session.h"

#include <algorithm>

#include "editor_layout.h"

namespace tonequiver::editor {

bool EditorSession::update() {
  const bool hostChanged = model_.followHost(host_);
  // Both calls run before the or, which would otherwise skip the measurements whenever the host
  // changed.
  const bool measured = model_.takeMeasurements(host_.measurements());
  return hostChanged || measured;
}

void EditorSession::editOnce(int32_t index, float position) {
  host_.beginEdit(index);
  host_.editParameter(index, position);
  model_.setPosition(index, position);
  host_.endEdit(index);
}

// A key or scale step sets all twelve notes: members snap, the rest are out.
void EditorSession::applyChosenScale() {
  const std::array<int, 12> states = model_.chosenNoteStates();
  for (int note = 0; note < 12; ++note) {
    const int32_t index = kParamNoteA + note;
    const float position = model_.positionOfValue(index, states[static_cast<std::size_t>(note)]);
    // Both positions come from the same parameter mapping, so equal states compare exactly and get
    // no gesture.
    if (position != model_.position(index)) editOnce(index, position);
  }
}

void EditorSession::press(double x, double y) {
  const std::optional<Hit> hit = hitAt(x, y);
  if (!hit) return;
  switch (hit->kind) {
    case Hit::Kind::note: {
      // Each click moves the note on: out, in, snap, out again.
      const int32_t index = kParamNoteA + hit->index;
      const int next = (model_.noteState(hit->index) + 1) % 3;
      editOnce(index, model_.positionOfValue(index, next));
      return;
    }
    case Hit::Kind::keyStep:
      model_.stepKey(hit->index);
      applyChosenScale();
      return;
    case Hit::Kind::scaleStep:
      model_.stepScale(hit->index);
      applyChosenScale();
      return;
    case Hit::Kind::control: {
      const auto control = static_cast<std::size_t>(hit->index);
      const int32_t index = kControlParams[control];
      if (model_.parameter(index).kind == iplug::Parameter::Kind::boolean) {
        editOnce(index, model_.parameter(index).value != 0.0 ? 0.0f : 1.0f);
        return;
      }
      draggedControl_ = control;
      host_.beginEdit(index);
      // The press itself already moves the slider, wherever in the cell it lands.
      dragSlider(x);
      return;
    }
  }
}

void EditorSession::drag(double x, double /*y*/) {
  if (draggedControl_) dragSlider(x);
}

void EditorSession::dragSlider(double x) {
  const Rect bar = sliderRect(*draggedControl_);
  // Clamped because a drag may leave the bar. The first control's bar starts at 14 and is 112
  // wide, so x = 70 gives 0.5.
  const auto position = static_cast<float>(std::clamp((x - bar.x) / bar.width, 0.0, 1.0));
  const int32_t index = kControlParams[*draggedControl_];
  host_.editParameter(index, position);
  model_.setPosition(index, position);
}

void EditorSession::release() {
  if (!draggedControl_) return;
  host_.endEdit(kControlParams[*draggedControl_]);
  draggedControl_.reset();
}

}  // namespace tonequiver::editor
