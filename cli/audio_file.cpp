/*
 * Streams audio between libsndfile and interleaved double samples through chunks of a fixed number
 * of frames, and decides how an output file is encoded. The extension of the output path picks a
 * row of a table, and the wanted sample format is then matched to a subtype which that container
 * takes. The reader refills its chunk when it runs empty. The writer collects frames, passes on
 * full chunks and needs commit() at the end, which writes the remainder, closes the sound file and
 * only then commits the OutputFile beneath it.
 */
#include "audio_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

// One output extension, in lower case and without its dot, with the libsndfile container it
// selects. Several extensions may share a container.
struct FileType {
  const char* extension;
  int majorFormat;
  int codec;  // the container's own lossy codec; 0 for one of PCM samples
};

constexpr FileType kFileTypes[] = {
    {"wav", SF_FORMAT_WAV, 0},
    {"wave", SF_FORMAT_WAV, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"aif", SF_FORMAT_AIFF, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"aifc", SF_FORMAT_AIFF, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"au", SF_FORMAT_AU, 0},
    {"snd", SF_FORMAT_AU, 0},
    {"caf", SF_FORMAT_CAF, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

// What a file's sample format is written as in a container of PCM samples.
struct Encoding {
  SampleFormat format;
  int subtypes[2];  // the first the container takes is used; 0 ends the list
};

// asInput has no row, because resolve() turns it into pcm24 before searching. For 8 bits the
// signed subtype is tried first; WAV refuses that one and gets the unsigned.
constexpr Encoding kEncodings[] = {
    {SampleFormat::pcm8, {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8}},
    {SampleFormat::pcm16, {SF_FORMAT_PCM_16, 0}},
    {SampleFormat::pcm24, {SF_FORMAT_PCM_24, 0}},
    {SampleFormat::pcm32, {SF_FORMAT_PCM_32, 0}},
    {SampleFormat::float32, {SF_FORMAT_FLOAT, 0}},
    {SampleFormat::float64, {SF_FORMAT_DOUBLE, 0}},
};

// Asks libsndfile whether the container takes the subtype, with one channel at 44100 Hz so that
// neither figure decides the answer. The writer checks the real channel count and rate separately.
bool holds(const FileType& type, int subtype) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = type.majorFormat | subtype;
  return sf_format_check(&info) == SF_TRUE;
}

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "takes.1/song" has no extension, while
  // "out/Song.WAV" gives "wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  // tolower() is defined only for unsigned char values and EOF, so the bytes of a UTF-8 name must
  // not reach it as negative chars.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The reference points into the constant table, so it stays valid for the whole run. A path
// without an extension matches no row and gets the same error as an unknown one.
const FileType& fileTypeOf(const std::string& path) {
  const std::string extension = lowerExtension(path);
  for (const FileType& type : kFileTypes) {
    if (extension == type.extension) return type;
  }
  std::vector<std::string> known;
  for (const FileType& type : kFileTypes) known.push_back(std::string(".") + type.extension);
  throw UsageError(path + ": unknown output file type; use " + listAlternatives(known));
}

struct Resolved {
  int subtype;
  SampleFormat format;
};

// The subtype `format` is written as in `type`. What the container cannot
// hold is refused when the user asked for it, and otherwise written as 24-bit
// PCM, the finest integer format every PCM container here holds.
Resolved resolve(const FileType& type, const std::string& path, SampleFormat format,
                 bool explicitly) {
  if (type.codec != 0) {
    if (explicitly && format != SampleFormat::asInput) {
      throw UsageError(path + ": ." + type.extension + " files hold their codec's samples; " +
                       "--float and --bits do not apply");
    }
    // The format is reported as float32 whatever the input held, so the input's bit depth is not
    // carried over to a lossy file.
    return {type.codec, SampleFormat::float32};
  }
  if (format == SampleFormat::asInput) format = SampleFormat::pcm24;
  for (const Encoding& encoding : kEncodings) {
    if (encoding.format != format) continue;
    for (const int subtype : encoding.subtypes) {
      if (subtype != 0 && holds(type, subtype)) return {subtype, format};
    }
  }
  if (explicitly) {
    throw UsageError(path + ": ." + type.extension + " files cannot hold " +
                     sampleFormatName(format) + " samples");
  }
  // Reached only for a format kept from the input: pcm32 going into FLAC ends here as 24-bit,
  // where an explicit request has already thrown.
  return {SF_FORMAT_PCM_24, SampleFormat::pcm24};
}

// libsndfile words an input it could not even open as "System error : No
// such file or directory."; a missing or unreadable file is said as every
// other failed open of the command says it, and libsndfile's own words are
// kept for a file it opened and could not read.
std::string inputOpenFailure(const std::string& path) {
  // access() must come last in the condition, since it sets the errno that strerror() reads below.
  if (sf_error(nullptr) == SF_ERR_SYSTEM && access(path.c_str(), R_OK) != 0) {
    return "cannot open " + path + ": " + std::strerror(errno);
  }
  return path + ": " + sf_strerror(nullptr);
}

bool isInteger(SampleFormat format) {
  return format == SampleFormat::pcm8 || format == SampleFormat::pcm16 ||
         format == SampleFormat::pcm24 || format == SampleFormat::pcm32;
}

}  // namespace

