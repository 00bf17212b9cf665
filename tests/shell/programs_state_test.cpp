// The single program and the stored-state chunk as hosts use them.
#include <bit>
#include <cstring>

#include "loaded_plugin.h"

namespace shelltest {
namespace {

using Programs = OpenedPlugin;

// Exercises the one program and the chunk that carries the parameter values between host and
// plug-in. A chunk is an eight-byte header followed by 27 doubles in parameter order, least
// significant byte first, 224 bytes in total. Helpers build such bytes and pass them in with their
// exact length; the tests then read displays or a new chunk to see what was taken over. Loading
// also accepts chunks without the header and ones that end early, and its answer is 1 when the
// full set of values was present.
std::string indexedName(vsthost::Plugin& plugin, int32_t index, intptr_t& answer) {
  // Zeroed so that a request which writes nothing reads back as an empty name.
  char text[256] = {};
  answer = plugin.dispatch(vst2::effGetProgramNameIndexed, index, 0, text);
  return text;
}

TEST_F(Programs, OneProgramNamedDash) {
  EXPECT_EQ(plugin->program(), 0);
  EXPECT_EQ(plugin->programName(), "-");
  intptr_t answer = 0;
  EXPECT_EQ(indexedName(*plugin, 0, answer), "-");
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(indexedName(*plugin, 1, answer), "");
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(indexedName(*plugin, -1, answer), "");
  EXPECT_EQ(answer, 0);
}

TEST_F(Programs, RenamingKeepsTheNameUnlessEmpty) {
  plugin->setProgramName("Lead vocal");
  EXPECT_EQ(plugin->programName(), "Lead vocal");
  plugin->setProgramName("");
  EXPECT_EQ(plugin->programName(), "Lead vocal");
}

TEST_F(Programs, SelectingProgramZeroKeepsTheCurrentValues) {
  plugin->setParameter(0, 1.0f);
  plugin->setParameter(21, 0.0f);
  // The current values are stored into the program before it is loaded, so the edits survive;
  // loading alone would bring back 440 and the triangle.
  plugin->setProgram(0);
  EXPECT_EQ(plugin->paramDisplay(0), "450.0");
  EXPECT_EQ(plugin->paramDisplay(21), "square");
  // A number without a program changes neither the selection nor the values.
  plugin->setProgram(3);
  EXPECT_EQ(plugin->program(), 0);
  EXPECT_EQ(plugin->paramDisplay(0), "450.0");
}

std::vector<uint8_t> littleEndian(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  std::vector<uint8_t> bytes;
  // Shifting gives the same order on any machine: 1.0 has the bits 0x3FF0000000000000 and becomes
  // six zero bytes, then F0 and 3F.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return bytes;
}

std::vector<uint8_t> header() {
  return {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
}

TEST_F(Programs, ChunkHoldsHeaderAndEveryValue) {
  plugin->setParameter(26, 0.123456f);
  // The chunk holds the float position widened to double, which differs from the double literal
  // 0.123456; the comparison is byte for byte.
  const double mixValue = static_cast<double>(0.123456f);
  const double defaults[27] = {440, 0, 0, 1, 1, 1, 1,    1, 1, 1, 1, 1, 1,       1,
                               1,   0, 0, 0, 0, 0, 0.05, 1, 0, 0, 1, 0, mixValue};
  std::vector<uint8_t> expected = header();
  for (double v : defaults) {
    const auto bytes = littleEndian(v);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(plugin->chunk(false), expected);
  EXPECT_EQ(plugin->chunk(true), expected);
}

// Hands the plug-in exactly `bytes.size()` bytes on the heap, so that any
// read past them is a fault the address sanitizer reports.
intptr_t setChunkExactly(vsthost::Plugin& plugin, const std::vector<uint8_t>& bytes) {
  // Empty input still gets one byte of storage, while the size passed on stays 0. The copy is
  // skipped then because data() of an empty vector may be null, which memcpy does not allow.
  auto copy = std::make_unique<uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return plugin.dispatch(vst2::effSetChunk, 0, static_cast<intptr_t>(bytes.size()), copy.get());
}

TEST_F(Programs, ChunkRoundTripsWithAndWithoutHeader) {
  plugin->setParameter(0, 1.0f);
  plugin->setParameter(3, 1.0f);
  plugin->setParameter(17, 0.25f);
  const std::vector<uint8_t> saved = plugin->chunk(false);
  const std::vector<uint8_t> headerless(saved.begin() + 8, saved.end());

  for (const auto* bytes : {&saved, &headerless}) {
    // A new plug-in starts from the defaults, so the values seen below can come only from the
    // chunk and not from the previous round.
    auto fresh = loadTonequiver();
    ASSERT_NE(fresh, nullptr);
    fresh->open();
    EXPECT_EQ(setChunkExactly(*fresh, *bytes), 1);
    EXPECT_EQ(fresh->paramDisplay(0), "450.0");
    EXPECT_EQ(fresh->paramDisplay(3), "snap");
    EXPECT_EQ(fresh->paramDisplay(17), "-6.00");
    // Saving writes the header again even when the chunk that was loaded had none.
    EXPECT_EQ(fresh->chunk(false), saved);
  }
}

TEST_F(Programs, ChunkValuesAreClampedToTheirRanges) {
  std::vector<uint8_t> bytes = header();
  // Even indices get a value far above their range and odd ones far below, so 18 ends at its
  // maximum of 3 and 1 at its minimum of -36.
  for (int i = 0; i < 27; ++i) {
    const auto v = littleEndian(i % 2 == 0 ? 1e9 : -1e9);
    bytes.insert(bytes.end(), v.begin(), v.end());
  }
  EXPECT_EQ(setChunkExactly(*plugin, bytes), 1);
  EXPECT_EQ(plugin->paramDisplay(0), "450.0");
  EXPECT_EQ(plugin->paramDisplay(1), "-36.00");
  EXPECT_EQ(plugin->paramDisplay(18), "3");
  EXPECT_EQ(plugin->paramDisplay(26), "1.00");
}

// Displays of every parameter at its maximum, its minimum, and at 0 clamped
// to its range.
struct Displays {
  std::string atMax[27], atMin[27], atZero[27];
  Displays() {
    // Columns are index, maximum, minimum and zero after clamping. Zero lies below the ranges of
    // parameters 0 and 20, so their last two columns agree. Stepped parameters other than the
    // notes are listed here as well.
    const char* continuous[][4] = {
        {"0", "450.0", "430.0", "430.0"},
        {"1", "36.00", "-36.00", "0"},
        {"2", "1.00", "0", "0"},
        {"15", "1.00", "0", "0"},
        {"16", "1.00", "0", "0"},
        {"17", "12.00", "-12.00", "0"},
        {"18", "3", "-3", "0"},
        {"19", "1.00", "0", "0"},
        {"20", "10.0000", "0.0100", "0.0100"},
        {"21", "sine", "square", "square"},
        {"22", "1.00", "-1.00", "0"},
        {"23", "on", "off", "off"},
        {"24", "on", "off", "off"},
        {"25", "1.00", "-1.00", "0"},
        {"26", "1.00", "0", "0"},
    };
    for (const auto& row : continuous) {
      const int p = std::stoi(row[0]);
      atMax[p] = row[1];
      atMin[p] = row[2];
      atZero[p] = row[3];
    }
    for (int p = 3; p <= 14; ++p) {
      atMax[p] = "snap";
      atMin[p] = "out";
      atZero[p] = "out";
    }
  }
};

TEST_F(Programs, ShortAndRaggedChunksReadOnlyWhatIsGiven) {
  const Displays displays;
  for (int32_t p = 0; p < 27; ++p) plugin->setParameter(p, 1.0f);
  const std::vector<uint8_t> atMax = plugin->chunk(false);
  std::vector<uint8_t> belowMin = header();
  for (int i = 0; i < 27; ++i) {
    const auto v = littleEndian(-1e9);
    belowMin.insert(belowMin.end(), v.begin(), v.end());
  }

  const struct {
    const char* what;
    std::size_t size;
    int32_t valuesGiven;
  } cases[] = {
      {"empty", 0, 0},
      {"half a header", 4, 0},  // too short for a header, and no whole value
      {"header only", 8, 0},
      {"header and part of a value", 13, 0},
      {"three values and part of one", 8 + 3 * 8 + 5, 3},
      {"all but the last byte", 8 + 27 * 8 - 1, 26},
      {"complete", 8 + 27 * 8, 27},
  };
  for (const auto& c : cases) {
    // Puts the parameters back to their maximum, since the previous case changed some of them and
    // untouched ones must be recognisable.
    ASSERT_EQ(setChunkExactly(*plugin, atMax), 1);
    const std::vector<uint8_t> given(belowMin.begin(),
                                     belowMin.begin() + static_cast<std::ptrdiff_t>(c.size));
    EXPECT_EQ(setChunkExactly(*plugin, given), c.valuesGiven == 27 ? 1 : 0) << c.what;
    // Given values are clamped, the first missing one becomes 0 clamped,
    // later ones keep their values.
    for (int32_t p = 0; p < 27; ++p) {
      // With three values and five spare bytes, parameters 0 to 2 show their minimum, 3 shows
      // "out" and 4 onwards stay at maximum. With no whole value, parameter 0 already drops to
      // "430.0". In the complete case the middle branch is not reached.
      const std::string& expected = p < c.valuesGiven    ? displays.atMin[p]
                                    : p == c.valuesGiven ? displays.atZero[p]
                                                         : displays.atMax[p];
      EXPECT_EQ(plugin->paramDisplay(p), expected) << c.what << ", parameter " << p;
    }
  }
}

TEST_F(Programs, ChunkWithoutDataPointerIsIgnored) {
  plugin->setParameter(0, 1.0f);
  // 224 is the size of a complete chunk, so it is the null pointer and not the length that makes
  // the answer 0.
  EXPECT_EQ(plugin->dispatch(vst2::effSetChunk, 0, 224, nullptr), 0);
  EXPECT_EQ(plugin->dispatch(vst2::effGetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(plugin->paramDisplay(0), "450.0");
}

}  // namespace
}  // namespace shelltest
