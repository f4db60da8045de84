#pragma once

// Edits a person leaves pending in a dialog, made with real keys: a value typed into a grid's
// row and not posted (its cell's editor closed with Return, or still open), a text typed into a
// header box. Then a command that reads the project's rows (the XML, the print, the dictionary
// exchange, rows added from elsewhere, a picker of the project's own rows) runs as a person runs
// it. By the time the command first turns to the person (asks where to save, opens a picker,
// shows a box or a window of its own) the project holds every value the window shows. When one
// of the values cannot be stored, the command stops with that cause before it turns to the
// person for anything else, and the value stays typed in its row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/testing/grid_input.h"
#include "core/testing/grid_keys.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"

namespace forestrytest {

// Types text into a cell of the grid's row as a keyboard does: the cell is pointed at, the
// first key opens its editor and the others go into it; Return ends the entry unless the editor
// is to stay open. Either way the row stays in editing, not posted.
inline void typeIntoCell(ui::DataGrid* g, int row, const QString& field, const QString& text,
                         bool closeEditor = true) {
    g->setFocus();
    g->setCurrentIndex(g->model()->index(row, g->columnOf(field)));
    type(g, text.left(1));
    ASSERT_NE(g->cellEditor(), nullptr) << field.toStdString() << " opened no editor";
    type(QApplication::focusWidget(), text.mid(1));
    if (closeEditor) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The item view ends the entry on its next turn of the event loop.
        QApplication::processEvents();
        ASSERT_EQ(g->cellEditor(), nullptr) << field.toStdString() << " kept its editor";
    }
    QApplication::processEvents();
    if (closeEditor) {
        ASSERT_TRUE(g->dataset()->isEditing()) << field.toStdString() << " left no row in editing";
    } else {
        ASSERT_NE(g->cellEditor(), nullptr) << field.toStdString() << " lost its editor";
    }
}

// Types text into a box of the window in place of what it shows.
inline void typeIntoBox(QWidget* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    type(box, text);
    QApplication::processEvents();
}

// Scripted services that also tell whenever a command turns to the person: a box shown, a save
// dialog, a look-up list.
class WatchingServices : public ui::testing::FakeServices {
  public:
    // Called with what the command turned to.
    std::function<void(const QString& what)> watch;

    ui::Answer message(QWidget* owner, const QString& caption, const QString& text,
                       ui::Buttons buttons) override {
        seen(QStringLiteral("окно сообщения \"") + text + u'"');
        return FakeServices::message(owner, caption, text, buttons);
    }
    QString saveFileName(QWidget* owner, const QString& caption, const QString& proposedName,
                         const QString& filter) override {
        seen(QStringLiteral("выбор места сохранения"));
        return FakeServices::saveFileName(owner, caption, proposedName, filter);
    }
    bool pickLookup(ui::LookupRequest& request) override {
        seen(QStringLiteral("список выбора \"") + request.caption + u'"');
        return FakeServices::pickLookup(request);
    }

    void seen(const QString& what) {
        if (watch) {
            watch(what);
        }
    }
};

// While it lives, every modal window other than the dialog that a command opens of its own (a
// print's preview, a choice of sections) is told to the services' watcher and closed.
class ClosesWindowsOpened {
  public:
    ClosesWindowsOpened(QWidget* dialog, WatchingServices& services)
        : dialog_(dialog), services_(services) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (w != nullptr && w != dialog_ && w->isVisible()) {
                opened.append(QString::fromLatin1(w->metaObject()->className()));
                services_.seen(QStringLiteral("окно ") + opened.last());
                w->reject();
            }
        });
        timer_.start();
    }
    QStringList opened;

  private:
    QPointer<QWidget> dialog_;
    WatchingServices& services_;
    QTimer timer_;
};

// An edit left pending on one page of a dialog.
template <class Form>
struct PendingEdit {
    std::string page;
    // Leaves the value pending with real keys: a grid's row in editing (the last grid edit of a
    // table may leave its cell's editor open), or a box typed into.
    std::function<void(Form&, const QString& value)> make;
    // What the project holds where the value goes.
    std::function<QString()> stored;
    // The query whose row the value is pending in.
    std::function<db::Query*(Form&)> query;
};

// A value typed into the field of the grid's row with the given ID, after show put its page in
// front; the cell's editor is left open when asked.
template <class Form>
PendingEdit<Form> cellEdit(std::string page, std::function<void(Form&)> show,
                           std::function<ui::DataGrid*(Form&)> grid, QString field, QVariant id,
                           std::function<QString()> stored, bool editorOpen = false) {
    return {std::move(page),
            [=](Form& form, const QString& value) {
                show(form);
                ui::DataGrid* g = grid(form);
                ASSERT_NE(g, nullptr);
                const int row = gridkeys::rowOfId(g, id);
                ASSERT_GE(row, 0) << "no row " << id.toString().toStdString();
                typeIntoCell(g, row, field, value, !editorOpen);
            },
            std::move(stored), [=](Form& form) { return grid(form)->dataset(); }};
}

// A value typed into the box of the given name, after show put its page in front.
template <class Form>
PendingEdit<Form> boxEdit(std::string page, std::function<void(Form&)> show, QString box,
                          std::function<QString()> stored, std::function<db::Query*(Form&)> query) {
    return {std::move(page),
            [=](Form& form, const QString& value) {
                show(form);
                typeIntoBox(form.template findChild<QWidget*>(box), value);
            },
            std::move(stored), std::move(query)};
}

