// The editor's behaviour without a window: what a click sends to the host,
// what the chooser sets, how it follows the host and reads the measurements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_layout.h"
#include "editor_session.h"
#include "measurement_ring.h"

namespace tonequiver::editor {
namespace {

// Keeps positions as a host does and writes down every call.
class RecordingHost final : public EditorHost {
 public:
  RecordingHost() {
    for (int32_t index = 0; index < kParamCount; ++index) {
      positions[static_cast<std::size_t>(index)] =
          describedParameter(kParamDescriptions[static_cast<std::size_t>(index)]).position();
    }
  }
  float parameterPosition(int32_t index) override {
    return positions[static_cast<std::size_t>(index)];
  }
  void beginEdit(int32_t index) override { calls.push_back("begin " + std::to_string(index)); }
  void editParameter(int32_t index, float position) override {
    positions[static_cast<std::size_t>(index)] = position;
    calls.push_back("edit " + std::to_string(index) + " " + std::to_string(position));
  }
  void endEdit(int32_t index) override { calls.push_back("end " + std::to_string(index)); }
  const MeasurementRing& measurements() override { return ring; }

  std::array<float, kParamCount> positions{};
  std::vector<std::string> calls;
  MeasurementRing ring;
};

void clickOn(EditorSession& session, const Rect& r) {
  session.press(r.centreX(), r.centreY());
  session.release();
}

TEST(EditorSession, AKeyClickStepsTheNoteThroughOneWholeGesture) {
  RecordingHost host;
  EditorSession session(host);
  session.update();
  const int c = 3;
  const int32_t index = kParamNoteA + c;
  // "in" (the default), then "snap", "out", "in" again.
  const struct {
    const char* state;
    float position;
  } steps[] = {{"snap", 1.0f}, {"out", 0.0f}, {"in", 0.5f}};
  for (const auto& step : steps) {
    host.calls.clear();
    clickOn(session, keyRect(c));
    const std::string param = std::to_string(index);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"begin " + param,
                                        "edit " + param + " " + std::to_string(step.position),
                                        "end " + param}))
        << step.state;
    EXPECT_EQ(kNoteStateTexts[static_cast<std::size_t>(session.model().noteState(c))],
              std::string(step.state));
  }
  // A black key over the white keys' gap is hit, not its white neighbour.
  host.calls.clear();
  clickOn(session, keyRect(4));  // Db
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[0], "begin " + std::to_string(kParamNoteA + 4));
}

TEST(EditorSession, TheChooserSetsTheTwelveNotesAsTheCommandsScales) {
  RecordingHost host;
  EditorSession session(host);
  session.update();
  // From C major (the chooser's start), one key step up: Db major.
  clickOn(session, chooserButton(false, true));
  const std::string dbMajor[12] = {"out",  "snap", "out",  "snap", "snap", "out",
                                   "snap", "out",  "snap", "snap", "out",  "snap"};
  for (int note = 0; note < 12; ++note) {
    EXPECT_EQ(kNoteStateTexts[static_cast<std::size_t>(session.model().noteState(note))],
              dbMajor[note])
        << kPitchClassNames[static_cast<std::size_t>(note)];
    EXPECT_EQ(host.positions[static_cast<std::size_t>(kParamNoteA + note)],
              dbMajor[note] == "snap" ? 1.0f : 0.0f);
  }
  EXPECT_TRUE(session.model().notesMatchChoice());
  EXPECT_NE(session.model().summary().find("key=Db scale=major "), std::string::npos);
  // One scale step on: the command's next scale, the notes follow.
  clickOn(session, chooserButton(true, true));
  EXPECT_EQ(session.model().scaleName(), "minor");
  EXPECT_TRUE(session.model().notesMatchChoice());
  // A note set by hand no longer matches the chosen scale.
  clickOn(session, keyRect(0));
  EXPECT_FALSE(session.model().notesMatchChoice());
}

