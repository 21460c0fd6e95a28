// Building every wave table (about 21 MB written) next to a memset of the
// same size, the least any build of them could cost.
#include <cstring>
#include <memory>
#include <vector>

#include "peer_case.h"
#include "wave_tables.h"

namespace {

constexpr size_t TABLE_BYTES = sizeof(SineTable) + HARMONIC_SET_COUNT * sizeof(HarmonicTableSet);

std::function<void()> Ours() {
  auto work = std::make_shared<std::vector<float>>(TABLE_HARMONICS);
  return [work] {
    BuildWaveTables(work->data());
    PeerKeep(WaveTableDirectory());
  };
}

std::function<void()> Floor() {
  auto buffer = std::make_shared<std::vector<char>>(TABLE_BYTES);
  auto round = std::make_shared<int>(0);
  return [buffer, round] {
    std::memset(buffer->data(), ++*round & 0x7F, TABLE_BYTES);
    PeerKeep(buffer->data());
  };
}

const PeerRegistrar cases[] = {
    PeerRegistrar({"table build", "ours", "module", 0, [] { return Ours(); }}),
    PeerRegistrar({"table build", "floor", "memset", 0, [] { return Floor(); }}),
};

}  // namespace
