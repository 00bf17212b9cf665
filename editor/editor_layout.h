// Where everything sits in the editor: its fixed size, the pitch trace and
// cents meter, the one-octave keyboard, the key and scale chooser and the
// row of main controls. Drawing and hit testing both read these places, so
// a click lands on what the user sees.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "parameter_description.h"

namespace tonequiver::editor {

constexpr int kEditorWidth = 780;
constexpr int kEditorHeight = 400;

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  double centreX() const { return x + width / 2.0; }
  double centreY() const { return y + height / 2.0; }
};

constexpr Rect kHeaderRect{0, 0, kEditorWidth, 38};
constexpr Rect kTraceRect{10, 44, 660, 190};
constexpr Rect kMeterRect{680, 44, 90, 190};
constexpr Rect kKeyboardRect{10, 244, 308, 84};
constexpr Rect kChooserRect{330, 244, 440, 84};
constexpr Rect kControlsRect{10, 336, 760, 58};

// The main controls, left to right.
inline constexpr std::array<int32_t, 6> kControlParams = {
    kParamStrength,    kParamSmooth, kParamFormantCorrection,
    kParamFormantWarp, kParamMix,    kParamRefA};

// A pitch class's key (0 = A): white keys C D E F G A B side by side, the
// black keys over their gaps.
Rect keyRect(int pitchClass);
bool isBlackKey(int pitchClass);
// The control's whole cell and its slider bar.
Rect controlRect(std::size_t control);
Rect sliderRect(std::size_t control);
// The chooser's step buttons: key or scale, one step down or up.
Rect chooserButton(bool scale, bool up);
Rect chooserText(bool scale);

// What a click at (x, y) hits.
struct Hit {
  enum class Kind { note, control, keyStep, scaleStep };
  Kind kind;
  int index;  // pitch class, control number, or the step (-1, +1)
};
std::optional<Hit> hitAt(double x, double y);

}  // namespace tonequiver::editor