TEST(EditorSession, ASliderDragIsOneGestureAndABooleanClickToggles) {
  RecordingHost host;
  EditorSession session(host);
  session.update();
  const Rect bar = sliderRect(0);  // Correction strength
  session.press(bar.x + bar.width * 0.25, bar.centreY());
  session.drag(bar.x + bar.width * 0.75, bar.centreY());
  session.drag(bar.x + bar.width * 2.0, bar.centreY());  // past the end: stays at 1
  session.release();
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"begin 15", "edit 15 0.250000", "edit 15 0.750000",
                                      "edit 15 1.000000", "end 15"}));
  EXPECT_EQ(session.model().valueText(kParamStrength), "1.00");

  host.calls.clear();
  clickOn(session, controlRect(2));  // Formant correction, on by default
  EXPECT_EQ(host.calls, (std::vector<std::string>{"begin 24", "edit 24 0.000000", "end 24"}));
  EXPECT_EQ(session.model().valueText(kParamFormantCorrection), "off");
}

TEST(EditorSession, FollowsTheHostAndShowsValuesWithUnits) {
  RecordingHost host;
  EditorSession session(host);
  EXPECT_FALSE(session.update());  // the defaults, as the editor starts with them
  host.positions[kParamRefA] = 1.0f;
  host.positions[kParamMix] = 0.5f;
  EXPECT_TRUE(session.update());
  EXPECT_EQ(session.model().valueText(kParamRefA), "450.0 Hz");
  EXPECT_NE(session.model().summary().find("Mix=0.50"), std::string::npos);
  // A position a stepped parameter rounds is taken once, not at every idle.
  host.positions[kParamNoteA] = 0.3f;
  EXPECT_TRUE(session.update());
  EXPECT_FALSE(session.update());
  EXPECT_EQ(session.model().noteState(0), 1);
}

TEST(MeasurementRing, HandsOverEachBlockAndNoticesWhenLapped) {
  MeasurementRing ring;
  const Measurement cases[] = {
      {0.389f, 0.0f, true, 512}, {-24.5f, -24.49f, false, 64}, {11.999f, 12.0f, true, 40000}};
  for (const Measurement& m : cases) ring.publish(m);
  ASSERT_EQ(ring.written(), 3u);
  for (uint64_t i = 0; i < 3; ++i) {
    Measurement got;
    ASSERT_TRUE(ring.read(i, got));
    EXPECT_EQ(got.detectedPitch, cases[i].detectedPitch);  // exact
    EXPECT_NEAR(got.targetPitch, cases[i].targetPitch, 0.005f);
    EXPECT_EQ(got.voiced, cases[i].voiced);
    EXPECT_EQ(got.frames, std::min(cases[i].frames, MeasurementRing::kMaxFrames));
  }
  for (uint32_t i = 0; i < MeasurementRing::kCapacity; ++i) ring.publish(cases[0]);
  Measurement got;
  EXPECT_FALSE(ring.read(0, got));
  EXPECT_TRUE(ring.read(ring.written() - 1, got));
}

TEST(EditorModel, ReadsTheLatestVoicedPitchAsANoteAndCents) {
  RecordingHost host;
  EditorSession session(host);
  // 450 Hz against A 440: 0.389 semitones above A4.
  host.ring.publish({0.3894f, 0.0f, true, 512});
  session.update();
  EXPECT_NE(session.model().summary().find("note=A4 cents=39 target=A4 voiced=1"),
            std::string::npos)
      << session.model().summary();
  host.ring.publish({-13.2f, -13.0f, true, 512});  // Ab3 -20
  session.update();
  EXPECT_NE(session.model().summary().find("note=Ab3 cents=-20 target=Ab3"), std::string::npos)
      << session.model().summary();
  host.ring.publish({0.0f, 0.0f, false, 512});
  session.update();
  EXPECT_NE(session.model().summary().find("note=- voiced=0"), std::string::npos);
}

}  // namespace
}  // namespace tonequiver::editor
