/*
 * These tests drive the report preview dialog over a three-sheet prepared report. They cover page
 * navigation and zoom, exports through save prompts, window and toolbar fit on a small screen, the
 * empty report, and the progress and stop behaviour of print and export. The FakeServices object
 * supplies the names that save prompts return and records the prompts and messages shown, which
 * the tests then compare. recording() builds step views that log each progress call with the
 * override cursor at that moment. A shared stopAt lets one dialog be stopped at different sheets
 * from run to run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "platform/report/preview.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"

namespace {

// Three sheets: the form prepared once and appended twice.
report::PreparedReport threeSheets(sample::Data& data) {
    report::PreparedReport pages = sample::prepared(data);
    // Append adds to the pages already prepared rather than replacing them. NavigatesPagesAndZooms
    // asserts the result has 3 pages, so each preparation yields one sheet here.
    report::prepare(sample::form(), data.sources, pages, report::PrepareMode::Append);
    report::prepare(sample::form(), data.sources, pages, report::PrepareMode::Append);
    return pages;
}

// Members are initialised in declaration order: data must precede pages, which reads it, and pages
// must precede dialog, which is built on it.
class Preview : public ::testing::Test {
  protected:
    template <typename T>
    T* child(const char* name) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        T* w = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    sample::Data data;
    report::PreparedReport pages = threeSheets(data);
    ui::testing::FakeServices services;
    testsupport::TempDir dir;
    report::PreviewDialog dialog{pages};
};

TEST_F(Preview, NavigatesPagesAndZooms) {
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(child<QLabel>("lbPageCount")->text(), "из 3");
    EXPECT_FALSE(child<QToolButton>("bbPrior")->isEnabled());
    child<QToolButton>("bbNext")->click();
    // currentPage is 0-based while the spin box is 1-based, so one step forward gives index 1 and
    // value 2.
    EXPECT_EQ(dialog.currentPage(), 1);
    EXPECT_EQ(child<QSpinBox>("sePage")->value(), 2);
    child<QToolButton>("bbLast")->click();
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_FALSE(child<QToolButton>("bbNext")->isEnabled());
    child<QSpinBox>("sePage")->setValue(1);
    EXPECT_EQ(dialog.currentPage(), 0);
    // An index past the end is clamped to the last page: 99 becomes 2 for three pages.
    dialog.setPage(99);
    EXPECT_EQ(dialog.currentPage(), 2);

    QWidget* view = dialog.findChild<QWidget*>("pageView");
    ASSERT_NE(view, nullptr);
    const int width100 = view->width();
    QComboBox* zoom = child<QComboBox>("cbZoom");
    zoom->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand to run
    // the dialog's zoom handler.
    emit zoom->activated(0);  // 50%
    EXPECT_DOUBLE_EQ(dialog.zoom(), 0.5);
    // At half zoom the view must be narrower than 60% of its 100% width.
    EXPECT_LT(view->width(), width100 * 0.6);

    dialog.setZoom(1.0);
    // setZoom also moves the combo box to the matching entry.
    EXPECT_EQ(zoom->currentText(), "100%");
    dialog.resize(760, 900);
    const QString shots = QString(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    dialog.setPage(0);
    // The screenshot is taken on the first page at 760 × 900.
    dialog.grab().save(shots + "/report_preview.png");
}

TEST_F(Preview, ExportsThroughTheSaveDialog) {
    // The three names are used in order by the three exports; the first has no extension.
    services.saveNames = {dir.file("отчет"), dir.file("отчет.docx"), dir.file("отчет.XLSX")};
    EXPECT_TRUE(dialog.exportTo(report::ExportFormat::Pdf));
    child<QToolButton>("bbExportDocx")->click();
    child<QToolButton>("bbExportXlsx")->click();
    // The suggested names are the same base with a lower-case extension per format.
    EXPECT_EQ(services.savePrompts, (QStringList{"repFur.pdf", "repFur.docx", "repFur.xlsx"}));
    EXPECT_TRUE(QFile::exists(dir.file("отчет.pdf")));  // the extension is added
    EXPECT_TRUE(QFile::exists(dir.file("отчет.docx")));
    // An upper-case extension is kept as given, with no second extension appended.
    EXPECT_TRUE(QFile::exists(dir.file("отчет.XLSX")));
    EXPECT_TRUE(services.messages.isEmpty());

    // Cancelled: nothing written, nothing said.
    EXPECT_FALSE(dialog.exportTo(report::ExportFormat::Pdf));
    EXPECT_TRUE(services.messages.isEmpty());

    // A failure is shown as an error and reported as such.
    services.saveNames = {dir.file("нет/такой/папки.pdf")};
    EXPECT_FALSE(dialog.exportTo(report::ExportFormat::Pdf));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].caption, "Ошибка");
    EXPECT_EQ(
        services.messages[0].text,
        "Не найдена папка файла \"" + dir.file("нет/такой/папки.pdf") + "\": файл не записан.");
    EXPECT_EQ(services.messages[0].owner, &dialog);
}

// The preview opens no larger than the screen (offscreen: 800 × 600, lower than the preview's
// own 900 × 760), and in a narrow window its toolbar goes on in a second line: every button,
// "Закрыть" too, stays inside the window and is seen whole.
TEST_F(Preview, FitsTheScreenAndANarrowWindowShowsTheWholeToolbar) {
    ui::testing::ProductFont font;
    // A zero-delay timer runs once exec() has entered its event loop with the dialog shown.
    // reject() then ends exec() so the test can return.
    QTimer::singleShot(0, &dialog, [this] {
        const QRect area = dialog.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(dialog.frameGeometry()))
            << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
        // First the width the dialog opened with, then a narrow 420, each at height 380.
        for (const int width : {dialog.width(), 420}) {
            SCOPED_TRACE(width);
            dialog.resize(width, 380);
            // Lets the layout apply the resize before anything is measured.
            QApplication::processEvents();
            EXPECT_EQ(dialog.width(), width);
            for (QToolButton* b : dialog.findChildren<QToolButton*>()) {
                EXPECT_EQ(ui::testing::focusOutOfSight(b), QString());
                // The visible region's bounds equal the button's rect only when no part of the
                // button is clipped.
                EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect())
                    << b->objectName().toStdString();
            }
            EXPECT_EQ(ui::testing::layoutFaults(&dialog), QStringList());
        }
        ui::testing::saveScreenshot(&dialog, QStringLiteral("report_preview_narrow"));
        dialog.reject();
    });
    dialog.exec();
}

TEST(PreviewEmpty, OffersNothingToPrintOrExport) {
    // A default-constructed report has no pages, so the counter reads zero.
    const report::PreparedReport none;
    report::PreviewDialog dialog(none);
    for (const char* name : {"bbPrint", "bbExportPdf", "bbExportDocx", "bbExportXlsx"}) {
        EXPECT_FALSE(dialog.findChild<QToolButton*>(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_EQ(dialog.findChild<QLabel*>("lbPageCount")->text(), "из 0");
}

// What a step of the preview showed at each of its reports.
struct Seen {
    QString step;
    int done;
    int total;
    // The override cursor's shape at the call, or ArrowCursor when no override is set.
    Qt::CursorShape cursor;
    // The defaulted comparison lets EXPECT_EQ compare whole records.
    bool operator==(const Seen&) const = default;
};

// Step views that record what they are told and stop their step at a sheet (-1: never).
report::StepViews recording(std::vector<Seen>& seen, const int& stopAt) {
    class View : public report::StepView {
      public:
        View(std::vector<Seen>& seen, QString step, int stopAt)
            : seen_(seen), step_(std::move(step)), stopAt_(stopAt) {}
        bool proceed(int done, int total) override {
            const QCursor* c = QGuiApplication::overrideCursor();
            seen_.push_back({step_, done, total, c ? c->shape() : Qt::ArrowCursor});
            // done starts at 0, so a stopAt of -1 never matches and the step always goes on. Any
            // other value stops at that sheet.
            return done != stopAt_;
        }

      private:
        std::vector<Seen>& seen_;
        QString step_;
        int stopAt_;
    };
    // seen and stopAt are captured by reference and must outlive the dialog; the test declares
    // both before it.
    return [&seen, &stopAt](QWidget* owner, const QString& step) {
        EXPECT_NE(owner, nullptr);
        return std::make_unique<View>(seen, step, stopAt);
    };
}

// The preview's print and exports show the busy cursor from their first moment and tell their
// views the sheets done of all; stopped there, an export leaves the earlier file as it was and
// says nothing, a print to a file leaves none and says that it was cancelled.
TEST(PreviewSteps, PrintAndExportsShowTheirProgressAndStopWhenAsked) {
    sample::Data data;
    const report::PreparedReport pages = threeSheets(data);
    ui::testing::FakeServices services;
    testsupport::TempDir dir;
    std::vector<Seen> seen;
    int stopAt = -1;
    report::PreviewDialog dialog(pages, nullptr, recording(seen, stopAt));
    const struct {
        report::ExportFormat format;
        const char* file;
        const char* step;
    } cases[] = {{report::ExportFormat::Pdf, "form.pdf", "Экспорт в PDF"},
                 {report::ExportFormat::Docx, "form.docx", "Экспорт в DOCX"},
                 {report::ExportFormat::Xlsx, "form.xlsx", "Экспорт в Excel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.file(c.file);
        stopAt = -1;
        seen.clear();
        services.saveNames = {file};
        ASSERT_TRUE(dialog.exportTo(c.format));
        // The first three calls must be done 0, 1 and 2 of 3 under the wait cursor; later calls
        // are allowed.
        ASSERT_GE(seen.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(seen[static_cast<size_t>(i)], (Seen{c.step, i, 3, Qt::WaitCursor}));
        }
        // The busy cursor is removed once the export ends.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        const QByteArray before = testsupport::readAll(file);
        // With stopAt 1, proceed(0) goes on and proceed(1) stops. That gives two calls, a false
        // result and an untouched file.
        stopAt = 1;
        seen.clear();
        services.saveNames = {file};
        EXPECT_FALSE(dialog.exportTo(c.format));
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(testsupport::readAll(file), before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Neither finished nor stopped exports show any message.
    EXPECT_TRUE(services.messages.isEmpty()) << services.texts().join("\n").toStdString();

    const QString printed = dir.file("printed.pdf");
    for (const int stop : {-1, 1}) {
        SCOPED_TRACE(stop);
        stopAt = stop;
        seen.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        dialog.printOn(printer);
        EXPECT_EQ(seen.front(), (Seen{"Печать", 0, 3, Qt::WaitCursor}));
        // Let go on, the print is told all of its sheets once more before the job goes out.
        EXPECT_EQ(seen.size(), stop < 0 ? 4u : 2u);
        // Let go on, the calls are 0, 1, 2 and a final 3, four in all; stopped at 1, the calls are
        // 0 and 1.
        EXPECT_EQ(seen.back(), stop < 0 ? (Seen{"Печать", 3, 3, Qt::WaitCursor})
                                        : (Seen{"Печать", 1, 3, Qt::WaitCursor}));
        EXPECT_EQ(QFile::exists(printed), stop < 0);
        QFile::remove(printed);
    }
    // Only the stopped print to file produced a message, captioned as information and owned by the
    // dialog.
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].caption, "Информация");
    EXPECT_EQ(services.messages[0].text, "Печать в файл \"" + printed + "\" отменена.");
    EXPECT_EQ(services.messages[0].owner, &dialog);
}

}  // namespace
