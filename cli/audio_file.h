// Reading and writing audio files through libsndfile, in blocks of
// interleaved double samples, so that files of any length stream through in
// bounded memory.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output_file.h"

namespace tonequiver::cli {

// The most channels a file may have; each is corrected on its own.
constexpr int kMostChannels = 8;

// Frames moved per call into libsndfile: the plug-in's blocks are far
// shorter, and a system call for each of them cost more than the conversion.
constexpr size_t kFileChunkFrames = 16384;

class AudioReader {
 public:
  // Opens a file of 1 … kMostChannels channels; throws RuntimeError with
  // libsndfile's reason.
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int channels() const { return info_.channels; }
  int sampleRate() const { return info_.samplerate; }
  int64_t frames() const { return static_cast<int64_t>(info_.frames); }
  int format() const { return info_.format; }  // libsndfile's container | encoding

  // Reads up to `frames` frames into `interleaved`, fewer only at the end of
  // the file; 0 there.
  size_t read(double* interleaved, size_t frames);

 private:
  // Reads the next chunk from the file; false at its end.
  bool fillChunk();

  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
  // Frames read ahead from the file, of which those from chunkNext_ on are
  // still to be handed out.
  std::vector<double> chunk_;
  size_t chunkFrames_ = 0;
  size_t chunkNext_ = 0;
};

// How the samples of a file are stored. `asInput` is resolved against the
// input file before a writer is made.
enum class SampleFormat { asInput, pcm8, pcm16, pcm24, pcm32, float32, float64 };

// The sample format of a file libsndfile opened with `format`: its bit depth
// for PCM, float or double; 16 bits for the companded and ADPCM encodings;
// 24 bits for the lossy codecs, which have none of their own.
SampleFormat sampleFormatOf(int format);

// "16-bit", "float", for messages.
std::string sampleFormatName(SampleFormat format);

class AudioWriter {
 public:
  // The file type comes from the extension of `path`. A sample format the
  // type cannot hold is a UsageError when `format` was asked for; when it was
  // only kept from the input (`explicitly` false), the nearest the type holds
  // is written instead: 24-bit for float in FLAC. RuntimeError otherwise.
  AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
              bool explicitly = true);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes all `frames` frames or throws RuntimeError (a full disk, say),
  // here or at the latest in commit().
  void write(const double* interleaved, size_t frames);

  // Completes the file and gives it its final name.
  void commit();

  // Whether samples beyond full scale are clipped (integer formats) or kept.
  bool clips() const { return clips_; }
  // The sample format written.
  SampleFormat format() const { return format_; }
  // Whether the file type can hold float samples.
  bool canHoldFloat() const { return canHoldFloat_; }

 private:
  // Hands the collected frames to libsndfile.
  void flush();

  OutputFile output_;
  SNDFILE* file_ = nullptr;
  size_t channels_ = 0;
  std::vector<double> chunk_;  // frames collected for the file
  size_t chunkFrames_ = 0;
  bool clips_ = false;
  SampleFormat format_ = SampleFormat::pcm24;
  bool canHoldFloat_ = false;
};

// Checks before any work is done that `path` names a type we can write (in
// `format`, when asked for explicitly).
void checkWritableType(const std::string& path, SampleFormat format, bool explicitly = true);

}  // namespace tonequiver::cli
