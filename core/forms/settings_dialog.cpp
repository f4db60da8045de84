#include "core/forms/settings_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/forms/report_frame.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "platform/ui/track_bar.h"

TfmSettings::TfmSettings(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfmSettings"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setFont(ui::dialogFont());
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    auto* llRumbFormat = new QLabel(QStringLiteral("Формат румбов"), this);
    llRumbFormat->setObjectName(QStringLiteral("llRumbFormat"));
    cbRumbFormat_ = new QComboBox(this);
    cbRumbFormat_->setObjectName(QStringLiteral("cbRumbFormat"));
    cbRumbFormat_->setEditable(false);
    cbRumbFormat_->addItems(
        {QStringLiteral("СВ-90"), QStringLiteral("СВ 90° 60'"), QStringLiteral("СВ 90° 60' 30\"")});
    auto* llWinScale = new QLabel(QStringLiteral("Масштаб окон"), this);
    llWinScale->setObjectName(QStringLiteral("llWinScale"));
    tbWinScale_ = new ui::TrackBar(Qt::Horizontal, this);
    tbWinScale_->setObjectName(QStringLiteral("tbWinScale"));
    tbWinScale_->setRange(50, 200);
    tbWinScale_->setSingleStep(10);
    tbWinScale_->setPageStep(200);
    tbWinScale_->setTickPosition(QSlider::TicksAbove);
    tbWinScale_->setTickInterval(10);
    tbWinScale_->setPositionToolTip(true);
    tbWinScale_->setSelection(100, 100);  // the unscaled size
    tbWinScale_->setThumbLength(13);
    tbWinScale_->setValue(100);
    llWinScaliValue_ = new QLabel(QStringLiteral("100%"), this);
    llWinScaliValue_->setObjectName(QStringLiteral("llWinScaliValue"));
    llWinScaliValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    llWinScaliValue_->setMinimumWidth(40);
    grid->addWidget(llRumbFormat, 0, 0, 1, 2);
    grid->addWidget(cbRumbFormat_, 1, 0, 1, 2);
    grid->addWidget(llWinScale, 2, 0, 1, 2);
    grid->addWidget(tbWinScale_, 3, 0);
    grid->addWidget(llWinScaliValue_, 3, 1);
    layout->addLayout(grid);
    layout->addStretch();
    auto* pnButton = new QFrame(this);
    pnButton->setObjectName(QStringLiteral("pnButton"));
    pnButton->setFixedHeight(47);
    auto* buttons = new QHBoxLayout(pnButton);
    auto* bbCancel = new QPushButton(QStringLiteral("Закрыть"), pnButton);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->setToolTip(QStringLiteral("Закрыть окно"));
    buttons->addStretch();
    buttons->addWidget(bbCancel);
    layout->addWidget(pnButton);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbWinScale_, &QSlider::valueChanged, this, [this] { tbWinScaleChange(); });
    resize(320, 200);
}

void TfmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfmSettings::FormShow() {
    try {
        LoadSettings(AppPath, Settings, SettingsFile);
        Loaded = Settings;
        // A file that could not be read is not written over with what this dialog shows.
        loaded_ = Settings.ReadFailure.isEmpty();
        if (!loaded_) {
            ui::showError(this, Settings.ReadFailure);
        }
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
    }
    ui::scaleForm(this, WinScaleFactor(Settings.WinScale));
    CenterOnScreen(this);
    cbRumbFormat_->setCurrentIndex(
        Settings.RumbFormat >= 0 && Settings.RumbFormat <= 2 ? Settings.RumbFormat : 0);
    // The scale in effect: a stored scale of zero or less opens every dialog at 100 %, so that
    // is what the thumb shows (the slider holds any other value within 50..200).
    tbWinScale_->setValue(EffectiveWinScale(Settings.WinScale));
    tbWinScaleChange();
}

void TfmSettings::tbWinScaleChange() {
    llWinScaliValue_->setText(QString::number(tbWinScale_->value()) + QLatin1Char('%'));
}

void TfmSettings::FormClose() {
    Settings.RumbFormat = std::max(0, cbRumbFormat_->currentIndex());
    // A stored scale read as 100 % stays as it is while the thumb still shows 100.
    if (EffectiveWinScale(Settings.WinScale) != Settings.WinScale &&
        tbWinScale_->value() == EffectiveWinScale(Settings.WinScale)) {
        Settings.WinScale = Loaded.WinScale;
    } else {
        Settings.WinScale = tbWinScale_->value();
    }
    // Settings that were not read completely are never written over the stored file.
    if (!loaded_) {
        return;
    }
    // Only what was chosen here, into the file as it is now: another window may have stored
    // its own values since this dialog read them. A missing or damaged file is made anew.
    try {
        SaveSettingsChanges(SettingsFile, Loaded, Settings);
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
    }
}

void TfmSettings::done(int result) {
    FormClose();
    QDialog::done(result);
}
