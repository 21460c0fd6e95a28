// One kernel as one contender runs it: ours (the module's own process entry),
// the floor (a plain loop of the same recursion) or a peer (another library's
// code for the same job). Each case sets itself up once and then renders one
// call of `samples` samples per invocation; peers_main runs them as Google
// Benchmark cases or, for the instruction counts, a fixed number of calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct PeerCase {
  std::string kernel;  // the table row, e.g. "svf 1 stage"
  std::string role;    // "ours", "floor" or "peer"
  std::string who;     // the contender, e.g. "Faust fi.svf"
  int32_t samples;     // samples one call renders; 0 for a whole build
  std::function<std::function<void()>()> make;
};

// Called from static registrars; the order of registration is the order of
// the table.
void AddPeerCase(PeerCase c);

struct PeerRegistrar {
  explicit PeerRegistrar(PeerCase c) { AddPeerCase(std::move(c)); }
};

// Keeps a result from being optimised away.
void PeerKeep(const void* data);
