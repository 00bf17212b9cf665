// The --help texts of the command and its subcommands.
#include "options.h"

namespace tonequiver::cli {
namespace {

// Returned for Command::none without kSettings or kCommon, so it lists -h, -V and -q itself; a
// change to those options has to be made both here and in kCommon. The text starts right after the
// opening parenthesis, so no blank line comes first, and every space and line break up to the
// closing one is kept as it stands, including the last newline. Descriptions start at column 20,
// just past the longest command form that shares a line with its description.
constexpr const char* kGeneral = R"(Usage: tonequiver COMMAND [OPTION]... [FILE]...
Automatic pitch correction of a monophonic voice, through the Tonequiver
VST 2.4 plug-in.

Commands:
  process IN OUT   correct the pitch of an audio file (any VST 2.4 effect with
                   --plugin)
  process -o OUTDIR IN...
                   correct several files into a folder
  analyze IN       report the detected and target pitch per analysis hop
  params           list the plug-in's parameters
  demo [DIR]       synthesise a sung phrase, correct it to C major and plot it

Options for every command:
  -h, --help       show help (tonequiver COMMAND --help for a command)
  -V, --version    show the version
  -q, --quiet      no opening line, progress bar, summary line or table

Exit status: 0 on success, 1 when something fails while running, 2 for a
usage error.
)";

// Shared by process, analyze and params, which is why it spells out where their starting values
// differ. The line break right after the opening parenthesis becomes the blank line that separates
// this section from the options before it. The literal ends at the first closing parenthesis
// directly followed by a double quote; the examples have the two the other way round, and so stay
// inside. Descriptions start at column 27, and options without a short form are indented by six so
// that the long names line up.
constexpr const char* kSettings = R"(
Settings (applied in this order: the command's default, preset, key and
scale, then each --set). process and analyze hard-tune by default:
"Correction strength" 1, to the --key and --scale given, to every note
without them; --set "Correction strength=0" leaves the pitch as sung. The
first line on standard error says which strength is in effect and where it
came from. params starts from the plug-in's own defaults.
  -P, --preset FILE.fxp   load a VST 2 program file, or a shipped preset by
                          name (--preset hard-tune-c-major)
  -k, --key NOTE          the key for --scale: C, C#, Db, ... B
      --scale NAME        set the twelve note parameters: the scale's notes to
                          "snap", the others to "out" (default major); scales:
                          major, minor (natural-minor), harmonic-minor,
                          melodic-minor, major-pentatonic, minor-pentatonic,
                          blues, chromatic, ionian, dorian, phrygian, lydian,
                          mixolydian, aeolian, locrian
  -s, --set NAME=VALUE    set a parameter by the name the plug-in reports
                          (case-insensitive); VALUE is a real value in the
                          parameter's range ("Mix=0.5", "Pitch shift=-12") or
                          one of its display texts ("A=snap", "LFO
                          shape=triangle"); for other plug-ins than Tonequiver,
                          a position from 0 to 1 or a display text; repeatable
  -p, --plugin PATH       the plug-in to load (default: Tonequiver.so beside
                          this command, then in the install location, then
                          in ~/.vst)
)";

// Closes the help of all four commands and, like kSettings, opens with a line break for the blank
// line before it. An option listed here is promised for every command, so one that only some
// commands accept belongs in kSettings or in the command's own text.
constexpr const char* kCommon = R"(
General options:
  -q, --quiet             no opening line, progress bar, summary line or
                          table; errors and warnings still appear
  -h, --help              show this help
  -V, --version           show the version
)";

// Holds the full descriptions that kAnalyze points to with "see process --help": the automation
// format, the melody options and the report. Removing one of them here leaves that pointer leading
// nowhere. Defaults and limits such as 512 frames, 1200x600 pixels and 8 channels are plain text
// that no constant feeds, so they have to be edited by hand when the behaviour changes. An option
// whose name would run into the description column puts its description on the next line, as
// --output-folder does.
constexpr const char* kProcess = R"(Usage: tonequiver process IN OUT [OPTION]...
  or:  tonequiver process -o OUTDIR IN... [OPTION]...
Stream the audio file IN through the plug-in and write OUT. The plug-in runs
at the file's sample rate; each channel (up to 8) goes through its own
Tonequiver instance with the same settings. The type of OUT follows its
extension (.wav .flac .aiff .ogg .au .caf .w64 .rf64 ...) and its samples
those of IN (16-bit stays 16-bit, float stays float); integer samples are
clipped at full scale.