// A command that reads the project's rows.
template <class Form>
struct ReadingCommand {
    std::string name;
    // Runs the command as a person does (its button, its menu item); what it asks is answered
    // from the services' script, set here first.
    std::function<void(Form&, WatchingServices&)> run;
    // After the command ran on the stored values: what it made of them (the file it wrote, the
    // rows it copied); may be empty (nullptr).
    std::function<void(Form&, const QStringList& values)> made;
};

// Opens the dialog, runs drive in it and closes it.
template <class Form>
using OpenDialog = std::function<void(const std::function<void(Form&)>& drive)>;

namespace pendingedits {

// The value edit j gets before command i: a number of its own, valid in a text column and a
// number column alike, and found in a written file by itself (171, 172, ... 271, ...).
inline QString valueFor(size_t command, size_t edit) {
    return QString::number(static_cast<int>(command + 1) * 100 + 70 + static_cast<int>(edit) + 1);
}

}  // namespace pendingedits

// Each command in a dialog of its own, after every edit of the table was left pending with
// values of the command's own: when the command first turns to the person, the project holds
// every value, and afterwards nothing is left pending.
template <class Form>
void checkCommandsReadWhatIsShown(WatchingServices& fake, const OpenDialog<Form>& open,
                                  const std::vector<PendingEdit<Form>>& edits,
                                  const std::vector<ReadingCommand<Form>>& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
        const ReadingCommand<Form>& command = commands[i];
        SCOPED_TRACE(command.name);
        QStringList values;
        for (size_t j = 0; j < edits.size(); ++j) {
            values.append(pendingedits::valueFor(i, j));
        }
        fake.messages.clear();
        bool looked = false;
        open([&](Form& form) {
            for (size_t j = 0; j < edits.size(); ++j) {
                SCOPED_TRACE(edits[j].page);
                edits[j].make(form, values[j]);
                ASSERT_NE(edits[j].stored(), values[j]) << "stored before the command";
            }
            fake.watch = [&](const QString& what) {
                if (looked) {
                    return;
                }
                looked = true;
                for (size_t j = 0; j < edits.size(); ++j) {
                    EXPECT_EQ(edits[j].stored(), values[j])
                        << edits[j].page << ", when the command turned to the person: "
                        << what.toStdString();
                }
            };
            {
                ClosesWindowsOpened closer(&form, fake);
                command.run(form, fake);
                QApplication::processEvents();
            }
            fake.watch = nullptr;
            EXPECT_TRUE(looked) << "the command turned to the person for nothing";
            for (size_t j = 0; j < edits.size(); ++j) {
                EXPECT_EQ(edits[j].stored(), values[j]) << edits[j].page;
                EXPECT_FALSE(edits[j].query(form)->isEditing()) << edits[j].page;
            }
            if (command.made) {
                command.made(form, values);
            }
        });
        fake.watch = nullptr;
    }
}

// The same commands while the first edit's table refuses every change (refuse: another
// program's rule, made before the dialog opens): each command stops with one error box before
// it turns to the person for anything else, which is the refusal's own message; the refused
// value stays typed in its row, and every other edit is stored.
template <class Form>
void checkCommandsStopOnAnEditNotStored(WatchingServices& fake, const OpenDialog<Form>& open,
                                        const std::vector<PendingEdit<Form>>& edits,
                                        const std::vector<ReadingCommand<Form>>& commands,
                                        const std::function<void()>& refuse,
                                        const QString& cause) {
    ASSERT_FALSE(edits.empty());
    refuse();
    for (size_t i = 0; i < commands.size(); ++i) {
        const ReadingCommand<Form>& command = commands[i];
        SCOPED_TRACE(command.name + ", " + edits[0].page + " refused");
        QStringList values;
        for (size_t j = 0; j < edits.size(); ++j) {
            values.append(pendingedits::valueFor(i, j));
        }
        fake.messages.clear();
        fake.savePrompts.clear();
        fake.lookups.clear();
        open([&](Form& form) {
            for (size_t j = 0; j < edits.size(); ++j) {
                SCOPED_TRACE(edits[j].page);
                edits[j].make(form, values[j]);
            }
            QStringList turns;
            fake.watch = [&](const QString& what) { turns.append(what); };
            {
                ClosesWindowsOpened closer(&form, fake);
                command.run(form, fake);
                QApplication::processEvents();
            }
            fake.watch = nullptr;
            ASSERT_EQ(fake.messages.size(), 1) << turns.join(u'\n').toStdString();
            EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(fake.messages[0].text, cause);
            EXPECT_EQ(turns.size(), 1) << turns.join(u'\n').toStdString();
            EXPECT_TRUE(fake.savePrompts.isEmpty());
            EXPECT_TRUE(fake.lookups.isEmpty());
            db::Query* refused = edits[0].query(form);
            EXPECT_TRUE(refused->isEditing()) << "the refused value was dropped";
            EXPECT_NE(edits[0].stored(), values[0]);
            for (size_t j = 1; j < edits.size(); ++j) {
                EXPECT_EQ(edits[j].stored(), values[j]) << edits[j].page;
            }
            // The person may close without the refused value.
            fake.answers = {ui::Answer::Yes};
        });
        fake.watch = nullptr;
    }
}

}  // namespace forestrytest
