// Every module's DSP objects driven the way a host may drive them: the
// first bytes choose the module (loaded from its built library), the block
// size, sample rate, host version, clone count and connected inputs; the
// rest is a little program of pin values with their status events, audio
// input changes inside a block, resets, notifications and process calls
// that split blocks anywhere.
//
// Values are what a patch or a connected module can deliver: any
// enumeration index, float, text or audio sample, NaN and infinities
// included. The one value with a contract beyond its type is the table
// link, an address: it is either 0 or the real table directory.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "envelope_text.h"
#include "fuzz_input.h"
#include "module_driver.h"
#include "se_export_types.h"
#include "wave_tables.h"

namespace {

// Signature of the makeModule entry that every module library exports; index and type choose what
// it builds.
typedef void* (*MakeModule)(int32_t index, int32_t type, SEHostCallback callback,
                            void* host_context);

// The order here fixes which module each value of the first input byte selects.
const char* const MODULE_LIBRARIES[] = {ACTIVE_SWITCH_LIB, SVF_CASCADE_LIB, WAVETABLE_GEN_LIB,
                                        STANDARD_OSC_LIB, ENVELOPE_EDITOR_LIB};
// Five entries, so the first byte modulo 5 picks the module.
constexpr uint32_t MODULES = sizeof MODULE_LIBRARIES / sizeof MODULE_LIBRARIES[0];

// g_make is filled once, in library order, by LLVMFuzzerInitialize. g_current is set for each
// input before the driver is built, because MakeDsp reads it.
MakeModule g_make[MODULES];
MakeModule g_current;

// The factory handed to ModuleDriver: it asks the chosen module for object 0 of type SE_MAKE_DSP.
SEModuleRecord* MakeDsp(SEHostCallback callback, void* host_context) {
  return static_cast<SEModuleRecord*>(g_current(0, SE_MAKE_DSP, callback, host_context));
}

// Static locals build the wave tables on the first call only; later inputs reuse the same link
// value.
int32_t TableLink() {
  static float work[TABLE_HARMONICS];
  static const int32_t link = LinkFromDirectory(EnsureWaveTables(work));
  return link;
}

// Prime and odd sizes make the splits and the block ends fall at uneven positions.
const int32_t BLOCK_SIZES[] = {1, 2, 3, 5, 8, 16, 31, 64, 100, 256, 1024};
const float SAMPLE_RATES[] = {8000.0f,  11025.0f, 22050.0f,  44100.0f,
                              48000.0f, 96000.0f, 192000.0f, 384000.0f};
// Inside every module's window, at its edges and outside it.
const int32_t VERSIONS[] = {200000, 200000, 200000, 100114, 100184, 100241,
                            100289, 200057, 200073, 200082, 99999,  250000};
const int32_t STATUSES[] = {PS_STATIC, PS_ONE_CHANGE, PS_STREAMING};
const float FLOATS[] = {0.0f,
                        1.0f,
                        -1.0f,
                        0.5f,
                        1e-30f,
                        1e30f,
                        -1e30f,
                        std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::max()};
// Edges of a byte, of 16 bits and of int32, including INT32_MIN written through its bit pattern.
const int32_t INTS[] = {
    0,   1,   -1,  2,     7,      8,          255,
    256, 511, 512, 32767, -32768, 2147483647, static_cast<int32_t>(0x80000000u)};

// Three sources: edge values from the table, signed-byte sixteenths (byte 0xF8 is -8, giving
// -0.5), or raw bits, which cover every NaN payload.
float Value(FuzzInput& in) {
  switch (in.Pick(3)) {
    case 0:
      return in.PickFrom(FLOATS);
    case 1:
      return static_cast<float>(static_cast<int8_t>(in.Byte())) / 16.0f;
    default:
      return in.FloatBits();
  }
}

// Same scheme for integers; the byte 0xFF gives -1.
int32_t Int(FuzzInput& in) {
  switch (in.Pick(3)) {
    case 0:
      return in.PickFrom(INTS);
    case 1:
      return static_cast<int8_t>(in.Byte());
    default:
      return static_cast<int32_t>(in.U32());
  }
}

// Odd first byte: the next byte caps a raw run, which is cut at its first NUL as a host would cut
// it. Otherwise each byte maps into 1..255 (0 becomes 1, 254 becomes 255, 255 becomes 1).
std::string Text(FuzzInput& in) {
  if (in.Byte() & 1) return in.Bytes(in.Byte()).c_str();
  // A full record with no NUL in it, which always decodes.
  std::string text;
  for (int32_t i = 0; i < EnvelopeText::SIZE; ++i) text += static_cast<char>(in.Byte() % 255 + 1);
  return text;
}

// A pin counts for the DSP unless it is UI-communication only; a pin with both flags counts.
bool IsDspPin(const SEPinProperties& p) {
  return (p.flags & IO_UI_COMMUNICATION) == 0 || (p.flags & IO_UI_AND_DSP) != 0;
}

// Integer pins whose name contains "Link" get only 0 or the real table link, the one value with an
// address contract.
bool IsLink(const SEPinProperties& p) {
  return p.datatype == DT_INT && p.name && std::strstr(p.name, "Link") != nullptr;
}

class Program {
 public:
  // Collects every DSP pin that is not an output; these are the only pins the program writes to.
  Program(ModuleDriver& driver, FuzzInput& in) : m_d(driver), m_in(in) {
    for (int32_t pin = 0; pin < m_d.Declarations(); ++pin) {
      const SEPinProperties& p = m_d.Pin(pin);
      if (IsDspPin(p) && p.direction != DR_OUT) m_inputs.push_back(pin);
    }
  }

