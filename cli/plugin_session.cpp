/*
 * Finds and loads the plug-in and brings its parameters to the state the command line asks for.
 * openSession goes from locatePlugin to openPlugin, wraps the result in PluginParameters and then
 * applies the settings in layers, each able to override the one before. A preset to be saved is
 * written last, from the resulting positions. Failures leave as exceptions: UsageError for a bad
 * option value, RuntimeError for a plug-in or preset that does not fit.
 */
#include "plugin_session.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "cli_error.h"
#include "command_defaults.h"
#include "command_folder.h"
#include "fxp_preset.h"
#include "parameter_description.h"
#include "preset_lookup.h"
#include "scales.h"

namespace tonequiver::cli {
namespace {

constexpr const char* kPluginFile = "Tonequiver.so";

std::vector<std::string> defaultLocations() {
  std::vector<std::string> places =
      commandFileLocations(TONEQUIVER_VST_DIR_FROM_COMMAND, kPluginFile);
  // An unset or empty HOME is skipped; an empty one would turn the path into /.vst at the root.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    places.push_back(std::string(home) + "/.vst/" + kPluginFile);
  }
  return places;
}

}  // namespace

// A requested path is returned unchecked, so a wrong one is reported by openPlugin. Otherwise the
// first readable location wins.
std::string locatePlugin(const std::string& requested) {
  if (!requested.empty()) return requested;
  const std::vector<std::string> places = defaultLocations();
  for (const std::string& place : places) {
    if (access(place.c_str(), R_OK) == 0) return place;
  }
  throw RuntimeError("cannot find " + std::string(kPluginFile) + " (looked in " +
                     listAlternatives(places, " and ") + "); give its path with --plugin");
}

std::unique_ptr<vsthost::Plugin> openPlugin(const std::string& path, double sampleRate,
                                            int blockSize) {
  std::string error;
  std::unique_ptr<vsthost::Plugin> plugin = vsthost::Plugin::load(path, error);
  if (!plugin) throw RuntimeError("cannot load plug-in: " + error);
  // The plug-in is examined before open(), so an unsuitable one is refused without being started.
  if ((plugin->flags() & vst2::effFlagsIsSynth) != 0 || plugin->numInputs() < 1 ||
      plugin->numOutputs() < 1) {
    throw RuntimeError(path + ": not an effect with audio inputs and outputs");
  }
  if (!plugin->canReplacing() && !plugin->canDoubleReplacing()) {
    throw RuntimeError(path + ": the plug-in offers no replacing process callback");
  }
  plugin->open();
  plugin->setSampleRate(sampleRate);
  plugin->setBlockSize(blockSize);
  return plugin;
}

namespace {

void loadPreset(const std::string& path, PluginSession& session) {
  const FxpProgram program = readFxpFile(path);
  vsthost::Plugin& plugin = *session.plugin;
  const int32_t count = plugin.numParams();
  // Positions are stored by index and mean nothing to another plug-in, so both ID and count must
  // match before anything is changed.
  if (program.uniqueId != plugin.uniqueId() ||
      program.positions.size() != static_cast<size_t>(count)) {
    throw RuntimeError(path + ": preset for plug-in '" + idText(program.uniqueId) + "' with " +
                       std::to_string(program.positions.size()) +
                       " parameters; the loaded plug-in is '" + idText(plugin.uniqueId()) +
                       "' with " + std::to_string(count));
  }
  if (!program.name.empty()) plugin.setProgramName(program.name);
  for (int32_t i = 0; i < count; ++i) {
    // Goes through the parameters object, not straight to the plug-in, so that the positions sent
    // are remembered for value() and sentPosition().
    session.parameters->set(i, program.positions[static_cast<size_t>(i)]);
  }
}

// Sets all twelve notes, members to snap and the rest to out, so nothing of a preset's scale
// remains. With --key C and no --scale, the seven notes of C major snap.
void applyKeyAndScale(const Options& options, PluginParameters& parameters) {
  if (!parameters.isTonequiver()) {
    throw UsageError("--key and --scale set Tonequiver's note parameters; this plug-in has none");
  }
  const int key = pitchClassOfKey(options.key);
  if (key < 0) {
    throw UsageError("unknown key '" + options.key + "'; give a note such as C, F#, Bb");
  }
  const std::string scale = options.scale.empty() ? "major" : options.scale;
  std::array<bool, 12> members{};
  if (!scaleMembers(scale, key, members)) {
    throw UsageError("unknown scale '" + scale + "'; known scales are " +
                     listAlternatives(scaleNames()));
  }
  for (size_t pitchClass = 0; pitchClass < 12; ++pitchClass) {
    const int index = parameters.find(kPitchClassNames[pitchClass]);
    parameters.set(index, parameters.resolve(index, members[pitchClass] ? "snap" : "out"));
  }
}

// The folder goes first, so a dot in its name cannot be taken for the extension:
// my.sets/Soft.Lead.fxp gives Soft.Lead. A name whose last dot is its first character stays whole.
std::string presetName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

// Reads the ID as four characters, highest byte first: 0x41424344 gives ABCD. Bytes outside
// printable ASCII become question marks, so the text can go into messages.
std::string idText(int32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xffu);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

PluginSession openSession(const Options& options, double sampleRate, int blockSize) {
  PluginSession session;
  session.path = locatePlugin(options.plugin);
  session.plugin = openPlugin(session.path, sampleRate, blockSize);
  // The parameters refer to the plug-in object itself, so it must outlive them; moving the session
  // leaves it in place.
  session.parameters = std::make_unique<PluginParameters>(*session.plugin);
  // The order decides who wins: defaults, then preset, then key and scale, then each --set in
  // turn. A --set can thus change one note of the chosen scale.
  applyCommandDefaults(options, *session.parameters);
  if (!options.preset.empty()) loadPreset(locatePreset(options.preset), session);
  if (!options.key.empty()) applyKeyAndScale(options, *session.parameters);
  for (const std::string& assignment : options.sets) {
    session.parameters->applyAssignment(assignment);
  }
  if (!options.savePreset.empty()) {
    FxpProgram program;
    program.uniqueId = session.plugin->uniqueId();
    program.pluginVersion = session.plugin->version();
    program.name = presetName(options.savePreset);
    program.positions = session.parameters->positions();
    writeFxpFile(options.savePreset, program);
  }
  return session;
}

}  // namespace tonequiver::cli
