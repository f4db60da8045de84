// The application object the library makes when its host is not a Qt program. This test
// program has no QApplication of its own (its main is GoogleTest's), as such a host has none.

#include <gtest/gtest.h>
#include <locale.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/services.h"

namespace {

QString printed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return QString::fromLatin1(text);
}

TEST(OwnApplication, MadeForOneCallAndGoneAfterIt) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    for (int round = 0; round < 2; ++round) {
        {
            ui::ExportCall call;
            ui::ensureApplication();
            ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
            EXPECT_TRUE(ui::ownsApplication());
            {
                ui::ExportCall inner;  // an export used by another keeps the object
            }
            EXPECT_NE(QCoreApplication::instance(), nullptr);
        }
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "round " << round;
    }
}

TEST(OwnApplication, TheHostsLocaleStaysItsOwn) {
    locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", static_cast<locale_t>(nullptr));
    if (russian == static_cast<locale_t>(nullptr)) {
        GTEST_SKIP() << "locale ru_RU.UTF-8 is not generated (tools/setup.sh generates it)";
    }
    freelocale(russian);
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    setenv("LANG", "ru_RU.UTF-8", 1);
    setlocale(LC_ALL, "C");
    {
        ui::ExportCall call;
        ui::ensureApplication();
        EXPECT_EQ(printed(1.5), QStringLiteral("1.5")) << "while the export runs";
    }
    EXPECT_EQ(printed(1.5), QStringLiteral("1.5"));
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    // Whatever else changes the locale during a call is undone when it returns.
    {
        ui::ExportCall call;
        setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    }
    EXPECT_EQ(printed(1.5), QStringLiteral("1.5"));
}

TEST(OwnApplication, QtsOwnButtonsSpeakRussian) {
    ui::ExportCall call;
    ui::ensureApplication();
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            texts << b->text().remove(QLatin1Char('&'));
            if (box->standardButton(b) == QMessageBox::No) {
                no = b;
            }
        }
        ASSERT_NE(no, nullptr);
        no->click();
    });
    const ui::Answer answer = ui::services().message(
        nullptr, QStringLiteral("Вопрос"), QStringLiteral("Удалить?"), ui::Buttons::YesNo);
    EXPECT_EQ(answer, ui::Answer::No);
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
}

}  // namespace
