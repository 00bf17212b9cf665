// Files kept as they were: signals the user had ignored stay ignored, a
// file-size limit leaves nothing half-written, a replaced output keeps its
// permissions and owner, a symbolic link keeps pointing at the new output,
// and an automation file's byte-order mark or separators hide none of its
// events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "command_fixture.h"

namespace cli_test {
namespace {

class KeptFilesTest : public CommandTest {
 protected:
  // Waits until the command has begun writing `output` (its temporary file is
  // there); false when it never does.
  bool waitUntilWriting(const std::string& output) {
    const std::string partialPrefix = "." + output + ".partial-";
    for (int wait = 0; wait < 20000; ++wait) {
      for (const std::string& name : folderContents()) {
        if (name.rfind(partialPrefix, 0) == 0) return true;
      }
      usleep(1000);
    }
    return false;
  }

  mode_t modeOf(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(stat(path(name).c_str(), &info), 0) << name;
    return info.st_mode & 07777;
  }
};

// As under nohup (hangup) or in a script's background job (interrupt, quit):
// the signal the user had ignored does not stop the run.
TEST_F(KeptFilesTest, SignalsTheUserIgnoredDoNotStopTheRun) {
  writeAudio(path("in.wav"), sine(44100, 1, 20 * 44100, 440.0, 0.3));
  for (const int signalNumber : {SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const int command =
        startCommand({"process", path("in.wav"), path("out.wav"), "-q"},
                     {.ignoredSignals = {signalNumber}, .fileSizeLimit = 0, .errorPath = {}});
    ASSERT_GT(command, 0);
    ASSERT_TRUE(waitUntilWriting("out.wav"));
    kill(command, signalNumber);
    const Ending ending = waitForCommand(command);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(readAudio(path("out.wav")).frames(), 20 * 44100);
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "out.wav"}));
    std::filesystem::remove(path("out.wav"));
  }
}

// Under `ulimit -f` the limit's signal would end the command at the write
// that crosses it, before it could remove its temporary file.
TEST_F(KeptFilesTest, FileSizeLimitIsAFailedWriteThatLeavesNothing) {
  writeAudio(path("in.wav"), sine(44100, 1, 44100, 440.0, 0.3));
  const int command =
      startCommand({"process", path("in.wav"), path("out.wav")},
                   {.ignoredSignals = {}, .fileSizeLimit = 60000, .errorPath = path("err.txt")});
  const Ending ending = waitForCommand(command);
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.status, 1);
  const std::string err = testutil::readFile(path("err.txt"));
  EXPECT_NE(err.find("cannot write " + path("out.wav") + ": File too large"), std::string::npos)
      << err;
  EXPECT_EQ(folderContents(), (std::vector<std::string>{"err.txt", "in.wav"}));
}

TEST_F(KeptFilesTest, ReplacedOutputsKeepTheirPermissions) {
  writeAudio(path("in.wav"), sine(44100, 1, 4410, 440.0, 0.3));
  struct Case {
    const char* output;
    std::vector<std::string> arguments;
  };
  const Case outputs[] = {
      {"out.wav", {"process", path("in.wav"), path("out.wav"), "-q"}},
      {"saved.fxp", {"params", "-q", "--save-preset", path("saved.fxp")}},
  };
  for (const Case& c : outputs) {
    for (const mode_t mode : {0640, 0600, 0604, 0444}) {
      SCOPED_TRACE(std::string(c.output) + " " + std::to_string(mode));
      writeBytes(path(c.output), {'o', 'l', 'd'});
      ASSERT_EQ(chmod(path(c.output).c_str(), mode), 0);
      const RunResult run = runCommand(c.arguments);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(readBytes(path(c.output)), (std::vector<uint8_t>{'o', 'l', 'd'}));
      EXPECT_EQ(modeOf(c.output), mode);
    }
  }
}

