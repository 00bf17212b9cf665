/*
 * Turns the model into one complete frame, panel by panel, keeping no state between calls.
 * paintEditor clears the background and then runs each panel's function, which takes its
 * rectangles from the layout and its values from the model's const methods. Pitches are semitones
 * from A4, so a remainder by 12 gives the pitch class with A as 0. Order matters where parts
 * overlap: backgrounds come before their contents, and white keys before black. The cairo source
 * colour and font carry over between calls, so the helpers set their own before drawing.
 */
#include "editor_painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "editor_layout.h"
#include "note_names.h"

namespace tonequiver::editor {

namespace {

struct Colour {
  double r, g, b;
};

constexpr Colour kBackground{0.13, 0.14, 0.16};
constexpr Colour kPanel{0.18, 0.19, 0.22};
constexpr Colour kText{0.92, 0.92, 0.90};
constexpr Colour kDimText{0.62, 0.63, 0.66};
constexpr Colour kDetected{0.35, 0.65, 1.00};
constexpr Colour kTarget{1.00, 0.60, 0.15};
constexpr Colour kSliderFill{0.22, 0.42, 0.68};
constexpr Colour kVoicedLamp{0.35, 0.85, 0.40};
// Note states: out, in, snap.
constexpr Colour kStateFill[3] = {{0.30, 0.30, 0.32}, {0.80, 0.80, 0.78}, {0.40, 0.78, 0.45}};
// Indexed by the same note state as kStateFill, in darker shades for the trace's rows.
constexpr Colour kStateRow[3] = {{0.16, 0.17, 0.19}, {0.21, 0.22, 0.25}, {0.20, 0.28, 0.22}};
// Semitones from the bottom of the trace to its top: 190 / 14 gives rows of about 13.6 pixels.
constexpr double kTraceSemitones = 14.0;

void setColour(cairo_t* cr, const Colour& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void fillRect(cairo_t* cr, const Rect& r, const Colour& c) {
  setColour(cr, c);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

// Text placed by its box: alignX 0 left, 0.5 centred, 1 right; centred on y.
void drawText(cairo_t* cr, double x, double y, const std::string& text, double size,
              const Colour& c, double alignX = 0.0, bool bold = false) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  setColour(cr, c);
  // y_bearing runs from the baseline to the top of the ink and is usually negative, so subtracting
  // it and half the height centres the ink on y. With height 10 and bearing -10, the baseline
  // lands 5 below y.
  cairo_move_to(cr, x - alignX * extents.x_advance, y - extents.height / 2.0 - extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

// `text` in one line when it fits `width` at `size`, else split at its last
// space into two.
std::pair<std::string, std::string> fittingLines(cairo_t* cr, const std::string& text, double size,
                                                 double width) {
  // Measured with the face and plain weight drawText uses, since a width taken in another font
  // would not match what is drawn.
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  const std::size_t space = text.rfind(' ');
  if (extents.x_advance <= width || space == std::string::npos) return {text, ""};
  return {text.substr(0, space), text.substr(space + 1)};
}

bool showsVoice(const EditorModel& model) {
  // Tests the trace first, as latest() reads its last element and an empty deque has none.
  return model.hasMeasurement() && model.latest().voiced;
}

void paintHeader(cairo_t* cr, const EditorModel& model) {
  const double y = kHeaderRect.centreY();
  drawText(cr, 12, y, "Tonequiver", 16, kText, 0.0, true);
  const bool voiced = showsVoice(model);
  setColour(cr, voiced ? kVoicedLamp : kStateFill[0]);
  cairo_arc(cr, 140, y, 6, 0, 2 * M_PI);
  cairo_fill(cr);
  drawText(cr, 152, y, voiced ? "voiced" : "no voice", 12, voiced ? kText : kDimText);
  // With no voice there is no pitch to name, so only the title, the lamp and its label remain.
  if (!voiced) return;
  const cli::NearestNote detected = cli::nearestNote(model.latest().detectedPitch);
  const cli::NearestNote target = cli::nearestNote(model.latest().targetPitch);
  drawText(cr, 260, y, detected.name + " " + centsText(detected.cents), 20, kDetected, 0.0, true);
  drawText(cr, 420, y, "target " + target.name, 14, kTarget);
}

// Note `semitones` from A4 at the trace's height, with `centre` in the middle.
double traceY(double semitones, double centre) {
  const double rows = kTraceSemitones;
  // Screen y grows downward, so higher notes subtract: with centre 0, semitone 0 sits at 139 and
  // semitone 1 at about 125.4.
  return kTraceRect.y + kTraceRect.height * (0.5 - (semitones - centre) / rows);
}

// The middle of the grid: the latest voiced pitch's note, or A4.
double traceCentre(const EditorModel& model) {
  // Searched from the newest backwards, so the grid holds still through a pause until the last
  // voiced point leaves the trace. Rounding to a whole note keeps vibrato inside one note from
  // moving it.
  for (auto point = model.trace().rbegin(); point != model.trace().rend(); ++point) {
    if (point->measurement.voiced) return std::round(point->measurement.detectedPitch);
  }
  return 0.0;
}

void paintCurve(cairo_t* cr, const EditorModel& model, double centre, bool target) {
  const Colour& colour = target ? kTarget : kDetected;
  setColour(cr, colour);
  cairo_set_line_width(cr, target ? 2.5 : 1.5);
  bool drawing = false;
  for (const TracePoint& point : model.trace()) {
    if (!point.measurement.voiced) {
      // An unvoiced point lifts the pen, so the next voiced one starts a new piece instead of a
      // line across the silence.
      drawing = false;
      continue;
    }
    const double age = model.now() - point.seconds;
    // The newest point has age 0 and lies on the right edge, 670; one second old gives 10 + 660 *
    // 0.75 = 505.
    const double x = kTraceRect.x + kTraceRect.width * (1.0 - age / kTraceSeconds);
    const float pitch = target ? point.measurement.targetPitch : point.measurement.detectedPitch;
    const double y = traceY(pitch, centre);
    if (drawing) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
      drawing = true;
    }
  }
  cairo_stroke(cr);
}

void paintTrace(cairo_t* cr, const EditorModel& model) {
  const double centre = traceCentre(model);
  // The clip cuts rows and curves at the panel's edge; the restore below lifts it, or the later
  // panels would not show.
  cairo_save(cr);
  cairo_rectangle(cr, kTraceRect.x, kTraceRect.y, kTraceRect.width, kTraceRect.height);
  cairo_clip(cr);
  fillRect(cr, kTraceRect, kPanel);
  const double rowHeight = kTraceRect.height / kTraceSemitones;
  // 14 / 2 + 1 = 8 rows each side of the centre. Rows 7 away are cut in half by the panel's edge,
  // so the range has to reach at least those.
  const int half = static_cast<int>(kTraceSemitones / 2.0) + 1;
  for (int offset = -half; offset <= half; ++offset) {
    const int note = static_cast<int>(centre) + offset;
    // The second remainder handles notes below A4: -1 gives -1, then 11, the G# below it.
    const int pitchClass = ((note % 12) + 12) % 12;
    const double y = traceY(note, centre);
    fillRect(cr, {kTraceRect.x, y - rowHeight / 2.0 + 0.5, kTraceRect.width, rowHeight - 1.0},
             kStateRow[model.noteState(pitchClass)]);
    // A4 is MIDI note 69, which turns the offset into a note number.
    drawText(cr, kTraceRect.x + 4, y, cli::noteName(69 + note), 10, kDimText);
  }
  paintCurve(cr, model, centre, false);
  paintCurve(cr, model, centre, true);
  cairo_restore(cr);
  drawText(cr, kTraceRect.x + kTraceRect.width - 6, kTraceRect.y + 10, "detected", 11, kDetected,
           1.0);
  drawText(cr, kTraceRect.x + kTraceRect.width - 6, kTraceRect.y + 24, "target", 11, kTarget, 1.0);
}

// A vertical scale of -50 .. +50 cents with the voice's offset as a bar.
void paintMeter(cairo_t* cr, const EditorModel& model) {
  fillRect(cr, kMeterRect, kPanel);
  const Rect scale{kMeterRect.x + 30, kMeterRect.y + 14, 20, kMeterRect.height - 44};
  const auto yOf = [&](double cents) {
    // The ends map to the scale's top and bottom: its middle is 131 and its height 146, so +50
    // cents gives 58 and -50 gives 204.
    return scale.centreY() - cents / 50.0 * scale.height / 2.0;
  };
  for (const int cents : {-50, -25, 0, 25, 50}) {
    setColour(cr, cents == 0 ? kText : kDimText);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, scale.x - 4, yOf(cents));
    cairo_line_to(cr, scale.x + scale.width + 4, yOf(cents));
    cairo_stroke(cr);
    drawText(cr, scale.x - 6, yOf(cents), std::to_string(cents), 9, kDimText, 1.0);
  }
  if (!showsVoice(model)) {
    drawText(cr, kMeterRect.centreX(), kMeterRect.y + kMeterRect.height - 14, "-", 13, kDimText,
             0.5);
    return;
  }
  const long cents = cli::nearestNote(model.latest().detectedPitch).cents;
  const double offY = yOf(static_cast<double>(cents));
  // The bar grows from the zero line either way, so its top is the smaller y; a height of two
  // pixels at least keeps an exact 0 visible.
  fillRect(cr,
           {scale.x, std::min(yOf(0), offY), scale.width, std::max(2.0, std::fabs(offY - yOf(0)))},
           std::labs(cents) <= 10 ? kVoicedLamp : kTarget);
  drawText(cr, kMeterRect.centreX(), kMeterRect.y + kMeterRect.height - 14, centsText(cents), 13,
           kText, 0.5, true);
}

void paintKey(cairo_t* cr, const EditorModel& model, int pitchClass, int detectedClass) {
  const Rect r = keyRect(pitchClass);
  const int state = model.noteState(pitchClass);
  const bool black = isBlackKey(pitchClass);
  // Black keys use the state colour at 70 percent, so both kinds show the same state yet stay
  // distinct.
  const Colour fill = black ? Colour{kStateFill[state].r * 0.7, kStateFill[state].g * 0.7,
                                     kStateFill[state].b * 0.7}
                            : kStateFill[state];
  fillRect(cr, r, fill);
  setColour(cr, pitchClass == detectedClass ? kDetected : kBackground);
  cairo_set_line_width(cr, pitchClass == detectedClass ? 3.0 : 1.0);
  // The half-pixel inset puts a one-pixel line squarely on the key's outermost pixels instead of
  // across two.
  cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1.0, r.height - 1.0);
  cairo_stroke(cr);
  const Colour& text = state == 0 ? kText : kBackground;
  const double nameY = black ? r.y + 14 : r.y + r.height - 30;
  drawText(cr, r.centreX(), nameY, kPitchClassNames[static_cast<std::size_t>(pitchClass)], 12, text,
           0.5, true);
  drawText(cr, r.centreX(), nameY + 16, kNoteStateTexts[static_cast<std::size_t>(state)], 10, text,
           0.5);
}

void paintKeyboard(cairo_t* cr, const EditorModel& model) {
  // -1 equals no pitch class, so no key is outlined without a voice.
  const int detectedClass =
      showsVoice(model)
          ? ((static_cast<int>(std::lround(model.latest().detectedPitch)) % 12) + 12) % 12
          : -1;
  // White keys first; the other way round they would cover the black ones.
  for (const bool black : {false, true}) {
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
      if (isBlackKey(pitchClass) == black) paintKey(cr, model, pitchClass, detectedClass);
    }
  }
}

void paintButton(cairo_t* cr, const Rect& r, bool up) {
  fillRect(cr, r, kStateFill[0]);
  drawText(cr, r.centreX(), r.centreY(), up ? ">" : "<", 14, kText, 0.5, true);
}

void paintChooser(cairo_t* cr, const EditorModel& model) {
  fillRect(cr, kChooserRect, kPanel);
  for (const bool scale : {false, true}) {
    const Rect text = chooserText(scale);
    drawText(cr, kChooserRect.x + 10, text.centreY(), scale ? "Scale" : "Key", 13, kDimText);
    paintButton(cr, chooserButton(scale, false), false);
    paintButton(cr, chooserButton(scale, true), true);
    const std::string value =
        scale ? model.scaleName() : kPitchClassNames[static_cast<std::size_t>(model.key())];
    drawText(cr, text.centreX(), text.centreY(), value, 14, kText, 0.5, true);
  }
  if (!model.notesMatchChoice()) {
    // Between the two rows, under the key: the keys no longer show this scale.
    drawText(cr, chooserText(false).centreX(), kChooserRect.y + 40, "notes set by hand", 10,
             kDimText, 0.5);
  }
}

void paintControl(cairo_t* cr, const EditorModel& model, std::size_t control) {
  const int32_t index = kControlParams[control];
  const Rect cell = controlRect(control);
  fillRect(cr, cell, kPanel);
  const auto [first, second] = fittingLines(cr, model.parameter(index).name, 11, cell.width - 12);
  drawText(cr, cell.x + 6, cell.y + 9, first, 11, kDimText);
  drawText(cr, cell.x + 6, cell.y + 22, second, 11, kDimText);
  const Rect bar = sliderRect(control);
  fillRect(cr, bar, kBackground);
  const double filled = bar.width * static_cast<double>(model.position(index));
  fillRect(cr, {bar.x, bar.y, filled, bar.height}, kSliderFill);
  drawText(cr, bar.centreX(), bar.centreY(), model.valueText(index), 12, kText, 0.5, true);
}

}  // namespace

void paintEditor(cairo_t* cr, const EditorModel& model) {
  fillRect(cr, {0, 0, kEditorWidth, kEditorHeight}, kBackground);
  paintHeader(cr, model);
  paintTrace(cr, model);
  paintMeter(cr, model);
  paintKeyboard(cr, model);
  paintChooser(cr, model);
  for (std::size_t control = 0; control < kControlParams.size(); ++control) {
    paintControl(cr, model, control);
  }
}

}  // namespace tonequiver::editor
