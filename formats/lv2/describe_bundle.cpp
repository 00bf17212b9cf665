// Writes the bundle's Turtle files from the plug-in's parameter description and
// the shipped program files, so that what LV2 hosts read cannot drift from
// what the plug-in does:
//   tonequiver_lv2_describe BUNDLE_DIR BINARY_NAME [PRESET.fxp]...
// BUNDLE_DIR receives manifest.ttl, tonequiver.ttl and presets.ttl.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fxp_preset.h"
#include "iplug_lv2.h"
#include "make_plug.h"
#include "plugin_uri.h"
#include "tonequiver.h"
#include "turtle_text.h"
#include "ui_description.h"

namespace tonequiver::lv2 {
namespace {

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

constexpr const char* kPresetsFile = "presets.ttl";
constexpr const char* kPluginFile = "tonequiver.ttl";

struct Preset {
  std::string uri;
  std::string label;
  std::vector<float> values;  // one per parameter, as its control port takes it
};

std::string uriRef(const std::string& uri) {
  return "<" + uri + ">";
}

// The unit of a parameter's label: the LV2 unit where one fits, else a unit
// of its own that shows the label.
std::string unitOf(const ParamDescription& param) {
  const std::string label = param.label;
  if (label == "Hz") return "units:hz";
  if (label == "semitones") return "units:semitone12TET";
  const char* format = param.kind == ParamKind::continuous ? "%f " : "%d ";
  return "[\n\t\t\ta units:Unit ;\n\t\t\trdfs:label " + turtleString(label) +
         " ;\n\t\t\tunits:symbol " + turtleString(label) + " ;\n\t\t\tunits:render " +
         turtleString(format + label) + "\n\t\t]";
}

// LV2's version of the plug-in: the minor and patch numbers of the product's
// version, whose major number the plug-in's URI stands for.
std::string versionStatements(int32_t version) {
  return "\tlv2:minorVersion " + std::to_string((version >> 8) & 0xff) + " ;\n" +
         "\tlv2:microVersion " + std::to_string(version & 0xff) + " ;\n";
}

std::string controlPort(const ParamDescription& param, uint32_t index) {
  using Kind = ParamKind;
  std::ostringstream port;
  port << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
       << "\t\tlv2:index " << index << " ;\n"
       << "\t\tlv2:symbol " << turtleString(portSymbol(param.name)) << " ;\n"
       << "\t\tlv2:name " << turtleString(param.name) << " ;\n"
       << "\t\tlv2:default " << turtleNumber(static_cast<float>(param.defaultValue)) << " ;\n"
       << "\t\tlv2:minimum " << turtleNumber(static_cast<float>(param.min)) << " ;\n"
       << "\t\tlv2:maximum " << turtleNumber(static_cast<float>(param.max));
  if (param.kind == Kind::boolean) {
    port << " ;\n\t\tlv2:portProperty lv2:toggled";
  } else if (param.kind == Kind::enumerated) {
    // Named values without lv2:enumeration: hosts that draw an enumeration as
    // a list pick the entry to show by assuming the scale points come sorted
    // by value, and lilv hands them out in memory order, so such a list shows
    // a wrong choice (Audacity 3.2 showed "out" for notes that were "in").
    // As integers with scale points every host shows the port's real value.
    port << " ;\n\t\tlv2:portProperty lv2:integer";
    std::string meanings;
    int32_t value = 0;
    for (const char* text : param.displayTexts) {
      meanings += (value > 0 ? ", " : "") + std::to_string(value) + " " + text;
      port << " ;\n\t\tlv2:scalePoint [ rdfs:label " << turtleString(text) << " ; rdf:value "
           << turtleNumber(static_cast<float>(value++)) << " ]";
    }
    // What the numbers mean, for hosts and tools that show a port's comment.
    port << " ;\n\t\trdfs:comment " << turtleString(meanings);
  } else if (param.kind == Kind::integer) {
    port << " ;\n\t\tlv2:portProperty lv2:integer";
  }
  if (param.label[0] != '\0') port << " ;\n\t\tunits:unit " << unitOf(param);
  port << "\n\t]";
  return port.str();
}

// The played notes' input: a sequence of MIDI events, the host's main control
// input for the plug-in.
std::string midiInputPort(uint32_t index) {
  std::ostringstream port;
  port << "[\n\t\ta lv2:InputPort , atom:AtomPort ;\n"
       << "\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports midi:MidiEvent ;\n"
       << "\t\tlv2:designation lv2:control ;\n\t\tlv2:index " << index << " ;\n"
       << "\t\tlv2:symbol \"midi_in\" ;\n\t\tlv2:name \"MIDI input\"\n\t]";
  return port.str();
}

std::string pluginDescription(const iplug::IPlugBase& plug) {
  const iplug::Lv2PortLayout ports = iplug::lv2Ports(plug);
  std::ostringstream ttl;
  ttl << kPrefixes << uriRef(kPluginUri) << "\n"
      << "\ta lv2:Plugin , lv2:PitchPlugin , doap:Project ;\n"
      << "\tdoap:name " << turtleString(plug.identity().effectName) << " ;\n"
      << "\tdoap:maintainer [ foaf:name " << turtleString(plug.identity().vendor) << " ] ;\n"
      << "\tdoap:license " << uriRef(kLicenseUri) << " ;\n"
      << versionStatements(plug.identity().version)
      << "\trdfs:comment \"Automatic pitch correction of a monophonic voice.\" ;\n"
      // Nothing in run allocates, locks against another thread or calls the system.
      << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
      << "\tlv2:requiredFeature urid:map ;\n"
      << uiOfPlugin() << "\tlv2:port ";
  for (std::size_t index = 0; index < kParamDescriptions.size(); ++index) {
    ttl << controlPort(kParamDescriptions[index], static_cast<uint32_t>(index)) << " , ";
  }
  ttl << "[\n\t\ta lv2:InputPort , lv2:AudioPort ;\n\t\tlv2:index " << ports.audioInput()
      << " ;\n\t\tlv2:symbol \"in\" ;\n\t\tlv2:name \"Input\"\n\t] , [\n"
      << "\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\tlv2:index " << ports.audioOutput()
      << " ;\n\t\tlv2:symbol \"out\" ;\n\t\tlv2:name \"Output\"\n\t] , [\n"
      << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << ports.latency()
      << " ;\n\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n"
      << "\t\tlv2:designation lv2:latency ;\n"
      << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
      << "\t\tunits:unit units:frame\n\t] , " << midiInputPort(ports.midiInput())
      << meterPorts(ports) << " .\n";
  return ttl.str();
}

std::string manifest(const std::string& binaryName, const std::vector<Preset>& presets) {
  std::ostringstream ttl;
  ttl << kPrefixes << uriRef(kPluginUri) << "\n\ta lv2:Plugin ;\n\tlv2:binary "
      << uriRef(binaryName) << " ;\n\trdfs:seeAlso " << uriRef(kPluginFile) << " .\n"
      << uiManifestEntry();
  for (const Preset& preset : presets) {
    ttl << "\n"
        << uriRef(preset.uri) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uriRef(kPluginUri)
        << " ;\n\trdfs:seeAlso " << uriRef(kPresetsFile) << " .\n";
  }
  return ttl.str();
}

std::string presetDescriptions(const std::vector<Preset>& presets) {
  std::ostringstream ttl;
  ttl << kPrefixes;
  for (const Preset& preset : presets) {
    ttl << uriRef(preset.uri) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uriRef(kPluginUri)
        << " ;\n\trdfs:label " << turtleString(preset.label) << " ;\n\tlv2:port ";
    for (std::size_t index = 0; index < kParamDescriptions.size(); ++index) {
      ttl << (index > 0 ? " , " : "") << "[\n\t\tlv2:symbol "
          << turtleString(portSymbol(kParamDescriptions[index].name)) << " ;\n\t\tpset:value "
          << turtleNumber(preset.values[index]) << "\n\t]";
    }
    ttl << " .\n\n";
  }
  return ttl.str();
}

// A program file's positions, mapped to values by the parameters' own mapping,
// exactly as the VST 2.4 plug-in maps them when a host loads the file.
Preset presetFromProgramFile(const std::string& path) {
  const cli::FxpProgram program = cli::readFxpFile(path);
  if (program.uniqueId != tonequiverIdentity().uniqueId ||
      program.positions.size() != kParamDescriptions.size()) {
    throw std::runtime_error(path + ": not a program of this plug-in");
  }
  Preset preset;
  preset.uri = kPresetUriPrefix + std::filesystem::path(path).stem().string();
  preset.label = program.name;
  for (std::size_t index = 0; index < kParamDescriptions.size(); ++index) {
    iplug::Parameter param = describedParameter(kParamDescriptions[index]);
    param.setFromPosition(static_cast<double>(program.positions[index]));
    preset.values.push_back(static_cast<float>(param.value));
  }
  return preset;
}

void checkSymbolsUnique() {
  std::set<std::string> symbols = {"in", "out", "latency", "midi_in"};
  for (const MeterDescription& meter : kMeterDescriptions) symbols.insert(meter.symbol);
  for (const ParamDescription& param : kParamDescriptions) {
    if (!symbols.insert(portSymbol(param.name)).second) {
      throw std::runtime_error("two ports would share the symbol of \"" + std::string(param.name) +
                               "\"");
    }
  }
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace
}  // namespace tonequiver::lv2

int main(int argc, char** argv) {
  using namespace tonequiver::lv2;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR BINARY_NAME [PRESET.fxp]...\n", argv[0]);
    return 2;
  }
  try {
    const std::unique_ptr<iplug::IPlugBase> plug = iplug::makePlug(iplug::PlugHost{44100.0});
    checkSymbolsUnique();
    std::vector<Preset> presets;
    for (int i = 3; i < argc; ++i) presets.push_back(presetFromProgramFile(argv[i]));

    const std::filesystem::path bundle = argv[1];
    std::filesystem::create_directories(bundle);
    writeFile(bundle / "manifest.ttl", manifest(argv[2], presets));
    writeFile(bundle / kPluginFile, pluginDescription(*plug));
    writeFile(bundle / kPresetsFile, presetDescriptions(presets));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
}
