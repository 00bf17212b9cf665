// The intonation report: how far a voice was from the notes of the chosen
// scale, measured by the independent tracker on the input and, after
// correction, on the output, so that the user sees whether the correction
// worked rather than what the engine believes it did.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "note_names.h"
#include "pitch_tracker.h"

namespace tonequiver::cli {

// The notes deviations are measured against: pitch classes upward from A.
struct ReferenceScale {
  std::string name;  // "E minor", "chromatic"
  std::array<bool, 12> members{};
  double referenceA = 440.0;                     // Hz
  Accidentals accidentals = Accidentals::flats;  // how its note names are spelt
};

struct IntonationSummary {
  size_t voicedFrames = 0;
  double voicedSeconds = 0.0;
  // Shares of the voiced frames, 0 … 1; deviations are magnitudes in cents.
  double within10Cents = 0.0;
  double within25Cents = 0.0;
  double medianCents = 0.0;
  double percentile90Cents = 0.0;
};

// A held note of the input: consecutive voiced frames nearest to one scale
// note. The output is read over the same frames, against the scale note it
// mostly sits nearest to.
struct NoteRow {
  std::string note;  // "D4"
  double startSeconds = 0.0;
  double durationSeconds = 0.0;
  double meanCentsBefore = 0.0;  // signed: positive is sharp
  std::optional<std::string> noteAfter;
  std::optional<double> meanCentsAfter;
};

struct IntonationReport {
  std::string tracker;
  ReferenceScale scale;
  IntonationSummary input;
  std::optional<IntonationSummary> output;
  std::vector<NoteRow> notes;
};

// `output`, when given, is measured on the output with the same tracker
// settings and time grid as `input`, aligned with it.
IntonationReport buildIntonationReport(const std::string& tracker, const ReferenceScale& scale,
                                       double hopSeconds, const std::vector<MeasuredPitch>& input,
                                       const std::vector<MeasuredPitch>* output);

// The report as text for the terminal: the summary, and the table of held
// notes `withNotes` (else their count).
std::string formatIntonationReport(const IntonationReport& report, bool withNotes);

// The same as JSON, written through an output file; throws RuntimeError.
void writeIntonationJson(const std::string& path, const IntonationReport& report);
// Several channels of one file: their measurements under "channels", each
// with its number from 1; one channel is written as above.
void writeIntonationJson(const std::string& path, const std::vector<IntonationReport>& channels);

}  // namespace tonequiver::cli
