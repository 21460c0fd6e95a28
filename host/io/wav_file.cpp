/*
 * Reads and writes WAV audio through libsndfile or, when built with MODHOST_NO_WAV, throws a
 * HostError from every read and write and reports WAV as unsupported. ReadWav returns the whole
 * file as interleaved floats with its channel count, sample rate and frame count. WriteWav
 * interleaves per-channel vectors, turns on clipping, and checks both the frame count written and
 * the close. SampleFormatName gives the format's text in either build.
 */
#include "io/wav_file.h"

#include <cmath>

#include "engine/host_error.h"

#if !defined(MODHOST_NO_WAV)
#include <sndfile.h>
#endif

namespace modhost {

// Any value not matched below, Float32 included, is named "float32".
const char* SampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm24:
      return "pcm24";
    case SampleFormat::Pcm16:
      return "pcm16";
    default:
      return "float32";
  }
}

#if defined(MODHOST_NO_WAV)

namespace {
const char* const NO_WAV = "WAV files need the Linux build of modhost (no libsndfile here)";
}

bool WavSupported() { return false; }
WavData ReadWav(const std::string&) { throw HostError(NO_WAV); }
void WriteWav(const std::string&, const std::vector<std::vector<float>>&, int, SampleFormat) {
  throw HostError(NO_WAV);
}

#else

bool WavSupported() { return true; }

WavData ReadWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) throw HostError("cannot read audio file " + path + ": " + sf_strerror(nullptr));
  WavData data;
  data.channels = info.channels;
  data.sample_rate = info.samplerate;
  data.frames = static_cast<size_t>(info.frames);
  // sf_readf_float counts frames, not samples, so the buffer needs frames times channels floats: a
  // 2-channel file of 1000 frames needs 2000.
  data.samples.resize(data.frames * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file, data.samples.data(), info.frames);
  // The file is closed before the length check, so a short read throws without leaving the handle
  // open.
  sf_close(file);
  if (read != info.frames) throw HostError("audio file " + path + " ends early");
  return data;
}

void WriteWav(const std::string& path, const std::vector<std::vector<float>>& channels,
              int sample_rate, SampleFormat format) {
  if (channels.empty()) throw HostError("nothing to write to " + path);
  // The length comes from the first channel: a shorter channel is padded with zeros below, and a
  // longer one is cut to this length.
  const size_t frames = channels[0].size();
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = static_cast<int>(channels.size());
  info.format = SF_FORMAT_WAV | (format == SampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                 : format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                 : SF_FORMAT_FLOAT);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw HostError("cannot write audio file " + path + ": " + sf_strerror(nullptr));
  // Integer formats clip at full scale rather than wrap.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  std::vector<float> interleaved(frames * channels.size());
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels.size(); ++c) {
      // A sample that is no number becomes silence, not an undefined integer.
      const float sample = f < channels[c].size() ? channels[c][f] : 0.0f;
      // Frame f of channel c lands at f * channels + c; with 2 channels, frame 3 of channel 1 goes
      // to index 7.
      interleaved[f * channels.size() + c] = std::isfinite(sample) ? sample : 0.0f;
    }
  }
  const sf_count_t written =
      sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  // Closing can fail after every frame was accepted, so a failed close counts as a failed write
  // too.
  const int closed = sf_close(file);
  if (written != static_cast<sf_count_t>(frames) || closed != 0) {
    throw HostError("cannot write audio file " + path);
  }
}

#endif

}  // namespace modhost
