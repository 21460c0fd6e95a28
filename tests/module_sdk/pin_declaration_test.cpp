/*
 * Checks FillPinProperties, which answers a host's query for one pin of a static declaration table
 * and writes that pin's record into an SEPinProperties. The answer depends on the host's version,
 * a version window and the pin's own window rule. TableModule supplies a four-entry table in which
 * each entry carries a different rule. The first test fills the record with a byte pattern before
 * each call, so it can tell a written field from an untouched one, and compares every written
 * field with the declaration. The second test shows that variable addresses are worked out against
 * the object passed in.
 */
#include "pin_declaration.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "se_module_base.h"

namespace {

// One pin of each kind a module table holds, under the window [1000, 1500].
class TableModule : public SEModule_base {
 public:
  // Both base arguments are null, since these tests only read member addresses and the static
  // table.
  TableModule() : SEModule_base(nullptr, nullptr) {}

  // Start 1000 and width 500, so versions 1000 through 1500 fall inside; CASES shows that 1500
  // answers for every pin it asks about and 1501 does not for most.
  static constexpr HostWindow WINDOW{1000, 500};
  static const SEPinDeclaration PINS[4];

  float m_level = 0.0f;
  // Three text slots; the Text pin is declared on the third, m_texts[2], through VariableOf with
  // index 2.
  char* m_texts[3] = {};
  float* m_buffer = nullptr;
};

// The rule for each pin follows from CASES: SE_PIN_WINDOWED pins answer only inside the window,
// SE_PIN_SHOWN_ABOVE_WINDOW also answers above it, and SE_PIN_VARIABLE_INSIDE_WINDOW answers
// inside only and loses its variable address above.
constexpr SEPinDeclaration TableModule::PINS[4] = {
    {"Level", DR_IN, DT_FLOAT, "5.00", "10,0,10,0", 0, VariableOf<&TableModule::m_level>(),
     SE_PIN_WINDOWED},
    {"Text", DR_IN, DT_TEXT, nullptr, nullptr, IO_UI_COMMUNICATION | IO_UI_AND_DSP | IO_PRIVATE,
     VariableOf<&TableModule::m_texts, 2>(), SE_PIN_SHOWN_ABOVE_WINDOW},
    {"Res", DR_IN, DT_FSAMPLE, "0.00", nullptr, 0, VariableOf<&TableModule::m_buffer>(),
     SE_PIN_VARIABLE_INSIDE_WINDOW},
    {"Gui", DR_OUT, DT_INT, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr, SE_PIN_WINDOWED},
};

// Indexes into the addresses array of the first test; NONE picks its null entry.
enum Variable { NONE, LEVEL, TEXT_2, BUFFER };

// One query: host version and pin index, the expected return value, whether the record is written
// at all, and which member address it should hold.
struct Case {
  int32_t version;
  int32_t index;
  bool answer;
  bool filled;
  Variable variable;
};

// Below the window nothing is shown; inside every pin answers; above it the
// records are still filled but only the kept pin answers, and the pin whose
// variable is declared inside the window only loses it.
constexpr Case CASES[] = {
    {INT_MIN, 1, false, false, NONE},
    {-1, 1, false, false, NONE},
    {0, 0, false, false, NONE},
    {999, 1, false, false, NONE},
    {999, 2, false, false, NONE},
    {1000, 0, true, true, LEVEL},
    {1000, 1, true, true, TEXT_2},
    {1000, 2, true, true, BUFFER},
    {1000, 3, true, true, NONE},
    {1000, 4, false, false, NONE},
    {1000, -1, false, false, NONE},
    {1001, 2, true, true, BUFFER},
    {1499, 0, true, true, LEVEL},
    {1500, 1, true, true, TEXT_2},
    {1500, 2, true, true, BUFFER},
    {1501, 0, false, true, LEVEL},
    {1501, 1, true, true, TEXT_2},
    {1501, 2, false, true, NONE},
    {1501, 3, false, true, NONE},
    {1501, 4, false, false, NONE},
    {INT_MAX, 1, true, true, TEXT_2},
    {INT_MAX, 2, false, true, NONE},
    {INT_MAX, INT_MAX, false, false, NONE},
};

// Written over the whole record before each call, so any field the call leaves alone still equals
// a freshly filled copy.
constexpr unsigned char SENTINEL = 0xA5;

TEST(PinDeclaration, AnswersFollowTheWindowAndEachPinsRule) {
  TableModule module;
  // Ordered to match Variable: null for NONE, then the three members that the table names.
  void* const addresses[] = {nullptr, &module.m_level, &module.m_texts[2], &module.m_buffer};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", pin " << c.index);
    SEPinProperties p;
    std::memset(&p, SENTINEL, sizeof p);
    // Indexes 4, -1 and INT_MAX lie past the four-entry table, so they leave the record as filled
    // at every version, like every pin below 1000.
    const bool answer =
        FillPinProperties(TableModule::PINS, TableModule::WINDOW, c.version, c.index, &module, &p);
    EXPECT_EQ(answer, c.answer);
    int32_t spare;
    std::memset(&spare, SENTINEL, sizeof spare);
    EXPECT_EQ(p.spare, spare);  // never written
    // Unfilled cases compare the whole record with the fill pattern, so even a partial write fails
    // here.
    if (!c.filled) {
      SEPinProperties untouched;
      std::memset(&untouched, SENTINEL, sizeof untouched);
      EXPECT_EQ(std::memcmp(&p, &untouched, sizeof p), 0);
      continue;
    }
    const SEPinDeclaration& pin = TableModule::PINS[c.index];
    // Above the window the Res pin gets a null address here even though its record is filled, as
    // case 1501, pin 2 shows.
    EXPECT_EQ(p.variable_address, addresses[c.variable]);
    EXPECT_EQ(p.direction, pin.direction);
    EXPECT_EQ(p.datatype, pin.datatype);
    EXPECT_EQ(p.name, pin.name);
    EXPECT_EQ(p.default_value, pin.default_value);
    EXPECT_EQ(p.value_list, pin.value_list);
    EXPECT_EQ(p.flags, pin.flags);
  }
}

// Each object's own members, never those of the object the table was first
// used with.
TEST(PinDeclaration, VariablesBelongToTheAskingObject) {
  TableModule first, second;
  SEPinProperties p{};
  // Version 1200 lies inside the window, so pin 1 answers and gets the address of
  // first.m_texts[2].
  ASSERT_TRUE(FillPinProperties(TableModule::PINS, TableModule::WINDOW, 1200, 1, &first, &p));
  EXPECT_EQ(p.variable_address, &first.m_texts[2]);
  // Same table, other object: the address must follow the object, so a result cached from the
  // first call would fail.
  ASSERT_TRUE(FillPinProperties(TableModule::PINS, TableModule::WINDOW, 1200, 1, &second, &p));
  EXPECT_EQ(p.variable_address, &second.m_texts[2]);
}

}  // namespace
