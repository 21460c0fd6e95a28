/*
 * Runs queued jobs one at a time on one worker thread, with a menu protocol sharing the same mutex
 * and condition variable. Call enqueues a ticket and waits on its flags; Loop pops tickets and
 * runs each with the mutex released. When a running job calls WaitForChoice, the menu becomes
 * visible, the caller owning that job returns MenuOpen, and the GUI thread keeps running modal
 * tickets until Choose posts an answer, the timeout passes or Stop is called. Each state change is
 * followed by notify_all, since several different waits share the one condition variable.
 */
#include "serve/gui_thread.h"

#include <algorithm>
#include <utility>

namespace modhost {

GuiThread::GuiThread(std::chrono::milliseconds menu_timeout)
    : m_menu_timeout(menu_timeout), m_thread([this] { Loop(); }) {}

void GuiThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void GuiThread::Run(std::unique_lock<std::mutex>& lock, const TicketPtr& ticket) {
  ticket->started = true;
  // The mutex is released while the job runs so other callers can enqueue, and so a job reaching
  // WaitForChoice can lock it again without deadlocking.
  lock.unlock();
  ticket->job();
  lock.lock();
  ticket->done = true;
  m_changed.notify_all();
}

void GuiThread::Loop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (true) {
    m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    // Loop ends only when stopped with an empty queue, so jobs queued before Stop still run; Call
    // refuses new ones once m_stop is set.
    if (m_queue.empty()) return;
    TicketPtr ticket = m_queue.front();
    m_queue.pop_front();
    // A ticket Call has withdrawn as Busy is skipped; its caller has already returned.
    if (ticket->cancelled) continue;
    // m_running marks the outer job so WaitForChoice knows which ticket owns the menu it opens.
    m_running = ticket;
    Run(lock, ticket);
    m_running.reset();
  }
}

// Called with the mutex held inside a menu's loop: takes the first modal, uncancelled ticket and
// leaves the non-modal ones queued in order.
GuiThread::TicketPtr GuiThread::TakeModal() {
  auto it = std::find_if(m_queue.begin(), m_queue.end(),
                         [](const TicketPtr& t) { return t->modal && !t->cancelled; });
  if (it == m_queue.end()) return nullptr;
  TicketPtr ticket = *it;
  m_queue.erase(it);
  return ticket;
}

GuiThread::End GuiThread::AwaitOwner(std::unique_lock<std::mutex>& lock, const TicketPtr& ticket,
                                     uint64_t serial, ShownMenu* menu) {
  m_changed.wait(lock, [&] {
    // The menu with the old serial is the one just answered; only a newer menu from the same job
    // means it opened another.
    return ticket->done || (m_menu_open && m_menu_owner == ticket && m_menu_serial != serial);
  });
  if (ticket->done) return End::Done;
  if (menu) *menu = m_menu;
  return End::MenuOpen;
}

GuiThread::End GuiThread::Call(std::function<void()> job, bool modal, ShownMenu* menu) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_stop) return End::Busy;
  // A non-modal job could not run until the open menu closes, so it is turned away at once and
  // shown that menu.
  if (m_menu_open && !modal) {
    if (menu) *menu = m_menu;
    return End::Busy;
  }
  auto ticket = std::make_shared<Ticket>();
  ticket->job = std::move(job);
  ticket->modal = modal;
  m_queue.push_back(ticket);
  m_changed.notify_all();
  // A job still queued when another job opens a menu cannot run until the
  // menu closes: it is withdrawn and reported busy, unless it is modal.
  m_changed.wait(lock, [&] {
    return ticket->done || (m_menu_open && m_menu_owner == ticket) ||
           (m_menu_open && !modal && !ticket->started);
  });
  if (ticket->done) return End::Done;
  if (menu) *menu = m_menu;
  if (m_menu_owner == ticket) return End::MenuOpen;
  // The ticket stays in the queue; the flag makes Loop and TakeModal skip it.
  ticket->cancelled = true;
  return End::Busy;
}

GuiThread::End GuiThread::Choose(int32_t id, ShownMenu* menu) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // A second answer posted before the menu has closed is refused as NoMenu.
  if (!m_menu_open || m_answered) return End::NoMenu;
  // Owner and serial are copied before waiting, because WaitForChoice clears the owner as the menu
  // closes.
  const TicketPtr owner = m_menu_owner;
  const uint64_t serial = m_menu_serial;
  m_answer = id;
  m_answered = true;
  m_changed.notify_all();
  return AwaitOwner(lock, owner, serial, menu);
}

bool GuiThread::OpenMenu(ShownMenu* menu) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_menu_open) return false;
  if (menu) *menu = m_menu;
  return true;
}

int32_t GuiThread::WaitForChoice(const ShownMenu& menu) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // A menu opened by a job inside another menu's loop, or while stopping,
  // has nobody to ask.
  if (m_menu_open || m_stop || !m_running) return 0;
  m_menu_open = true;
  m_menu = menu;
  m_menu_owner = m_running;
  ++m_menu_serial;
  m_answered = false;
  m_changed.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + m_menu_timeout;
  // Modal tickets run inside this loop, as paints do inside a modal menu; the deadline is set
  // once, so those runs never extend it.
  while (!m_answered && !m_stop) {
    if (TicketPtr modal = TakeModal()) {
      Run(lock, modal);
      continue;
    }
    if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  // A timeout or Stop yields 0, the same id as dismissing the menu.
  const int32_t answer = m_answered ? m_answer : 0;
  m_menu_open = false;
  m_answered = false;
  m_menu_owner.reset();
  m_changed.notify_all();
  return answer;
}

}  // namespace modhost
