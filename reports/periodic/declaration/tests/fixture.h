#pragma once

// A project made from the seed template, in a folder that is both the application folder
// (with the staged schemas and dictionary database beside it) and the project folder, with the
// dictionary rows, forest layers and points the declaration tests need.

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/forms/report_frame.h"
#include "platform/db/connection.h"
#include "platform/testsupport/tempdir.h"
#include "reports/periodic/declaration/declaration_dialog.h"

namespace declarationtest {

inline const QString kAppDir = QStringLiteral(FORESTRY_APP_DIR);

// Dictionary rows of our own (the seed may hold others), two forest objects of the host with
// their contours and measured lines, a forest user with a representative and two documents.
inline const char kBase[] = R"sql(
INSERT INTO d_Subjects (ID, Content) VALUES ('T1', 'Тестовая область');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('TA1', 'Комитет лесного хозяйства Тестовой области', 'T1', NULL, NULL, NULL);
INSERT INTO d_Forestries (ID, Content, Subject_ID, LandType_ID, LandType_name, Value) VALUES
  ('TF1', 'Северное лесничество', 'T1', NULL, 'земли лесного фонда', NULL),
  ('TF2', 'Южное лесничество', 'T1', NULL, 'земли лесного фонда', NULL);
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('TS1', 'Боровое участковое', 'T1', 'TF1', NULL);
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('TT1', 'Урочище Светлое', 'T1', 'TS1');
INSERT INTO d_Farms (ID, Content) VALUES ('TH1', 'Хвойное тестовое');
INSERT INTO d_TypeCuttings (ID, Content, Content_POL, ID_OLD) VALUES
  ('TC1', 'Сплошная тестовая рубка', NULL, NULL);
INSERT INTO d_FormCuttings (ID, Content) VALUES ('TK1', 'Выборочная тестовая');
INSERT INTO d_Trees (ID, Content, Abbreviation, Grp) VALUES ('TR1', 'Сосна тестовая', 'С', NULL);
INSERT INTO d_UnitTypes (ID, Content, ShortName) VALUES ('TU1', 'Кубический метр тестовый', 'м3т');
INSERT INTO d_Objects (ID, Content, Kind) VALUES ('TO1', 'Дорога лесная тестовая', NULL);
INSERT INTO d_Measures (ID, Content) VALUES ('TM1', 'Строительство тестовое');
INSERT INTO d_UsageTypes (ID, Content) VALUES ('9002', 'Тестовый вид 2'), ('9010', 'Тестовый вид 10');
INSERT INTO Obj_Contours (ID, Layer_Type, Comment) VALUES (1, 1, 'контур 1'), (2, 1, 'контур 2');
INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, SubForestry_ID,
    Tract_ID, Quarter, OverallArea, UsageArea) VALUES
  (1, 1, 1, '1', 'TF1', 'TS1', 'TT1', '12', 2.5, 2),
  (2, 1, 2, '2', 'TF1', 'TS1', NULL, NULL, 1.25, 1);
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (1, -1, 1, 0, 1, 135, 100.456, 37.5, 55.75),
  (1, 1, 1, 1, 2, 225.25, 50, 37.6, 55.8),
  (2, 1, 1, 1, 2, 400, 10, 38, 56);
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name) VALUES
  (1, 1, '15-2023', 'АБ', 'Договор аренды', '2023-05-17', NULL),
  (2, 2, '77', NULL, 'Доверенность', '2024-01-10', NULL),
  (3, 3, 'С-1', NULL, 'Схема', NULL, 'plan.pdf');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Emp_LastName, Emp_FirstName,
    Emp_Partmonic, Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лесопользователь', '7701234567', 'Петров', 'Иван', 'Сергеевич', 'Директор', 2);
)sql";

class Project {
  public:
    explicit Project(const char* rows = kBase) {
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
        QFile(dbFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(kAppDir + "forestry_dictionary.db", dir.file("forestry_dictionary.db"));
        QFile(dir.file("forestry_dictionary.db"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::link(kAppDir + "Схемы", dir.file("Схемы"));
        // The log is only ever appended to: it exists, as the host's start-up made it.
        testsupport::writeAll(dir.file("log_forestry.txt"), "");
        if (rows != nullptr && rows[0] != '\0') {
            exec(QString::fromUtf8(rows));
        }
    }

    QString path() const { return dir.path(); }
    QString dbFile() const { return dir.file("forestry.db"); }

    void exec(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        c.execute(sql);
    }
    QVariant scalar(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        return c.scalar(sql);
    }
    int count(const QString& table) const {
        return scalar(QStringLiteral("Select Count(*) From ") + table).toInt();
    }
    QString log() const {
        return QString::fromUtf8(testsupport::readAll(dir.file("log_forestry.txt")));
    }

    testsupport::TempDir dir;
};

// Waits until the deferred load has run.
inline void waitForLoad(TfmDeclaration& form) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && form.tmr->isActive()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Opens the dialog through the frame, lets it load, runs drive and closes it when drive left
// it open.
inline void openDialog(const Project& project, const std::function<void(TfmDeclaration&)>& drive) {
    RunReportFrame(
        0, project.path(), project.path(), QStringLiteral("DeclarationDialog"),
        [] { return std::make_unique<TfmDeclaration>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmDeclaration&>(*f);
            form.show();
            form.activateWindow();
            (void)QTest::qWaitForWindowActive(&form);
            waitForLoad(form);
            if (drive) {
                drive(form);
            }
            if (form.isVisible()) {
                form.done(QDialog::Rejected);
            }
        });
}

}  // namespace declarationtest
