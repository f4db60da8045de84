// The service exports of the library that need no window of their own.

#include "core/export.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/base/codepage.h"
#include "platform/ui/services.h"

FORESTRY_EXPORT void WriteLogEx(const char* folder, std::int32_t kind, const char* message) {
    guarded([&] { WriteLog(base::fromFileName(folder), kind, base::fromSystem(message)); }, [] {});
}

FORESTRY_EXPORT std::uint8_t MakeDir(const char* path) {
    return guarded(
        [&]() -> std::uint8_t {
            QString failure;
            const bool made = MakeDir(base::fromFileName(path), &failure);
            if (!failure.isEmpty()) {
                ui::showError(nullptr, failure);
            }
            return made ? 1 : 0;
        },
        []() -> std::uint8_t { return 0; });
}
