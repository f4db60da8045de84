/*
 * Builds two frameless dialogs, the about box and the new-version notice, on one shared frame: a
 * raised bevel, the logo, a bold caption and a close button that accepts. TfmAbout fills in its
 * version line on its first show. It loads the settings, scales itself and adds the published
 * version when IsNewerVersion reports that it is newer. TfmAboutUpdate lists the install steps and
 * opens the change list in the user's browser. OpenAbout and ShowAboutUpdate make sure an
 * application object exists and attach the dialog to the host window. They run it modally, then
 * hand activation back to the host.
 */
#include "core/forms/about.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/product.h"
#include "core/forms/report_frame.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/application.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

namespace {

// A borderless box framed by a raised bevel, with the logo at the top left and the "Х" close
// button at the top right.
QVBoxLayout* framedBox(QDialog* box, QLabel** titleOut) {
    // There is no system title bar, so the "Х" button in the frame takes the place of the close
    // box.
    box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(box);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout();
    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imLogo"));
    logo->setPixmap(ProductLogo(72));
    auto* close = new QPushButton(QStringLiteral("Х"), frame);
    close->setObjectName(QStringLiteral("bbClose"));
    close->setToolTip(QStringLiteral("Закрыть окно"));
    close->setFixedSize(28, 28);
    close->setFlat(true);
    // Closing counts as accept; neither OpenAbout nor ShowAboutUpdate looks at exec's result.
    QObject::connect(close, &QPushButton::clicked, box, &QDialog::accept);
    auto* title = new QLabel(frame);
    QFont f = title->font();
    f.setBold(true);
    // The caption is 1.3 times the default size: a 9 pt font becomes 11.7 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addWidget(title, 1, Qt::AlignVCenter);
    top->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(top);
    *titleOut = title;
    return layout;
}

}  // namespace

TfmAbout::TfmAbout(const QString& appFolder, QWidget* parent)
    : QDialog(parent), AppPath(appFolder) {
    setObjectName(QStringLiteral("TfmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    QLabel* caption = nullptr;
    QVBoxLayout* layout = framedBox(this, &caption);
    caption->setText(QStringLiteral("О программе"));
    auto* title = new QLabel(kProductTitle, this);
    title->setObjectName(QStringLiteral("llTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    title->setFont(tf);
    // Left empty until the first show, which fills it from the settings and the published version.
    llVersion_ = new QLabel(this);
    llVersion_->setObjectName(QStringLiteral("llVersion"));
    llVersion_->setWordWrap(true);
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("llInfo"));
    info->setWordWrap(true);
    info->setText(
        QStringLiteral(
            "Подготовка документов для федерального органа лесного хозяйства: лесная декларация, "
            "отчеты об использовании, воспроизводстве, охране и защите лесов, таксационное "
            "описание "
            "лесосеки, проект освоения лесов.\n\n"
            "Сайт: %1\n\n© Торвален. Все права защищены.")
            .arg(kMakerSite));
    layout->addSpacing(12);
    layout->addWidget(title);
    layout->addWidget(llVersion_);
    layout->addSpacing(12);
    layout->addWidget(info, 1);
    resize(446, 488);
}

QString TfmAbout::VersionText() const {
    // Empty until the dialog has been shown once.
    return llVersion_->text();
}

void TfmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Settings are loaded and the form is scaled only on the first show; later shows keep what is
    // there.
    if (shown_) {
        return;
    }
    shown_ = true;
    try {
        LoadSettings(AppPath, Settings, AppPath + QStringLiteral("forestry.cfg"));
    } catch (const std::exception& e) {
        // A settings error is shown, but the box still opens, scaled with whatever Settings then
        // holds.
        ui::showError(this, base::messageOf(e));
    }
    ui::scaleForm(this, WinScaleFactor(Settings.WinScale));
    QString version = QStringLiteral("Версия: ") + kProductVersion;
    const QString published = PublishedVersion(AppPath);
    // The note is added only for a newer published version, giving "Версия: <own>  (доступна более
    // новая версия: <published>)".
    if (IsNewerVersion(published)) {
        version += base::format(QStringLiteral("  (доступна более новая версия: %s)"), {published});
    }
    llVersion_->setText(version);
    // Centred last, once the text and the scale have fixed the box's size.
    CenterOnScreen(this);
}

TfmAboutUpdate::TfmAboutUpdate(const QString& version, QWidget* parent)
    : QDialog(parent), ActualVersion(version) {
    setObjectName(QStringLiteral("TfmAboutUpdate"));
    setWindowTitle(QStringLiteral("О программе"));
    QLabel* caption = nullptr;
    QVBoxLayout* layout = framedBox(this, &caption);
    caption->setText(QStringLiteral("О программе"));
    llText_ = new QLabel(this);
    llText_->setObjectName(QStringLiteral("llText"));
    llText_->setWordWrap(true);
    // The text is built once from ActualVersion; changing the field later does not update the
    // label.
    llText_->setText(NoticeText());
    auto* changes = new QPushButton(QStringLiteral("Посмотреть список изменений"), this);
    changes->setObjectName(QStringLiteral("bbChanges"));
    connect(changes, &QPushButton::clicked, this, [this] { OpenChangeList(); });
    layout->addWidget(llText_, 1);
    layout->addWidget(changes, 0, Qt::AlignRight);
    resize(381, 268);
}

QString TfmAboutUpdate::NoticeText() const {
    // The empty entry becomes a blank line, because the parts are joined with CR LF.
    return QStringList{
        QStringLiteral("На сайте доступна новая версия программы ") + ActualVersion +
            QLatin1Char('.'),
        QString(),
        QStringLiteral("Для установки последней версии программы:"),
        QStringLiteral("  - Закройте программу"),
        QStringLiteral("  - Зайдите на сайтт \"") + kMakerSite +
            QStringLiteral("\" в раздел \"Скачать\""),
        QStringLiteral("  - Скачайте и запустите файл установки программы"),
        QStringLiteral("  - Дождитесь конца обновления."),
    }
        .join(QStringLiteral("\r\n"));
}

void TfmAboutUpdate::OpenChangeList() {
    // Opened in the user's browser only because the user asked for it.
    ui::services().openExternally(kMakerSite + QStringLiteral("/files/ovk_forestry.txt"));
}

void ShowAboutUpdate(std::uintptr_t owner, const QString& publishedVersion) {
    // A QApplication must exist before any widget is created.
    ui::ensureApplication();
    TfmAboutUpdate notice(publishedVersion);
    // With owner 0 the notice runs without a parent window and no host is reactivated.
    if (owner != 0) {
        ui::attachToHost(&notice, owner);
    }
    CenterOnScreen(&notice);
    notice.exec();
    if (owner != 0) {
        ui::reactivateHost(owner);
    }
}

void OpenAbout(std::uintptr_t host, const QString& appFolder) {
    ui::ensureApplication();
    ui::setHostWindow(host);
    {
        TfmAbout about(appFolder);
        ui::attachToHost(&about, host);
        about.exec();
    }
    ui::reactivateHost(host);
}
