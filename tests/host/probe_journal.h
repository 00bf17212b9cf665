// What the probe plug-in records about its host, read back by the tests
// through the probe's exported `probeJournal`.
#pragma once

#include <cstdint>

constexpr int32_t kProbeParams = 2;
constexpr int32_t kProbeChannels = 2;
constexpr int32_t kProbeUniqueId = 0x50724f62;
constexpr int kProbeJournalSize = 64;
// Longer than the interface's 8-character parameter-text limit; hosts are
// expected to give room for it.
constexpr const char* kProbeLongName = "A parameter name far longer than eight characters";

struct ProbeRequest {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

struct ProbeJournal {
  ProbeRequest dispatched[kProbeJournalSize];
  int dispatchCount;
  intptr_t entryVersionAnswer;
  intptr_t entryProductAnswer;
  char productAtEntry[64];
  intptr_t openProductAnswer;
  char productAtOpen[64];
  intptr_t levelInProcess;
  double samplePosAtLastBlock;
  int32_t lastChunkIndex;
  char programName[64];
};

using ProbeJournalProc = ProbeJournal* (*)();
