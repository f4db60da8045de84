#pragma once

#include <QString>
#include <cstdint>

#include "core/log.h"

class QWidget;

// Writes "place: message" to the log, then shows the message (without the place) in a box with
// the caption, owned by the window (a host handle or a widget of ours). The line is written
// before the box is shown, and the box is shown also when the kind writes nothing.
void ReportError(std::uintptr_t owner, const QString& folder, int kind, const QString& caption,
                 const QString& place, const QString& message);
void ReportError(QWidget* owner, const QString& folder, int kind, const QString& caption,
                 const QString& place, const QString& message);
