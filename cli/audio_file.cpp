/*
 * Reads and writes audio in blocks of frames, turning libsndfile's failures into the command's own
 * exceptions. For writing, the path's extension picks a row of one table, and that row with the
 * requested sample format gives the format word libsndfile needs. Samples then go through a
 * descriptor owned by an OutputFile. A writer must be committed after its last write; destroying
 * it earlier closes the handle but leaves the output uncommitted.
 */
#include "audio_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

struct FileType {
  const char* extension;
  int majorFormat;
  int defaultSubtype;  // what a plain run writes
  bool hasFloat;       // whether --float is possible
};

// 24-bit PCM unless the container has its own codec.
constexpr FileType kFileTypes[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_PCM_24, true},
    {"wave", SF_FORMAT_WAV, SF_FORMAT_PCM_24, true},
    {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, false},
    {"aif", SF_FORMAT_AIFF, SF_FORMAT_PCM_24, true},
    {"aiff", SF_FORMAT_AIFF, SF_FORMAT_PCM_24, true},
    {"aifc", SF_FORMAT_AIFF, SF_FORMAT_PCM_24, true},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, false},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, false},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, false},
    {"au", SF_FORMAT_AU, SF_FORMAT_PCM_24, true},
    {"snd", SF_FORMAT_AU, SF_FORMAT_PCM_24, true},
    {"caf", SF_FORMAT_CAF, SF_FORMAT_PCM_24, true},
    {"w64", SF_FORMAT_W64, SF_FORMAT_PCM_24, true},
    {"rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_24, true},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, false},
};

// A dot before the last slash belongs to a folder, so "takes.v2/song" yields an empty string and
// "takes.v2/Song.WAV" yields "wav".
std::string lowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  // tolower is undefined for negative characters, so each byte of a non-ASCII name passes through
  // unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The result refers to the constant table and stays valid for the whole run. An empty extension
// matches no row and throws like an unknown one.
const FileType& fileTypeOf(const std::string& path) {
  const std::string extension = lowerExtension(path);
  for (const FileType& type : kFileTypes) {
    if (extension == type.extension) return type;
  }
  std::vector<std::string> known;
  for (const FileType& type : kFileTypes) known.push_back(std::string(".") + type.extension);
  throw UsageError(path + ": unknown output file type; use " + listAlternatives(known));
}

int subtypeFor(const FileType& type, const std::string& path, SampleFormat format) {
  if (format == SampleFormat::pcm24) return type.defaultSubtype;
  if (!type.hasFloat) {
    throw UsageError(path + ": ." + type.extension + " files cannot hold 32-bit float samples");
  }
  return SF_FORMAT_FLOAT;
}

bool isIntegerSubtype(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return true;
    default:
      return false;
  }
}

}  // namespace

AudioReader::AudioReader(const std::string& path) : path_(path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) throw RuntimeError(path + ": " + sf_strerror(nullptr));
  if (info_.channels < 1 || info_.channels > 2) {
    const int channels = info_.channels;
    // The destructor does not run when a constructor throws, so the handle is closed here.
    sf_close(file_);
    file_ = nullptr;
    throw RuntimeError(path + ": has " + std::to_string(channels) +
                       " channels; only mono and stereo files can be processed");
  }
}

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

size_t AudioReader::read(double* interleaved, size_t frames) {
  const sf_count_t got = sf_readf_double(file_, interleaved, static_cast<sf_count_t>(frames));
  // Zero frames can mean the end of the file or a failure; only the library's error state tells
  // them apart.
  if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
    throw RuntimeError(path_ + ": " + sf_strerror(file_));
  }
  return static_cast<size_t>(got);
}

void checkWritableType(const std::string& path, SampleFormat format) {
  subtypeFor(fileTypeOf(path), path, format);
}

// The comma expression checks the type before output_ is constructed, so an unusable extension or
// sample format throws before any output is opened.
AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format)
    : output_((checkWritableType(path, format), path)) {
  const FileType& type = fileTypeOf(path);
  const int subtype = subtypeFor(type, path, format);
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = type.majorFormat | subtype;
  if (sf_format_check(&info) == SF_FALSE) {
    throw UsageError(path + ": this file type cannot hold " + std::to_string(channels) +
                     " channels at " + std::to_string(sampleRate) + " Hz");
  }
  // SF_FALSE leaves the descriptor in output_'s ownership, so sf_close does not close it and
  // output_ can still be committed afterwards.
  file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) throw RuntimeError(path + ": " + sf_strerror(nullptr));
  // libsndfile wraps integer samples around beyond full scale unless told to
  // clip; the plug-in itself never limits its output.
  clips_ = isIntegerSubtype(subtype);
  if (clips_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void AudioWriter::write(const double* interleaved, size_t frames) {
  // Cleared so that a nonzero errno after a short write comes from this call; it then takes
  // precedence over libsndfile's own text.
  errno = 0;
  const sf_count_t written = sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames));
  if (written != static_cast<sf_count_t>(frames)) {
    const std::string reason = errno != 0 ? std::strerror(errno) : sf_strerror(file_);
    throw RuntimeError("cannot write " + output_.path() + ": " + reason);
  }
}

// Closing comes before output_.commit() because libsndfile may still write headers and buffered
// data while it closes.
void AudioWriter::commit() {
  errno = 0;
  sf_write_sync(file_);
  const int status = sf_close(file_);
  // Set to null before the status check, so the destructor cannot close the handle again if the
  // check throws.
  file_ = nullptr;
  if (status != SF_ERR_NO_ERROR) {
    const std::string reason = errno != 0 ? std::strerror(errno) : sf_error_number(status);
    throw RuntimeError("cannot write " + output_.path() + ": " + reason);
  }
  output_.commit();
}

}  // namespace tonequiver::cli
