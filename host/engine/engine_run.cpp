// Making and opening the objects, and running them block by block.
#include <algorithm>

#include "engine/engine.h"
#include "engine/engine_slot.h"
#include "engine/sample_clock.h"

namespace modhost {

// Calling this again does nothing. If building, wiring or ordering throws, the objects are dropped
// and the error rethrown, leaving m_started false. Objects open in run order, then GUIs
// initialise, then the first status is queued ahead of the scheduled events at the same clock.
void Engine::Start() {
  if (m_started) return;
  try {
    BuildObjects();
    WireConnections();
    OrderModules();
  } catch (...) {
    for (auto& slot : m_slots) {
      slot->gui.reset();
      slot->clones.clear();
      slot->mix.clear();
      slot->mono_consumers.clear();
    }
    m_by_object.clear();
    throw;
  }
  m_started = true;
  ListRunSteps();
  m_now = m_settings.start_clock;
  m_block_pos = 0;
  m_elapsed = 0;
  for (Slot* slot : m_order) {
    for (auto& clone : slot->clones) {
      clone->Open(m_settings.sample_rate, m_settings.block_size, m_now);
    }
  }
  for (Slot* slot : m_order) {
    // BuildObjects made a GUI object for every slot, so gui is never null here.
    if (slot->gui->Exists()) slot->gui->Initialise(m_settings.loaded_from_patch);
  }
  QueueFirstStatus();
  for (const auto& event : m_scheduled) QueueEvent(event);
  m_scheduled.clear();
}

// One step per clone in module order. mix_after is set on a slot's last clone, so mixing runs only
// after every voice has produced that range.
void Engine::ListRunSteps() {
  m_run_steps.clear();
  for (Slot* slot : m_order) {
    for (auto& clone : slot->clones) m_run_steps.push_back({clone.get(), nullptr});
    const bool mixes = !slot->mix.empty() || !slot->recordings.empty();
    if (mixes && !slot->clones.empty()) m_run_steps.back().mix_after = slot;
  }
}

// Makes one DSP object per voice, and each must declare as many pins as the slot table. A mismatch
// throws midway, and Start then rolls back.
void Engine::BuildObjects() {
  for (auto& owned : m_slots) {
    Slot& slot = *owned;
    slot.clones.clear();
    for (int32_t voice = 0; voice < slot.voices; ++voice) {
      auto clone = std::make_unique<DspInstance>(slot.library, static_cast<DspRouter*>(this),
                                                 slot.name, voice, slot.extra_pins);
      if (clone->Declarations().size() != slot.table.size()) {
        throw HostError("module " + slot.name + ": its objects declare different pin tables");
      }
      m_by_object[clone.get()] = &slot;
      clone->Log().Enable(m_settings.logging);
      clone->AllocateBuffers(m_settings.block_size);
      for (const auto& pin : clone->Declarations()) {
        if (pin.dsp_index < 0 || !pin.IsInput()) continue;
        // Connected inputs get their first value from the source output in QueueFirstStatus
        // instead.
        if (slot.connected_inputs.count(pin.declaration)) continue;
        clone->SetInitialValue(pin.dsp_index, slot.StoredRaw(pin));
        auto source = slot.sources.find(pin.declaration);
        if (source != slot.sources.end()) {
          DspPin& dsp = clone->Pins()[pin.dsp_index];
          dsp.stream = source->second;
          dsp.connected = true;
        }
      }
      slot.clones.push_back(std::move(clone));
    }
    slot.gui =
        std::make_unique<GuiInstance>(slot.library, static_cast<GuiRouter*>(this), slot.name);
    m_by_object[slot.gui.get()] = &slot;
    slot.gui->Log().Enable(m_settings.logging);
    slot.gui->Create();
  }
}

void Engine::WireConnections() {
  for (const Link& link : m_links) {
    Slot& from = *link.from;
    Slot& to = *link.to;
    const PinDeclaration& out = from.table[link.out];
    const PinDeclaration& in = to.table[link.in];
    if (!out.IsDsp() || !in.IsDsp()) continue;  // GUI pins are linked through the storage
    // Audio inputs read the source's buffer directly. Other types follow status events only.
    auto bind = [&](DspInstance& source, float* buffer, DspInstance& target) {
      DspPin& target_pin = target.Pins()[in.dsp_index];
      target_pin.connected = true;
      target_pin.source = &source;
      target_pin.source_pin = out.dsp_index;
      if (in.datatype == DT_FSAMPLE) target.BindBuffer(in.dsp_index, buffer);
    };
    // Same group wires voice k to voice k. A mono source feeds every voice from its clone 0. For
    // example, a four-voice target adds four consumers to that one output.
    if (from.group == to.group || from.group < 0) {
      for (int32_t voice = 0; voice < to.voices; ++voice) {
        DspInstance& source = *from.clones[from.group >= 0 ? voice : 0];
        DspPin& source_pin = source.Pins()[out.dsp_index];
        source_pin.connected = true;
        source_pin.consumers.emplace_back(to.clones[voice].get(), in.dsp_index);
        bind(source, source_pin.buffer, *to.clones[voice]);
      }
    } else if (to.group < 0) {
      if (out.datatype != DT_FSAMPLE) {
        throw HostError("cannot connect " + Where(from, out) + " of voice group " +
                        m_groups[from.group].name + " to " + Where(to, in) +
                        ": only audio outputs of voices are mixed");
      }
      // The mix buffer holds one block and is read by clone 0 of the target. Every voice's output
      // is marked connected, and OnTransmit sends status through mono_consumers.
      auto& mix = from.mix[out.dsp_index];
      mix.assign(static_cast<size_t>(m_settings.block_size), 0.0f);
      for (auto& clone : from.clones) clone->Pins()[out.dsp_index].connected = true;
      from.mono_consumers[out.dsp_index].emplace_back(to.clones[0].get(), in.dsp_index);
      bind(*from.clones[0], mix.data(), *to.clones[0]);
    } else {
      throw HostError("cannot connect " + Where(from, out) + " to " + Where(to, in) +
                      ": they are in different voice groups");
    }
  }
}

// Picks the lowest-position module with no unplaced sources, ignoring self-links. With three
// modules and links 2→0 and 0→1, the order is 2, 0, 1.
void Engine::OrderModules() {
  // Sources before the modules they feed; ties (and loops) in the order the
  // modules were added. A loop's feedback arrives one block late.
  const size_t n = m_slots.size();
  std::vector<std::vector<size_t>> feeds(n);
  std::vector<int> waiting(n, 0);
  for (const Link& link : m_links) {
    const auto from = static_cast<size_t>(link.from->position);
    const auto to = static_cast<size_t>(link.to->position);
    if (from == to) continue;
    feeds[from].push_back(to);
    ++waiting[to];
  }
  std::vector<bool> placed(n, false);
  m_order.clear();
  while (m_order.size() < n) {
    size_t pick = n;
    for (size_t k = 0; k < n && pick == n; ++k) {
      if (!placed[k] && waiting[k] == 0) pick = k;
    }
    // Every unplaced module still waits on another, so the lowest unplaced one is forced.
    if (pick == n) {
      for (size_t k = 0; k < n && pick == n; ++k) {
        if (!placed[k]) pick = k;
      }
    }
    placed[pick] = true;
    m_order.push_back(m_slots[pick].get());
    for (size_t next : feeds[pick]) --waiting[next];
  }
}

// Skips inputs that already have a queued status. Otherwise a streamed input starts streaming. A
// connected one copies the source pin's status and, for non-audio types, its current output.
void Engine::QueueFirstStatus() {
  for (Slot* slot : m_order) {
    for (auto& clone : slot->clones) {
      auto& pins = clone->Pins();
      for (int32_t index = 0; index < static_cast<int32_t>(pins.size()); ++index) {
        DspPin& pin = pins[index];
        if (!pin.declaration->IsInput() || clone->HasQueuedStatus(index)) continue;
        PendingEvent event;
        event.time = m_now;
        event.pin = index;
        if (pin.stream) {
          event.status = PS_STREAMING;
        } else if (pin.source) {
          event.status = pin.source->Pins()[pin.source_pin].status;
          if (pin.declaration->datatype != DT_FSAMPLE) {
            event.write_value = true;
            event.value = pin.source->ReadOutput(pin.source_pin);
          }
        } else {
          // The stored value has just been given to the module.
          event.status = PS_ONE_CHANGE;
        }
        clone->Queue(event);
      }
    }
  }
}

// A count of zero only starts the engine. Runs are split at block edges. With a block of 64 and a
// fresh start, Run(100) gives 64 then 36. A following Run(50) gives 28 through RunRange, then 22
// in a new block.
void Engine::Run(int32_t samples) {
  if (samples < 0) throw HostError("cannot run a negative number of samples");
  if (!m_started) Start();
  const int32_t block_size = m_settings.block_size;
  // Blocks count from the first sample; the clock itself may wrap anywhere.
  while (samples > 0) {
    const bool new_block = m_block_pos == 0;
    // The block edges look at the GUI queues only when something waits.
    if (new_block && (m_to_dsp_waiting || !m_gui_pending.empty())) BeginBlock(m_now);
    const int32_t count = std::min(block_size - m_block_pos, samples);
    const int32_t now = m_now;
    const int64_t elapsed = m_elapsed;
    const int32_t end = ClockAdd(now, count);
    // Each object's buffers are refilled just before it runs: no module writes
    // another's unconnected inputs, so this equals refilling them all first.
    for (const RunStep& step : m_run_steps) {
      if (new_block) {
        step.clone->RunBlockStart(now, elapsed, block_size, end);
      } else {
        step.clone->RunRange(now, end);
      }
      // Begin and end are offsets inside the block, matching the clone buffers.
      if (step.mix_after) MixAndRecord(*step.mix_after, m_block_pos, m_block_pos + count);
    }
    samples -= count;
    m_now = end;
    m_elapsed += count;
    m_block_pos += count;
    if (m_block_pos == block_size) {
      m_block_pos = 0;
      // GUI output goes out only once a block is complete. Output from a partial run waits for
      // that block to finish.
      if (m_to_gui_waiting) EndBlock();
    }
  }
}

// Pending GUI values whose clock is not after block start are applied with an echo. The shared
// values they forward reach the DSP in this same block.
void Engine::BeginBlock(int32_t block_start) {
  while (!m_gui_pending.empty() && !ClockBefore(block_start, m_gui_pending.front().clock)) {
    const TimedEvent event = m_gui_pending.front();
    m_gui_pending.pop_front();
    Slot& slot = *m_slots[event.module];
    ApplyGuiValue(slot, slot.table[event.pin], event.value, true);
  }
  DeliverGuiTraffic();
}

void Engine::DeliverGuiTraffic() {
  // The flag is cleared first, and each list is moved out and cleared before its items are queued.
  if (!m_started || !m_to_dsp_waiting) return;
  m_to_dsp_waiting = false;
  for (Slot* slot : m_order) {
    if (slot->to_dsp.empty()) continue;
    const std::vector<GuiToDsp> traffic = std::move(slot->to_dsp);
    slot->to_dsp.clear();
    // One queue per object keeps notifications and pin values in the order
    // the GUI sent them: a module re-aims with the data it holds by then.
    for (const auto& item : traffic) {
      if (item.shared) {
        // Shared values go to every clone at the current clock.
        QueueSet(*slot, slot->table[item.declaration], item.value, m_now, -1);
        continue;
      }
      PendingEvent notify;
      notify.time = m_now;
      notify.kind = PendingKind::Notify;
      notify.index = item.notice.index;
      notify.notify_value = item.notice.value;
      notify.notify_ptr = item.notice.ptr;
      for (auto& clone : slot->clones) clone->Queue(notify);
    }
  }
}

// Slots without a GUI drop their waiting output. Messages go before pin changes, and each list is
// emptied before dispatch, so anything added meanwhile waits for a later block.
void Engine::EndBlock() {
  m_to_gui_waiting = false;
  for (Slot* slot : m_order) {
    if (!slot->gui->Exists()) {
      slot->to_gui.clear();
      slot->changed_for_gui.clear();
      continue;
    }
    const std::vector<GuiNotice> messages = std::move(slot->to_gui);
    slot->to_gui.clear();
    for (const auto& message : messages) {
      slot->gui->Dispatch(GUI_MODULE_MESSAGE, message.index, message.value, message.ptr);
    }
    const std::vector<int32_t> changed = std::move(slot->changed_for_gui);
    slot->changed_for_gui.clear();
    for (int32_t declaration : changed) slot->gui->Dispatch(GUI_PIN_CHANGED, declaration);
  }
}

void Engine::MixAndRecord(Slot& slot, int32_t begin, int32_t end) {
  for (auto& [pin, mix] : slot.mix) {
    std::fill(mix.begin() + begin, mix.begin() + end, 0.0f);
    for (auto& clone : slot.clones) {
      const float* buffer = clone->Pins()[pin].buffer;
      for (int32_t k = begin; k < end; ++k) mix[k] += buffer[k];
    }
  }
  for (auto& [declaration, recording] : slot.recordings) {
    const int32_t pin = slot.table[declaration].dsp_index;
    if (recording.voices.size() < slot.clones.size()) recording.voices.resize(slot.clones.size());
    const size_t offset = recording.mixed.size();
    recording.mixed.resize(offset + static_cast<size_t>(end - begin), 0.0f);
    for (size_t v = 0; v < slot.clones.size(); ++v) {
      const float* buffer = slot.clones[v]->Pins()[pin].buffer;
      recording.voices[v].insert(recording.voices[v].end(), buffer + begin, buffer + end);
      for (int32_t k = begin; k < end; ++k) recording.mixed[offset + (k - begin)] += buffer[k];
    }
  }
}

}  // namespace modhost
