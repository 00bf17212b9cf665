/*
 * Draws the pitch curves of a run over a note grid and saves them as a PNG with cairo.
 * writePitchPlot sets up a Frame, which turns seconds and MIDI notes into pixels, and lets
 * noteRange fit its notes to the data. curvePoints feeds both noteRange and drawPitchLine, so the
 * range fits what is drawn. The grid and the curves are painted under a clip, then the labels,
 * border, title and legend without it. The finished image goes through writePng into an
 * OutputFile, which is committed after cairo reports success.
 */
#include "pitch_plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cli_error.h"
#include "note_names.h"
#include "output_file.h"

namespace tonequiver::cli {
namespace {

// Margins in pixels: note names go on the left, times below, title and legend above. A picture of
// 1200 x 600 leaves 1116 x 512 for plotting.
constexpr double kLeft = 64.0;
constexpr double kRight = 20.0;
constexpr double kTop = 44.0;
constexpr double kBottom = 44.0;

// Both mappings divide by a span, so t1 must differ from t0 and highNote from lowNote; noteRange
// sees to the notes.
struct Frame {
  double x0, y0, width, height;  // plotting area
  double t0, t1;                 // seconds at the left and right edges
  double lowNote, highNote;      // MIDI notes at the bottom and top edges

  double x(double seconds) const { return x0 + width * (seconds - t0) / (t1 - t0); }
  // Cairo's y grows downwards, so the distance is taken from highNote: the highest note lands on
  // y0.
  double y(double midi) const { return y0 + height * (highNote - midi) / (highNote - lowNote); }
};

// 69 is the MIDI number of A4, so 0 gives 69 and -12 gives 57.
double midiOf(float semitonesFromRef) {
  return 69.0 + static_cast<double>(semitonesFromRef);
}

// A point of a curve; unvoiced points break the line.
struct CurvePoint {
  double seconds;
  double midi;
  bool voiced;
};

enum class Curve { detected, target, measured };

// Unvoiced points stay in the list with voiced false, because drawPitchLine needs them to see
// where a line breaks.
std::vector<CurvePoint> curvePoints(const PlotInput& input, Curve curve) {
  std::vector<CurvePoint> points;
  if (curve == Curve::measured) {
    for (const MeasuredPitch& m : input.measured) {
      // Readings come in Hz and are converted with the reference A to share the hops' note scale.
      // An unvoiced reading has 0 Hz, which is no note, so it gets a 0.0 that readers skip.
      points.push_back({m.seconds,
                        m.voiced() ? 69.0 + semitonesFromA4(m.hz, input.referenceA) : 0.0,
                        m.voiced()});
    }
    return points;
  }
  for (const HopReport& hop : input.hops) {
    points.push_back(
        {hop.seconds, midiOf(curve == Curve::target ? hop.outPitch : hop.inPitch), hop.voiced});
  }
  return points;
}

// The note range shown: every voiced pitch and target of the time shown with
// a margin, at least an octave.
void noteRange(const PlotInput& input, double t0, double t1, double& low, double& high) {
  // Starting from infinities lets the first voiced point set both ends; a low that is still
  // infinite afterwards means there was none.
  low = std::numeric_limits<double>::infinity();
  high = -low;
  for (const Curve curve : {Curve::detected, Curve::target, Curve::measured}) {
    for (const CurvePoint& point : curvePoints(input, curve)) {
      if (!point.voiced || point.seconds < t0 || point.seconds > t1) continue;
      low = std::min(low, point.midi);
      high = std::max(high, point.midi);
    }
  }
  if (!std::isfinite(low)) {
    low = 57.0;
    high = 81.0;
  }
  // Voiced notes from 60.3 to 64.2 give 58 to 67. That is under 13 semitones, so the range becomes
  // 56.5 to 69.5 around the centre 63, and 56 to 70 after the last half semitones.
  low = std::floor(low) - 2.0;
  high = std::ceil(high) + 2.0;
  if (high - low < 13.0) {
    const double centre = std::round((low + high) / 2.0);
    low = centre - 6.5;
    high = centre + 6.5;
  }
  // A row reaches half a semitone either side of its note, so a range that was not widened above
  // shows its outermost rows whole.
  low -= 0.5;
  high += 0.5;
}

// Takes the first round step that gives no more than about the wanted number of ticks: 30 s with
// 10 ticks asks for 3 s and gets 5. Beyond the table it rounds up to whole hours.
double niceStep(double span, int wantedTicks) {
  const double raw = span / wantedTicks;
  for (const double step : {0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0,
                            300.0, 600.0, 1200.0, 1800.0, 3600.0}) {
    if (step >= raw) return step;
  }
  return 3600.0 * std::ceil(raw / 3600.0);
}

// alignX 0 puts the text's left edge at x, 0.5 its centre, 1 its right edge; y is the vertical
// middle. The bearings are subtracted because cairo places text by its baseline origin, not by the
// corner of its ink.
void drawText(cairo_t* cr, double x, double y, const std::string& text, double alignX) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, x - alignX * extents.width - extents.x_bearing,
                y - extents.height / 2.0 - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

// The rows and time lines (inside the plotting area) or their labels (outside).
void drawGrid(cairo_t* cr, const Frame& f, const PlotInput& input, bool labels) {
  const int first = static_cast<int>(std::ceil(f.lowNote));
  const int last = static_cast<int>(std::floor(f.highNote));
  const double rowHeight = f.height / (f.highNote - f.lowNote);
  cairo_set_font_size(cr, std::clamp(rowHeight * 0.7, 7.0, 12.0));
  for (int note = first; note <= last; ++note) {
    // Counts from A, as noteStates does. The second modulo keeps notes below 69 from giving a
    // negative index: note 60 gives -9, then 3, which is C.
    const int pitchClass = ((note - 69) % 12 + 12) % 12;
    const int32_t state = input.noteStates[static_cast<size_t>(pitchClass)];
    // Scale notes shaded: snap targets strongest, notes in the scale lighter.
    if (!labels && state >= 0) {
      if (state >= 1) {
        cairo_set_source_rgb(cr, 0.80, 0.91, 0.80);
      } else {
        cairo_set_source_rgb(cr, 0.91, 0.95, 0.91);
      }
      // The rectangle starts at its top edge, half a semitone above the note, so the band is
      // centred on the note's line.
      cairo_rectangle(cr, f.x0, f.y(note + 0.5), f.width, rowHeight);
      cairo_fill(cr);
    }
    const bool isC = pitchClass == 3;
    if (!labels) {
      const double grey = isC ? 0.55 : 0.80;
      cairo_set_source_rgb(cr, grey, grey, grey);
      cairo_set_line_width(cr, isC ? 1.0 : 0.5);
      cairo_move_to(cr, f.x0, f.y(note));
      cairo_line_to(cr, f.x0 + f.width, f.y(note));
      cairo_stroke(cr);
    } else if (rowHeight >= 9.0 || isC || state >= 1) {
      // Rows lower than 9 pixels have no room for every name, so there just the Cs and the snap
      // targets are labelled.
      cairo_set_source_rgb(cr, state >= 0 ? 0.1 : 0.55, state >= 0 ? 0.3 : 0.55,
                           state >= 0 ? 0.1 : 0.55);
      drawText(cr, f.x0 - 6.0, f.y(note),
               noteName(note, input.sharps ? Accidentals::sharps : Accidentals::flats), 1.0);
    }
  }

  cairo_set_font_size(cr, 11.0);
  // About one time line every 110 pixels, as many as the width holds.
  const double step = niceStep(f.t1 - f.t0, std::max(4, static_cast<int>(f.width / 110.0)));
  // Starts at the first multiple of the step inside the view: from 2.5 s with a step of 1, tick 3.
  // The small tolerance keeps a line that falls on an edge despite rounding, and multiplying the
  // tick avoids adding up errors.
  for (int tick = static_cast<int>(std::ceil(f.t0 / step - 1e-9)); tick * step <= f.t1 + 1e-9;
       ++tick) {
    const double t = tick * step;
    if (!labels) {
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_set_line_width(cr, 0.5);
      cairo_move_to(cr, f.x(t), f.y0);
      cairo_line_to(cr, f.x(t), f.y0 + f.height);
      cairo_stroke(cr);
      continue;
    }
    char label[32];
    std::snprintf(label, sizeof label, step < 1.0 ? "%.2f" : "%.0f", t);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    drawText(cr, f.x(t), f.y0 + f.height + 12.0, label, 0.5);
  }
  if (labels) drawText(cr, f.x0 + f.width / 2.0, f.y0 + f.height + 30.0, "time (s)", 0.5);
}

// One polyline per voiced stretch.
void drawPitchLine(cairo_t* cr, const Frame& f, const std::vector<CurvePoint>& points) {
  bool drawing = false;
  for (const CurvePoint& point : points) {
    if (!point.voiced) {
      drawing = false;
      continue;
    }
    const double x = f.x(point.seconds);
    const double y = f.y(point.midi);
    if (drawing) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
      // The zero-length segment makes a lone voiced point visible: with the round caps set by
      // writePitchPlot it is stroked as a dot.
      cairo_line_to(cr, x, y);
      drawing = true;
    }
  }
  cairo_stroke(cr);
}

struct CurveStyle {
  const char* label;
  double r, g, b, width;
};

constexpr CurveStyle kDetectedStyle{"detected pitch", 0.15, 0.35, 0.85, 1.5};
// Wider than the measured curve drawn over it, so the target still shows as a rim where the two
// coincide.
constexpr CurveStyle kTargetStyle{"target pitch", 0.90, 0.45, 0.05, 2.5};
constexpr CurveStyle kMeasuredOutputStyle{"output (aubio)", 0.10, 0.60, 0.20, 1.5};
constexpr CurveStyle kMeasuredInputStyle{"input (aubio)", 0.60, 0.15, 0.65, 1.0};

// The order must match the curves array in writePitchPlot, which pairs the two by index.
std::vector<CurveStyle> curveStyles(const PlotInput& input) {
  std::vector<CurveStyle> styles = {kDetectedStyle, kTargetStyle};
  if (!input.measured.empty()) {
    styles.push_back(input.measuredIsOutput ? kMeasuredOutputStyle : kMeasuredInputStyle);
  }
  return styles;
}

void drawLegend(cairo_t* cr, const Frame& f, const std::vector<CurveStyle>& styles) {
  cairo_set_font_size(cr, 12.0);
  const double y = kTop / 2.0 + 4.0;
  // Each entry takes 150 pixels and the block ends at the right edge of the plot: three entries at
  // a width of 1200 start at x = 730.
  double x = f.x0 + f.width - 150.0 * static_cast<double>(styles.size());
  for (const CurveStyle& entry : styles) {
    cairo_set_source_rgb(cr, entry.r, entry.g, entry.b);
    cairo_set_line_width(cr, entry.width);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 24.0, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    drawText(cr, x + 30.0, y, entry.label, 0.0);
    x += 150.0;
  }
}

struct PngSink {
  OutputFile* file;
  std::string error;
};

// An exception must not unwind through cairo's C code, so the message is kept in the sink and an
// error status returned; writePitchPlot throws it again.
cairo_status_t writePng(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<PngSink*>(closure);
  try {
    sink->file->write(data, length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const RuntimeError& error) {
    sink->error = error.what();
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

}  // namespace

void writePitchPlot(const std::string& path, const PlotInput& input) {
  const PlotView& view = input.view;
  // The minimum keeps the time span above zero for an empty input shown from 0.
  const double duration = std::max(input.durationSeconds, 0.001);
  if (view.startSeconds >= duration) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "--plot-range starts at %.2f s, after the end of the file (%.2f s)",
                  view.startSeconds, input.durationSeconds);
    throw RuntimeError(message);
  }
  const double end = view.endSeconds > 0.0 ? std::min(view.endSeconds, duration) : duration;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.width, view.height);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_paint(cr);

