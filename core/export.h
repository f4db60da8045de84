#pragma once

#include <cstdint>

#include "platform/ui/application.h"

// The flat C interface the host calls. Host window handles are pointer-sized; a null string
// counts as empty text. Messages are narrow strings in the system code page; file and folder
// names are the file system's bytes (base::fromFileName).
#define FORESTRY_EXPORT extern "C" __attribute__((visibility("default")))

// The 32-bit boolean of the database exports: all bits set for true.
using ExportBool = std::int32_t;
inline constexpr ExportBool kExportTrue = -1;
inline constexpr ExportBool kExportFalse = 0;

// Runs an export body so that no exception reaches the host; what escapes is handed to onError.
// Both run inside one export call (ui::ExportCall): the host's locale is as it was when the
// export returns, and an application object made for the call is gone. Convert the arguments
// inside the body: a conversion may fail too.
template <typename Body, typename OnError>
auto guarded(Body&& body, OnError&& onError) noexcept -> decltype(body()) {
    try {
        ui::ExportCall call;
        try {
            return body();
        } catch (...) {
            try {
                return onError();
            } catch (...) {
                return decltype(body())();
            }
        }
    } catch (...) {
        return decltype(body())();
    }
}
