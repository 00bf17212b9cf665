// Parameters by name and value, keys and scales, presets, help.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <sstream>

#include "command_fixture.h"

namespace cli_test {
namespace {

// Checks how settings given on the command line or in preset files become parameter values, mostly
// by running `tonequiver params` and reading its listing back. paramsAfter runs the command and
// displays turns the listing into a map from name to shown text, which the tests compare. For
// presets, programFile builds the expected bytes independently of the command, from the positions
// of defaultPositions, so that saving is checked against a fixed layout and loading can be fed
// damaged files. The order of the positions is that of the parameters, so an index here names a
// parameter.
class ParametersTest : public CommandTest {};

// The display column of `tonequiver params`, by parameter name.
std::map<std::string, std::string> displays(const std::string& listing) {
  std::map<std::string, std::string> byName;
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);  // the plug-in
  std::getline(lines, line);  // the heading
  // The columns are located from the heading, so their widths may change without touching the
  // tests.
  const size_t nameAt = line.find("name");
  const size_t valueEnd = line.find("value") + 5;
  while (std::getline(lines, line)) {
    // A name ends at the first double space, which keeps names with single spaces, such as "Output
    // scale rotate", in one piece.
    std::string name = line.substr(nameAt, line.find("  ", nameAt) - nameAt);
    std::istringstream rest(line.substr(valueEnd));
    std::string display;
    // Takes the first word after the value column; a unit following it would be dropped.
    rest >> display;
    byName[name] = display;
  }
  return byName;
}

// Starts a new run for each call, so no settings carry over from one call to the next. The status
// is checked with EXPECT because ASSERT macros can't be used in a function that returns a value.
std::map<std::string, std::string> paramsAfter(const std::vector<std::string>& settings) {
  std::vector<std::string> arguments = {"params"};
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  const RunResult run = runCommand(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return displays(run.out);
}

TEST_F(ParametersTest, NamesAreCaseInsensitiveAndValuesAreRealValuesOrDisplayTexts) {
  const auto shown =
      paramsAfter({"--set", "mix=0.25", "--set", "A=snap", "-s", "LFO SHAPE=triangle", "-s",
                   "Formant correction=off", "-s", "Output scale rotate=-2", "-s",
                   "Concert A ref=432.5", "-s", "pitch shift = -12", "-s", "Bb=0"});
  // The map merges rows of equal name, so 27 entries also mean that 27 different names were read
  // from the listing.
  ASSERT_EQ(shown.size(), 27u);
  EXPECT_EQ(shown.at("Mix"), "0.25");
  EXPECT_EQ(shown.at("A"), "snap");
  EXPECT_EQ(shown.at("LFO shape"), "triangle");
  EXPECT_EQ(shown.at("Formant correction"), "off");
  EXPECT_EQ(shown.at("Output scale rotate"), "-2");
  EXPECT_EQ(shown.at("Concert A ref"), "432.5");
  EXPECT_EQ(shown.at("Pitch shift"), "-12.00");
  // Given as the number 0 and shown as a text: stepped parameters take either form, as "A=snap"
  // above shows the other way.
  EXPECT_EQ(shown.at("Bb"), "out");
  EXPECT_EQ(shown.at("LFO rate"), "0.0500");  // untouched
}

TEST_F(ParametersTest, BadNamesAndValuesAreUsageErrorsThatSayWhatIsValid) {
  struct Case {
    const char* assignment;
    const char* mentions;
  };
  // The cases cover an unknown name, values out of range, an unknown text, a fraction for a
  // stepped parameter and a missing equals sign.
  for (const Case c :
       {Case{"Volume=1", "\"Correction strength\""}, Case{"Mix=1.5", "0 to 1"},
        Case{"Concert A ref=420", "430 to 450"}, Case{"A=maybe", "out, in or snap"},
        Case{"Output scale rotate=1.5", "whole number from -3 to 3"}, Case{"Mix", "NAME=VALUE"}}) {
    SCOPED_TRACE(c.assignment);
    const RunResult run = runCommand({"params", "--set", c.assignment});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(ParametersTest, KeyAndScaleSnapTheScaleNotesAndLeaveOutTheRest) {
  const char* kNotes[12] = {"A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab"};
  struct Case {
    const char* key;
    const char* scale;
    const char* snapped;  // per note from A: 's' snap, '.' out
  };
  // The pattern starts at A whatever the key. For C major, "s.ss.s.ss.s." snaps A, B, C, D, E, F
  // and G. A minor and D dorian hold the same seven notes and so share the pattern. F# is accepted
  // as a key although the parameter is called Gb.
  for (const Case c :
       {Case{"C", "major", "s.ss.s.ss.s."}, Case{"A", "minor", "s.ss.s.ss.s."},
        Case{"E", "harmonic-minor", "s.ss..ss.ss."}, Case{"G", "major pentatonic", "s.s..s.s..s."},
        Case{"D", "dorian", "s.ss.s.ss.s."}, Case{"F#", "blues", "s.sss..s.s.."},
        Case{"Bb", "chromatic", "ssssssssssss"}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.scale);
    const auto shown = paramsAfter({"--key", c.key, "--scale", c.scale});
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(shown.at(kNotes[i]), c.snapped[i] == 's' ? "snap" : "out") << kNotes[i];
    }
  }
  const RunResult unknown = runCommand({"params", "--key", "C", "--scale", "klezmer"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("mixolydian"), std::string::npos) << unknown.err;
}

// Appends the word with its highest byte first, whatever the machine's own order: 0x43636e4b
// becomes 43 63 6e 4b.
void putWord(std::vector<uint8_t>& bytes, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

std::vector<uint8_t> programFile(uint32_t id, uint32_t version, const char* name,
                                 const std::vector<float>& positions) {
  std::vector<uint8_t> bytes;
  putWord(bytes, 0x43636e4b);  // 'CcnK'
  // Counts the bytes after this field: five words and a 28-byte name make 48, then four for each
  // position. With 27 positions that is 156, in a file of 164 bytes.
  putWord(bytes, static_cast<uint32_t>(48 + 4 * positions.size()));
  putWord(bytes, 0x4678436b);  // 'FxCk'
  putWord(bytes, 1);
  putWord(bytes, id);
  putWord(bytes, version);
  putWord(bytes, static_cast<uint32_t>(positions.size()));
  char padded[28] = {};
  // Copies at most 27 characters, so the last of the 28 bytes stays zero, as do those after a
  // shorter name.
  std::strncpy(padded, name, 27);
  bytes.insert(bytes.end(), padded, padded + 28);
  // Stores the float's own bits rather than a converted number: 0.5 is written as 0x3f000000.
  for (const float p : positions) putWord(bytes, std::bit_cast<uint32_t>(p));
  return bytes;
}

// Positions run from 0 to 1, not in the parameters' units. Three values, the twelve notes and
// twelve more make the 27; a new or moved parameter, or a changed default, has to be followed
// here.
std::vector<float> defaultPositions() {
  std::vector<float> positions = {0.5f, 0.5f, 0.0f};
  positions.insert(positions.end(), 12, 0.5f);
  // The default of 0.05 within the range 0.01 to 10, about 0.004 as a position.
  const float lfoRate = static_cast<float>((0.05 - 0.01) / (10.0 - 0.01));
  for (const float p :
       {0.0f, 0.0f, 0.5f, 0.5f, 0.0f, lfoRate, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 1.0f}) {
    positions.push_back(p);
  }
  return positions;
}

TEST_F(ParametersTest, SavedPresetHasTheProgramFileLayout) {
  const RunResult run = runCommand(
      {"params", "-s", "Mix=0.5", "-s", "C=snap", "--save-preset", path("half mix.fxp")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<float> positions = defaultPositions();
  // Index 26 is Mix, the last parameter. The notes start with A at index 3, so C is index 6, and
  // snap, the last of its three settings, lies at position 1.
  positions[26] = 0.5f;
  positions[6] = 1.0f;
  // Compares the whole file, including the name field, which takes the file's name without its
  // extension.
  EXPECT_EQ(readBytes(path("half mix.fxp")), programFile(0x546e5176, 10000, "half mix", positions));
}

TEST_F(ParametersTest, PresetRoundTripsAndForeignPresetsAreRefused) {
  const std::vector<std::string> settings = {
      "--key", "Eb",      "--scale", "lydian", "-s", "Pitch shift=-3.5", "-s", "LFO shape=square",
      "-s",    "Mix=0.37"};
  std::vector<std::string> save = {"params", "--save-preset", path("p.fxp")};
  save.insert(save.end(), settings.begin(), settings.end());
  const RunResult saved = runCommand(save);
  ASSERT_EQ(saved.status, 0) << saved.err;
  const RunResult loaded = runCommand({"params", "--preset", path("p.fxp")});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  // Compares the shown texts, so the values have to agree to the digits displayed.
  EXPECT_EQ(displays(loaded.out), displays(saved.out));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* mentions;
  };
  std::vector<float> shortList = defaultPositions();
  // programFile derives its size and count from the list, so this file is consistent in itself and
  // differs from a good one just in having 26 parameters.
  shortList.pop_back();
  std::vector<uint8_t> truncated = programFile(0x546e5176, 10000, "x", defaultPositions());
  // Cuts off the last position while the header still announces 27.
  truncated.resize(truncated.size() - 4);
  // The preset of the other plug-in has the expected 27 positions, so its count can't be what gets
  // it refused.
  const Case cases[] = {
      {"other plug-in", programFile(0x44334551, 1, "eq", defaultPositions()), "'D3EQ' with 27"},
      {"parameter count", programFile(0x546e5176, 10000, "x", shortList), "with 26 parameters"},
      {"truncated", truncated, "truncated"},
      {"not a preset", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a usable preset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("bad.fxp"), c.bytes);
    const RunResult run = runCommand({"params", "--preset", path("bad.fxp")});
    // An unusable preset file counts as a failure while running, unlike the mistyped names and
    // values above, which give status 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
  }
}

TEST_F(ParametersTest, ShippedPresetsLoadWithTheirSettings) {
  struct Case {
    const char* file;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"hard-tune-c-major.fxp",
       {{"C", "snap"},
        {"Db", "out"},
        {"B", "snap"},
        {"Correction strength", "1.00"},
        {"Correction smoothness", "0"}}},
      {"gentle-natural.fxp",
       {{"Db", "snap"}, {"Correction strength", "0.50"}, {"Correction smoothness", "0.60"}}},
      {"formant-shift-down.fxp", {{"Formant warp", "-0.50"}, {"Formant correction", "on"}}},
      {"octave-down-double.fxp", {{"Pitch shift", "-12.00"}, {"Mix", "0.50"}, {"A", "in"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto shown = paramsAfter({"--preset", std::string(SHIPPED_PRESETS_DIR) + "/" + c.file});
    // Parameters not listed for a preset are left unchecked. A listed name absent from the output
    // makes at() throw, which also fails the test.
    for (const auto& [name, display] : c.expected) EXPECT_EQ(shown.at(name), display) << name;
  }
}

TEST_F(ParametersTest, EverySubcommandHasHelpAndTheVersionIsShown) {
  for (const char* command : {"process", "analyze", "params", "demo"}) {
    const RunResult run = runCommand({command, "--help"});
    EXPECT_EQ(run.status, 0);
    // Help goes to standard output and must begin with the usage line of the subcommand asked
    // about, not the general one.
    EXPECT_EQ(run.out.rfind(std::string("Usage: tonequiver ") + command, 0), 0u) << run.out;
  }
  const RunResult general = runCommand({"-h"});
  EXPECT_EQ(general.status, 0);
  EXPECT_NE(general.out.find("Commands:"), std::string::npos);
  const RunResult version = runCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tonequiver ", 0), 0u);
}

}  // namespace
}  // namespace cli_test
