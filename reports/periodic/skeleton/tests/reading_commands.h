#pragma once

// The commands of a periodic report dialog that read the project's rows, as a person runs them:
// the XML and print buttons, "В справочник" and "Из справочника" on the documents' and forest
// users' pages, and the sources of "Добавить строки". For forestrytest::checkCommandsReadWhatIsShown
// and checkCommandsStopOnAnEditNotStored (core/testing/pending_edits.h).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/pending_edits.h"
#include "core/testing/project_fixture.h"
#include "platform/testsupport/tempdir.h"

namespace periodictest {

// Puts the page of the given name in front.
template <class Form>
void show(Form& form, const QString& page) {
    form.pc->setCurrentWidget(form.template findChild<QWidget*>(page));
    QApplication::processEvents();
}

template <class Form>
void trigger(Form& form, const QString& action) {
    auto* a = form.template findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action.toStdString();
    a->trigger();
}

// A source of "Добавить строки" tried on a page; made checks the rows it added.
template <class Form>
struct AddRowsCase {
    int tag;
    QString page;
    std::function<void(Form&, const QStringList& values)> made;
};

// The commands: xmlFile is the document's file in the chosen folder, in which every value of
// xmlValues (indexes into the edits' values) must stand as an element's text.
template <class Form>
std::vector<forestrytest::ReadingCommand<Form>> readingCommands(
    const forestrytest::Project& project, const QString& xmlFile, const QList<int>& xmlValues,
    const std::vector<AddRowsCase<Form>>& addRows = {}) {
    using Services = forestrytest::WatchingServices;
    // The folder of the last XML run: a new one each run.
    auto folder = std::make_shared<QString>();
    auto runs = std::make_shared<int>(0);
    std::vector<forestrytest::ReadingCommand<Form>> commands = {
        {"«Xml-файл»",
         [&project, folder, runs](Form& f, Services& s) {
             *folder = project.dir.file(QStringLiteral("xml%1").arg(++*runs));
             s.saveNames = {*folder};
             f.bbXml->click();
         },
         [folder, xmlFile, xmlValues](Form&, const QStringList& values) {
             const QByteArray written = testsupport::readAll(*folder + u'/' + xmlFile);
             for (const int i : xmlValues) {
                 EXPECT_TRUE(written.contains(('>' + values[i] + '<').toUtf8()))
                     << values[i].toStdString() << " is not in " << xmlFile.toStdString();
             }
         }},
        {"печать", [](Form& f, Services&) { f.bbReport->click(); }, nullptr},
        {"документ «В справочник»",
         [](Form& f, Services&) {
             show(f, QStringLiteral("tsDocs"));
             trigger(f, QStringLiteral("aToDictionary"));
         },
         nullptr},
        {"документ «Из справочника»",
         [](Form& f, Services& s) {
             show(f, QStringLiteral("tsDocs"));
             s.lookupAnswers = {std::nullopt};
             trigger(f, QStringLiteral("aFromDictionary"));
         },
         nullptr},
        {"лесопользователь «В справочник»",
         [](Form& f, Services&) {
             show(f, QStringLiteral("tsPartners"));
             trigger(f, QStringLiteral("aToDictionary"));
         },
         nullptr},
        {"лесопользователь «Из справочника»",
         [](Form& f, Services& s) {
             show(f, QStringLiteral("tsPartners"));
             s.lookupAnswers = {std::nullopt};
             trigger(f, QStringLiteral("aFromDictionary"));
         },
         nullptr},
    };
    for (const AddRowsCase<Form>& a : addRows) {
        commands.push_back(
            {"«Добавить строки» " + std::to_string(a.tag) + " на " + a.page.toStdString(),
             [a](Form& f, Services& s) {
                 show(f, a.page);
                 // The earlier rows stay.
                 s.answers = {ui::Answer::No};
                 auto* item = f.pmAddRows->template findChild<QAction*>(
                     QStringLiteral("miAddRows%1").arg(a.tag));
                 ASSERT_NE(item, nullptr) << a.tag;
                 item->trigger();
             },
             a.made});
    }
    return commands;
}

}  // namespace periodictest
