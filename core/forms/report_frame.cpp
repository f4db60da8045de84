#include "core/forms/report_frame.h"

#include <QLayout>
#include <QScrollArea>

#include "core/log.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/focus_view.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

TReportForm::TReportForm(TRect TSettings::*rect, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      rect_(rect) {}

void TReportForm::MarkPlaced() {
    placedAt_ = pos();
    placedSize_ = size();
    placed_ = true;
}

void TReportForm::StoreRect() {
    const QRect g = frameGeometry();
    if (placed_ && g.topLeft() == placedAt_ && size() == placedSize_) {
        return;  // neither moved nor resized by the person
    }
    TRect& r = ModuleSettings().*rect_;
    r.Left = g.left();
    r.Top = g.top();
    r.Right = g.left() + width();
    r.Bottom = g.top() + height();
}

void TReportForm::done(int result) {
    StoreRect();
    QDialog::done(result);
}

void CenterOnScreen(QWidget* window) {
    ui::fitOnScreen(window, true);
}

void MakePagesScroll(QWidget* form) {
    auto* pages = form->findChild<QWidget*>(QStringLiteral("pc"));
    QLayout* layout = form->layout();
    if (pages == nullptr || layout == nullptr) {
        return;
    }
    // The part of the window the pages lie in: the window's own child that holds them.
    QWidget* part = pages;
    while (part->parentWidget() != nullptr && part->parentWidget() != form) {
        part = part->parentWidget();
    }
    if (part->parentWidget() != form || layout->indexOf(part) < 0 ||
        qobject_cast<QScrollArea*>(part) != nullptr) {
        return;
    }
    auto* scroll = new QScrollArea(form);
    scroll->setObjectName(QStringLiteral("sbPages"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    delete layout->replaceWidget(part, scroll);
    scroll->setWidget(part);
    // A scroll area is passed through on the way from control to control: the controls in it
    // take the focus, and it follows them (the pages' own scroll boxes as well).
    for (QScrollArea* area : form->findChildren<QScrollArea*>()) {
        area->setFocusPolicy(Qt::NoFocus);
    }
}

void RunReportFrame(std::uintptr_t host, const QString& appFolder, const QString& projectFolder,
                    const QString& exportName,
                    const std::function<std::unique_ptr<TReportForm>()>& createForm,
                    const std::function<void(TReportForm*)>& instead) {
    ui::ensureApplication();
    ui::setHostWindow(host);
    // The file dialogs of the report start in the project's folder until the user picks another.
    ui::SetProjectFolder(projectFolder);
    std::unique_ptr<TReportForm> form;
    try {
        form = createForm();
        ui::attachToHost(form.get(), host);
        const QString settingsFile = appFolder + QStringLiteral("forestry.cfg");
        form->CreateModule(host, appFolder, projectFolder + QStringLiteral("forestry.db"));
        TSettings& settings = form->ModuleSettings();
        LoadSettings(appFolder, settings, settingsFile);
        MakePagesScroll(form.get());
        // However the focus comes into a scrolled page (Shift+Tab from the buttons too), the
        // page shows the control that has it.
        ui::keepFocusInView(form.get());
        const double factor = WinScaleFactor(settings.WinScale);
        ui::scaleForm(form.get(), factor);
        form->SetWinScale(factor);
        const TRect saved = settings.*(form->RectField());
        // The saved size is in pixels of the scaled window: it replaces the scaled size as is.
        form->resize(std::max(800, saved.width()), std::max(600, saved.height()));
        CenterOnScreen(form.get());
        form->MarkPlaced();
        const TSettings loaded = settings;
        if (instead) {
            instead(form.get());
        } else {
            form->exec();
        }
        SaveSettingsChanges(settingsFile, loaded, settings);
    } catch (const std::exception& e) {
        WriteLog(appFolder, kLogForestry, exportName + QStringLiteral(": ") + base::messageOf(e));
        try {
            ui::showError(ui::hostWidget(host), base::messageOf(e));
        } catch (...) {
        }
    } catch (...) {
    }
    form.reset();
    ui::reactivateHost(host);
}

void RunReportDialog(std::uintptr_t host, const char* appFolder, const char* projectFolder,
                     const char* exportName,
                     const std::function<std::unique_ptr<TReportForm>()>& createForm) {
    try {
        const ui::ExportCall call;
        const QString name = QString::fromLatin1(exportName);
        QString app;
        try {
            app = base::fromFileName(appFolder);
            const QString project = base::fromFileName(projectFolder);
            RunReportFrame(host, app, project, name, createForm);
        } catch (const std::exception& e) {
            // A folder the file calls cannot name: no dialog opens on another folder.
            WriteLog(app, kLogForestry, name + QStringLiteral(": ") + base::messageOf(e));
            ui::ensureApplication();
            ui::setHostWindow(host);
            ui::showError(ui::hostWidget(host), base::messageOf(e));
            ui::reactivateHost(host);
        }
    } catch (...) {
        // No exception may reach the host.
    }
}