  Frame f{kLeft,
          kTop,
          view.width - kLeft - kRight,
          view.height - kTop - kBottom,
          view.startSeconds,
          end,
          0.0,
          0.0};
  // Needs the time edges already set, as just the points between them count.
  noteRange(input, f.t0, f.t1, f.lowNote, f.highNote);

  // The curves include points outside the time shown; the clip cuts them off at the plot's edge
  // instead of letting them run into the margins.
  cairo_save(cr);
  cairo_rectangle(cr, f.x0, f.y0, f.width, f.height);
  cairo_clip(cr);
  drawGrid(cr, f, input, false);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The measured curve last, so the result lies on top of what was intended.
  const std::vector<CurveStyle> styles = curveStyles(input);
  const Curve curves[] = {Curve::detected, Curve::target, Curve::measured};
  // Runs over the styles, not the curves, so the measured curve is left out when there are no
  // readings.
  for (size_t i = 0; i < styles.size(); ++i) {
    cairo_set_source_rgb(cr, styles[i].r, styles[i].g, styles[i].b);
    cairo_set_line_width(cr, styles[i].width);
    drawPitchLine(cr, f, curvePoints(input, curves[i]));
  }
  // Lifts the clip, since the labels lie outside the plotting area.
  cairo_restore(cr);

  drawGrid(cr, f, input, true);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, f.x0, f.y0, f.width, f.height);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_font_size(cr, 14.0);
  drawText(cr, f.x0, kTop / 2.0 + 4.0, input.title, 0.0);
  drawLegend(cr, f, styles);
  // Looks at the detected pitch alone; a measured curve does not suppress the message.
  if (std::none_of(input.hops.begin(), input.hops.end(),
                   [](const HopReport& hop) { return hop.voiced; })) {
    cairo_set_font_size(cr, 16.0);
    drawText(cr, f.x0 + f.width / 2.0, f.y0 + f.height / 2.0, "no voiced pitch found", 0.5);
  }

  cairo_destroy(cr);

  OutputFile file(path);
  PngSink sink{&file, {}};
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writePng, &sink);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // The sink's message tells why the file write failed; cairo's status text serves for errors of
    // its own.
    throw RuntimeError(sink.error.empty()
                           ? "cannot write " + path + ": " + cairo_status_to_string(status)
                           : sink.error);
  }
  file.commit();
}

}  // namespace tonequiver::cli
