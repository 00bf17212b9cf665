// What the editor shows, kept on the editor's thread: the parameters as the
// host last set them, the recent measurements for the scrolling trace, the
// reading of the current note, and the key and scale the chooser offers.
// Knows nothing of windows or drawing, so the tests can drive it directly.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "editor_host.h"
#include "measurement_ring.h"
#include "parameter.h"
#include "parameter_description.h"

namespace tonequiver::editor {

// Seconds of history the trace shows.
constexpr double kTraceSeconds = 4.0;

struct TracePoint {
  double seconds;  // since the editor opened, in processed audio
  Measurement measurement;
};

// "+39 ct", "-4 ct", "0 ct".
std::string centsText(long cents);

class EditorModel {
 public:
  EditorModel();

  // Takes the host's positions; true when any changed.
  bool followHost(EditorHost& host);
  // Takes what the audio thread measured since the last call; true when any.
  bool takeMeasurements(const MeasurementRing& ring);
  // After an edit of our own, before the host echoes it.
  void setPosition(int32_t index, float position);

  const iplug::Parameter& parameter(int32_t index) const;
  float position(int32_t index) const;
  // The position that gives `value` (for instance a note state 0, 1, 2).
  float positionOfValue(int32_t index, double value) const;
  // The value and its unit, as the host's generic editor shows it.
  std::string valueText(int32_t index) const;
  // 0 "out", 1 "in", 2 "snap".
  int noteState(int pitchClass) const;

  const std::deque<TracePoint>& trace() const { return trace_; }
  double now() const { return now_; }
  bool hasMeasurement() const { return !trace_.empty(); }
  const Measurement& latest() const { return trace_.back().measurement; }

  // The chooser: the key (a pitch class, 0 = A) and one of the command's scales.
  int key() const { return key_; }
  const std::string& scaleName() const;
  void stepKey(int step);
  void stepScale(int step);
  // The note states the chosen key and scale give: members snap, others out.
  std::array<int, 12> chosenNoteStates() const;
  // The twelve notes are set as the chooser shows.
  bool notesMatchChoice() const;

  // One line naming what the editor shows, for the draw log.
  std::string summary() const;

 private:
  std::array<iplug::Parameter, kParamCount> params_;
  std::array<float, kParamCount> hostPositions_{};
  std::deque<TracePoint> trace_;
  uint64_t nextMeasurement_ = 0;
  bool caughtUp_ = false;
  double now_ = 0.0;
  int key_ = 3;  // C
  std::size_t scale_ = 0;
};

}  // namespace tonequiver::editor