AudioReader::AudioReader(const std::string& path) : path_(path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) throw RuntimeError(inputOpenFailure(path));
  if (info_.channels < 1 || info_.channels > kMostChannels) {
    const int channels = info_.channels;
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed by hand here.
    sf_close(file_);
    file_ = nullptr;
    throw RuntimeError(path + ": has " + std::to_string(channels) + " channels; files of 1 to " +
                       std::to_string(kMostChannels) + " channels can be processed");
  }
  chunk_.resize(kFileChunkFrames * static_cast<size_t>(info_.channels));
}

AudioReader::~AudioReader() {
  if (file_ != nullptr) sf_close(file_);
}

size_t AudioReader::read(double* interleaved, size_t frames) {
  const size_t channels = static_cast<size_t>(info_.channels);
  size_t given = 0;
  while (given < frames) {
    // One request may span two chunks. With calls of 1000 frames and a chunk of 16384, the 17th
    // call copies the last 384, refills, and copies 616 more.
    if (chunkNext_ == chunkFrames_ && !fillChunk()) break;
    const size_t taken = std::min(frames - given, chunkFrames_ - chunkNext_);
    std::copy_n(chunk_.data() + chunkNext_ * channels, taken * channels,
                interleaved + given * channels);
    chunkNext_ += taken;
    given += taken;
  }
  return given;
}

bool AudioReader::fillChunk() {
  const sf_count_t got =
      sf_readf_double(file_, chunk_.data(), static_cast<sf_count_t>(kFileChunkFrames));
  // Zero frames mean the end of the file only when libsndfile reports no error. A short but
  // non-empty read is handed on as it is, and the next call finds out why it stopped.
  if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
    throw RuntimeError(path_ + ": " + sf_strerror(file_));
  }
  chunkFrames_ = static_cast<size_t>(got);
  chunkNext_ = 0;
  return got > 0;
}

SampleFormat sampleFormatOf(int format) {
  // The mask drops the container and byte-order bits and leaves the encoding.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return SampleFormat::pcm8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_GSM610:
      return SampleFormat::pcm16;
    case SF_FORMAT_PCM_32:
      return SampleFormat::pcm32;
    case SF_FORMAT_FLOAT:
      return SampleFormat::float32;
    case SF_FORMAT_DOUBLE:
      return SampleFormat::float64;
    default:
      return SampleFormat::pcm24;
  }
}

std::string sampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::pcm8:
      return "8-bit";
    case SampleFormat::pcm16:
      return "16-bit";
    case SampleFormat::pcm24:
    case SampleFormat::asInput:
      return "24-bit";
    case SampleFormat::pcm32:
      return "32-bit integer";
    case SampleFormat::float32:
      return "32-bit float";
    case SampleFormat::float64:
      return "64-bit float";
  }
  // Serves a value outside the enumerators. The switch has no default, so compilers can warn when
  // a new enumerator lacks a case.
  return "24-bit";
}

