#pragma once

namespace ui {

// Shows the busy mouse cursor for its lifetime: while a statement runs, a document is written
// or printed, the database is upgraded. Guards nest; the cursor shown before the outermost one
// comes back however the scope ends, exceptions included. Without a GUI application object
// (a host that is not a Qt program, before the first dialog) it does nothing.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool shown_ = false;
};

}  // namespace ui
