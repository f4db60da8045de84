/*
 * Builds the button row of a report dialog: a panel owned by the dialog, whose horizontal layout
 * puts the XML and print buttons at the left, a stretch between, and the close button at the
 * right. Clicking the close button rejects the dialog. The XML and print buttons are returned
 * unconnected.
 */
#include "core/forms/report_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "platform/ui/actions.h"

namespace forms {

OutputButtons makeOutputButtons(QDialog* dialog, const QString& xmlCaption,
                                const QString& reportCaption, int buttonWidth) {
    OutputButtons out;
    out.panel = new QWidget(dialog);
    out.panel->setObjectName(QStringLiteral("pnButtons"));
    auto* line = new QHBoxLayout(out.panel);
    line->setContentsMargins(0, 2, 0, 2);
    const auto button = [&out](const QString& name, const QString& caption, int width) {
        auto* b = new QPushButton(caption, out.panel);
        b->setObjectName(name);
        // Enter in a text box of the header must not press a button; on the button itself it
        // does, as Space does.
        b->setAutoDefault(false);
        b->setDefault(false);
        ui::pressOnEnter(b);
        // A width of 0 or less keeps the size the caption asks for. The close button is always
        // made this way.
        if (width > 0) {
            b->setMinimumWidth(width);
        }
        return b;
    };
    out.xml = button(QStringLiteral("bbXml"), xmlCaption, buttonWidth);
    out.report = button(QStringLiteral("bbReport"), reportCaption, buttonWidth);
    out.cancel = button(QStringLiteral("bbCancel"), QStringLiteral("Закрыть"), 0);
    line->addWidget(out.xml);
    line->addWidget(out.report);
    line->addStretch();
    line->addWidget(out.cancel);
    // The close button is wired to the dialog's reject, so it ends the dialog the same way Escape
    // or the close box would.
    QObject::connect(out.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return out;
}

}  // namespace forms
