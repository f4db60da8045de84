#pragma once

#include "platform/ui/services.h"

namespace ui {

// The real services: Qt message boxes and file dialogs, the system clipboard, and
// QDesktopServices for opening files. Each call makes sure the application object exists.
class QtServices : public Services {
  public:
    Answer message(QWidget* owner, const QString& caption, const QString& text,
                   Buttons buttons) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& proposedName,
                         const QString& filter) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString openFileNameWithSuffix(QWidget* owner, const QString& caption, const QString& folder,
                                   const QString& filter, const QString& defaultSuffix) override;
    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    ClipboardContent clipboardContent() override;
    bool openExternally(const QString& fileOrUrl) override;
};

}  // namespace ui