Options:
  -o, --output-folder OUTDIR
                          process every IN given into OUTDIR, under its own
                          name; one summary line a file, a failed file
                          reported without stopping the others
  -j, --jobs N            with -o, files processed at once (default: one per
                          core)
  -b, --block N           frames per processing block (default 512)
      --bits N            write N-bit integer samples: 8, 16, 24 or 32
  -f, --float             write 32-bit float samples (never clipped)
      --no-latency-compensation
                          keep the plug-in's delay: by default the first
                          samples the plug-in reports as latency are dropped
                          and the tail is flushed, so OUT lines up with IN
  -a, --automate FILE.csv change parameters over time; lines of
                          "seconds,parameter name,value" (or separated by
                          ";" or tabs), each applied at the block boundary
                          at or before its time
      --plot FILE.png     draw the detected and target pitch and the output's
                          pitch as measured by aubio (Tonequiver only; the
                          first channel)
      --plot-range START-END
                          draw only the seconds START to END ("60-90";
                          "120-" to the end)
      --plot-size WxH     the picture's size in pixels (default 1200x600)
      --report            measure the intonation of IN and of OUT with an
                          independent pitch tracker (aubio's yin) and print
                          voiced time, the shares of voiced frames within 10
                          and 25 cents of the nearest note of the scale set
                          (chromatic when none), the median and 90th-
                          percentile deviation and the count of held notes,
                          for each channel
      --report-notes      the same with the table of held notes
      --json FILE.json    write the same report, with the notes, as JSON
      --melody FILE.mid   follow the notes of a MIDI file, played to the
                          plug-in as note events at their own samples: while
                          a note sounds it is the target with full pull,
                          between notes the settings hold; of overlapping
                          notes the latest sounds. Notes beyond 36
                          semitones from A4 are an error
      --melody-track N    the track to follow, counted from 1 (default: the
                          first track with notes)
      --melody-channel C  only the notes on MIDI channel C (1 to 16)
      --melody-transpose SEMITONES
                          move the melody by whole semitones
      --save-preset FILE.fxp
                          save the settings as a VST 2 program file
)";

// The block default of 512 is repeated here and in kProcess, so the two texts have to change
// together. The --plot entry is written out rather than referred to process because the aubio
// curve here is the input's, where process draws the output's.
constexpr const char* kAnalyze = R"(Usage: tonequiver analyze IN [OPTION]...
Run the correction engine over IN with the given settings and report, for
every analysis hop: the time, the detected pitch in Hz and as a note with
cents, the confidence (how periodic the hop is, 0 to 1), whether the hop
is voiced, and the target pitch.
The plug-in is loaded for its parameter names and values; no audio is
written.

Options:
  -b, --block N           frames per block for automation (default 512)
  -a, --automate FILE.csv parameter changes over time (see process --help)
      --melody FILE.mid   the target from a MIDI file's notes, with
                          --melody-track, --melody-channel and
                          --melody-transpose (see process --help)
      --plot FILE.png     draw the detected and target pitch on a piano roll,
                          with the input's pitch as measured by aubio
      --plot-range START-END, --plot-size WxH
                          as for process
      --csv FILE.csv      write the report as CSV
      --report            measure the intonation of IN with an independent
                          pitch tracker (see process --help)
      --report-notes      the same with the table of held notes
      --json FILE.json    write that report as JSON
      --stages FILE.wav   for debugging: write the engine's signal after each
                          stage as a 32-bit float file of five channels,
                          input, whitened, shifted, corrected and output
)";

// Short because helpText appends kSettings, which covers the rest. --save-preset stands here and
// in kProcess rather than in kSettings, since kSettings also goes into the analyze help, which
// does not list that option.
constexpr const char* kParams = R"(Usage: tonequiver params [OPTION]...
Print index, name, current value, display text and label of every parameter
of the plug-in, after the given settings.

Options:
      --save-preset FILE.fxp
                          save the settings as a VST 2 program file
)";

// Joined with kCommon only: the demo is described as using one hard C-major setting, so the
// preset, key, scale and --set options are left out. --plugin is otherwise described in kSettings,
// so it needs its own entry here.
constexpr const char* kDemo = R"(Usage: tonequiver demo [DIR] [OPTION]...
Synthesise a short, deliberately off-key sung phrase, correct it with a hard
C-major setting through the plug-in, and write into DIR (default
./tonequiver-demo): demo-input.wav, demo-corrected.wav and demo-pitch.png.

Options:
  -p, --plugin PATH       the plug-in to load (default as for process)
)";

}  // namespace

// Joins a command's own part with the shared ones, the own part first because it holds the Usage
// line. Each part ends in a newline, so the result does too.
std::string helpText(Command command) {
  switch (command) {
    case Command::process:
      // The first operand has to become a std::string: two const char pointers cannot be added,
      // while a string appends each pointer that follows.
      return std::string(kProcess) + kSettings + kCommon;
    case Command::analyze:
      return std::string(kAnalyze) + kSettings + kCommon;
    case Command::params:
      return std::string(kParams) + kSettings + kCommon;
    case Command::demo:
      return std::string(kDemo) + kCommon;
    // With no default label, a compiler can warn when a new Command value has no case here; until
    // it gets one, it receives the general text below.
    case Command::none:
      break;
  }
  return kGeneral;
}

}  // namespace tonequiver::cli
