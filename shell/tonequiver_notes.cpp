// Played notes as the target: the product keeps the notes held and hands the
// sounding one to the engine's target stage, which aims the target again at
// the note's own sample. The host's parameters are never touched, so its
// automation and stored settings hold whenever no note sounds.
#include "stages.h"
#include "tonequiver.h"

namespace tonequiver {

void Tonequiver::handleMidiMessage(int32_t frame, const uint8_t* bytes, uint32_t size) {
  std::lock_guard lock(instanceLock());
  noteEvents_.push(frame, bytes, size);
}

void Tonequiver::aimAtHeldNote() {
  const bool sounding = heldNotes_.sounding();
  const float pitch = sounding ? heldNotes_.pitch() : 0.0f;
  if (sounding == engine_.target.noteSounding && pitch == engine_.target.notePitch) return;
  engine_.target.noteSounding = sounding;
  engine_.target.notePitch = pitch;
  retargetPitch(engine_);
}

void Tonequiver::endNotes() {
  noteEvents_.clear();
  heldNotes_.endAll();
  aimAtHeldNote();
}

}  // namespace tonequiver
