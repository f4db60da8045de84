// Every dialog of the library on a small or scaled screen, as the host opens it: the window
// lies inside the available area and each of its buttons can be seen there, so that the XML,
// the print and the close are reached on a laptop with a scaled display too; a person going
// round the window with Tab or Shift+Tab from its buttons sees every control the focus comes
// to (the scrolled header pages follow it). The partner editor, the document editor opened from
// it and the print preview, opened from a dialog with the keyboard, are looked at the same way.
// The development project is gone through page by page from its section tree: every grid keeps
// room for a few rows, and the row Ins begins is in sight.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <utility>
#include <vector>

#include "core/testing/export_call.h"
#include "core/testing/project_fixture.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/layout_check.h"

namespace {

using testsupport::TempDir;

struct Dialog {
    const char* exportName;
    const char* form;  // its element in forestry.cfg
    // The "..." of its header that opens the partner editor, for a look at the editor and at
    // the print preview from this dialog (nullptr: not looked at from here).
    const char* partnerButton = nullptr;
    // Its pages are gone through from its section tree (sectionPageFaults).
    bool sectionPages = false;
};

// The grids that keep room for fewer rows than a few: the average annual volumes are one row,
// the introduction's paragraphs are 18 lines high and the comments two.
const std::vector<std::pair<QString, int>> kFewerRows = {
    {QStringLiteral("grAvAnVol"), 1},
    {QStringLiteral("grIntro"), 1},
    {QStringLiteral("grComments"), 2},
};

const Dialog kDialogs[] = {
    {"DeclarationDialog", "fmDeclartation"},
    {"UsageReportDialog", "fmUsageReport"},
    {"TaxDescCuttingDialog", "fmTaxDescCutting"},
    {"ReproductionDialog", "fmReproduction"},
    {"DevelopmentProjectDialog", "fmDevelopmentProject", nullptr, true},
    {"FireSecurityDialog", "fmFireSecurity", "aPartnerSelectButton"},
    {"ProtectionDialog", "fmProtection"},
};

std::string text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Runs this program again on one offscreen screen (device pixels, device pixel ratio) with
// only the named tests and the window scale for the dialogs.
int runChild(const QSize& pixels, double dpr, int winScale) {
    TempDir configDir;
    const QString config = configDir.file("screen.json");
    testsupport::writeAll(config,
                          QStringLiteral("{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, "
                                         "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                         "\"logicalBaseDpi\": 96, \"dpr\": %3}]}")
                              // The offscreen screen is given in its own (logical) pixels.
                              .arg(qRound(pixels.width() / dpr))
                              .arg(qRound(pixels.height() / dpr))
                              .arg(dpr)
                              .toUtf8());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    env.insert("FORESTRY_FIT_WIN_SCALE", QString::number(winScale));
    env.insert("FORESTRY_FIT_SCREEN",
               QStringLiteral("%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(dpr));
    // The child loads the library, every dialog and the print support in one process; at its
    // end the sanitizer build's leak checker now and then crashes in its own reading of the
    // threads' storage ("Tracer caught signal 11"), after every check passed. The dialogs'
    // leaks are checked by their own tests; the child only measures them.
    if (env.contains("ASAN_OPTIONS")) {
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ScreenFitChild.*", "--gtest_also_run_disabled_tests"});
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(ScreenFit, EveryDialogAndItsButtonsFitAScaledScreen) {
    struct Case {
        QSize pixels;
        double dpr;
        int winScale;
    };
    const Case cases[] = {
        {{1280, 1024}, 2, 100},  {{1366, 768}, 2, 100}, {{1366, 768}, 1.5, 100},
        {{1024, 768}, 1.5, 100}, {{1024, 768}, 1, 100}, {{1366, 768}, 1, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runChild(c.pixels, c.dpr, c.winScale), 0)
            << c.pixels.width() << "x" << c.pixels.height() << " at " << c.dpr << ", win_scale "
            << c.winScale;
    }
}

// What a person would not see of a window shown on the screen: the window itself outside the
// available area, a button of it (those named in buttons, else every named push button) cut
// or outside, and a control the focus comes to, going round with Tab and with Shift+Tab from
// the button named start.
QStringList sightFaults(QWidget* window, const QRect& area, const QStringList& buttons,
                        const QString& start) {
    QStringList faults;
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame)) {
        faults << QStringLiteral("the window %1 lies outside %2")
                      .arg(QString::fromStdString(text(frame)), QString::fromStdString(text(area)));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !buttons.contains(b->objectName())) {
            continue;
        }
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        // Seen: inside the screen's area and inside the window, not cut by it.
        const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
        if (!area.contains(global) || !client.contains(global) ||
            b->visibleRegion().boundingRect() != b->rect()) {
            faults << QStringLiteral("\"%1\" (%2) at %3")
                          .arg(b->text(), b->objectName(), QString::fromStdString(text(global)));
        }
    }
    auto* from = window->findChild<QWidget*>(start);
    if (from == nullptr) {
        return faults << start + QStringLiteral(" not found");
    }
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        return faults << QStringLiteral("the window is not active");
    }
    for (const bool forward : {false, true}) {
        from->setFocus();
        QApplication::processEvents();
        faults << ui::testing::focusRoundFaults(forward);
    }
    from->setFocus();
    return faults;
}

// Turns the event loop until the grids of the shown page keep their size: the page's layouts,
// the splitters', the scrolled area's and the grids' own settle over several turns, more of them
// on a busy machine.
void settle(QWidget* pages) {
    QList<int> last;
    for (int turn = 0, still = 0; turn < 200 && still < 3; ++turn) {
        QTest::qWait(5);
        QList<int> now;
        for (const QTableView* grid : pages->findChildren<QTableView*>()) {
            now << (grid->isVisible() ? grid->viewport()->height() : -1);
        }
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// The pages of a dialog with a section tree (the development project), each reached from the
// tree with Down as a person goes through them: every grid on a page keeps room for a few of
// its rows (the grids named in fewer for the rows given there), and the row that Ins begins in
// a grid that is typed into stands in sight, the page scrolled to it. Each page with a grid is
// saved as a picture.
QStringList sectionPageFaults(QWidget* form, const QString& shot,
                              const std::vector<std::pair<QString, int>>& fewer) {
    auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("tv"));
    auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("pc"));
    if (tree == nullptr || pages == nullptr) {
        return {QStringLiteral("the section tree or its pages not found")};
    }
    QStringList faults;
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QApplication::processEvents();
    for (int page = 0; page < pages->count(); ++page) {
        if (page > 0) {
            QTest::keyClick(tree, Qt::Key_Down);
        }
        settle(pages);
        if (pages->currentIndex() != page) {
            faults << QStringLiteral("Down in the tree shows page %1 instead of %2")
                          .arg(pages->currentIndex())
                          .arg(page);
            break;
        }
        QWidget* shown = pages->currentWidget();
        const QString where = QStringLiteral("page %1 (%2): ").arg(page).arg(shown->objectName());
        for (const QString& f : ui::testing::gridRoomFaults(form, 3, fewer)) {
            faults << where + f;
        }
        bool grids = false;
        for (QTableView* grid : shown->findChildren<QTableView*>()) {
            if (!grid->inherits("ui::DataGrid") || !grid->isVisible()) {
                continue;
            }
            grids = true;
            if (grid->editTriggers() == QAbstractItemView::NoEditTriggers) {
                continue;  // the partners and documents are edited in their own windows
            }
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);
            QApplication::processEvents();
            const QRect cell = grid->visualRect(grid->currentIndex());
            if (!grid->currentIndex().isValid()) {
                faults << where + grid->objectName() + QStringLiteral(": Ins began no row");
            } else if (cell.top() < 0 || cell.bottom() >= grid->viewport()->height()) {
                faults << where + grid->objectName() +
                              QStringLiteral(": the new row at %1..%2 out of its rows' %3 pixels")
                                  .arg(cell.top())
                                  .arg(cell.bottom())
                                  .arg(grid->viewport()->height());
            } else if (const QString f = ui::testing::focusOutOfSight(QApplication::focusWidget());
                       !f.isEmpty()) {
                faults << where + QStringLiteral("Ins: ") + f;
            }
            // The new row nobody typed into goes as the focus leaves its grid.
            tree->setFocus();
            QApplication::processEvents();
        }
        if (grids) {
            ui::testing::saveScreenshot(form, QStringLiteral("%1_page%2").arg(shot).arg(page));
        }
    }
    tree->setFocus();
    return faults;
}

