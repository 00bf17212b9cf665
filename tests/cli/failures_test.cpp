// Clear failures: one line on standard error, exit status 2 for usage and 1
// for failures while running, and never an output file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "command_fixture.h"

namespace cli_test {
namespace {

class FailuresTest : public CommandTest {};

TEST_F(FailuresTest, BadInputsGiveTheirMessageAndStatusAndLeaveNoOutput) {
  writeAudio(path("in.wav"), sine(44100, 1, 4000, 440.0, 0.3));
  // Kept to prove that no case alters the input, which matters most where in.wav is itself named
  // as an output.
  const std::vector<uint8_t> input = readBytes(path("in.wav"));
  writeBytes(path("text.wav"), {'h', 'e', 'l', 'l', 'o', '\n'});
  writeBytes(path("fake.so"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'});
  writeAudio(path("nine.wav"), sine(44100, 9, 100, 440.0, 0.3));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* mentions;
  };
  // Status 2 marks what is wrong with the request itself, such as options, settings, clashing
  // paths or an unreadable automation table. Status 1 marks files, folders or plug-ins that turn
  // out unusable. Each case also names a fragment the message has to contain, so that a failure
  // for some other reason doesn't pass.
  const Case cases[] = {
      {"missing input",
       {"process", path("none.wav"), path("out.wav")},
       1,
       "none.wav: No such file or directory"},
      {"not audio", {"process", path("text.wav"), path("out.wav")}, 1, "text.wav"},
      {"nine channels", {"process", path("nine.wav"), path("out.wav")}, 1, "1 to 8 channels"},
      {"unknown output type", {"process", path("in.wav"), path("out.xyz")}, 2, ".flac"},
      {"float FLAC", {"process", path("in.wav"), path("out.flac"), "--float"}, 2, "float"},
      {"plug-in missing",
       {"process", path("in.wav"), path("out.wav"), "-p", path("no.so")},
       1,
       "cannot load plug-in: "},
      {"plug-in not a library",
       {"process", path("in.wav"), path("out.wav"), "-p", path("fake.so")},
       1,
       "cannot load plug-in: "},
      {"output folder missing", {"process", path("in.wav"), path("no/out.wav")}, 1, "no/out.wav"},
      {"unknown option", {"process", path("in.wav"), path("out.wav"), "--loud"}, 2, "--loud"},
      {"bad block", {"process", path("in.wav"), path("out.wav"), "-b", "0"}, 2, "block size"},
      {"one file", {"process", path("in.wav")}, 2, "input and an output"},
      {"unknown command", {"proces", path("in.wav")}, 2, "unknown command"},
      {"bad automation",
       {"process", path("in.wav"), path("out.wav"), "-a", path("in.wav")},
       2,
       "in.wav:"},
      {"output is the input", {"process", path("in.wav"), path("in.wav")}, 2, "input file"},
      {"output is the input by another name",
       {"process", path("in.wav"), path("./in.wav")},
       2,
       "input file"},
      {"table over the input", {"analyze", path("in.wav"), "--csv", path("in.wav")}, 2, "input"},
      {"stages over the input",
       {"analyze", path("in.wav"), "--stages", path("in.wav")},
       2,
       "input file"},
      {"two inputs of one name",
       {"process", "-o", path("out"), path("in.wav"), path("./in.wav")},
       2,
       "would both be written as"},
      {"batch with a bad setting",
       {"process", "-o", path("out"), path("in.wav"), "-s", "Loudness=1"},
       2,
       "unknown parameter \"Loudness\""},
      {"plot over the output",
       {"process", path("in.wav"), path("out.wav"), "--plot", path("out.wav")},
       2,
       "two outputs"},
  };
  // The cases share one folder and the same inputs, so each relies on the one before having left
  // everything as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = runCommand(c.arguments);
    EXPECT_EQ(run.status, c.status);
    // Searching backwards from position 0 can match only at the start, so nothing may be printed
    // ahead of the command's name.
    EXPECT_EQ(run.err.rfind("tonequiver: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    // The exact listing rules out an output, a temporary file and also the folder "out" that the
    // batch cases name: a rejected batch must not have created it.
    EXPECT_EQ(folderContents(),
              (std::vector<std::string>{"fake.so", "in.wav", "nine.wav", "text.wav"}));
    EXPECT_EQ(readBytes(path("in.wav")), input);
  }
}

// A write that fails part-way (here a file-size limit, as a full disk would)
// is reported and leaves neither the output nor its temporary file.
TEST_F(FailuresTest, FailedWriteIsReportedAndLeavesNothingBehind) {
  writeAudio(path("in.wav"), sine(44100, 1, 44100, 440.0, 0.3));
  // The input holds 44,100 float samples, 176,400 bytes of data. An output of the same length
  // passes 60,000 bytes even at two bytes a sample, so the write is bound to fail part-way.
  const long limit = 60000;  // the input itself is larger; it is only read
  const RunResult run = runCommand(
      {"process", path("in.wav"), path("out.wav"), "-s", "Formant correction=off"}, limit);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write " + path("out.wav")), std::string::npos) << run.err;
  EXPECT_EQ(folderContents(), std::vector<std::string>{"in.wav"});
}

// An interrupted run removes the output it was writing: the user finds no
// file under the output's name, and no temporary file beside it.
TEST_F(FailuresTest, AnInterruptedWriteLeavesNoFile) {
  // Long enough that the command is still writing when it is interrupted.
  writeAudio(path("in.wav"), sine(44100, 1, 60 * 44100, 440.0, 0.3));
  // The name under which the command writes until the output is complete. Its appearance in the
  // folder is the sign that writing has begun.
  const std::string partialPrefix = ".out.wav.partial-";
  // Each of these ends a process by default, so each is a way for a run to be cut short.
  for (const int signalNumber :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    // The empty braces select the overload with a ShellStart: no ignored signals, no size limit,
    // output discarded, and no core dump from SIGQUIT.
    const int command = startCommand({"process", path("in.wav"), path("out.wav"), "-q"}, {});
    ASSERT_GT(command, 0);
    bool writing = false;
    // Polls about once a millisecond, for at least 20 seconds in all, so a slow machine has time
    // to start while a command that never writes can't hang the test.
    for (int wait = 0; wait < 20000 && !writing; ++wait) {
      for (const std::string& name : folderContents()) {
        writing = writing || name.rfind(partialPrefix, 0) == 0;
      }
      if (!writing) usleep(1000);
    }
    // Sent even when no partial file appeared, so that the child is ended and reaped before the
    // assertion below can leave the test.
    kill(command, signalNumber);
    // The command has to die of the signal itself. Cleaning up and then exiting with a status
    // would leave signal at 0 and hide the interruption from a calling shell.
    EXPECT_EQ(waitForCommand(command).signal, signalNumber);
    ASSERT_TRUE(writing) << "the command never began its output";
    // The next round depends on this too: a leftover partial file would make it believe at once
    // that its own command was writing.
    EXPECT_EQ(folderContents(), std::vector<std::string>{"in.wav"});
  }
}

// Runs twice over an existing file. The first run hits the size limit part-way and must leave the
// three old bytes untouched; the second has no limit and must replace them with all 44,100 frames.
TEST_F(FailuresTest, AnOutputIsReplacedOnlyWhenComplete) {
  writeAudio(path("in.wav"), sine(44100, 1, 44100, 440.0, 0.3));
  writeBytes(path("out.wav"), {'o', 'l', 'd'});
  const RunResult run = runCommand(
      {"process", path("in.wav"), path("out.wav"), "-s", "Formant correction=off"}, 60000);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readBytes(path("out.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  ASSERT_EQ(runCommand({"process", path("in.wav"), path("out.wav"), "-q"}).status, 0);
  EXPECT_EQ(readAudio(path("out.wav")).frames(), 44100);
  struct stat info {};
  ASSERT_EQ(stat(path("out.wav").c_str(), &info), 0);
  // A file made by mkstemp is readable by its owner only, and renaming it into place would keep
  // that mode. The check expects a umask that leaves group reading on.
  EXPECT_NE(info.st_mode & S_IRGRP, 0u);  // the permissions of a normally created file
}

}  // namespace
}  // namespace cli_test
