#pragma once

#include <QDialog>

#include "core/settings.h"

class QComboBox;
class QLabel;

namespace ui {
class TrackBar;
}

// "Настройки программы": the rhumb format and the window scale of every dialog. It reads the
// settings file when shown and, whatever closed it, stores what the person changed into the
// file as it is then (creating or repairing a missing or damaged file; a file that cannot be
// written is reported).
class TfmSettings : public QDialog {
    Q_OBJECT
  public:
    explicit TfmSettings(QWidget* parent = nullptr);

    QString AppPath;
    QString SettingsFile;
    TSettings Settings;
    TSettings Loaded;  // as read when shown: what closing compares with

    void FormShow();
    void tbWinScaleChange();
    void FormClose();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    QComboBox* cbRumbFormat_;
    ui::TrackBar* tbWinScale_;
    QLabel* llWinScaliValue_;
    bool shown_ = false;
    bool loaded_ = false;
};
