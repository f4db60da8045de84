/*
 * Error keeps a UTF-8 copy of its message for what(); messageOf prefers that message, else decodes
 * what() as UTF-8.
 */
#include "platform/base/error.h"

namespace base {

Error::Error(QString message, QString detail)
    : message_(std::move(message)), detail_(std::move(detail)), utf8_(message_.toStdString()) {}

QString messageOf(const std::exception& e) {
    if (auto* err = dynamic_cast<const Error*>(&e)) {
        return err->message();
    }
    return QString::fromUtf8(e.what());
}

}  // namespace base