TEST_F(KeptFilesTest, ReplacedOutputKeepsItsOwnerWherePermitted) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  writeAudio(path("in.wav"), sine(44100, 1, 4410, 440.0, 0.3));
  writeBytes(path("out.wav"), {'o', 'l', 'd'});
  ASSERT_EQ(chown(path("out.wav").c_str(), 4321, 8765), 0);
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("out.wav"), "-q"}).status, 0);
  struct stat info {};
  ASSERT_EQ(stat(path("out.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
}

// The output is written to the file the link names, beside that file; the
// link itself stays.
TEST_F(KeptFilesTest, OutputThatIsASymbolicLinkIsWrittenThroughToItsTarget) {
  writeAudio(path("in.wav"), sine(44100, 1, 4410, 440.0, 0.3));
  std::filesystem::create_directory(path("takes"));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    bool targetExists;
  };
  const Case cases[] = {
      {"relative", {{"out.wav", "takes/final.wav"}}, true},
      {"absolute", {{"out.wav", path("takes/final.wav")}}, true},
      {"a chain", {{"out.wav", "link.wav"}, {"link.wav", "takes/final.wav"}}, true},
      {"dangling", {{"out.wav", "takes/final.wav"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("takes/final.wav"));
    if (c.targetExists) {
      writeBytes(path("takes/final.wav"), {'o', 'l', 'd'});
      ASSERT_EQ(chmod(path("takes/final.wav").c_str(), 0640), 0);
    }
    for (const auto& [name, target] : c.links) {
      std::filesystem::create_symlink(target, path(name));
    }
    const RunResult run = runCommand({"process", path("in.wav"), path("out.wav"), "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("out.wav")));
    EXPECT_EQ(readAudio(path("takes/final.wav")).frames(), 4410);
    if (c.targetExists) {
      EXPECT_EQ(modeOf("takes/final.wav"), 0640u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("takes")),
                            std::filesystem::directory_iterator()),
              1);
    for (const auto& link : c.links) std::filesystem::remove(path(link.first));
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", "takes"}));
  }
}

// Editors on some systems begin a UTF-8 file with a byte-order mark; the
// first event after it is an event, not a header.
TEST_F(KeptFilesTest, ByteOrderMarkHidesNoAutomationEvent) {
  writeAudio(path("in.wav"), sine(44100, 1, 22050, 440.0, 0.3));
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("set.wav"), "-q", "-s", "Pitch shift=-12"})
                .status,
            0);
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("plain.wav"), "-q"}).status, 0);
  const std::vector<float> shifted = readAudio(path("set.wav")).samples;
  ASSERT_NE(shifted, readAudio(path("plain.wav")).samples);
  const std::string event = "0,Pitch shift,-12\n";
  const std::string files[] = {"\xef\xbb\xbf" + event,
                               "\xef\xbb\xbfseconds,parameter,value\r\n" + event};
  for (const std::string& text : files) {
    SCOPED_TRACE(text);
    writeBytes(path("shift.csv"), std::vector<uint8_t>(text.begin(), text.end()));
    const RunResult run =
        runCommand({"process", path("in.wav"), path("auto.wav"), "-q", "-a", path("shift.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readAudio(path("auto.wav")).samples, shifted);
  }
}

// Spreadsheets save with semicolons or tabs as well as commas: each is read
// as the file's first line shows it; a file whose lines cannot all be read
// that way, or that holds no change at all, is refused rather than skipped.
TEST_F(KeptFilesTest, AutomationSeparatorsAreReadOrRefused) {
  writeAudio(path("in.wav"), sine(44100, 1, 22050, 440.0, 0.3));
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("set.wav"), "-q", "-s", "Pitch shift=-12"})
                .status,
            0);
  const std::vector<float> shifted = readAudio(path("set.wav")).samples;
  const struct {
    std::string text;
    const char* refusal;  // nullptr: read, and the output is shifted
  } cases[] = {
      {"0;Pitch shift;-12\n", nullptr},
      {"seconds;parameter;value\r\n0;Pitch shift;-12\r\n", nullptr},
      {"seconds\tparameter\tvalue\n0\tPitch shift\t-12\n", nullptr},
      {"# shift down\n0\t Pitch shift \t-12\n", nullptr},
      {"0;Pitch shift;-12\n0,Mix,1\n",
       "shift.csv:2: expected: seconds, parameter name, value, separated by semicolons"},
      {"seconds,parameter,value\n", "shift.csv: no parameter changes"},
      {"# nothing yet\n\n", "shift.csv: no parameter changes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeBytes(path("shift.csv"), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    const RunResult run =
        runCommand({"process", path("in.wav"), path("auto.wav"), "-q", "-a", path("shift.csv")});
    if (c.refusal == nullptr) {
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(readAudio(path("auto.wav")).samples, shifted);
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace cli_test
