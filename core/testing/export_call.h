#pragma once

// A dialog export called the way the host calls it: the library loaded with dlopen, the export
// found by its C name and called with narrow folder strings while a timer of the test's looks
// at the modal window the export runs.

#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QDialog;

namespace forestrytest {

using DialogExport = void(std::uintptr_t, const char*, const char*);

// The library loaded with dlopen (RTLD_NOW | RTLD_LOCAL), closed again at the end.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* file);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    // Why the library did not load.
    std::string error() const { return error_; }
    // A dialog export by its C name; nullptr when the library has none of that name.
    DialogExport* dialog(const char* name) const;

  private:
    void* handle_ = nullptr;
    std::string error_;
};

// Calls the export with the host window 0 and folder, as narrow file-system text, for both the
// application and the project folder. The export returns when its modal dialog closes: tick is
// called every intervalMs meanwhile, looks at the window and closes it; once tick returns true
// it is called no more.
void callDialogExport(DialogExport* dialog, const QString& folder,
                      const std::function<bool()>& tick, int intervalMs = 20);

// What closeWhenLoaded saw of the dialog before it closed it.
struct SeenDialog {
    bool loaded = false;  // its deferred load (its "tmr" timer) had run
    QString title;
    QSize size;
    int pages = 0;  // of its page control "pc"
};

// A tick for callDialogExport: closes every dialog shown; the one of that object name only once
// its deferred load has run (or after maxTicks ticks), noting first what it showed in seen.
std::function<bool()> closeWhenLoaded(const QString& objectName, SeenDialog& seen,
                                      int maxTicks = 200);

// The first visible top-level dialog, of that object name when one is given (nullptr when none
// is shown).
QDialog* visibleDialog(const QString& objectName = QString());

}  // namespace forestrytest
