// The service exports of the library that need no window of their own.

#include "core/export.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/ui/services.h"

// A folder the file calls cannot name gets no line, as any log that cannot be written: the log
// shows nothing, and writing it under another name would start a log nobody reads.
FORESTRY_EXPORT void WriteLogEx(const char* folder, std::int32_t kind, const char* message) {
    guarded([&] { WriteLog(base::fromFileName(folder), kind, base::fromSystem(message)); }, [] {});
}

FORESTRY_EXPORT std::uint8_t MakeDir(const char* path) {
    return guarded(
        [&]() -> std::uint8_t {
            QString failure;
            bool made = false;
            try {
                made = MakeDir(base::fromFileName(path), &failure);
            } catch (const base::Error& e) {
                // Bytes the file calls would turn into another name: nothing is made.
                failure = e.message();
            }
            if (!failure.isEmpty()) {
                ui::showError(nullptr, failure);
            }
            return made ? 1 : 0;
        },
        []() -> std::uint8_t { return 0; });
}
