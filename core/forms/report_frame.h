#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/settings.h"

// The base of every report dialog: it names the dialog's saved window rectangle, gives the
// frame the settings record and the window scale of its connection module, and stores the
// rectangle (Left, Top, Left + Width, Top + Height) when it closes.
class TReportForm : public QDialog {
    Q_OBJECT
  public:
    TReportForm(TRect TSettings::*rect, QWidget* parent = nullptr);

    // Creates the dialog's connection module (or its own data module holding one) for the
    // database file; the application folder is used as passed.
    virtual void CreateModule(std::uintptr_t host, const QString& appFolder,
                              const QString& databaseFile) = 0;
    // The settings record and window scale of that module.
    virtual TSettings& ModuleSettings() = 0;
    virtual void SetWinScale(double factor) = 0;

    TRect TSettings::*RectField() const { return rect_; }

    // Stores the window's rectangle into the settings record, when the person moved or
    // resized the window since it was placed (MarkPlaced); a window fitted to a smaller
    // screen leaves the stored size of a larger one as it was.
    void StoreRect();
    // The window's place and size as the frame gave them before it is shown.
    void MarkPlaced();

    // Every way of closing ends here: the rectangle is stored first.
    void done(int result) override;

  private:
    TRect TSettings::*rect_;
    QPoint placedAt_;
    QSize placedSize_;
    bool placed_ = false;
};

// Opens a report dialog the way every report export does: the host window becomes the owner;
// the form and its module are created; the settings are loaded from the application folder's
// "forestry.cfg"; the form is scaled by the window scale, sized from its saved rectangle (at
// least 800 × 600, unscaled), fitted into the available area of its screen and centred; it is
// shown modally; what the dialog changed in the settings is stored into the file as it is then
// (SaveSettingsChanges); the form is freed and the host window reactivated.
// Nothing escapes: a failure before the dialog is shown is logged and shown in a box.
void RunReportDialog(std::uintptr_t host, const char* appFolder, const char* projectFolder,
                     const char* exportName,
                     const std::function<std::unique_ptr<TReportForm>()>& createForm);

// The same steps for tests and callers that already hold texts; returns after the modal show.
// beforeShow, when given, runs instead of the modal loop (tests drive the form in it).
void RunReportFrame(std::uintptr_t host, const QString& appFolder, const QString& projectFolder,
                    const QString& exportName,
                    const std::function<std::unique_ptr<TReportForm>()>& createForm,
                    const std::function<void(TReportForm*)>& instead = nullptr);

// Fits a top-level window into the available area of the screen it opens on (shrunk where it
// is larger) and centres it there.
void CenterOnScreen(QWidget* window);

// Puts the part of a report dialog that holds its pages (the child "pc", or the window's part
// it lies in) into a scroll area without a frame: on a screen too small for content that cannot
// shrink (fixed header panels, a row of controls), the pages scroll and the window still fits,
// with its buttons on the screen. Where everything fits, nothing scrolls and nothing changes.
// No scroll area of the window is a Tab stop of its own.
void MakePagesScroll(QWidget* form);
