/*
 * Checks that ReportError appends a stamped entry, giving the place the error arose, to the log
 * CreateLog started, and then shows the text once in an OK box through the fake services. Kind 16
 * writes to the log; kind 3 writes nothing but still shows the box.
 */
#include "core/dialogs/report_error.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"

namespace {

using testsupport::readAll;
using testsupport::TempDir;

TEST(ReportError, WritesPlaceThenShowsMessage) {
    const QRegularExpression longStamp(
        QStringLiteral(R"(^\[\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d \d{3}\] )"));
    TempDir dir;
    ui::testing::FakeServices fake;
    CreateLog(dir.path(), 16, QStringLiteral("start"));
    ReportError(std::uintptr_t{0}, dir.path(), 16, QStringLiteral("Ошибка"),
                QStringLiteral("tmrTimer"), QStringLiteral("first line\r\nsecond line"));
    const QList<QByteArray> lines = readAll(dir.file("log_forestry.txt")).split('\n');
    // Splitting on newline gives four pieces: CreateLog's line, the stamped first line, the
    // message's second line, and whatever follows the last newline. The message's CRLF is kept, so
    // the entry lines end in a carriage return.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(longStamp.match(QString::fromLatin1(lines[1])).hasMatch());
    EXPECT_TRUE(lines[1].endsWith("] tmrTimer: first line\r"));
    EXPECT_EQ(lines[2], "second line\r");
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_EQ(fake.messages[0].text, "first line\r\nsecond line");
    EXPECT_EQ(fake.messages[0].buttons, ui::Buttons::Ok);

    // The box is shown also when the kind writes nothing.
    ReportError(std::uintptr_t{0}, dir.path(), 3, QStringLiteral("Предупреждение"),
                QStringLiteral("p"), QStringLiteral("m"));
    // Only the count of boxes is checked here; the log is not read again.
    EXPECT_EQ(fake.messages.size(), 2);
}

}  // namespace
