/*
 * Tests for the ui services. The real services are checked for their lookup picker, with and
 * without one installed, for the clipboard's text and HTML, and for the open-file dialog's default
 * suffix. Two tests create a FakeServices object; while it exists, ui::services() calls are
 * recorded in it and answered from its script or handler, as those tests expect. The picker is
 * installed process-wide and so is cleared again inside its test.
 */
#include "platform/ui/services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ui/application.h"

#include "platform/ui/testing/fake_services.h"

namespace {

// Every request has the same caption, SQL, key field and two column widths; only the starting code
// differs, so a test can tell its requests apart by that code.
ui::LookupRequest request(const QVariant& code) {
    ui::LookupRequest r;
    r.caption = QStringLiteral("Субъект РФ");
    r.sql = QStringLiteral("Select ID, ID, Content From d_Subjects");
    r.keyField = QStringLiteral("ID");
    r.code = code;
    r.columnWidths = {30, 300};
    return r;
}

TEST(LookupPicker, WithoutAPickerNothingIsChosen) {
    ui::LookupRequest r = request(5);
    // With no picker installed, nothing is chosen and the request's code stays 5.
    EXPECT_FALSE(ui::services().pickLookup(r));
    EXPECT_EQ(r.code, QVariant(5));
}

TEST(LookupPicker, TheInstalledPickerAnswersTheRealServices) {
    QString seenCaption;
    ui::setLookupPicker([&](ui::LookupRequest& r) {
        seenCaption = r.caption;
        r.code = 42;
        return true;
    });
    ui::LookupRequest r = request(5);
    const bool chosen = ui::services().pickLookup(r);
    // The picker is shared state and is removed before any check, so it cannot reach later tests.
    ui::setLookupPicker({});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(r.code, QVariant(42));
    EXPECT_EQ(seenCaption, QStringLiteral("Субъект РФ"));
}

// The system clipboard gives what the copying program offered: its text and the HTML of a
// table beside it; a text put there alone replaces both.
TEST(Clipboard, TheRealServicesGiveTheTextAndTheHtmlOfTheCopy) {
    auto* copy = new QMimeData;
    copy->setText(QStringLiteral("Л-1\nДмитровское\n"));
    copy->setHtml(QStringLiteral("<table><tr><td>Л-1</td><td>Дмитровское</td></tr></table>"));
    QApplication::clipboard()->setMimeData(copy);  // the clipboard owns it
    ui::ClipboardContent content = ui::services().clipboardContent();
    EXPECT_EQ(content.text, "Л-1\nДмитровское\n");
    EXPECT_TRUE(content.html.contains("<td>Дмитровское</td>")) << content.html.toStdString();
    // Setting plain text replaces the whole copy, so the table's HTML is gone afterwards.
    ui::services().setClipboardText(QStringLiteral("7\t8"));
    content = ui::services().clipboardContent();
    EXPECT_EQ(content.text, "7\t8");
    EXPECT_TRUE(content.html.isEmpty());
    // The clipboard is emptied so this copy does not carry into other tests.
    QApplication::clipboard()->clear();
}

TEST(LookupPicker, TheFakeRecordsRequestsAndAnswersFromItsScript) {
    ui::testing::FakeServices fake;
    // The script is used in order: the first request gets "77" and counts as chosen, and nullopt
    // cancels the second.
    fake.lookupAnswers = {QVariant(QStringLiteral("77")), std::nullopt};
    ui::LookupRequest first = request(5);
    ui::LookupRequest second = request(6);
    ui::LookupRequest third = request(7);
    EXPECT_TRUE(ui::services().pickLookup(first));
    EXPECT_FALSE(ui::services().pickLookup(second));
    EXPECT_FALSE(ui::services().pickLookup(third));  // the script is used up: cancelled
    EXPECT_EQ(first.code, QVariant(QStringLiteral("77")));
    // A cancelled lookup leaves the code as it was asked (6).
    EXPECT_EQ(second.code, QVariant(6));
    ASSERT_EQ(fake.lookups.size(), 3);
    EXPECT_EQ(fake.lookups[0].code, QVariant(5));  // recorded as asked
    EXPECT_EQ(fake.lookups[1].columnWidths, (QList<int>{30, 300}));

    // A handler answers in place of the script; request 9 comes back as 10.
    fake.lookupHandler = [](ui::LookupRequest& r) {
        r.code = r.code.toInt() + 1;
        return true;
    };
    ui::LookupRequest fourth = request(9);
    EXPECT_TRUE(ui::services().pickLookup(fourth));
    EXPECT_EQ(fourth.code, QVariant(10));
}

TEST(MessageBoxes, TheShorthandsUseTheSystemsCaptions) {
    ui::testing::FakeServices fake;
    ui::showError(nullptr, QStringLiteral("a"));
    ui::showWarning(nullptr, QStringLiteral("b"));
    ui::showInfo(nullptr, QStringLiteral("c"));
    ASSERT_EQ(fake.messages.size(), 3);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(fake.messages[1].caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(fake.messages[2].caption, QStringLiteral("Информация"));
    // texts() gives the message texts in the order they were shown.
    EXPECT_EQ(fake.texts(), (QStringList{"a", "b", "c"}));
}

// The real open dialog: a name typed without an extension is completed with the default suffix
// before the file is looked for, so "scan" opens scan.pdf.
TEST(OpenDialog, ANameTypedWithoutExtensionGetsTheDefaultSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("scan.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The application object must exist before the dialog opens and before the timer can fire.
    ui::ensureApplication();
    QString seenSuffix;
    // openFileNameWithSuffix blocks in the dialog's own event loop, and this timer fires inside
    // that loop every 20 ms until the modal file dialog appears.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        seenSuffix = dialog->defaultSuffix();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without the expected line edit the dialog is rejected, so the test fails on its checks
        // instead of hanging.
        if (edit == nullptr) {
            dialog->reject();
            return;
        }
        edit->setText(QStringLiteral("scan"));
        // Queued, so accept runs after this slot returns, with the typed name already in place.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start(20);
    const QString chosen = ui::services().openFileNameWithSuffix(
        nullptr, QStringLiteral("Открыть образ документа"), dir.path(),
        QStringLiteral("Документы (*.pdf *.zip);;Все файлы (*)"), QStringLiteral("pdf"));
    EXPECT_EQ(seenSuffix, QStringLiteral("pdf"));
    // Canonical paths are compared, so the same file reached through a differently spelled
    // temporary path still matches.
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

}  // namespace
