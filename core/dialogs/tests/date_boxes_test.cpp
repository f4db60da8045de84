/*
 * Checks that the document and partner editors, given an impossible date in a date box, stay open
 * with the focus in that box and show exactly one message, whether the date is confirmed with
 * Enter, a mouse click on bbOk or Alt+O. Once the date is corrected, the same action stores the
 * row with the other text box's change too. Each editor is tried against three kinds of message
 * box: scripted ones that give the focus back to the box, scripted ones that give it to the
 * window's first line edit, and the real Qt box closed by DialogDriver. onModal drives the editor
 * inside the modal loop that e.run starts, and scalar reads the stored row back afterwards.
 */
#include "core/dialogs/date_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/tests/dialogs_fixture.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/testing/dialog_driver.h"

namespace {

using dialogs_test::onModal;

// The window manager's part in a message box: the box takes the focus from the editor while
// it is shown, and hands it back to the editor's last box, or to its first one.
class FocusTakingServices : public ui::testing::FakeServices {
  public:
    // When set, the focus goes back to the first QLineEdit that findChildren returns rather than
    // to the widget that had it. The editor itself must then put the focus back in the date box.
    bool toFirstBox = false;
    ui::Answer message(QWidget* owner, const QString& caption, const QString& text,
                       ui::Buttons buttons) override {
        // The focus is cleared while the message is up, so the editor sees its box lose the focus
        // just as it would with a real window.
        QWidget* had = QApplication::focusWidget();
        if (had != nullptr) {
            had->clearFocus();
        }
        // The base services record the text, which texts() reports, and give the scripted answer.
        const ui::Answer answer = FakeServices::message(owner, caption, text, buttons);
        if (had != nullptr) {
            QWidget* back = had;
            if (toFirstBox) {
                if (const auto boxes = had->window()->findChildren<QLineEdit*>();
                    !boxes.isEmpty()) {
                    back = boxes.first();
                }
            }
            // Nothing is restored when no widget had the focus before the message.
            back->setFocus(Qt::ActiveWindowFocusReason);
        }
        return answer;
    }
};

// Each editor, with the box it keeps a date in, another box changed beside it, and what the
// row holds after the corrected date is confirmed.
struct Editor {
    const char* name;
    std::function<bool(QWidget*, TdmFDac&, QVariant&)> run;
    // stored joins the text box and the date into one string, so a single scalar query checks both
    // changes.
    const char* changed;  // a text box
    const char* date;
    const char* stored;  // "Select <this> From <table> Where ID = :id"
    const char* table;
};

class DateBoxesTest : public dialogs_test::DialogsTest {
  protected:
    // The Real case calls setServices(nullptr), so the fixture's scripted services are installed
    // again before the base teardown and before any later test.
    void TearDown() override {
        ui::setServices(&fake);
        DialogsTest::TearDown();
    }

    struct EditorRow {
        Editor editor;
        qint64 id;
    };
    // Both editors, each over a row of its own.
    std::vector<EditorRow> editorRows() {
        // Each editor gets a fresh row of its own, and insert returns that row's ID from
        // lastInsertRowId.
        const qint64 document = insert(
            *dm,
            "Insert Into Documents (Doc_Type, Doc_Code, Doc_Name, Doc_Number, Doc_Date) Values (1, "
            "'0101', 'Договор', '12', '2024-03-01')");
        const qint64 person = insert(*dm,
                                     "Insert Into Partners (PartnerType_ID, LastName, FirstName, "
                                     "BirthDate) Values (1, 'Иванов', 'Иван', '1980-02-03')");
        return {
            {{"document", EditDocument, "edDocNumber", "edDocDate",
              "Doc_Number || ' ' || Doc_Date", "Documents"},
             document},
            {{"partner", EditPartner, "edPerLastName", "edPerBirthDate",
              "LastName || ' ' || BirthDate", "Partners"},
             person},
        };
    }
};


}  // namespace