// Presses Space on the control (a "..." or the print button) and looks at the modal window of
// that object name it opens, closing it then; a message shown on the way is answered with its
// default. False when no such window came.
bool openAndLook(QWidget* control, const QString& objectName,
                 const std::function<void(QDialog*)>& look) {
    bool looked = false;
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || d == control->window()) {
            if (++ticks > 500) {
                poll.stop();
            }
            return;
        }
        if (d->objectName() != objectName) {
            d->reject();
            return;
        }
        poll.stop();
        looked = true;
        look(d);
        d->reject();
    });
    poll.start(20);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    poll.stop();
    return looked;
}

// In the child: each dialog opens with the default rectangle of a new settings file
// (1000 × 800) and the window scale asked for.
TEST(ScreenFitChild, DISABLED_EveryDialogInsideTheArea) {
    const QString screen = qEnvironmentVariable("FORESTRY_FIT_SCREEN");
    if (screen.isEmpty()) {
        GTEST_SKIP() << "run by ScreenFit.EveryDialogAndItsButtonsFitAScaledScreen";
    }
    const int winScale = qEnvironmentVariableIntValue("FORESTRY_FIT_WIN_SCALE");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    forestrytest::LoadedLibrary library(FORESTRY_LIBRARY);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    for (const Dialog& d : kDialogs) {
        SCOPED_TRACE(d.exportName);
        forestrytest::Project project;
        ASSERT_TRUE(project.ready());
        project.writeSettings(QString::fromLatin1(d.form), 1000, 800, winScale);
        QStringList faults;
        bool looked = false;
        bool inside = false;  // looking, in a nested loop of a key press or a modal window
        int ticks = 0;
        forestrytest::callDialogExport(library.dialog(d.exportName), project.path(), [&] {
            if (inside) {
                return false;
            }
            // A message of the load (on top of the dialog) is not what is looked at here.
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                box != nullptr && box->findChild<QWidget*>(QStringLiteral("pc")) == nullptr) {
                box->reject();
                return false;
            }
            QDialog* form = forestrytest::visibleDialog();
            if (form == nullptr || looked) {
                if (form != nullptr) {
                    form->reject();
                }
                return false;
            }
            auto* timer = form->findChild<QTimer*>(QStringLiteral("tmr"));
            if (timer != nullptr && timer->isActive() && ++ticks < 200) {
                return false;
            }
            looked = true;
            inside = true;
            QStringList buttons;
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
                if (b->objectName().startsWith(QLatin1String("bb"))) {
                    buttons << b->objectName();
                }
            }
            faults << sightFaults(form, area, buttons, QStringLiteral("bbCancel"));
            const QString shot = QStringLiteral("fit_%1_%2_%3")
                                     .arg(QString::fromLatin1(d.form), screen)
                                     .arg(winScale);
            ui::testing::saveScreenshot(form, shot);
            if (d.sectionPages) {
                faults << sectionPageFaults(form, shot, kFewerRows);
            }
            if (d.partnerButton != nullptr) {
                auto* partner = form->findChild<QWidget*>(QLatin1String(d.partnerButton));
                const bool opened =
                    partner != nullptr &&
                    openAndLook(partner, QStringLiteral("TfmPartner"), [&](QDialog* editor) {
                        for (const QString& f : sightFaults(
                                 editor, area, {QStringLiteral("bbOk"), QStringLiteral("bbCancel")},
                                 QStringLiteral("bbOk"))) {
                            faults << QStringLiteral("partner editor: ") + f;
                        }
                        ui::testing::saveScreenshot(
                            editor, QStringLiteral("fit_partner_%1_%2").arg(screen).arg(winScale));
                        // The document editor the partner's "..." of a document opens.
                        QWidget* document = nullptr;
                        for (const char* name :
                             {"bbPerDocument", "bbIpDocument", "bbEmpDocument"}) {
                            auto* b = editor->findChild<QWidget*>(QLatin1String(name));
                            if (document == nullptr && b != nullptr && b->isVisible()) {
                                document = b;
                            }
                        }
                        const bool edited =
                            document != nullptr &&
                            openAndLook(document, QStringLiteral("TfmDocument"),
                                        [&](QDialog* documentEditor) {
                                            for (const QString& f : sightFaults(
                                                     documentEditor, area,
                                                     {QStringLiteral("bbOk"),
                                                      QStringLiteral("bbCancel")},
                                                     QStringLiteral("bbCancel"))) {
                                                faults << QStringLiteral("document editor: ") + f;
                                            }
                                            ui::testing::saveScreenshot(
                                                documentEditor,
                                                QStringLiteral("fit_document_%1_%2")
                                                    .arg(screen)
                                                    .arg(winScale));
                                        });
                        if (!edited) {
                            faults << QStringLiteral("the document editor did not open");
                        }
                    });
                if (!opened) {
                    faults << QStringLiteral("the partner editor did not open");
                }
                auto* print = form->findChild<QWidget*>(QStringLiteral("bbReport"));
                const bool previewed =
                    print != nullptr &&
                    openAndLook(print, QStringLiteral("fmPreview"), [&](QDialog* preview) {
                        QStringList tools;
                        for (QAbstractButton* b : preview->findChildren<QAbstractButton*>()) {
                            if (b->objectName().startsWith(QLatin1String("bb"))) {
                                tools << b->objectName();
                            }
                        }
                        for (const QString& f :
                             sightFaults(preview, area, tools, QStringLiteral("bbClose"))) {
                            faults << QStringLiteral("preview: ") + f;
                        }
                        ui::testing::saveScreenshot(
                            preview, QStringLiteral("fit_preview_%1_%2").arg(screen).arg(winScale));
                    });
                if (!previewed) {
                    faults << QStringLiteral("the preview did not open");
                }
            }
            inside = false;
            form->reject();
            return false;
        });
        EXPECT_TRUE(looked);
        EXPECT_TRUE(faults.isEmpty()) << screen.toStdString() << " win_scale " << winScale << ":\n"
                                      << faults.join('\n').toStdString();
    }
}

}  // namespace
