// A minimal plug-in binary that records what its host does to it, so the host
// library can be checked request by request. Built in several variants (see
// CMakeLists.txt): a working probe, an entry point that returns nothing, one
// that returns a record without the effect magic, and a module without entry.
#include <algorithm>
#include <cstring>

#include "probe_journal.h"
#include "vst2/abi.h"

#if defined(_WIN32)
#define PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

ProbeJournal journal;
vst2::Effect record;
vst2::HostCallback host = nullptr;
float positions[kProbeParams] = {};
uint8_t storedChunk[64] = {1, 2, 3, 4, 5};
intptr_t storedChunkSize = 5;

void note(int32_t opcode, int32_t index, intptr_t value, float opt) {
  if (journal.dispatchCount < kProbeJournalSize) {
    journal.dispatched[journal.dispatchCount] = {opcode, index, value, opt};
  }
  ++journal.dispatchCount;
}

void writeText(void* ptr, const char* text) {
  std::strcpy(static_cast<char*>(ptr), text);
}

intptr_t VST2_CALL dispatcher(vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) {
  note(opcode, index, value, opt);
  switch (opcode) {
    case vst2::effGetParamName:
      writeText(ptr, index == 0 ? kProbeLongName : "Second");
      return 0;
    case vst2::effGetParamDisplay:
      writeText(ptr, "display");
      return 0;
    case vst2::effGetEffectName:
      writeText(ptr, "Probe");
      return 1;
    case vst2::effGetProgramName:
      writeText(ptr, journal.programName);
      return 0;
    case vst2::effSetProgramName:
      std::strncpy(journal.programName, static_cast<const char*>(ptr),
                   sizeof journal.programName - 1);
      return 0;
    case vst2::effCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "receiveVstTimeInfo") == 0 ? 1 : 0;
    case vst2::effGetChunk:
      journal.lastChunkIndex = index;
      *static_cast<void**>(ptr) = storedChunk;
      return storedChunkSize;
    case vst2::effSetChunk:
      journal.lastChunkIndex = index;
      storedChunkSize = std::min<intptr_t>(value, static_cast<intptr_t>(sizeof storedChunk));
      std::memcpy(storedChunk, ptr, static_cast<size_t>(storedChunkSize));
      return 1;
    case vst2::effOpen:
      // Once loaded, the record's `user` field leads the host to this instance.
      journal.openProductAnswer =
          host(effect, vst2::audioMasterGetProductString, 0, 0, journal.productAtOpen, 0.0f);
      return 0;
    default:
      return 0;
  }
}

// Any thread; the tests call it while another thread processes.
void VST2_CALL setParameter(vst2::Effect* effect, int32_t index, float value) {
  if (index < 0 || index >= kProbeParams) return;
  positions[index] = value;
  host(effect, vst2::audioMasterAutomate, index, 0, nullptr, value);
}

float VST2_CALL getParameter(vst2::Effect*, int32_t index) {
  return index >= 0 && index < kProbeParams ? positions[index] : 0.0f;
}

// Output = input + 1 on every channel, so a test can tell replacing from
// accumulating and see that every channel was handed over.
void VST2_CALL processReplacing(vst2::Effect* effect, float** inputs, float** outputs,
                                int32_t frames) {
  journal.levelInProcess = host(effect, vst2::audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0);
  const auto* time = reinterpret_cast<const vst2::VstTimeInfo*>(
      host(effect, vst2::audioMasterGetTime, 0, 0, nullptr, 0));
  journal.samplePosAtLastBlock = time != nullptr ? time->samplePos : -1.0;
  for (int32_t c = 0; c < kProbeChannels; ++c) {
    for (int32_t i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] + 1.0f;
  }
}

void VST2_CALL processDouble(vst2::Effect*, double** inputs, double** outputs, int32_t frames) {
  for (int32_t c = 0; c < kProbeChannels; ++c) {
    for (int32_t i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] + 2.0;
  }
}

[[maybe_unused]] vst2::Effect* createProbe(vst2::HostCallback callback) {
  host = callback;
  // Before the record exists the host can only know us as the instance it is
  // loading.
  char product[64] = {};
  journal.entryVersionAnswer = host(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0);
  journal.entryProductAnswer =
      host(nullptr, vst2::audioMasterGetProductString, 0, 0, product, 0.0f);
  std::memcpy(journal.productAtEntry, product, sizeof product);

  record = {};
#ifdef PROBE_WRONG_MAGIC
  record.magic = fourcc::code("Nope");
#else
  record.magic = vst2::kEffectMagic;
#endif
  record.dispatcher = dispatcher;
  record.setParameter = setParameter;
  record.getParameter = getParameter;
  record.numPrograms = 1;
  record.numParams = kProbeParams;
  record.numInputs = kProbeChannels;
  record.numOutputs = kProbeChannels;
  record.flags = vst2::effFlagsCanReplacing | vst2::effFlagsCanDoubleReplacing;
  record.initialDelay = 7;
  record.uniqueID = kProbeUniqueId;
  record.version = 3;
  record.processReplacing = processReplacing;
  record.processDoubleReplacing = processDouble;
  // `process` stays null: accumulating processing must not be attempted.
  return &record;
}

}  // namespace

PROBE_EXPORT ProbeJournal* probeJournal() {
  return &journal;
}

// PROBE_ENTRY: 0 no entry point, 1 VSTPluginMain (and a `main` that fails, to
// show which one the host prefers), 2 only `main`, 3 VSTPluginMain returning
// no effect. `main` can only be given this signature through a symbol name,
// which these tests do on ELF platforms.
#if PROBE_ENTRY == 1 || PROBE_ENTRY == 3
PROBE_EXPORT vst2::Effect* VST2_CALL VSTPluginMain(vst2::HostCallback callback) {
  return PROBE_ENTRY == 1 ? createProbe(callback) : nullptr;
}
#endif

#if defined(__ELF__) && (PROBE_ENTRY == 1 || PROBE_ENTRY == 2)
PROBE_EXPORT vst2::Effect* VST2_CALL probeMain(vst2::HostCallback callback) __asm__("main");
vst2::Effect* VST2_CALL probeMain(vst2::HostCallback callback) {
  return PROBE_ENTRY == 2 ? createProbe(callback) : nullptr;
}
#endif
