#pragma once

#include <QString>
#include <cstdint>
#include <exception>

#include "core/dialogs/report_error.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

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

// Reports the exception being handled in an export's onError: "place: message" to the log of
// the kind in the folder, and the message in an error box owned by the host window ("Неизвестная
// ошибка" for what is no std::exception). Never throws.
//   REQUIRES: called while an exception is being handled (inside a catch, as onError is).
inline void reportAtBoundary(std::uintptr_t host, const QString& folder, int kind,
                             const char* place) noexcept {
    try {
        QString message = QStringLiteral("Неизвестная ошибка");
        try {
            throw;
        } catch (const std::exception& e) {
            message = base::messageOf(e);
        } catch (...) {
        }
        ReportError(host, folder, kind, ui::kCaptionError, QString::fromLatin1(place), message);
    } catch (...) {
    }
}
