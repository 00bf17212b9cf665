/*
 * Measures how closely pitch tracks sit on a scale and renders the result as a text table or as
 * JSON. buildIntonationReport condenses the input track, and the output track if there is one,
 * into a summary each and a table of held notes; both rest on finding the nearest scale note of
 * each voiced frame. The summaries use absolute deviations, the note table signed ones. Input and
 * output are matched by frame index, so both tracks need the same hop and time alignment. The
 * formatter and the JSON writer only read the finished report, and a missing output removes its
 * columns or keys.
 */
#include "intonation_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "note_names.h"
#include "output_file.h"

namespace tonequiver::cli {
namespace {

// Notes held for less than this are glides or flicker, not notes of the table.
constexpr double kShortestNoteSeconds = 0.1;

// Positive cents mean the pitch lies above the note. In a chromatic scale they stay within 50
// either way; a scale with gaps allows more.
struct ScaleNote {
  int midi;
  double cents;  // signed deviation from it
};

// Tries each scale member in the octave that brings it closest to the pitch. Members are indexed
// from A, not C: index 0 is A and maps to MIDI 69 in its own octave. For a pitch 10.2 semitones
// below A4, class 2 gives -12.2, one octave down, and so MIDI 59 at -20 cents. Callers pass voiced
// frames only.
ScaleNote nearestScaleNote(double hz, const ReferenceScale& scale) {
  const double semitones = semitonesFromA4(hz, scale.referenceA);
  // The scale needs at least one member; with none, this starting value is what comes back.
  ScaleNote best{0, 1e9};
  for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
    if (!scale.members[static_cast<size_t>(pitchClass)]) continue;
    const double fromClass = semitones - pitchClass;
    const double octaves = std::round(fromClass / 12.0);
    const double offset = fromClass - 12.0 * octaves;
    // Strictly less, so a pitch midway between two members goes to the one with the lower index
    // counted from A.
    if (std::fabs(offset * 100.0) < std::fabs(best.cents)) {
      best = {69 + pitchClass + 12 * static_cast<int>(octaves), offset * 100.0};
    }
  }
  return best;
}

// Nearest rank of the sorted values.
double percentile(const std::vector<double>& sorted, double share) {
  // Of four values, share 0.5 gives rank 2, the lower of the middle pair with no averaging; of
  // five, it gives rank 3. The list must not be empty.
  const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
  return sorted[std::max<size_t>(rank, 1) - 1];
}

// Unvoiced frames count towards no figure. For deviations of 4, 10, 12 and 30 cents, the share
// within 10 is 0.5, within 25 it is 0.75, the median is 10 and the 90th percentile 30.
IntonationSummary summarise(const std::vector<MeasuredPitch>& frames, const ReferenceScale& scale,
                            double hopSeconds) {
  IntonationSummary summary;
  std::vector<double> deviations;
  for (const MeasuredPitch& frame : frames) {
    if (frame.voiced()) deviations.push_back(std::fabs(nearestScaleNote(frame.hz, scale).cents));
  }
  summary.voicedFrames = deviations.size();
  summary.voicedSeconds = static_cast<double>(deviations.size()) * hopSeconds;
  // The shares divide by the count and percentile reads an element, so an empty list has to leave
  // here; the writers check voicedFrames to tell this case apart.
  if (deviations.empty()) return summary;
  std::sort(deviations.begin(), deviations.end());
  const auto share = [&](double limit) {
    // upper_bound counts a deviation equal to the limit as within it, and relies on the sort
    // above.
    const auto within = std::upper_bound(deviations.begin(), deviations.end(), limit);
    return static_cast<double>(within - deviations.begin()) /
           static_cast<double>(deviations.size());
  };
  summary.within10Cents = share(10.0);
  summary.within25Cents = share(25.0);
  summary.medianCents = percentile(deviations, 0.5);
  summary.percentile90Cents = percentile(deviations, 0.9);
  return summary;
}

// The output over the frames [first, last): the scale note most of it sits
// nearest to and its mean deviation from that note.
void readOutputNote(const std::vector<MeasuredPitch>& output, size_t first, size_t last,
                    const ReferenceScale& scale, NoteRow& row) {
  std::map<int, std::pair<int, double>> byNote;  // midi -> frames, sum of cents
  // The output track may be shorter than the input's; frames past its end are ignored.
  for (size_t i = first; i < std::min(last, output.size()); ++i) {
    if (!output[i].voiced()) continue;
    const ScaleNote note = nearestScaleNote(output[i].hz, scale);
    auto& [count, sum] = byNote[note.midi];
    ++count;
    sum += note.cents;
  }
  // The map is ordered by MIDI number and max_element keeps the first maximum, so equal counts go
  // to the lower note.
  const auto most = std::max_element(
      byNote.begin(), byNote.end(),
      [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  // With no voiced output frame both "after" fields stay unset; they are set together or not at
  // all, which the formatter relies on.
  if (most == byNote.end()) return;
  row.noteAfter = noteName(most->first, scale.accidentals);
  // Averages only the frames on the winning note: +4 and +8 on one note and -40 on another give
  // +6.
  row.meanCentsAfter = most->second.second / most->second.first;
}

// Cuts the input into runs of voiced frames that share a nearest note. An unvoiced frame or a
// change of note ends a run, so a brief flicker splits a held note into two rows, each judged by
// its own length.
std::vector<NoteRow> noteTable(const std::vector<MeasuredPitch>& input,
                               const std::vector<MeasuredPitch>* output,
                               const ReferenceScale& scale, double hopSeconds) {
  std::vector<NoteRow> rows;
  size_t first = 0;
  while (first < input.size()) {
    if (!input[first].voiced()) {
      ++first;
      continue;
    }
    const int midi = nearestScaleNote(input[first].hz, scale).midi;
    double sum = 0.0;
    size_t last = first;
    while (last < input.size() && input[last].voiced()) {
      const ScaleNote note = nearestScaleNote(input[last].hz, scale);
      if (note.midi != midi) break;
      sum += note.cents;
      ++last;
    }
    const size_t count = last - first;
    // At a hop of 0.02 s, four frames (0.08 s) are dropped and six (0.12 s) kept.
    if (static_cast<double>(count) * hopSeconds >= kShortestNoteSeconds) {
      NoteRow row;
      row.note = noteName(midi, scale.accidentals);
      row.startSeconds = input[first].seconds;
      row.durationSeconds = static_cast<double>(count) * hopSeconds;
      // Signed, so even vibrato around the note averages out to about 0.
      row.meanCentsBefore = sum / static_cast<double>(count);
      if (output != nullptr) readOutputNote(*output, first, last, scale, row);
      rows.push_back(row);
    }
    // The frame that broke the run starts the next one. The run holds at least its first frame, so
    // the loop always advances.
    first = last;
  }
  return rows;
}

nlohmann::ordered_json summaryJson(const IntonationSummary& summary) {
  nlohmann::ordered_json json;
  json["voiced_frames"] = summary.voicedFrames;
  json["voiced_seconds"] = summary.voicedSeconds;
  // Without a voiced frame there is nothing to measure: null, not a perfect 0.
  const bool measured = summary.voicedFrames > 0;
  const auto measure = [&](double value) {
    return measured ? nlohmann::ordered_json(value) : nullptr;
  };
  // Shares are written as fractions from 0 to 1; the text table multiplies them by 100.
  json["within_10_cents"] = measure(summary.within10Cents);
  json["within_25_cents"] = measure(summary.within25Cents);
  json["median_cents"] = measure(summary.medianCents);
  json["percentile_90_cents"] = measure(summary.percentile90Cents);
  return json;
}

std::string fixed(double value, int decimals, bool withSign = false) {
  char text[64];
  std::snprintf(text, sizeof text, withSign ? "%+.*f" : "%.*f", decimals, value);
  return text;
}

// The held notes in one line: how many, and how many the output ends on
// within 10 cents.
std::string heldNotesSummary(const IntonationReport& report) {
  const size_t count = report.notes.size();
  std::string text = "  " + std::to_string(count) + (count == 1 ? " held note" : " held notes");
  if (report.output) {
    // Each note is judged against the scale note the output sits on, which may differ from the
    // input's. Notes with unvoiced output stay in the total but do not count as landed.
    const auto landed = std::count_if(
        report.notes.begin(), report.notes.end(),
        [](const NoteRow& n) { return n.meanCentsAfter && std::fabs(*n.meanCentsAfter) <= 10.0; });
    text += ", " + std::to_string(landed) + " of them within 10 cents after";
  }
  return text + "; --report-notes lists them\n";
}

}  // namespace

// A null output means only the input was measured: report.output stays empty and the rows carry no
// "after" values.
IntonationReport buildIntonationReport(const std::string& tracker, const ReferenceScale& scale,
                                       double hopSeconds, const std::vector<MeasuredPitch>& input,
                                       const std::vector<MeasuredPitch>* output) {
  IntonationReport report;
  report.tracker = tracker;
  report.scale = scale;
  report.input = summarise(input, scale, hopSeconds);
  if (output != nullptr) report.output = summarise(*output, scale, hopSeconds);
  report.notes = noteTable(input, output, scale, hopSeconds);
  return report;
}

std::string formatIntonationReport(const IntonationReport& report, bool withNotes) {
  std::string text = "Intonation against " + report.scale.name +
                     " (A4 = " + fixed(report.scale.referenceA, 1) + " Hz), measured by " +
                     report.tracker + ":\n";
  const bool withOutput = report.output.has_value();
  const auto columns = [&](const char* label, const std::string& before, const std::string& after) {
    char row[160];
    if (withOutput) {
      std::snprintf(row, sizeof row, "  %-18s %10s %10s\n", label, before.c_str(), after.c_str());
    } else {
      std::snprintf(row, sizeof row, "  %-18s %10s\n", label, before.c_str());
    }
    text += row;
  };
  const auto line = [&](const char* label, int decimals, double scaleBy,
                        double IntonationSummary::*field, const std::string& unit) {
    // Unary * binds tighter than .*, so this reads the field from the summary inside the optional.
    columns(label, fixed(report.input.*field * scaleBy, decimals) + unit,
            withOutput ? fixed(*report.output.*field * scaleBy, decimals) + unit : "");
  };
  columns("", "input", "output");
  line("voiced", 2, 1.0, &IntonationSummary::voicedSeconds, " s");
  // One voiced side is enough to go on with the table.
  const bool anyVoiced =
      report.input.voicedFrames > 0 || (withOutput && report.output->voicedFrames > 0);
  if (!anyVoiced) return text + "  no voiced frames: nothing to measure\n";
  line("within 10 cents", 0, 100.0, &IntonationSummary::within10Cents, " %");
  line("within 25 cents", 0, 100.0, &IntonationSummary::within25Cents, " %");
  line("median deviation", 1, 1.0, &IntonationSummary::medianCents, " ct");
  line("90th percentile", 1, 1.0, &IntonationSummary::percentile90Cents, " ct");
  if (report.notes.empty()) return text;
  if (!withNotes) return text + heldNotesSummary(report);

  char row[160];
  std::snprintf(row, sizeof row, "\n  %-5s %9s %9s  %s\n", "note", "start s", "length s",
                withOutput ? "mean cents before -> after" : "mean cents");
  text += row;
  for (const NoteRow& note : report.notes) {
    std::string change = fixed(note.meanCentsBefore, 0, true);
    if (withOutput) {
      change += " -> " + (note.meanCentsAfter
                              ? *note.noteAfter + " " + fixed(*note.meanCentsAfter, 0, true)
                              : std::string("unvoiced"));
    }
    std::snprintf(row, sizeof row, "  %-5s %9.2f %9.2f  %s\n", note.note.c_str(), note.startSeconds,
                  note.durationSeconds, change.c_str());
    text += row;
  }
  return text;
}

namespace {

// One channel's measurements: the summaries and the note table.
nlohmann::ordered_json channelJson(const IntonationReport& report) {
  nlohmann::ordered_json json;
  json["input"] = summaryJson(report.input);
  if (report.output) json["output"] = summaryJson(*report.output);
  nlohmann::ordered_json notes = nlohmann::ordered_json::array();
  for (const NoteRow& note : report.notes) {
    nlohmann::ordered_json row;
    row["note"] = note.note;
    row["start_s"] = note.startSeconds;
    row["duration_s"] = note.durationSeconds;
    row["mean_cents_before"] = note.meanCentsBefore;
    // The keys are absent when no output was measured, and null when it was but had no voiced
    // frame during the note.
    if (report.output) {
      row["note_after"] = note.noteAfter ? nlohmann::ordered_json(*note.noteAfter) : nullptr;
      row["mean_cents_after"] =
          note.meanCentsAfter ? nlohmann::ordered_json(*note.meanCentsAfter) : nullptr;
    }
    notes.push_back(row);
  }
  json["notes"] = notes;
  return json;
}

}  // namespace

void writeIntonationJson(const std::string& path, const IntonationReport& report) {
  writeIntonationJson(path, std::vector<IntonationReport>{report});
}

// Needs at least one channel. Tracker, scale and reference are taken from the first, so all
// channels should share them.
void writeIntonationJson(const std::string& path, const std::vector<IntonationReport>& channels) {
  const IntonationReport& first = channels.front();
  nlohmann::ordered_json json;
  json["tracker"] = first.tracker;
  json["scale"] = first.scale.name;
  json["reference_a_hz"] = first.scale.referenceA;
  // A single channel has its measurements at the top level; several go into a "channels" array,
  // numbered from 1.
  if (channels.size() == 1) {
    json.update(channelJson(first));
  } else {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t c = 0; c < channels.size(); ++c) {
      nlohmann::ordered_json entry;
      entry["channel"] = c + 1;
      entry.update(channelJson(channels[c]));
      list.push_back(entry);
    }
    json["channels"] = list;
  }
  // Replace rather than throw on file names that are not valid UTF-8.
  const std::string text =
      json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  writeWholeFile(path, text.data(), text.size());
}

}  // namespace tonequiver::cli
