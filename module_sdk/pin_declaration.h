// A module's pins as one constant table, and the one routine that answers
// the host's pin queries from it under the module's host-version window.
#pragma once

#include <cstdint>
#include <type_traits>

#include "host_window.h"
#include "se_types.h"

class SEModule_base;

// Finds the member that holds a pin's value in a given module object.
typedef void* (*SEPinVariable)(SEModule_base* module);

// How a pin's answer departs from the window rule.
enum : int32_t {
  SE_PIN_WINDOWED = 0,
  // Still answers true above the window (data the patch keeps, such as
  // stored texts, must survive a newer host).
  SE_PIN_SHOWN_ABOVE_WINDOW = 0x1,
  // Declares its variable only inside the window; elsewhere the record says
  // null and the pin would keep its value itself.
  SE_PIN_VARIABLE_INSIDE_WINDOW = 0x2,
};

// One row of a pin table: fixed-width, constant, no heap.
struct SEPinDeclaration {
  const char* name;
  int32_t direction;
  int32_t datatype;
  const char* default_value;
  const char* value_list;  // choice list, or range text of a numeric pin
  int32_t flags;           // IO_ flags, as the host sees them
  SEPinVariable variable;  // null: the pin object keeps the value itself
  int32_t window_rule;     // SE_PIN_ values
};
static_assert(sizeof(SEPinDeclaration) == 32, "fixed-width rows");

template <auto Member, int32_t Element>
struct SEPinVariableThunk;

template <class M, class T, T M::*Member, int32_t Element>
struct SEPinVariableThunk<Member, Element> {
  static void* Address(SEModule_base* module) {
    M* m = static_cast<M*>(module);
    if constexpr (std::is_array_v<T>) {
      static_assert(Element >= 0 && Element < static_cast<int32_t>(std::extent_v<T>),
                    "element inside the member array");
      return &(m->*Member)[Element];
    } else {
      static_assert(Element == 0, "only array members have elements");
      return &(m->*Member);
    }
  }
};

// VariableOf<&Module::m_x>() for a member, VariableOf<&Module::m_texts, 3>()
// for one element of a member array. Used where the table is defined (a
// static member of the module), so private members can be named.
template <auto Member, int32_t Element = 0>
constexpr SEPinVariable VariableOf() {
  return &SEPinVariableThunk<Member, Element>::Address;
}

// Answers the pin query for `index` at host `version`:
// - below the window: false, the record untouched (no pins at all);
// - past the table (or negative): false, the record untouched;
// - otherwise the record is filled (all fields but `spare`) and the answer is
//   whether the version is inside the window, or true for a pin shown above
//   it.
inline bool FillPinProperties(const SEPinDeclaration* table, int32_t count,
                              const HostWindow& window, int32_t version, int32_t index,
                              SEModule_base* module, SEPinProperties* properties) {
  if (window.Below(version)) return false;
  if (index < 0 || index >= count) return false;
  const SEPinDeclaration& pin = table[index];
  const bool inside = window.Inside(version);
  const bool has_variable =
      pin.variable != nullptr && (inside || (pin.window_rule & SE_PIN_VARIABLE_INSIDE_WINDOW) == 0);
  properties->variable_address = has_variable ? pin.variable(module) : nullptr;
  properties->direction = pin.direction;
  properties->datatype = pin.datatype;
  properties->name = pin.name;
  properties->default_value = pin.default_value;
  properties->value_list = pin.value_list;
  properties->flags = pin.flags;
  return inside || (pin.window_rule & SE_PIN_SHOWN_ABOVE_WINDOW) != 0;
}

template <int32_t N>
bool FillPinProperties(const SEPinDeclaration (&table)[N], const HostWindow& window,
                       int32_t version, int32_t index, SEModule_base* module,
                       SEPinProperties* properties) {
  return FillPinProperties(table, N, window, version, index, module, properties);
}
