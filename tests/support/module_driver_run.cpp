// The clock, process calls, the timeline, laid signals and what the host saw.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "module_driver.h"

// The block start rounds down to a multiple of the block size: clock 150 with blocks of 64 gives
// 128.
void ModuleDriver::SetClock(int32_t clock) {
  m_host.sample_clock = clock;
  m_host.block_start = clock - clock % m_block_size;
}

void ModuleDriver::Process(int32_t start, int32_t count) {
  // A range outside the block aborts the whole test program with a message instead of returning.
  if (start < 0 || count < 0 || start + count > m_block_size) {
    std::fprintf(stderr, "ModuleDriver: range (%d, %d) outside a block of %d\n",
                 static_cast<int>(start), static_cast<int>(count), static_cast<int>(m_block_size));
    std::abort();
  }
  // Starting at sample 10 of the block at 128 puts the clock at 138.
  const int32_t clock = BlockStart() + start;
  for (Instance& instance : m_instances) {
    // A sleeping object gets no call and no process-call entry, but its recorded outputs below are
    // still copied from its buffers.
    if (!instance.sleeping) {
      m_host.sample_clock = clock;
      instance.record->process(instance.record->object, start, count);
      instance.process_calls.emplace_back(clock, count);
    }
    for (auto& [pin, kept] : instance.recorded) {
      const std::vector<float>& buffer = instance.buffers[pin];
      // Recording stops at options.length samples of absolute time.
      for (int32_t k = 0; k < count && clock + k < static_cast<int32_t>(kept.size()); ++k)
        kept[clock + k] = buffer[start + k];
    }
  }
  m_host.sample_clock = clock + count;
  // Only a range that reaches the block's end moves the block start: Process(0, 32) in a block of
  // 64 leaves it and moves the clock by 32.
  if (start + count == m_block_size) m_host.block_start += m_block_size;
}

void ModuleDriver::EndBlock() {
  // At a block start there is nothing left to skip.
  if (Clock() == BlockStart()) return;
  m_host.block_start += m_block_size;
  m_host.sample_clock = m_host.block_start;
}

void ModuleDriver::At(int32_t time, std::function<void()> action) {
  // upper_bound puts a new action after those already queued at the same time, which keeps
  // insertion order.
  const auto after = std::upper_bound(m_pending.begin(), m_pending.end(), time,
                                      [](int32_t t, const Pending& p) { return t < p.time; });
  m_pending.insert(after, Pending{time, std::move(action)});
}

void ModuleDriver::RunUntil(int32_t until) {
  while (Clock() < until) {
    // The whole block is reloaded on each pass, so a signal laid by an action mid-block reaches
    // the rest of that block.
    LoadSignals();
    // An action queued by another action for a time not after the clock runs in this same loop.
    while (!m_pending.empty() && m_pending.front().time <= Clock()) {
      Pending due = std::move(m_pending.front());
      m_pending.erase(m_pending.begin());
      due.action();
    }
    // The next cut is at the block end, at until, or at the next action: blocks of 64, clock 40,
    // an action at 50 and until 100 give a range of 40 to 50.
    int32_t next = std::min(BlockStart() + m_block_size, until);
    if (!m_pending.empty()) next = std::min(next, m_pending.front().time);
    if (next > Clock()) Process(Clock() - BlockStart(), next - Clock());
  }
}

std::vector<float>& ModuleDriver::Signal(Instance& instance, int32_t pin) {
  std::vector<float>& signal = instance.signals[pin];
  // A pin's signal is created on first use as options.length zeros.
  signal.resize(m_options.length, 0.0f);
  return signal;
}

void ModuleDriver::HoldSignal(int32_t pin, int32_t time, float value, int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    std::vector<float>& signal = Signal(each, pin);
    for (size_t t = std::max(time, 0); t < signal.size(); ++t) signal[t] = value;
  });
}

void ModuleDriver::LaySignal(int32_t pin, int32_t time, const std::vector<float>& samples,
                             int32_t instance) {
  ForInstances(instance, [&](Instance& each) {
    std::vector<float>& signal = Signal(each, pin);
    for (size_t i = 0; i < samples.size() && time + i < signal.size(); ++i)
      signal[time + i] = samples[i];
  });
  // For time 10 and samples {1, 2}, sample 10 is 1, and sample 11 and every later one is 2.
  if (!samples.empty())
    HoldSignal(pin, time + static_cast<int32_t>(samples.size()), samples.back(), instance);
}

void ModuleDriver::LoadSignals() {
  const int32_t start = BlockStart();
  for (Instance& instance : m_instances) {
    for (const auto& [pin, signal] : instance.signals) {
      std::vector<float>& buffer = instance.buffers[pin];
      for (int32_t i = 0; i < m_block_size && start + i < static_cast<int32_t>(signal.size()); ++i)
        buffer[i] = signal[start + i];
    }
  }
}

void ModuleDriver::RecordOutput(int32_t pin) {
  for (Instance& instance : m_instances) instance.recorded[pin].assign(m_options.length, 0.0f);
}

const std::vector<float>& ModuleDriver::Recorded(int32_t pin, int32_t instance) const {
  return m_instances[instance].recorded.at(pin);
}

// call_clocks runs parallel to calls, so entry i is the clock for call i. Asking for instance -1
// returns calls from objects of no driver.
std::vector<TimedCall> ModuleDriver::Calls(int32_t opcode, int32_t instance) const {
  std::vector<TimedCall> out;
  const std::vector<HostCall>& calls = m_host.calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].opcode != opcode) continue;
    const int32_t from = InstanceOf(calls[i].record);
    if (from == instance) out.push_back(TimedCall{m_host.call_clocks[i], from, calls[i]});
  }
  return out;
}

std::vector<std::pair<int32_t, int32_t>> ModuleDriver::Transmissions(int32_t pin,
                                                                     int32_t instance) const {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const TimedCall& c : Calls(HOST_PIN_STATUS, instance))
    if (c.call.index == m_pins[pin].dsp_index) out.emplace_back(c.call.PtrValue(), c.call.value);
  return out;
}
