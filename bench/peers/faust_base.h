// The small base the generated Faust classes derive from: they only need
// somewhere to declare their metadata and controls, and we set the controls
// through the zones the interface hands out.
#pragma once

#include <map>
#include <string>

#ifndef FAUSTFLOAT
#define FAUSTFLOAT float
#endif

struct Meta {
  virtual ~Meta() = default;
  virtual void declare(const char*, const char*) {}
};

// Collects every control's zone by its label.
struct UI {
  virtual ~UI() = default;
  void openTabBox(const char*) {}
  void openHorizontalBox(const char*) {}
  void openVerticalBox(const char*) {}
  void closeBox() {}
  void addButton(const char* label, FAUSTFLOAT* zone) { zones[label] = zone; }
  void addCheckButton(const char* label, FAUSTFLOAT* zone) { zones[label] = zone; }
  void addVerticalSlider(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                         FAUSTFLOAT) {
    zones[label] = zone;
  }
  void addHorizontalSlider(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                           FAUSTFLOAT) {
    zones[label] = zone;
  }
  void addNumEntry(const char* label, FAUSTFLOAT* zone, FAUSTFLOAT, FAUSTFLOAT, FAUSTFLOAT,
                   FAUSTFLOAT) {
    zones[label] = zone;
  }
  void addHorizontalBargraph(const char*, FAUSTFLOAT*, FAUSTFLOAT, FAUSTFLOAT) {}
  void addVerticalBargraph(const char*, FAUSTFLOAT*, FAUSTFLOAT, FAUSTFLOAT) {}
  void addSoundfile(const char*, const char*, void**) {}
  void declare(FAUSTFLOAT*, const char*, const char*) {}
  std::map<std::string, FAUSTFLOAT*> zones;
};

class FaustPeer {
 public:
  virtual ~FaustPeer() = default;
};
