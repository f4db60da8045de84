#include "platform/ui/services.h"

#include "platform/ui/application.h"
#include "platform/ui/qt_services.h"

namespace ui {

namespace {
Services* g_replacement = nullptr;

LookupPicker& lookupPicker() {
    static LookupPicker picker;
    return picker;
}
}  // namespace

bool Services::pickLookup(LookupRequest& request) {
    const LookupPicker& picker = lookupPicker();
    return picker ? picker(request) : false;
}

QString Services::openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                         const QString& folder, const QString& filter,
                                         const QString&) {
    return openFileName(owner, caption, folder, filter);
}

void setLookupPicker(LookupPicker picker) {
    lookupPicker() = std::move(picker);
}

Services& services() {
    if (g_replacement != nullptr) {
        return *g_replacement;
    }
    static QtServices qt;
    return qt;
}

void setServices(Services* replacement) {
    g_replacement = replacement;
}

void showError(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionError, text, Buttons::Ok);
}

void showWarning(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionWarning, text, Buttons::Ok);
}

void showInfo(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionInfo, text, Buttons::Ok);
}

}  // namespace ui
