// The bundle as the distribution's LV2 tools see it: lv2ls finds it, lv2info
// lists the ports with the parameter table's names, ranges and defaults, and
// sord_validate finds the Turtle files valid against the LV2 schemas.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "lv2_tools.h"
#include "module_symbols.h"
#include "plugin_uri.h"
#include "port_symbols.h"
#include "tonequiver.h"

namespace lv2test {
namespace {

using tonequiver::lv2::kPluginUri;

// One "Port N:" block of lv2info's listing: its lines keyed by their label
// ("Type", "Symbol", "Minimum", ...), continuation lines joined with a space.
using PortListing = std::map<std::string, std::string>;

// Walks the listing line by line with two pieces of state: the port block being filled and the
// label last seen in it. A "Port N:" header switches the block, a labelled line starts a new
// entry, and anything else is appended to the current entry. A port's "Type" with two class URIs
// on two lines therefore ends up as one string holding both, which is why the tests look for each
// class separately.
std::map<int, PortListing> portsOf(const std::string& listing) {
  std::map<int, PortListing> ports;
  std::istringstream lines(listing);
  std::string line;
  PortListing* port = nullptr;
  std::string label;
  while (std::getline(lines, line)) {
    const auto text = line.find_first_not_of("\t ");
    // Blank lines carry nothing, and skipping them here also keeps `content` non-empty for the
    // `back()` call below.
    if (text == std::string::npos) continue;
    const std::string content = line.substr(text);
    if (content.rfind("Port ", 0) == 0 && content.back() == ':') {
      // `stoi` stops at the colon, so "Port 12:" gives 12. The pointer stays valid as later ports
      // are added, because inserting into a std::map does not move its elements.
      port = &ports[std::stoi(content.substr(5))];
      continue;
    }
    // Lines ahead of the first port header describe the plug-in as a whole and belong to no port.
    if (port == nullptr) continue;
    const auto colon = content.find(':');
    // "Label: value"; continuation lines are URIs or scale points ("1.0 = \"in\"").
    const bool labelled = colon != std::string::npos && content.compare(colon, 3, "://") != 0 &&
                          content.find('=') == std::string::npos;
    if (labelled) {
      label = content.substr(0, colon);
      // A label with nothing after it, such as a heading whose values follow on their own lines,
      // starts as an empty string. Each continuation then adds a space and its text.
      const auto value = content.find_first_not_of(' ', colon + 1);
      (*port)[label] = value == std::string::npos ? "" : content.substr(value);
    } else {
      (*port)[label] += " " + content;
    }
  }
  return ports;
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class BundleTest : public Lv2ToolTest {};

TEST_F(BundleTest, Lv2lsFindsThePlugin) {
  if (!haveTool("lv2ls")) GTEST_SKIP() << "lilv-utils is not installed";
  const ToolResult listing = runTool({"lv2ls"});
  ASSERT_EQ(listing.status, 0) << listing.err;
  // The newline is part of the match, so a longer URI that merely begins with the plug-in's does
  // not count.
  EXPECT_TRUE(holds(listing.out, std::string(kPluginUri) + "\n")) << listing.out;
}

TEST_F(BundleTest, Lv2infoListsEveryParameterAndTheLatency) {
  if (!haveTool("lv2info")) GTEST_SKIP() << "lilv-utils is not installed";
  const ToolResult info = runTool({"lv2info", kPluginUri});
  ASSERT_EQ(info.status, 0) << info.err;
  // The texts are matched with lv2info's own column padding, so the number of spaces matters.
  EXPECT_TRUE(holds(info.out, "Name:              Tonequiver\n")) << info.out;
  EXPECT_TRUE(holds(info.out, "Class:             Pitch Shifter Plugin\n"));
  // The same index is checked as the latency port further down; the two have to change together
  // when ports are added or moved.
  EXPECT_TRUE(holds(info.out, "Has latency:       yes, reported by port 29\n"));
  EXPECT_TRUE(holds(info.out, "lv2core#hardRTCapable"));
  EXPECT_TRUE(holds(info.out, "Required Features: http://lv2plug.in/ns/ext/urid#map\n"));
  for (const char* preset :
       {"formant-shift-down", "gentle-natural", "hard-tune-c-major", "octave-down-double"}) {
    EXPECT_TRUE(holds(info.out, std::string("\t         ") + preset + "\n")) << preset;
  }

  const auto ports = portsOf(info.out);
  // Indexes 27 to 33 are audio in, audio out, latency, MIDI and three meters, which leaves 0 to 26
  // for the parameters. This is an ASSERT because the lookups below use `at`, which throws for a
  // missing port.
  ASSERT_EQ(ports.size(), 34u);
  // A freshly constructed instance serves as the reference, so its current parameter values are
  // what the bundle must state as defaults.
  const tonequiver::Tonequiver table;
  for (int32_t index = 0; index < table.paramCount(); ++index) {
    const iplug::Parameter& param = *table.paramAt(index);
    // A parameter's place in the table is also its port index and its place in `kSymbols`;
    // reordering one without the others fails here.
    const PortListing& port = ports.at(index);
    SCOPED_TRACE(param.name);
    EXPECT_TRUE(holds(port.at("Type"), "lv2core#ControlPort"));
    EXPECT_TRUE(holds(port.at("Type"), "lv2core#InputPort"));
    EXPECT_EQ(port.at("Symbol"), kSymbols[index]);
    EXPECT_EQ(port.at("Name"), param.name);
    // The table's figures are narrowed to float, because the listing is read back with `stof` and
    // the comparison allows only a few float steps of difference.
    EXPECT_FLOAT_EQ(std::stof(port.at("Minimum")), static_cast<float>(param.min));
    EXPECT_FLOAT_EQ(std::stof(port.at("Maximum")), static_cast<float>(param.max));
    EXPECT_FLOAT_EQ(std::stof(port.at("Default")), static_cast<float>(param.value));
    // A port without properties may have no such entry, and `at` would throw, so absence is read
    // as an empty text.
    const std::string properties = port.count("Properties") ? port.at("Properties") : "";
    using Kind = iplug::Parameter::Kind;
    // Comparing two booleans checks both directions: a switch must be marked as toggled, and no
    // other kind may be.
    EXPECT_EQ(holds(properties, "#toggled"), param.kind == Kind::boolean);
    // Named values are integers with scale points, never an enumeration: a
    // host may draw an enumeration as a list that assumes sorted points.
    EXPECT_FALSE(holds(properties, "#enumeration"));
    EXPECT_EQ(holds(properties, "#integer"),
              param.kind == Kind::enumerated || param.kind == Kind::integer);
    if (param.kind == Kind::enumerated) {
      for (const auto& [value, text] : param.displayTexts) {
        // A value 1 with the text "in" is looked for as 1.0 = "in", the form in which lv2info
        // prints a scale point.
        EXPECT_TRUE(holds(port.at("Scale Points"), std::to_string(value) + ".0 = \"" + text + "\""))
            << port.at("Scale Points");
      }
    }
  }
  EXPECT_TRUE(holds(ports.at(27).at("Type"), "#AudioPort"));
  EXPECT_TRUE(holds(ports.at(27).at("Type"), "#InputPort"));
  EXPECT_TRUE(holds(ports.at(28).at("Type"), "#AudioPort"));
  EXPECT_TRUE(holds(ports.at(28).at("Type"), "#OutputPort"));
  const PortListing& latency = ports.at(29);
  EXPECT_TRUE(holds(latency.at("Type"), "#ControlPort"));
  EXPECT_TRUE(holds(latency.at("Type"), "#OutputPort"));
  EXPECT_EQ(latency.at("Designation"), "http://lv2plug.in/ns/lv2core#latency");
  EXPECT_TRUE(holds(latency.at("Properties"), "#reportsLatency"));
  const PortListing& midi = ports.at(30);
  EXPECT_TRUE(holds(midi.at("Type"), "atom#AtomPort"));
  EXPECT_TRUE(holds(midi.at("Type"), "#InputPort"));
  EXPECT_EQ(midi.at("Symbol"), "midi_in");
  EXPECT_EQ(midi.at("Designation"), "http://lv2plug.in/ns/lv2core#control");
}

// What the description states, as RDF statements (sordi's N-Triples), where
// lv2info does not show it: the licence, the version and the units' texts.
TEST_F(BundleTest, TheDescriptionStatesLicenceVersionAndUnits) {
  if (!haveTool("sordi")) GTEST_SKIP() << "sordi is not installed";
  const std::string file = std::string(TONEQUIVER_LV2_BUNDLE) + "/tonequiver.ttl";
  const ToolResult triples = runTool({"sordi", "file://" + file});
  ASSERT_EQ(triples.status, 0) << triples.err;
  const std::string plugin = "<" + std::string(kPluginUri) + "> ";
  // Begins with the quote that closes the literal, so appending it to "0 makes the complete typed
  // value 0 and a version such as 10 does not match.
  const std::string integer = "\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
  // Ends in an opening angle bracket: the licence must be given as a URI, though which one is left
  // open.
  EXPECT_TRUE(holds(triples.out, plugin + "<http://usefulinc.com/ns/doap#license> <"));
  EXPECT_TRUE(
      holds(triples.out, plugin + "<http://lv2plug.in/ns/lv2core#minorVersion> \"0" + integer));
  EXPECT_TRUE(
      holds(triples.out, plugin + "<http://lv2plug.in/ns/lv2core#microVersion> \"0" + integer));
  const std::string render = "<http://lv2plug.in/ns/extensions/units#render> ";
  EXPECT_TRUE(holds(triples.out, render + "\"%f steps\" .\n"));  // "Pitch shift"
  EXPECT_TRUE(holds(triples.out, render + "\"%d steps\" .\n"));  // "Output scale rotate"
  // Of the parameters "Fixed pitch" alone is in semitones; so are the
  // detected and the target pitch the editor reads.
  const std::string semitones = "<http://lv2plug.in/ns/extensions/units#semitone12TET> .\n";
  size_t inSemitones = 0;
  for (auto at = triples.out.find(semitones); at != std::string::npos;
       at = triples.out.find(semitones, at + 1)) {
    ++inSemitones;
  }
  // An exact count, so a semitone unit put on a further port by mistake fails as surely as a
  // missing one.
  EXPECT_EQ(inSemitones, 3u);
  const std::string comment = "<http://www.w3.org/2000/01/rdf-schema#comment> ";
  EXPECT_TRUE(holds(triples.out, comment + "\"0 out, 1 in, 2 snap\" .\n"));
  EXPECT_TRUE(holds(triples.out, comment + "\"0 square, 1 triangle, 2 sine\" .\n"));
}

// What the plug-in's own editor draws from, reported after every block, and
// the editor as an X11 UI of its own binary.
TEST_F(BundleTest, Lv2infoListsTheMetersAndTheEditor) {
  if (!haveTool("lv2info")) GTEST_SKIP() << "lilv-utils is not installed";
  const ToolResult info = runTool({"lv2info", kPluginUri});
  ASSERT_EQ(info.status, 0) << info.err;
  const auto ports = portsOf(info.out);
  const struct {
    int index;
    const char* symbol;
    const char* name;
  } meters[] = {{31, "detected_pitch", "Detected pitch"},
                {32, "target_pitch", "Target pitch"},
                {33, "voiced", "Voiced"}};
  for (const auto& meter : meters) {
    // Stops with the meter's symbol in the message instead of letting `at` throw below.
    ASSERT_TRUE(ports.count(meter.index)) << meter.symbol;
    const PortListing& port = ports.at(meter.index);
    EXPECT_TRUE(holds(port.at("Type"), "lv2core#ControlPort")) << meter.symbol;
    EXPECT_TRUE(holds(port.at("Type"), "lv2core#OutputPort")) << meter.symbol;
    EXPECT_EQ(port.at("Symbol"), meter.symbol);
    EXPECT_EQ(port.at("Name"), meter.name);
  }
  EXPECT_TRUE(holds(info.out, "\t\turn:kestrelab:tonequiver:ui\n")) << info.out;
  EXPECT_TRUE(holds(info.out, "Class:  http://lv2plug.in/ns/extensions/ui#X11UI\n"));
  EXPECT_TRUE(holds(info.out, "/Tonequiver.lv2/TonequiverUI.so\n"));
}

TEST_F(BundleTest, SordValidateFindsTheTurtleFilesValid) {
  if (!haveTool("sord_validate")) GTEST_SKIP() << "sordi is not installed";
  // The LV2 format's own bundles from lv2-dev, with the schemas they rest on.
  const char* formatBundles[] = {
      "atom",    "buf-size",        "core",    "data-access", "dynmanifest",
      "event",   "instance-access", "log",     "midi",        "morph",
      "options", "parameters",      "patch",   "port-groups", "port-props",
      "presets", "resize-port",     "schemas", "state",       "time",
      "ui",      "units",           "uri-map", "urid",        "worker"};
  // The schemas and the plug-in's files go into a single run, since the validator can only judge a
  // term whose definition it has read.
  std::vector<std::string> arguments = {"sord_validate"};
  for (const char* name : formatBundles) {
    const std::filesystem::path bundle = std::string("/usr/lib/lv2/") + name + ".lv2";
    // GTEST_SKIP returns from the test, so one missing bundle skips the whole validation instead
    // of running it on incomplete schemas.
    if (!std::filesystem::exists(bundle)) GTEST_SKIP() << bundle << " is missing (lv2-dev)";
    for (const auto& entry : std::filesystem::directory_iterator(bundle)) {
      if (entry.path().extension() == ".ttl") arguments.push_back(entry.path());
    }
  }
  for (const char* file : {"manifest.ttl", "tonequiver.ttl", "presets.ttl"}) {
    arguments.push_back(std::string(TONEQUIVER_LV2_BUNDLE) + "/" + file);
  }
  const ToolResult validation = runTool(arguments);
  EXPECT_EQ(validation.status, 0) << validation.out << validation.err;
  // Both output streams are searched, so it does not matter which one the summary is written to.
  EXPECT_TRUE(holds(validation.out + validation.err, "Found 0 errors"))
      << validation.out << validation.err;
}

TEST(Lv2Module, ExportsExactlyTheDescriptorAndCarriesItsOwnCppRuntime) {
  // Set equality fails on an extra symbol as well as on a missing descriptor. It comes before the
  // sanitizer skip, so it is checked in those builds too.
  EXPECT_EQ(testutil::exportedSymbols(TONEQUIVER_LV2_MODULE),
            (std::set<std::string>{"lv2_descriptor"}));
  if (TONEQUIVER_SANITIZED) GTEST_SKIP() << "sanitizer builds share the loader's runtime";
  const std::string dynamic = testutil::dynamicSection(TONEQUIVER_LV2_MODULE);
  // Makes sure the dynamic section was really read; with an empty text the two absence checks
  // below would pass without proving anything.
  ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libstdc++"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libgcc_s"), std::string::npos) << dynamic;
}

// What cmake --install puts in <prefix>/lib/lv2 is a whole bundle: hosts
// find it there and lv2file runs it.
TEST_F(BundleTest, TheInstalledBundleIsFoundAndRuns) {
  if (!haveTool("lv2ls") || !haveTool("lv2file")) GTEST_SKIP() << "LV2 tools are not installed";
#if TONEQUIVER_SANITIZED
  GTEST_SKIP() << "lv2file cannot load a module built with sanitizers";
#endif
  const ToolResult install =
      runTool({CMAKE_COMMAND, "--install", TONEQUIVER_BUILD_DIR, "--prefix", path("prefix")});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string installed = path("prefix") + "/lib/lv2";
  for (const char* file : {"manifest.ttl", "tonequiver.ttl", "presets.ttl", "Tonequiver.so"}) {
    EXPECT_TRUE(std::filesystem::exists(installed + "/Tonequiver.lv2/" + file)) << file;
  }
  // Replaces any earlier search path, so the tools look in the fresh install. The system folder
  // stays on the path for the LV2 format's own bundles.
  setenv("LV2_PATH", (installed + ":/usr/lib/lv2").c_str(), 1);
  const ToolResult listing = runTool({"lv2ls"});
  EXPECT_TRUE(holds(listing.out, std::string(kPluginUri) + "\n")) << listing.out;
  const ToolResult info = runTool({"lv2info", kPluginUri});
  // Shows that the plug-in found is the installed copy and not another bundle with the same URI.
  EXPECT_TRUE(holds(info.out, "file://" + installed + "/Tonequiver.lv2/Tonequiver.so")) << info.out;

  writeWav(path("in.wav"), std::vector<float>(4096, 0.25f), 44100);
  const ToolResult run = runTool({"lv2file", "-i", path("in.wav"), "-o", path("out.wav"), "-P",
                                  "hard-tune-c-major", kPluginUri});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // One output sample for each of the 4096 put in. Only the length is checked here, not the sound.
  EXPECT_EQ(readWav(path("out.wav")).size(), 4096u);
}

}  // namespace
}  // namespace lv2test
