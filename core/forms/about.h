#pragma once

#include <QDialog>
#include <cstdint>

#include "core/settings.h"

class QLabel;

// The about box: the logo, the product's title and version (with a note when a newer version
// is published), the maker's contact and rights notice.
class TfmAbout : public QDialog {
    Q_OBJECT
  public:
    TfmAbout(const QString& appFolder, QWidget* parent = nullptr);

    QString AppPath;
    TSettings Settings;

    QString VersionText() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* llVersion_;
    bool shown_ = false;
};

// The new-version notice: how to install the published version, and a button that opens the
// change list on the maker's site in the user's browser.
class TfmAboutUpdate : public QDialog {
    Q_OBJECT
  public:
    TfmAboutUpdate(const QString& version, QWidget* parent = nullptr);

    QString ActualVersion;
    QString NoticeText() const;
    void OpenChangeList();

  private:
    QLabel* llText_;
};

// Shows the notice modally, owned by the window (0: none).
void ShowAboutUpdate(std::uintptr_t owner, const QString& publishedVersion);

// Shows the about box modally, owned by the host window.
void OpenAbout(std::uintptr_t host, const QString& appFolder);
