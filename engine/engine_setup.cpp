#include "correction_engine.h"

namespace tonequiver {
CorrectionEngine::~CorrectionEngine() { releaseEngine(*this); }
void setupEngine(CorrectionEngine& engine, uint32_t rate) { engine.engineRate = rate; }
void releaseEngine(CorrectionEngine&) {}
}  // namespace tonequiver