// Works by throwing alone; the resolved subtype is discarded, and the writer's constructor
// resolves it again.
void checkWritableType(const std::string& path, SampleFormat format, bool explicitly) {
  resolve(fileTypeOf(path), path, format, explicitly);
}

// The comma expression in the initialiser runs checkWritableType() before output_ is constructed,
// so a refused extension or sample format throws before OutputFile is given the path.
AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, SampleFormat format,
                         bool explicitly)
    : output_((checkWritableType(path, format, explicitly), path)) {
  const FileType& type = fileTypeOf(path);
  const Resolved resolved = resolve(type, path, format, explicitly);
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = type.majorFormat | resolved.subtype;
  // The container and subtype are known to fit by now, so what can still fail is the channel count
  // or the rate, such as 8 channels in an MP3.
  if (sf_format_check(&info) == SF_FALSE) {
    throw UsageError(path + ": this file type cannot hold " + std::to_string(channels) +
                     " channels at " + std::to_string(sampleRate) + " Hz");
  }
  // SF_FALSE keeps sf_close() from closing the descriptor, which belongs to output_ and has to
  // outlast file_ until output_.commit().
  file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) throw RuntimeError(path + ": " + sf_strerror(nullptr));
  channels_ = static_cast<size_t>(channels);
  chunk_.resize(kFileChunkFrames * channels_);
  format_ = resolved.format;
  // Tells what the container could hold, not what is written: a WAV written as 16-bit still gives
  // true, FLAC gives false.
  canHoldFloat_ = type.codec == 0 && holds(type, SF_FORMAT_FLOAT);
  // libsndfile wraps integer samples around beyond full scale unless told to
  // clip; the plug-in itself never limits its output.
  clips_ = type.codec == 0 && isInteger(resolved.format);
  if (clips_) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

// Closes the handle only if commit() has not. Frames still collected in chunk_ are then dropped
// and output_ is left uncommitted.
AudioWriter::~AudioWriter() {
  if (file_ != nullptr) sf_close(file_);
}

void AudioWriter::write(const double* interleaved, size_t frames) {
  while (frames > 0) {
    // At least one frame is free here, because a full chunk is flushed at once. Given 20000 frames
    // and an empty chunk, 16384 go to the file and 3616 stay collected.
    const size_t taken = std::min(frames, kFileChunkFrames - chunkFrames_);
    std::copy_n(interleaved, taken * channels_, chunk_.data() + chunkFrames_ * channels_);
    chunkFrames_ += taken;
    interleaved += taken * channels_;
    frames -= taken;
    if (chunkFrames_ == kFileChunkFrames) flush();
  }
}

void AudioWriter::flush() {
  // Cleared so that a non-zero value afterwards stems from this write. The system's reason, such
  // as a full disk, is preferred to libsndfile's more general text.
  errno = 0;
  const sf_count_t written =
      sf_writef_double(file_, chunk_.data(), static_cast<sf_count_t>(chunkFrames_));
  if (written != static_cast<sf_count_t>(chunkFrames_)) {
    const std::string reason = errno != 0 ? std::strerror(errno) : sf_strerror(file_);
    throw RuntimeError("cannot write " + output_.path() + ": " + reason);
  }
  chunkFrames_ = 0;
}

void AudioWriter::commit() {
  if (chunkFrames_ > 0) flush();
  errno = 0;
  sf_write_sync(file_);
  const int status = sf_close(file_);
  // Forgotten before the status is checked, or the destructor would close the handle a second time
  // when the error below is thrown.
  file_ = nullptr;
  if (status != SF_ERR_NO_ERROR) {
    // The handle is gone, so the text has to come from the status number instead of
    // sf_strerror(file_).
    const std::string reason = errno != 0 ? std::strerror(errno) : sf_error_number(status);
    throw RuntimeError("cannot write " + output_.path() + ": " + reason);
  }
  output_.commit();
}

}  // namespace tonequiver::cli
