// How steadily a corrected voice holds its notes, from two pitch tracks of
// the same hop (input, and output lined up with it): semitone flips the
// output makes where the input changes no note, and the share of voiced
// output frames near a note.
#pragma once

#include <vector>

namespace tonequiver::hard_tune {

struct NoteSteadiness {
  double voicedSeconds = 0.0;  // frames voiced in both tracks
  // Changes of one or two semitones between notes the output holds for at
  // least 3 voiced frames, where the input's median pitch over the 8 frames
  // before the new note and the 8 from it moves by less than 75 cents, per
  // minute of voiced frames.
  double outputOnlyFlipsPerMinute = 0.0;
  // The input's own nearest-note changes of one or two semitones, per minute:
  // how often the voice crosses a midpoint between notes.
  double inputFlipsPerMinute = 0.0;
  double shareWithin10Cents = 0.0;  // of voiced output frames, to the nearest note
  double shareWithin25Cents = 0.0;
};

// Tracks in Hz, 0 for an unvoiced frame; `hopSeconds` is the frame hop.
NoteSteadiness noteSteadiness(const std::vector<double>& inputHz,
                              const std::vector<double>& outputHz, double hopSeconds);

}  // namespace tonequiver::hard_tune