TEST_F(DateBoxesTest, EnterOnAWrongDateStaysInTheBoxWithOneMessageAndTheCorrectedDateIsStored) {
    // How the message box is met: scripted, handing the focus back to the box or to the
    // editor's first box, or the real box of the Qt services, closed by the driver.
    enum class Boxes { FocusBack, FocusToFirst, Real };
    for (const auto& [e, rowId] : editorRows()) {
        for (const Boxes boxes : {Boxes::FocusBack, Boxes::FocusToFirst, Boxes::Real}) {
            // The trace names the editor and the message-box kind as its enum number (0 FocusBack,
            // 1 FocusToFirst, 2 Real), so a failure shows which pass broke.
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(static_cast<int>(boxes)));
            FocusTakingServices services;
            services.toFirstBox = boxes == Boxes::FocusToFirst;
            std::unique_ptr<ui::testing::DialogDriver> driver;
            if (boxes == Boxes::Real) {
                // With no services installed, real Qt message boxes appear; the driver records
                // their texts in boxTexts and closes them.
                ui::setServices(nullptr);
                driver = std::make_unique<ui::testing::DialogDriver>();
            }
            // Messages are read from whichever source the pass uses: the driver for real boxes,
            // otherwise the scripted services.
            const auto shown = [&] {
                return driver != nullptr ? driver->boxTexts : services.texts();
            };
            // The editors take the ID by non-const reference, so each pass works on its own copy.
            QVariant id = rowId;
            // onModal is registered before e.run below. It only fires once the editor is shown
            // inside its modal loop, so everything in it happens while e.run is still blocked.
            onModal<QDialog>([&](QDialog& f) {
                f.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
                auto* changed = f.findChild<QLineEdit*>(QString::fromLatin1(e.changed));
                auto* date = f.findChild<ui::DbDateEdit*>(QString::fromLatin1(e.date));
                if (changed == nullptr || date == nullptr) {
                    ADD_FAILURE() << "no boxes";
                    f.reject();
                    return;
                }
                changed->setFocus();
                changed->selectAll();
                QTest::keyClicks(changed, QStringLiteral("Novoe"));
                date->setFocus();
                date->selectAll();
                // Typed without separators, these digits show as 31.02.1980, a day February never
                // has.
                QTest::keyClicks(date, QStringLiteral("31021980"));
                QTest::keyClick(date, Qt::Key_Return);
                // A visible form with result Rejected means the wrong date neither closed the
                // editor nor accepted it.
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(f.result(), QDialog::Rejected);
                EXPECT_EQ(shown(), QStringList{QStringLiteral("'31.02.1980' не является датой")});
                // The real box leaves another window active, so the editor is activated again
                // before its focus widget is checked.
                if (boxes == Boxes::Real) {
                    f.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
                }
                EXPECT_EQ(f.focusWidget(), date);
                // Corrected, the same key stores the row with every change.
                date->setFocus();
                date->selectAll();
                // These digits give 05.04.1981, which is stored as 1981-04-05 and ends up in the
                // expected "Novoe 1981-04-05".
                QTest::keyClicks(date, QStringLiteral("05041981"));
                QTest::keyClick(date, Qt::Key_Return);
                EXPECT_EQ(f.result(), QDialog::Accepted);
                // The result was already checked above. This only ends the modal loop so that
                // e.run returns instead of hanging when acceptance did not close the form.
                if (f.isVisible()) {
                    f.reject();
                }
            });
            EXPECT_TRUE(e.run(nullptr, *dm, id));
            EXPECT_EQ(scalar(*dm,
                             QStringLiteral("Select %1 From %2 Where ID = :id")
                                 .arg(QLatin1String(e.stored), QLatin1String(e.table)),
                             {id}),
                      QVariant(QStringLiteral("Novoe 1981-04-05")));
            // The second confirmation must add no message, so only the first one is ever shown.
            EXPECT_EQ(shown().size(), 1);
        }
    }
}

