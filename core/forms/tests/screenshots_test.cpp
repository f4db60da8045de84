// Pictures of the small windows for a person to look at; nothing is asserted about pixels.

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include "core/forms/about.h"
#include "core/forms/progress.h"
#include "core/forms/settings_dialog.h"
#include "platform/testsupport/tempdir.h"

namespace {

QString shotFolder() {
    const QString dir = QStringLiteral(FORESTRY_BINARY_DIR "screenshots/");
    QDir().mkpath(dir);
    return dir;
}

void shoot(QWidget* w, const char* name) {
    w->show();
    w->grab().save(shotFolder() + QString::fromLatin1(name) + ".png");
}

TEST(Screenshots, SmallWindows) {
    testsupport::TempDir dir;
    EnsureConfig(dir.file("forestry.cfg"));
    {
        TfmSettings settings;
        settings.AppPath = dir.path();
        settings.SettingsFile = dir.file("forestry.cfg");
        shoot(&settings, "settings_dialog");
    }
    {
        testsupport::writeAll(dir.file("published_version.txt"), "1.31");
        TfmAbout about(dir.path());
        shoot(&about, "about_box");
        TfmAboutUpdate notice("1.31");
        shoot(&notice, "new_version_notice");
    }
    std::uintptr_t h = ProgressCreate(nullptr, 1, "Обновление данных", 0, 1, 0, 104, false);
    ProgressStep(h, QString(), "\r\nТаблица - Documents", 0, 1, 52, 104);
    ProgressWindow(h)->ToggleDetails();
    shoot(ProgressWindow(h), "progress_window");
    ProgressDone(h, QString(), false);
    ProgressWindow(h);
    SUCCEED();
}

}  // namespace
