// What a paint drew, read back from a recording canvas: one line per
// drawing call with the colours of its pen and brush named, e.g.
// "fill 0,0,200,100 bg" or "lines 0,50-200,50 env/1", and the faults of the
// drawing objects' lifetimes: objects left undeleted or selected at the end,
// and calls that use an object that was never made or is already deleted.
#pragma once

#include <map>
#include <string>
#include <vector>

struct PaintScene {
  std::vector<std::string> drawn;
  std::vector<std::string> faults;

  // The drawn lines that begin with `prefix`.
  std::vector<std::string> Starting(const std::string& prefix) const;
  // The drawn lines whose last word (pen or brush) is `colour`.
  std::vector<std::string> In(const std::string& colour) const;
};

// `names` maps a colour as the canvas records it (hex) to its name.
PaintScene ReadScene(const std::vector<std::string>& calls,
                     const std::map<std::string, std::string>& names);
