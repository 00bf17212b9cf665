/*
 * Compares what a plug-in reports about itself with fixed expected values, from its exported
 * symbols to its latency. Apart from the entry point check, which opens the module itself, the
 * functions share the caller's instance, so state matters: parameters and chunk are expected to
 * hold their defaults on entry. Parameters that get moved are put back afterwards, which lets the
 * chunk check run later on the same instance.
 */
#include "plugin_checks.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check.h"

namespace compat {

void checkEntryPoints(const std::string& pluginPath) {
  std::string error;
  const std::unique_ptr<vsthost::PluginModule> module =
      vsthost::PluginModule::open(pluginPath, error);
  if (!COMPAT_CHECK(module != nullptr)) return;
  COMPAT_CHECK(module->symbol("VSTPluginMain") != nullptr);
  COMPAT_CHECK(module->symbol("main") != nullptr);
}

void checkIdentity(vsthost::Plugin& plugin) {
  COMPAT_CHECK_EQ(plugin.effectName(), std::string("Tonequiver"));
  COMPAT_CHECK_EQ(plugin.vendorString(), std::string("Kestrelab"));
  COMPAT_CHECK_EQ(plugin.productString(), std::string(""));
  COMPAT_CHECK_EQ(plugin.uniqueId(), fourcc::code("TnQv"));
  COMPAT_CHECK_EQ(plugin.version(), 10000);
  COMPAT_CHECK_EQ(plugin.numParams(), 27);
  COMPAT_CHECK_EQ(plugin.numPrograms(), 1);
  COMPAT_CHECK_EQ(plugin.numInputs(), 2);
  COMPAT_CHECK_EQ(plugin.numOutputs(), 2);
  COMPAT_CHECK(plugin.canReplacing());
  COMPAT_CHECK(plugin.canDoubleReplacing());
  COMPAT_CHECK_EQ(plugin.programName(), std::string("-"));
}

void checkParameters(vsthost::Plugin& plugin) {
  struct Expected {
    int32_t index;
    const char* name;
    const char* label;
    const char* display;  // at the default value
  };
  // One of each kind and display precision: these go through the C runtime's
  // formatting, which differs between the two platforms.
  const Expected table[] = {
      {0, "Concert A ref", "Hz", "440.0"},
      {1, "Fixed pitch", "semitones", "0"},
      {3, "A", "", "in"},
      {14, "Ab", "", "in"},
      {18, "Output scale rotate", "steps", "0"},
      {20, "LFO rate", "Hz", "0.0500"},
      {21, "LFO shape", "", "triangle"},
      {23, "LFO quantise", "", "off"},
      {24, "Formant correction", "", "on"},
      {26, "Mix", "", "1.00"},
  };
  // Runs before anything is moved, because the displays in the table are those of the default
  // values.
  for (const Expected& e : table) {
    COMPAT_CHECK_EQ(plugin.paramName(e.index), std::string(e.name));
    COMPAT_CHECK_EQ(plugin.paramLabel(e.index), std::string(e.label));
    COMPAT_CHECK_EQ(plugin.paramDisplay(e.index), std::string(e.display));
  }

  // Positions move values and displays, and read back as they were set.
  struct Moved {
    int32_t index;
    float position;
    const char* display;
  };
  const Moved moves[] = {
      {0, 0.0f, "430.0"}, {0, 1.0f, "450.0"},      {17, 0.0f, "-12.00"},
      {6, 1.0f, "snap"},  {26, 0.123456f, "0.12"},
  };
  // The display may round, but the position must read back exactly: 0.123456 shows as 0.12 and
  // still has to return as 0.123456f.
  for (const Moved& m : moves) {
    const float before = plugin.parameter(m.index);
    plugin.setParameter(m.index, m.position);
    COMPAT_CHECK_EQ(plugin.paramDisplay(m.index), std::string(m.display));
    COMPAT_CHECK_EQ(plugin.parameter(m.index), m.position);
    plugin.setParameter(m.index, before);
  }
  // Parameter 0 was moved to both ends of its range, so seeing its default again shows that the
  // restore worked.
  COMPAT_CHECK_EQ(plugin.paramDisplay(0), std::string("440.0"));
}

void checkChunk(vsthost::Plugin& plugin) {
  for (const bool programOnly : {false, true}) {
    const std::vector<uint8_t> chunk = plugin.chunk(programOnly);
    // Eight header bytes plus 27 doubles of 8 bytes make 224. Skipping on any other size keeps the
    // fixed offsets below within the chunk.
    if (!COMPAT_CHECK_EQ(chunk.size(), size_t{8 + 27 * 8})) continue;
    const std::vector<uint8_t> header(chunk.begin(), chunk.begin() + 8);
    COMPAT_CHECK(header == (std::vector<uint8_t>{0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00}));
    // Values are little-endian doubles in index order; a few defaults.
    const auto valueAt = [&](size_t index) {
      // Built by shifts, so the result does not depend on the host's byte order. Index 26 reads
      // bytes 216 to 223, the last eight.
      uint64_t bits = 0;
      for (size_t i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(chunk[8 + 8 * index + i]) << (8 * i);
      return std::bit_cast<double>(bits);
    };
    COMPAT_CHECK_EQ(valueAt(0), 440.0);
    COMPAT_CHECK_EQ(valueAt(3), 1.0);
    // An exact comparison: 0.05 rounded to a float on its way into the chunk would not match.
    COMPAT_CHECK_EQ(valueAt(20), 0.05);
    COMPAT_CHECK_EQ(valueAt(26), 1.0);
  }
}

void checkLatency(vsthost::Plugin& plugin) {
  COMPAT_CHECK_EQ(plugin.initialDelay(), 2047);
  plugin.setSampleRate(96000.0);
  COMPAT_CHECK_EQ(plugin.initialDelay(), 4095);
  // Going back to the first rate must bring back the first latency, which shows that the value
  // follows the rate in both directions.
  plugin.setSampleRate(44100.0);
  COMPAT_CHECK_EQ(plugin.initialDelay(), 2047);
}

}  // namespace compat
