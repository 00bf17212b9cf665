// What the editor needs of the plug-in it shows, whatever the plug-in format:
// the parameters' positions, a way to change them through the host (so that
// automation records each edit and undo works), and the audio thread's
// measurements. Every call comes from the host's editor thread.
#pragma once

#include <cstdint>

#include "measurement_ring.h"

namespace tonequiver::editor {

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  // The parameter's normalised position, 0..1, as the host last set it.
  virtual float parameterPosition(int32_t index) = 0;
  // A gesture on one parameter: begin, one or more positions, end.
  virtual void beginEdit(int32_t index) = 0;
  virtual void editParameter(int32_t index, float position) = 0;
  virtual void endEdit(int32_t index) = 0;
  virtual const MeasurementRing& measurements() = 0;
};

}  // namespace tonequiver::editor