  // Must run before Run. Defaults are written first, then input k is connected by bit k % 32, so
  // the 33rd input reuses bit 0.
  void Open() {
    m_d.WriteDefaults();
    const uint32_t connected = m_in.U32();
    for (size_t k = 0; k < m_inputs.size(); ++k)
      m_d.SetConnected(m_inputs[k], (connected >> (k % 32)) & 1);
    m_d.Open();
  }

  // At most 400 steps. A partly processed block is finished first, then one more whole block is
  // processed.
  void Run() {
    for (int32_t step = 0; step < 400 && !m_in.Empty(); ++step) Step();
    if (Position() > 0) ProcessRest();
    m_d.ProcessBlock();
  }

 private:
  // Samples already processed in the current block.
  int32_t Position() const { return m_d.Clock() - m_d.BlockStart(); }
  // One time in four this addresses every clone; the choice uses one byte, and a second one when a
  // single clone is picked.
  int32_t Instance() { return m_in.Pick(4) == 0 ? ModuleDriver::ALL : m_in.Pick(m_d.Instances()); }
  void ProcessRest() { m_d.Process(Position(), m_d.BlockSize() - Position()); }

  void Step() {
    switch (m_in.Pick(10)) {
      case 0:
      case 1:
        SetPin();
        break;
      case 2: {
        const int32_t pin = InputPin();
        if (pin >= 0 && m_d.Pin(pin).datatype == DT_FSAMPLE)
          m_d.FillBuffer(pin, Value(m_in), Position() + m_in.Pick(8), Instance());
        break;
      }
      case 3:
      case 4: {
        // With block 16 and position 5, left is 11, so a byte of 20 processes 1 + 20 % 11 = 10
        // samples.
        const int32_t left = m_d.BlockSize() - Position();
        m_d.Process(Position(), 1 + static_cast<int32_t>(m_in.Byte()) % left);
        break;
      }
      case 5:
        ProcessRest();
        break;
      case 6:
        m_d.EndBlock();
        break;
      case 7:
        // The low bit chooses between a reset event and a reset of one of three kinds.
        if (m_in.Byte() & 1)
          m_d.ResetEvent(Instance());
        else
          m_d.Reset(m_in.Pick(3), Instance());
        break;
      case 8:
        // What the editor sends its DSP objects: the index of the stage it
        // changed.
        m_d.Notify(m_in.Pick(8), 0, Instance());
        break;
      default: {
        const int32_t pin = InputPin();
        if (pin >= 0) m_d.Status(pin, m_in.PickFrom(STATUSES), Instance());
        break;
      }
    }
  }

  // Returns -1 when the module has no DSP inputs; every caller skips on a negative pin.
  int32_t InputPin() {
    if (m_inputs.empty()) return -1;
    return m_inputs[m_in.Pick(static_cast<uint32_t>(m_inputs.size()))];
  }

  void SetPin() {
    const int32_t pin = InputPin();
    if (pin < 0) return;
    const SEPinProperties& p = m_d.Pin(pin);
    const int32_t instance = Instance();
    switch (p.datatype) {
      case DT_ENUM:
        // An odd byte gives -2..21: Pick(24) - 2 wraps for 0 and 1, which casts to -2 and -1. An
        // even byte gives any 16-bit pattern.
        m_d.SetEnum(pin, static_cast<int16_t>(m_in.Byte() & 1 ? m_in.Pick(24) - 2 : m_in.U16()),
                    instance);
        break;
      case DT_BOOL:
        // Bool pins are written straight into each clone's variable; clones without one are
        // skipped.
        for (int32_t i = 0; i < m_d.Instances(); ++i) {
          void* variable = m_d.Variable(pin, i);
          if (variable && (instance == ModuleDriver::ALL || instance == i))
            *static_cast<uint8_t*>(variable) = m_in.Byte() & 1;
        }
        break;
      case DT_INT:
        m_d.SetInt(pin, IsLink(p) ? (m_in.Byte() & 1 ? TableLink() : 0) : Int(m_in), instance);
        break;
      case DT_FLOAT:
        m_d.SetFloat(pin, Value(m_in), instance);
        break;
      case DT_TEXT:
        m_d.SetText(pin, Text(m_in), instance);
        break;
      case DT_FSAMPLE:
        m_d.FillBuffer(pin, Value(m_in), Position(), instance);
        break;
      default:
        return;
    }
    // Every pin that was written is followed by a status event; an unknown datatype returns before
    // it.
    m_d.Status(pin, m_in.PickFrom(STATUSES), instance);
  }

  ModuleDriver& m_d;
  FuzzInput& m_in;
  std::vector<int32_t> m_inputs;
};

}  // namespace

// Each library is loaded once, with local symbols. A missing library aborts the run, so no input
// ever runs against an absent module.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (uint32_t m = 0; m < MODULES; ++m) {
    void* library = dlopen(MODULE_LIBRARIES[m], RTLD_NOW | RTLD_LOCAL);
    void* make = library ? dlsym(library, "makeModule") : nullptr;
    if (!make) {
      std::fprintf(stderr, "cannot load %s\n", MODULE_LIBRARIES[m]);
      std::abort();
    }
    g_make[m] = reinterpret_cast<MakeModule>(make);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  // The first byte chooses the module.
  g_current = g_make[in.Pick(MODULES)];
  DriverOptions options;
  options.block_size = in.PickFrom(BLOCK_SIZES);
  options.sample_rate = in.PickFrom(SAMPLE_RATES);
  options.version = in.PickFrom(VERSIONS);
  // Between one and three clones.
  options.instances = 1 + static_cast<int32_t>(in.Pick(3));
  options.honour_sleep = in.Byte() & 1;
  options.record_calls = false;
  ModuleDriver driver(&MakeDsp, options);
  Program program(driver, in);
  program.Open();
  program.Run();
  return 0;
}