TEST_F(DateBoxesTest, OkByMouseOrShortcutOnAWrongDateStaysInTheBoxWithOneMessage) {
    // The mouse takes the focus from the box before the button is clicked, so the box says
    // why when it is left; the shortcut leaves the focus in the box. Either way the editor
    // stays open in the box, and the corrected date is stored the same way.
    enum class Boxes { FocusBack, FocusToFirst, Real };
    // A mouse click takes the focus out of the date box before OK is pressed, while the shortcut
    // leaves it there, so the two paths are tested separately.
    enum class Way { Mouse, Shortcut };
    for (const auto& [e, rowId] : editorRows()) {
        for (const Way way : {Way::Mouse, Way::Shortcut}) {
            for (const Boxes boxes : {Boxes::FocusBack, Boxes::FocusToFirst, Boxes::Real}) {
                SCOPED_TRACE(std::string(e.name) + (way == Way::Mouse ? " mouse " : " Alt+O ") +
                             std::to_string(static_cast<int>(boxes)));
                FocusTakingServices services;
                services.toFirstBox = boxes == Boxes::FocusToFirst;
                std::unique_ptr<ui::testing::DialogDriver> driver;
                if (boxes == Boxes::Real) {
                    ui::setServices(nullptr);
                    driver = std::make_unique<ui::testing::DialogDriver>();
                }
                const auto shown = [&] {
                    return driver != nullptr ? driver->boxTexts : services.texts();
                };
                QVariant id = rowId;
                // Each pass first puts the row back to its inserted values, undoing what the
                // previous pass stored, so every pass starts from the same row.
                dm->ExecSQL(QStringLiteral("Update %1 Set %2 Where ID = :id")
                                .arg(QLatin1String(e.table),
                                     e.name == std::string("document")
                                         ? QStringLiteral("Doc_Number = '12', Doc_Date = "
                                                          "'2024-03-01'")
                                         : QStringLiteral("LastName = 'Иванов', BirthDate = "
                                                          "'1980-02-03'")),
                            {}, {id}, true);
                onModal<QDialog>([&](QDialog& f) {
                    f.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
                    auto* changed = f.findChild<QLineEdit*>(QString::fromLatin1(e.changed));
                    auto* date = f.findChild<ui::DbDateEdit*>(QString::fromLatin1(e.date));
                    // A form without bbOk fails the pass just like one missing a box, since the
                    // mouse path clicks this button.
                    auto* ok = f.findChild<QPushButton*>(QStringLiteral("bbOk"));
                    if (changed == nullptr || date == nullptr || ok == nullptr) {
                        ADD_FAILURE() << "no boxes";
                        f.reject();
                        return;
                    }
                    const auto confirm = [&] {
                        if (way == Way::Mouse) {
                            QTest::mouseClick(ok, Qt::LeftButton);
                        } else {
                            // The shortcut goes to whatever holds the focus, as it would for a
                            // person at the keyboard.
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O,
                                            Qt::AltModifier);
                        }
                        QTest::qWait(250);  // the shortcut's click comes after a moment
                        // Only a real box can leave the editor inactive. If the form has already
                        // closed there is nothing left to reactivate.
                        if (boxes == Boxes::Real && f.isVisible()) {
                            f.activateWindow();
                            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
                        }
                    };
                    changed->setFocus();
                    changed->selectAll();
                    QTest::keyClicks(changed, QStringLiteral("Novoe"));
                    date->setFocus();
                    date->selectAll();
                    QTest::keyClicks(date, QStringLiteral("31021980"));
                    confirm();
                    EXPECT_TRUE(f.isVisible());
                    EXPECT_EQ(f.result(), QDialog::Rejected);
                    EXPECT_EQ(shown(),
                              QStringList{QStringLiteral("'31.02.1980' не является датой")});
                    // Checked with no extra activation: confirm already reactivated the form after
                    // a real box.
                    EXPECT_EQ(f.focusWidget(), date);
                    // Corrected, the same way stores the row with every change.
                    date->setFocus();
                    date->selectAll();
                    QTest::keyClicks(date, QStringLiteral("05041981"));
                    confirm();
                    EXPECT_EQ(f.result(), QDialog::Accepted);
                    if (f.isVisible()) {
                        f.reject();
                    }
                });
                // e.run returns true only because the second confirmation accepted the editor.
                EXPECT_TRUE(e.run(nullptr, *dm, id));
                EXPECT_EQ(scalar(*dm,
                                 QStringLiteral("Select %1 From %2 Where ID = :id")
                                     .arg(QLatin1String(e.stored), QLatin1String(e.table)),
                                 {id}),
                          QVariant(QStringLiteral("Novoe 1981-04-05")));
                // Across both confirmations of one pass, exactly one message may have appeared.
                EXPECT_EQ(shown().size(), 1);
            }
        }
    }
}
