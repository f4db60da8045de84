/*
 * Shows the findings gathered during an XML export and the final result message. Notices are shown
 * in boxes without a parent, and messages are shown in boxes owned by the window. The export
 * wrapper shows the findings even when the export throws, and then rethrows. The validation step
 * decides the final success or error message.
 */
#include "reports/xml_common/show_findings.h"

#include <exception>

#include "platform/base/error.h"
#include "platform/ui/services.h"

namespace xmlcommon {

void showFindings(const Findings& findings, QWidget* owner) {
    for (const QString& message : findings.notices()) {
        // Notices are shown before messages, and they are parented to nullptr rather than to
        // owner.
        ui::showError(nullptr, message);
    }
    for (const QString& message : findings.messages()) {
        ui::showError(owner, message);
    }
}

// Returns runExport's result. Any exception is stored, the findings are shown, and the same
// exception is then rethrown, so the caller still sees the failure.
bool exportThenShowFindings(const Findings& findings, QWidget* owner,
                            const std::function<bool()>& runExport) {
    bool written = false;
    std::exception_ptr failure;
    try {
        written = runExport();
    } catch (...) {
        failure = std::current_exception();
    }
    // Outside the handler: the boxes run an event loop of their own.
    showFindings(findings, owner);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return written;
}

// Validation runs only when checkOK is already true on entry. A non-empty validation text, or a
// base::Error's message, sets checkOK to false. The info box is shown in every case.
bool validateThenTell(bool& checkOK, QWidget* owner, const std::function<QString()>& validate) {
    if (checkOK) {
        QString text;
        try {
            text = validate();
        } catch (const base::Error& e) {
            text = e.message();  // the file could not be checked: not valid, and told
        }
        checkOK = text.isEmpty();
        if (!checkOK) {
            ui::showError(owner, text);
        }
    }
    ui::showInfo(owner, checkOK ? QStringLiteral("Создание xml-файла успешно завершено.")
                                : QStringLiteral("Создание xml-файла выполнено с ошибками."));
    return checkOK;
}

}  // namespace xmlcommon
