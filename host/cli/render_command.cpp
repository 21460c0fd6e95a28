/*
 * Renders a patch file offline to a WAV file. It loads the patch into the Patch's live engine and
 * runs it in chunks for the sample count the file gives, optionally drawing a bar on stderr. It
 * then collects each recorded output pin as one channel, applies the patch's gain and writes the
 * channels in the chosen sample format.
 */
#include "cli/render_command.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>

#include "io/patch_file.h"
#include "io/wav_file.h"

namespace modhost {

namespace {

void ShowProgress(int32_t done, int32_t total) {
  constexpr int WIDTH = 40;
  // 64-bit products keep done * 40 from overflowing; for example, done 22050 of 88200 fills 10 of
  // 40 cells and shows 25%. A total of 0 shows a full bar.
  const int filled =
      total > 0 ? static_cast<int>(static_cast<int64_t>(done) * WIDTH / total) : WIDTH;
  const int percent = total > 0 ? static_cast<int>(static_cast<int64_t>(done) * 100 / total) : 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(WIDTH - filled, ' ').c_str(), percent);
  std::fflush(stderr);
}

}  // namespace

void RenderPatch(const RenderOptions& options, std::ostream& out) {
  if (!WavSupported()) {
    throw HostError("WAV output needs the Linux build of modhost; this build cannot write " +
                    std::string("WAV files"));
  }
  Patch patch;
  Engine& host = patch.Live();
  host.SetLogging(false);
  const PatchFile file = LoadPatchFile(patch, options.patch_path, options.library_dirs);
  // A path given with -o wins over the patch's own render.wav.
  const std::string wav = options.wav_path.empty() ? file.render.wav_path : options.wav_path;
  if (wav.empty())
    throw HostError(options.patch_path + ": no WAV file named: give -o or render.wav");

  const int32_t total = file.render.samples;
  // The bar is drawn only for renders longer than one second of audio.
  const bool progress = options.progress && total > static_cast<int32_t>(host.SampleRate());
  host.Start();
  // At 44100 Hz a chunk is 2205 samples, so the bar updates about twenty times per second of
  // audio, never in steps shorter than a block.
  const int32_t chunk =
      std::max<int32_t>(host.BlockSize(), static_cast<int32_t>(host.SampleRate() / 20));
  for (int32_t done = 0; done < total;) {
    // The last step is shortened so that exactly `total` samples run.
    const int32_t step = std::min(chunk, total - done);
    host.Run(step);
    done += step;
    if (progress) ShowProgress(done, total);
  }
  if (progress) std::fprintf(stderr, "\n");

  std::vector<std::vector<float>> channels;
  for (const auto& [module, pin] : file.render.outputs) {
    channels.push_back(host.Recorded(module, pin));
    // A gain of exactly 1 skips the per-sample multiply.
    if (file.render.gain != 1.0) {
      for (float& sample : channels.back()) sample = static_cast<float>(sample * file.render.gain);
    }
  }
  // A patch without audio outputs renders silence of its length.
  if (channels.empty()) channels.emplace_back(static_cast<size_t>(total), 0.0f);
  WriteWav(wav, channels, static_cast<int>(host.SampleRate()), file.render.format);
  out << "rendered " << total << " samples (" << std::fixed << std::setprecision(3)
      << total / static_cast<double>(host.SampleRate()) << " s) of " << channels.size()
      << (channels.size() == 1 ? " channel" : " channels") << " to " << wav << " ("
      << SampleFormatName(file.render.format) << ")\n";
}

}  // namespace modhost
