// The one thread that calls the GUI objects, as a host's window thread
// does. Requests from the web server run here one at a time. A pop-up menu
// is modal: the GUI call that opened it stays blocked in the menu until the
// user's choice is posted (or the menu times out, as when the page was
// closed), while paints still run inside the menu's loop, as a window
// system delivers paint messages during a modal menu.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "canvas/raster_canvas.h"

namespace modhost {

class GuiThread {
 public:
  enum class End {
    Done,      // the job ran to its end
    MenuOpen,  // the job opened a menu and waits for its choice (the menu is given)
    Busy,      // another job's menu is open and this job cannot run inside it
    NoMenu,    // a choice was posted but no menu is open
  };

  explicit GuiThread(std::chrono::milliseconds menu_timeout);
  ~GuiThread() { Stop(); }
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

  // Runs `job` on the GUI thread and waits until it ends or opens a menu.
  // A job that may run inside an open menu's loop (a paint) is `modal`.
  End Call(std::function<void()> job, bool modal, ShownMenu* menu);
  // Answers the open menu with a command id (0 dismisses it) and waits for
  // the job that opened it, as Call does.
  End Choose(int32_t id, ShownMenu* menu);
  // An open menu is dismissed, queued jobs still run, then the thread ends;
  // later calls are not run. Idempotent.
  void Stop();
  // The menu waiting for a choice, if any.
  bool OpenMenu(ShownMenu* menu);

  // On the GUI thread, from a canvas's menu call: shows `menu` to the
  // waiting request and blocks until the choice (0 after the timeout).
  int32_t WaitForChoice(const ShownMenu& menu);

 private:
  struct Ticket {
    std::function<void()> job;
    bool modal = false;
    bool started = false;
    bool done = false;
    bool cancelled = false;
  };
  using TicketPtr = std::shared_ptr<Ticket>;

  void Loop();
  // Runs one queued ticket (lock held on entry and exit).
  void Run(std::unique_lock<std::mutex>& lock, const TicketPtr& ticket);
  TicketPtr TakeModal();
  End AwaitOwner(std::unique_lock<std::mutex>& lock, const TicketPtr& ticket, uint64_t serial,
                 ShownMenu* menu);

  const std::chrono::milliseconds m_menu_timeout;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<TicketPtr> m_queue;
  TicketPtr m_running;  // the outer job on the GUI thread
  bool m_stop = false;

  bool m_menu_open = false;
  ShownMenu m_menu;
  TicketPtr m_menu_owner;
  uint64_t m_menu_serial = 0;
  bool m_answered = false;
  int32_t m_answer = 0;

  std::thread m_thread;  // last: starts when everything above is ready
};

}  // namespace modhost
