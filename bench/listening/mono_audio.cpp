/*
 * Moves whole files between libsndfile and a vector of doubles. Both functions open the file, hand
 * the handle to a unique_ptr so that it is closed on every way out, and turn failures into
 * exceptions through failure().
 */
#include "mono_audio.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>

namespace tonequiver::listening {
namespace {

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// With a null handle, sf_strerror gives the reason the last open failed, so this serves before and
// after opening.
std::runtime_error failure(const std::string& path, SNDFILE* file) {
  return std::runtime_error(path + ": " + sf_strerror(file));
}

}  // namespace

MonoAudio readMono(const std::string& path) {
  SF_INFO info{};
  SNDFILE* raw = sf_open(path.c_str(), SFM_READ, &info);
  if (raw == nullptr) throw failure(path, nullptr);
  std::unique_ptr<SNDFILE, FileCloser> file(raw);
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<double> interleaved(static_cast<size_t>(info.frames) * channels);
  const sf_count_t got = sf_readf_double(raw, interleaved.data(), info.frames);
  // Sized by the frames actually read, which may be fewer than the header announces.
  MonoAudio audio{info.samplerate, std::vector<double>(static_cast<size_t>(got))};
  // Frames are interleaved, so a stereo file's first channel sits at 0, 2, 4 and so on.
  for (size_t i = 0; i < audio.samples.size(); ++i) audio.samples[i] = interleaved[i * channels];
  return audio;
}

void writeMonoFloat(const std::string& path, const MonoAudio& audio) {
  SF_INFO info{};
  info.samplerate = audio.rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* raw = sf_open(path.c_str(), SFM_WRITE, &info);
  if (raw == nullptr) throw failure(path, nullptr);
  std::unique_ptr<SNDFILE, FileCloser> file(raw);
  // No PEAK chunk: it carries a time stamp, and the corpus must be byte-identical on reruns.
  sf_command(raw, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  const auto frames = static_cast<sf_count_t>(audio.samples.size());
  if (sf_writef_double(raw, audio.samples.data(), frames) != frames) throw failure(path, raw);
}

}  // namespace tonequiver::listening
