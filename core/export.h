#pragma once

#include <cstdint>

// The flat C interface the host calls. Host window handles are pointer-sized; narrow strings
// are in the system code page; a null string counts as empty text.
#define FORESTRY_EXPORT extern "C" __attribute__((visibility("default")))

// The 32-bit boolean of the database exports: all bits set for true.
using ExportBool = std::int32_t;
inline constexpr ExportBool kExportTrue = -1;
inline constexpr ExportBool kExportFalse = 0;

// Runs an export body so that no exception reaches the host; what escapes is handed to onError.
template <typename Body, typename OnError>
auto guarded(Body&& body, OnError&& onError) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        try {
            return onError();
        } catch (...) {
            return decltype(body())();
        }
    }
}
