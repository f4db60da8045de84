// The small windows as a person sees them: every text fits its control, every control lies
// inside its window, none covers another. Pictures are saved only for tools/screenshots.sh.

#include <gtest/gtest.h>

#include <QApplication>

#include "core/forms/about.h"
#include "core/forms/progress.h"
#include "core/forms/settings_dialog.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/layout_check.h"

namespace {

using ui::testing::KnownLayoutFault;

// Shows the widget and lets pending events run so its layout has settled. Fails with the window's
// name when any layout fault is found beyond those listed in known. Saves the picture whether or
// not the check passes.
void expectReadable(QWidget* w, const char* name, const std::vector<KnownLayoutFault>& known = {}) {
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(ui::testing::unexpectedLayoutFaults(w, known), QStringList()) << name;
    ui::testing::saveScreenshot(w, QString::fromLatin1(name));
}

TEST(Screenshots, SmallWindows) {
    ui::testing::ProductFont font;
    testsupport::TempDir dir;
    // Creates the configuration file first, so the settings dialog reads a complete file.
    EnsureConfig(dir.file("forestry.cfg"));
    {
        TfmSettings settings;
        settings.AppPath = dir.path();
        settings.SettingsFile = dir.file("forestry.cfg");
        expectReadable(&settings, "settings_dialog");
    }
    {
        // The About tests treat 1.31 as newer than this build, so the about box also lays out its
        // longer version line.
        testsupport::writeAll(dir.file("published_version.txt"), "1.31");
        TfmAbout about(dir.path());
        expectReadable(&about, "about_box");
        TfmAboutUpdate notice("1.31");
        expectReadable(&notice, "new_version_notice");
    }
    std::uintptr_t h = ProgressCreate(nullptr, 1, "Обновление данных", 0, 1, 0, 104, false);
    ProgressStep(h, QString(), "\r\nТаблица - Documents", 0, 1, 52, 104);
    // Switches the details view before the check, so that part of the window is measured and
    // pictured too.
    ProgressWindow(h)->ToggleDetails();
    expectReadable(ProgressWindow(h), "progress_window");
    ProgressDone(h, QString(), false);
    ProgressWindow(h);
}

}  // namespace
