// Reading and writing audio files through libsndfile, in blocks of
// interleaved double samples, so that files of any length stream through in
// bounded memory.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

#include "output_file.h"

namespace tonequiver::cli {

class AudioReader {
 public:
  // Opens a mono or stereo file; throws RuntimeError with libsndfile's reason.
  explicit AudioReader(const std::string& path);
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int channels() const { return info_.channels; }
  int sampleRate() const { return info_.samplerate; }
  int64_t frames() const { return static_cast<int64_t>(info_.frames); }

  // Reads up to `frames` frames into `interleaved`; 0 at the end of the file.
  size_t read(double* interleaved, size_t frames);

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

enum class SampleFormat { pcm24, float32 };

class AudioWriter {
 public:
  // The file type comes from the extension of `path`. Throws UsageError for
  // a type or sample format that cannot be written, RuntimeError otherwise.
  AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format);
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes all `frames` frames or throws RuntimeError (a full disk, say).
  void write(const double* interleaved, size_t frames);

  // Completes the file and gives it its final name.
  void commit();

  // Whether samples beyond full scale are clipped (integer formats) or kept.
  bool clips() const { return clips_; }

 private:
  OutputFile output_;
  SNDFILE* file_ = nullptr;
  bool clips_ = false;
};

// Checks before any work is done that `path` names a type we can write.
void checkWritableType(const std::string& path, SampleFormat format);

}  // namespace tonequiver::cli
