/*
 * Computes each part's rectangle from the panel constants, and maps a point back to the part under
 * it. The keyboard is laid out from C while pitch classes count from A, so key places go through a
 * lookup table. Hit testing calls the same rectangle functions as the painter and returns a kind
 * with an index whose meaning depends on that kind.
 */
#include "editor_layout.h"

namespace tonequiver::editor {

namespace {

constexpr double kWhiteWidth = 44.0;
constexpr double kBlackWidth = 28.0;
constexpr double kBlackHeight = 50.0;
constexpr double kControlGap = 8.0;
constexpr double kButtonSize = 28.0;

// Position of each pitch class (A first) on the keyboard from C: white keys
// count 0..6, a black key stands at the gap after white key n as n + 0.5.
constexpr std::array<double, 12> kKeyboardPlace = {5.0, 5.5, 6.0, 0.0, 0.5, 1.0,
                                                   1.5, 2.0, 3.0, 3.5, 4.0, 4.5};

}  // namespace

bool isBlackKey(int pitchClass) {
  const double place = kKeyboardPlace[static_cast<std::size_t>(pitchClass)];
  // Truncation changes only the half places, so A# at 5.5 is black and B at 6.0 is white.
  return place != static_cast<double>(static_cast<int>(place));
}

Rect keyRect(int pitchClass) {
  const double place = kKeyboardPlace[static_cast<std::size_t>(pitchClass)];
  if (isBlackKey(pitchClass)) {
    // The half place plus another half reaches the edge between two white keys: A# gives 10 + 6 *
    // 44 = 274, where A ends and B starts, and the key spans 260 to 288.
    const double gap = kKeyboardRect.x + (place + 0.5) * kWhiteWidth;
    return {gap - kBlackWidth / 2.0, kKeyboardRect.y, kBlackWidth, kBlackHeight};
  }
  return {kKeyboardRect.x + place * kWhiteWidth, kKeyboardRect.y, kWhiteWidth,
          kKeyboardRect.height};
}

Rect controlRect(std::size_t control) {
  const double count = static_cast<double>(kControlParams.size());
  // Six cells share the width left by five gaps: (760 - 5 * 8) / 6 = 120, so cells start 128
  // apart.
  const double width = (kControlsRect.width - (count - 1.0) * kControlGap) / count;
  return {kControlsRect.x + static_cast<double>(control) * (width + kControlGap), kControlsRect.y,
          width, kControlsRect.height};
}

Rect sliderRect(std::size_t control) {
  const Rect cell = controlRect(control);
  return {cell.x + 4.0, cell.y + cell.height - 24.0, cell.width - 8.0, 20.0};
}

Rect chooserButton(bool scale, bool up) {
  const double y = kChooserRect.y + (scale ? 46.0 : 6.0);
  const double x =
      up ? kChooserRect.x + kChooserRect.width - kButtonSize - 6.0 : kChooserRect.x + 70.0;
  return {x, y, kButtonSize, kButtonSize};
}

Rect chooserText(bool scale) {
  const Rect down = chooserButton(scale, false);
  const Rect up = chooserButton(scale, true);
  return {down.x + down.width, down.y, up.x - down.x - down.width, down.height};
}

std::optional<Hit> hitAt(double x, double y) {
  // Black keys lie over the white ones, so they are tried first.
  for (const bool black : {true, false}) {
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
      if (isBlackKey(pitchClass) == black && keyRect(pitchClass).contains(x, y)) {
        return Hit{Hit::Kind::note, pitchClass};
      }
    }
  }
  for (std::size_t control = 0; control < kControlParams.size(); ++control) {
    if (controlRect(control).contains(x, y)) {
      return Hit{Hit::Kind::control, static_cast<int>(control)};
    }
  }
  for (const bool scale : {false, true}) {
    for (const bool up : {false, true}) {
      if (chooserButton(scale, up).contains(x, y)) {
        return Hit{scale ? Hit::Kind::scaleStep : Hit::Kind::keyStep, up ? 1 : -1};
      }
    }
  }
  // The gaps between cells and the bare chooser panel hit nothing.
  return std::nullopt;
}

}  // namespace tonequiver::editor
