// The service exports of the library that need no window of their own.

#include "core/export.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/base/codepage.h"

FORESTRY_EXPORT void WriteLogEx(const char* folder, std::int32_t kind, const char* message) {
    guarded([&] { WriteLog(base::fromFileName(folder), kind, base::fromSystem(message)); }, [] {});
}

FORESTRY_EXPORT std::uint8_t MakeDir(const char* path) {
    return guarded([&]() -> std::uint8_t { return MakeDir(base::fromFileName(path)) ? 1 : 0; },
                   []() -> std::uint8_t { return 0; });
}
