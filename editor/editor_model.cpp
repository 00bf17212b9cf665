/*
 * Keeps the state behind the editor's picture and answers questions about it. Host positions and
 * ring measurements flow in through followHost and takeMeasurements; the painter and the draw log
 * read them back through the const methods. The chooser's key and scale live only here and change
 * no parameter: chosenNoteStates turns them into twelve note states, which the session sends and
 * notesMatchChoice compares with the real ones. The trace's clock advances by processed frames,
 * not wall time.
 */
#include "editor_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "editor_layout.h"
#include "note_names.h"
#include "scales.h"

namespace tonequiver::editor {

namespace {

// The command's scale names, in the order the chooser steps through them.
const std::vector<std::string>& scaleNames() {
  static const std::vector<std::string> names = cli::scaleNames();
  return names;
}

int wrapped(int value, int count) {
  // C++ remainders keep the dividend's sign, so the count is added before the second one: -1 of 12
  // gives -1, then 11.
  return ((value % count) + count) % count;
}

}  // namespace

std::string centsText(long cents) {
  char text[24];
  // Only positive values need the sign written out; zero stays bare.
  std::snprintf(text, sizeof text, cents > 0 ? "+%ld ct" : "%ld ct", cents);
  return text;
}

EditorModel::EditorModel() {
  for (int32_t index = 0; index < kParamCount; ++index) {
    iplug::Parameter& param = params_[static_cast<std::size_t>(index)];
    defineParameter(param, kParamDescriptions[static_cast<std::size_t>(index)]);
    // Starting from the defaults, the first followHost reports only parameters the host holds
    // elsewhere.
    hostPositions_[static_cast<std::size_t>(index)] = param.position();
  }
}

bool EditorModel::followHost(EditorHost& host) {
  bool changed = false;
  for (int32_t index = 0; index < kParamCount; ++index) {
    // Compared with what the host said last, not with our own value's
    // position: a stepped parameter rounds a position the host may keep.
    const float wanted = host.parameterPosition(index);
    float& known = hostPositions_[static_cast<std::size_t>(index)];
    // Our own edit leaves the known position alone, so a host still reporting the old one does not
    // undo it.
    if (wanted == known) continue;
    known = wanted;
    setPosition(index, wanted);
    changed = true;
  }
  return changed;
}

bool EditorModel::takeMeasurements(const MeasurementRing& ring) {
  const uint64_t written = ring.written();
  // An editor opened late starts with the last few seconds, not at the start.
  if (!caughtUp_ || written - nextMeasurement_ > MeasurementRing::kCapacity) {
    // Half a ring back leaves the writer room before it reaches the entries being read. With fewer
    // written than that it starts at 0, as the unsigned subtraction would wrap.
    nextMeasurement_ =
        written > MeasurementRing::kCapacity / 2 ? written - MeasurementRing::kCapacity / 2 : 0;
    caughtUp_ = true;
  }
  // The floor keeps the division below from meeting a rate of zero.
  const double rate = std::max(1.0f, ring.sampleRate());
  bool any = false;
  for (; nextMeasurement_ < written; ++nextMeasurement_) {
    Measurement m;
    // An entry the ring cannot give is skipped, and its frames add nothing to the clock.
    if (!ring.read(nextMeasurement_, m)) continue;
    now_ += static_cast<double>(m.frames) / rate;
    trace_.push_back({now_, m});
    any = true;
  }
  while (!trace_.empty() && trace_.front().seconds < now_ - kTraceSeconds) trace_.pop_front();
  return any;
}

void EditorModel::setPosition(int32_t index, float position) {
  params_[static_cast<std::size_t>(index)].setFromPosition(static_cast<double>(position));
}

const iplug::Parameter& EditorModel::parameter(int32_t index) const {
  return params_[static_cast<std::size_t>(index)];
}

float EditorModel::position(int32_t index) const {
  return parameter(index).position();
}

float EditorModel::positionOfValue(int32_t index, double value) const {
  // Worked out on a copy, so asking leaves the shown parameter as it is.
  iplug::Parameter probe = parameter(index);
  probe.setClamped(value);
  return probe.position();
}

std::string EditorModel::valueText(int32_t index) const {
  const iplug::Parameter& param = parameter(index);
  std::string text = param.displayText();
  if (!param.label.empty()) text += " " + param.label;
  return text;
}

int EditorModel::noteState(int pitchClass) const {
  return static_cast<int>(parameter(kParamNoteA + pitchClass).value);
}

const std::string& EditorModel::scaleName() const {
  return scaleNames()[scale_];
}

void EditorModel::stepKey(int step) {
  key_ = wrapped(key_ + step, 12);
}

void EditorModel::stepScale(int step) {
  const int count = static_cast<int>(scaleNames().size());
  scale_ = static_cast<std::size_t>(wrapped(static_cast<int>(scale_) + step, count));
}

std::array<int, 12> EditorModel::chosenNoteStates() const {
  std::array<bool, 12> members{};
  cli::scaleMembers(scaleName(), key_, members);
  std::array<int, 12> states{};
  for (std::size_t note = 0; note < 12; ++note) states[note] = members[note] ? 2 : 0;
  return states;
}

bool EditorModel::notesMatchChoice() const {
  const std::array<int, 12> chosen = chosenNoteStates();
  for (int note = 0; note < 12; ++note) {
    if (noteState(note) != chosen[static_cast<std::size_t>(note)]) return false;
  }
  return true;
}

std::string EditorModel::summary() const {
  std::string line;
  if (hasMeasurement() && latest().voiced) {
    const cli::NearestNote detected = cli::nearestNote(latest().detectedPitch);
    line = "note=" + detected.name + " cents=" + std::to_string(detected.cents) +
           " target=" + cli::nearestNote(latest().targetPitch).name + " voiced=1";
  } else {
    line = "note=- voiced=0";
  }
  line += " notes=";
  for (int note = 0; note < 12; ++note) {
    line += kNoteStateTexts[static_cast<std::size_t>(noteState(note))];
    line += note < 11 ? "," : "";
  }
  // The star marks notes that differ from the chosen key and scale.
  line += " key=" + std::string(kPitchClassNames[static_cast<std::size_t>(key_)]) +
          " scale=" + scaleName() + (notesMatchChoice() ? "" : "*");
  for (const int32_t index : kControlParams) {
    line += " " + std::string(parameter(index).name) + "=" + valueText(index);
  }
  return line;
}

}  // namespace tonequiver::editor
