#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/tests/fixture.h"
#include "platform/testsupport/unprivileged.h"

namespace {

using dbtest::makeDatabase;

const char* kSchema = R"(
CREATE TABLE Docs (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) NOT NULL);
CREATE TABLE Audit (ID INTEGER PRIMARY KEY AUTOINCREMENT, What TEXT);
INSERT INTO Audit (What) VALUES ('a'), ('b'), ('c'), ('d'), ('e');
CREATE TRIGGER Docs_Audit AFTER INSERT ON Docs BEGIN
  INSERT INTO Audit (What) VALUES ('added ' || new.Name);
END;
)";

class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override { con.open(makeDatabase(dir, kSchema)); }
    QVariant one(const QString& sql) { return con.scalar(sql); }

    testsupport::TempDir dir;
    db::Connection con;
};

TEST(ConnectionOpenTest, MissingFileIsAnErrorAndNoFileIsCreated) {
    testsupport::TempDir dir;
    db::Connection con;
    const QString missing = dir.file(QStringLiteral("missing.db"));
    EXPECT_THROW(con.open(missing), base::Error);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(con.isOpen());
    EXPECT_THROW(con.open(QString()), base::Error);
    EXPECT_THROW(con.open(QStringLiteral(":memory:")), base::Error);
}

TEST(ConnectionOpenTest, NotADatabaseSurfacesWhenConnecting) {
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("text.db"));
    testsupport::writeAll(file, QByteArray(4096, 'x'));
    db::Connection con;
    try {
        con.open(file);
        FAIL() << "opened a file that is no database";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Файл \"%1\" не является базой данных или поврежден.")
                                   .arg(QFileInfo(file).canonicalFilePath()));
        EXPECT_TRUE(e.detail().contains(QStringLiteral("not a database"))) << e.what();
    }
    EXPECT_FALSE(con.isOpen());
}

// A read-only database in WAL mode is read through its index beside it ("-shm"): where that is
// missing and the folder cannot take it, the user learns which file and why, whether the last
// program left its WAL there or not; run as a user would (no power to override file permissions).
TEST(ConnectionOpenTest, AReadOnlyWalDatabaseWithoutItsIndexIsNamedWithTheCause) {
    if (const QByteArray child = qgetenv("FORESTRY_TEST_OPEN"); !child.isEmpty()) {
        for (const bool readOnly : {false, true}) {
            db::Connection con;
            try {
                con.open(QString::fromUtf8(child), db::ConnectionOptions{0, readOnly});
                con.scalar(QStringLiteral("SELECT count(*) FROM Docs"));
                std::printf("opened\n");
            } catch (const base::Error& e) {
                std::printf("refused: %s\n", e.message().toUtf8().constData());
            }
        }
        return;
    }
    for (const bool walLeft : {false, true}) {
        SCOPED_TRACE(walLeft ? "its WAL left beside it" : "no WAL beside it");
        testsupport::TempDir dir;
        const QString file = makeDatabase(dir, kSchema);
        const QString wal = file + QStringLiteral("-wal");
        {
            db::Connection con;
            con.open(file);
            con.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
            con.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES ('в журнале')"));
            if (walLeft) {
                ASSERT_TRUE(QFile::copy(wal, file + QStringLiteral(".kept")));
            }
        }
        if (walLeft) {
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".kept"), wal));
        }
        ASSERT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
        const QString folder = QFileInfo(file).absolutePath();
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        ASSERT_TRUE(QFile::setPermissions(file, readOnly));
        ASSERT_TRUE(QFile::setPermissions(
            folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FORESTRY_TEST_OPEN"), file);
        p.setProcessEnvironment(env);
        testsupport::withoutPermissionOverride(p);
        p.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=ConnectionOpenTest."
                                "AReadOnlyWalDatabaseWithoutItsIndexIsNamedWithTheCause")});
        const bool finished = p.waitForFinished(60000);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(finished);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString path = QFileInfo(file).canonicalFilePath();
        const QString refused =
            QStringLiteral(
                "refused: Не удается открыть файл базы данных \"%1\": база данных "
                "ведет журнал WAL, рядом с ней нет файла \"%1-shm\", и создать его в "
                "этой папке нельзя.\n")
                .arg(path);
        EXPECT_EQ(out.count(refused), 2) << out.toStdString();
    }
}

// Every failure reaches the user in the system's words naming the file, keyed on SQLite's result
// code; SQLite's own text, which names internal tables and columns, goes to the connection's
// log. Only a trigger's refusal is shown as its author wrote it.
TEST(ConnectionErrorTest, CommonFailuresInTheSystemsWords) {
    struct Case {
        const char* name;
        std::function<void(const QString& file, db::Connection& con)> fail;
        QString shown;
        const char* sqliteText;
    };
    const QString busy = QStringLiteral(
        "База данных занята или заблокирована другой программой. Закройте программу, которая "
        "работает с файлом \"<file>\", и повторите действие.");
    const Case cases[] = {
        {"locked by another connection",
         [](const QString& file, db::Connection& con) {
             db::Connection other;
             other.open(file);
             other.execute(QStringLiteral("BEGIN IMMEDIATE"));
             con.open(file, db::ConnectionOptions{0, false});
             con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES ('x')"));
         },
         busy, "database is locked"},
        {"read-only file",
         [](const QString& file, db::Connection& con) {
             con.open(file, db::ConnectionOptions{0, true});
             con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES ('x')"));
         },
         QStringLiteral(
             "Файл \"<file>\" доступен только для чтения: изменения не могут быть сохранены."),
         "attempt to write a readonly database"},
        {"disk full",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             const QVariant pages = con.scalar(QStringLiteral("PRAGMA page_count"));
             con.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.toInt()));
             con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES (:N)"),
                         QVariantList{QString(20000, QLatin1Char('x'))});
         },
         QStringLiteral("Недостаточно места на диске: изменения в файле \"<file>\" не "
                        "сохранены."),
         "database or disk is full"},
        {"value too big",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             sqlite3_limit(con.handle(), SQLITE_LIMIT_LENGTH, 100);
             con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES (:N)"),
                         QVariantList{QString(1000, QLatin1Char('x'))});
         },
         QStringLiteral("Файл или значение слишком велики для сохранения в базе данных "
                        "\"<file>\"."),
         "string or blob too big"},
        {"not a database",
         [](const QString& file, db::Connection& con) {
             testsupport::writeAll(file, QByteArray(4096, 'x'));
             con.open(file);
         },
         QStringLiteral("Файл \"<file>\" не является базой данных или поврежден."),
         "not a database"},
        {"damaged pages of a table",
         [](const QString& file, db::Connection& con) {
             db::Connection fill;
             fill.open(file);
             fill.execute(
                 QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 400) INSERT INTO Audit (What) SELECT "
                                "printf('%0200d', i) FROM n"));
             fill.close();
             // Everything after the schema's page overwritten: the tables' own pages.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(3 * 4096));
             f.write(QByteArray(f.size() - 3 * 4096, '\x5a'));
             f.close();
             con.open(file);
             con.scalar(QStringLiteral("SELECT sum(length(What)) FROM Audit"));
         },
         QStringLiteral("Файл \"<file>\" не является базой данных или поврежден."), "malformed"},
        {"a column the file lacks",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             con.execute(QStringLiteral("SELECT Missing FROM Docs"));
         },
         QStringLiteral("Устройство базы данных \"<file>\" не такое, какое ожидает программа: в "
                        "файле нет нужной таблицы или столбца (файл другой версии или изменен "
                        "другой программой)."),
         "no such column: Missing"},
        {"a refusing constraint",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             con.execute(QStringLiteral("INSERT INTO Docs (ID, Name) VALUES (1, NULL)"));
         },
         QStringLiteral("Изменение не сохранено в базе данных \"<file>\": не заполнено "
                        "обязательное значение."),
         "NOT NULL constraint failed: Docs.Name"},
        {"a code outside the table",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             con.execute(QStringLiteral("INSERT INTO Docs (ID, Name) VALUES ('один', 'x')"));
         },
         QStringLiteral("Изменение не сохранено в базе данных \"<file>\": значение не подходит "
                        "к столбцу по типу."),
         "datatype mismatch"},
        {"a trigger's refusal keeps its author's words",
         [](const QString& file, db::Connection& con) {
             con.open(file);
             con.execute(
                 QStringLiteral("CREATE TRIGGER No_Docs BEFORE INSERT ON Docs BEGIN "
                                "SELECT RAISE(ABORT, 'документы не принимаются'); END"));
             con.execute(QStringLiteral("INSERT INTO Docs (Name) VALUES ('x')"));
         },
         QStringLiteral("документы не принимаются"), "документы не принимаются"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString file = makeDatabase(dir, kSchema);
        db::Connection con;
        QStringList logged;
        con.setErrorLog([&](const QString& text) { logged << text; });
        try {
            c.fail(file, con);
            ADD_FAILURE() << "no failure";
        } catch (const base::Error& e) {
            // A busy or read-only database names its file.
            EXPECT_EQ(e.message(),
                      QString(c.shown).replace("<file>", QFileInfo(file).canonicalFilePath()));
            EXPECT_TRUE(e.detail().contains(QString::fromUtf8(c.sqliteText))) << e.what();
            ASSERT_EQ(logged.size(), 1);
            EXPECT_EQ(logged.first(), e.detail());
        }
    }
}

TEST_F(ConnectionTest, DialectFunctionsAndDoubleQuotedLiterals) {
    struct Case {
        const char* sql;
        QVariant expected;
    };
    const Case cases[] = {
        {"Select UCase('ёлка')", QStringLiteral("ЁЛКА")},
        {"Select UCase('Straße x')", QStringLiteral("STRASSE X")},
        {"Select UCase(NULL) is NULL", 1},
        {"Select UCase(12)", QStringLiteral("12")},
        {"Select iif(1 > 0, 'yes', 'no')", QStringLiteral("yes")},
        {"Select iif(NULL, 'yes', 'no')", QStringLiteral("no")},
        {"Select \"literal\"", QStringLiteral("literal")},
        {"Select ifnull(NULL, \"\") || \" №\"", QStringLiteral(" №")},
        {"Select Count(*) From Audit Where What = \"a\"", 1},
        // A double-quoted name of a column stays the column.
        {"Select \"Name\" From (Select 'column' as Name)", QStringLiteral("column")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(one(QString::fromUtf8(c.sql)), c.expected) << c.sql;
    }
}

TEST_F(ConnectionTest, QuotedNamesStandForThemselves) {
    struct Case {
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        {"Documents", "[Documents]"},
        {"Order", "[Order]"},  // a keyword
        {"with blanks ", "[with blanks ]"},
        {"Лесничество", "[Лесничество]"},
        {"say \"hi\"", "[say \"hi\"]"},
        {"it's", "[it's]"},
        {"[open", "[[open]"},
        {"a]b", "`a]b`"},
        {"a]`b``", "`a]``b`````"},
        {"Квартал ] \" ` [", "`Квартал ] \" `` [`"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString q = db::quoteIdentifier(name);
        EXPECT_EQ(q, QString::fromUtf8(c.quoted)) << c.name;
        // The same name as a table and as its column: made, written, read back and listed.
        con.execute(QStringLiteral("CREATE TABLE %1 (%1 TEXT)").arg(q));
        con.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES (:v)").arg(q),
                    QVariantList{QStringLiteral("value of ") + name});
        EXPECT_EQ(one(QStringLiteral("Select %1 From %1").arg(q)),
                  QStringLiteral("value of ") + name)
            << c.name;
        const db::ExecResult listed = con.execute(
            QStringLiteral("Select name From sqlite_master Where type = 'table' And name = :n"),
            QVariantList{name});
        EXPECT_EQ(listed.rows.size(), 1u) << c.name;
        const db::ExecResult info = con.execute(QStringLiteral("PRAGMA table_info(%1)").arg(q));
        ASSERT_EQ(info.rows.size(), 1u) << c.name;
        EXPECT_EQ(info.rows[0].value(1).toString(), name) << c.name;
        // A quoted name that is no column is an error, never read as a text literal.
        EXPECT_THROW(con.execute(QStringLiteral("Select %1 From Docs").arg(q)), base::Error)
            << c.name;
    }
    EXPECT_THROW(db::quoteIdentifier(QString()), base::Error);
}

TEST_F(ConnectionTest, LastInsertAutogenIgnoresTheTriggersInsert) {
    const db::ExecResult r = con.execute(QStringLiteral(
        "Insert Into Docs (Name) Values ('x');\nSelect Last_Insert_Autogen() AS ID"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns, QStringList{QStringLiteral("ID")});
    EXPECT_EQ(r.rows[0][0], QVariant(qlonglong(1)));  // not 6, the Audit row of the trigger
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Audit")), QVariant(qlonglong(6)));
    EXPECT_EQ(con.lastInsertRowId(), 1);
}

TEST_F(ConnectionTest, TextsRunInOrderWithNamedParameters) {
    db::Params p;
    p.set(QStringLiteral("name"), QStringLiteral("it's \"quoted\" :x"));
    const db::ExecResult r = con.execute(
        QStringLiteral("Insert Into Docs (Name) Values (:Name); Insert Into Docs (Name) "
                       "Values (:NAME || '2'); Select Name From Docs Order By ID"),
        p);
    EXPECT_EQ(r.changes, 2);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[1][0], QVariant(QStringLiteral("it's \"quoted\" :x2")));
    // A parameter without a value binds NULL.
    EXPECT_EQ(one(QStringLiteral("Select :nothing is NULL")), QVariant(qlonglong(1)));
    // Positional values follow the first appearance.
    const db::ExecResult pos =
        con.execute(QStringLiteral("Select :b || :a || :b"), QVariantList{QStringLiteral("1"), 2});
    EXPECT_EQ(pos.rows[0][0], QVariant(QStringLiteral("121")));
    // A list made in another order than the text's, names spelt in other cases (which SQLite
    // numbers apart), a Cyrillic name, a second statement numbering its own from 1.
    db::Params mixed;
    mixed.set(QStringLiteral("second"), QStringLiteral("2"))
        .set(QStringLiteral("first"), QStringLiteral("1"))
        .set(QStringLiteral("имя"), QStringLiteral("я"));
    const db::ExecResult spelt =
        con.execute(QStringLiteral("Insert Into Docs (Name) Values (:second || :FIRST); "
                                   "Select :first || :SECOND || :First || :ИМЯ || :second || :Имя"),
                    mixed);
    ASSERT_EQ(spelt.rows.size(), 1u);
    EXPECT_EQ(spelt.rows[0][0], QVariant(QStringLiteral("121я2я")));
    EXPECT_EQ(one(QStringLiteral("Select Name From Docs Order By ID Desc Limit 1")),
              QVariant(QStringLiteral("21")));
}

TEST_F(ConnectionTest, AtomicTextLeavesNothingBehindOnFailure) {
    const QString text = QStringLiteral(
        "Insert Into Docs (Name) Values ('kept?'); Insert Into Docs (Name) Values (NULL)");
    EXPECT_THROW(con.executeAtomic(text), base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Docs")), QVariant(qlonglong(0)));
    EXPECT_FALSE(con.inTransaction());
    // Plain execute keeps the statements before the failing one.
    EXPECT_THROW(con.execute(text), base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Docs")), QVariant(qlonglong(1)));
}

// A text is run again after it failed: its first failure prepared only the statements before
// it, which must not make the text count as one statement (run without its savepoint), and
// the values bound for the failed run must not stand in for the next run's NULLs.
TEST_F(ConnectionTest, ATextThatFailedBeforeRunsAgainAsItIsWritten) {
    const QString text =
        QStringLiteral("Insert Into Docs (Name) Values (:a); Insert Into Docs (Name) Values (:b)");
    auto params = [&](const QVariant& a, const QVariant& b) {
        db::Params p;
        p.parse(text);
        p.byName(QStringLiteral("a")).setValue(a);
        p.byName(QStringLiteral("b")).setValue(b);
        return p;
    };
    EXPECT_THROW(con.executeAtomic(text, params(QVariant(), QStringLiteral("x"))), base::Error);
    EXPECT_THROW(con.executeAtomic(text, params(QStringLiteral("kept?"), QVariant())), base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Docs")), QVariant(qlonglong(0)));
    EXPECT_FALSE(con.inTransaction());

    con.execute(QStringLiteral("Create Table U (V Integer Unique); Insert Into U (V) Values (1)"));
    const QString insert = QStringLiteral("Insert Into U (V) Values (:v)");
    EXPECT_THROW(con.execute(insert, QVariantList{1}), base::Error);
    EXPECT_NO_THROW(con.execute(insert, QVariantList{QVariant()}));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From U Where V Is Null")),
              QVariant(qlonglong(1)));
    // Nor may the values of a run that went through, in a savepoint or without one.
    con.execute(insert, QVariantList{2});
    con.execute(insert, QVariantList{QVariant()});
    const QString twice = insert + QStringLiteral("; Select 1");
    auto value = [&](const QVariant& v) {
        db::Params p;
        p.parse(twice);
        p.byName(QStringLiteral("v")).setValue(v);
        return p;
    };
    con.executeAtomic(twice, value(3));
    con.executeAtomic(twice, value(QVariant()));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From U Where V Is Null")),
              QVariant(qlonglong(3)));
    EXPECT_EQ(one(QStringLiteral("Select group_concat(V) From U")),
              QVariant(QStringLiteral("1,2,3")));
}

TEST_F(ConnectionTest, AnAtomicTextRefusedAsBusyAtItsCommitLeavesNothingOpen) {
    // Every statement runs, but another program's read keeps the closing RELEASE (the commit)
    // from taking the file: the text is undone and no transaction stays open. Inside a
    // transaction of the caller's the RELEASE commits nothing and cannot fail so.
    db::Connection mine;
    mine.open(con.fileName(), db::ConnectionOptions{50, false});
    const QString text = QStringLiteral(
        "Insert Into Docs (Name) Values ('first'); Insert Into Docs (Name) Values ('second')");
    con.execute(QStringLiteral("Begin"));
    con.execute(QStringLiteral("Select Count(*) From Docs"));
    try {
        mine.executeAtomic(text);
        ADD_FAILURE() << "committed while another program read the file";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("(5)"))) << e.what();
    }
    EXPECT_FALSE(mine.inTransaction());
    con.execute(QStringLiteral("Commit"));
    // The other program can write, and the next run writes the rows once.
    EXPECT_NO_THROW(con.execute(QStringLiteral("Delete From Audit")));
    mine.executeAtomic(text);
    EXPECT_FALSE(mine.inTransaction());
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Name) From Docs")),
              QVariant(QStringLiteral("first,second")));
}

TEST_F(ConnectionTest, TwoHandlesShareOneTransactionWithSavepoints) {
    db::Transaction trRead(&con);
    db::Transaction trWrite(&con);
    trWrite.start();
    con.execute(QStringLiteral("Insert Into Docs (Name) Values ('outer')"));
    trRead.start();  // a savepoint inside the write transaction
    EXPECT_TRUE(trRead.isActive());
    con.execute(QStringLiteral("Insert Into Docs (Name) Values ('inner')"));
    trRead.rollback();
    EXPECT_FALSE(trRead.isActive());
    EXPECT_TRUE(trWrite.isActive());
    trWrite.commit();
    EXPECT_FALSE(con.inTransaction());
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Name) From Docs")),
              QVariant(QStringLiteral("outer")));
    // Committing what is not open is an error, never a silent success.
    EXPECT_THROW(trWrite.commit(), base::Error);
    EXPECT_NO_THROW(trWrite.rollback());
}

TEST_F(ConnectionTest, ClosingRollsBackAndClosesQueries) {
    db::Transaction tr(&con);
    db::Query q(&con);
    q.setSql(QStringLiteral("Select * From Docs"));
    q.open();
    tr.start();
    con.execute(QStringLiteral("Insert Into Docs (Name) Values ('lost')"));
    const QString file = con.fileName();
    con.close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(tr.isActive());
    con.open(file);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Docs")), QVariant(qlonglong(0)));
}

TEST_F(ConnectionTest, AnOpenQueryHoldsNoReadLock) {
    db::Query q(&con);
    q.setSql(QStringLiteral("Select * From Audit"));
    q.open();
    db::Connection other;
    other.open(con.fileName(), db::ConnectionOptions{0, false});
    EXPECT_NO_THROW(other.execute(QStringLiteral("Begin Exclusive; Delete From Audit; Commit")));
    EXPECT_EQ(q.recordCount(), 5);
}

TEST_F(ConnectionTest, ConnectionDestroyedBeforeItsQueries) {
    auto c = std::make_unique<db::Connection>();
    c->open(con.fileName());
    db::Query q(c.get());
    q.setSql(QStringLiteral("Select * From Audit"));
    q.open();
    c.reset();
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.connection(), nullptr);
}

}  // namespace

TEST_F(ConnectionTest, ARowIsReadInTheColumnsTheTableHasAfterAnotherProgramChangedIt) {
    con.execute(QStringLiteral("Insert Into Docs (Name) Values ('first')"));
    db::Connection other;
    other.open(con.fileName());
    // Each text is run once before the other program changes the table, so that its statement
    // is prepared on the old layout and kept.
    struct Case {
        const char* name;
        const char* change;
        QStringList columns;
        QVariantList row;
    };
    const Case cases[] = {
        {"a column added",
         "Alter Table Docs Add Column Revision TEXT; Update Docs Set Revision = 'r2'",
         {"ID", "Name", "Revision", "Tail"},
         {qlonglong(1), QStringLiteral("first"), QStringLiteral("r2"), QStringLiteral("end")}},
        {"the table made anew in another order",
         "Create Table Docs_New (Revision TEXT, Name VARCHAR(50) NOT NULL, ID INTEGER PRIMARY "
         "KEY AUTOINCREMENT); Insert Into Docs_New (ID, Name, Revision) Select ID, Name, "
         "Revision From Docs; Drop Table Docs; Alter Table Docs_New Rename To Docs",
         {"Revision", "Name", "ID", "Tail"},
         {QStringLiteral("r2"), QStringLiteral("first"), qlonglong(1), QStringLiteral("end")}},
    };
    const QString select = QStringLiteral("Select d.*, 'end' as Tail From Docs d");
    db::Command cmd(&con);
    cmd.setSql(select + QStringLiteral(" Where d.ID = :ID"));
    cmd.params().set(QStringLiteral("ID"), 1);
    const QString empty = select + QStringLiteral(" Where 0");
    con.execute(select);
    con.execute(empty);
    cmd.execute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.execute(QString::fromUtf8(c.change));
        const db::ExecResult direct = con.execute(select);
        cmd.execute();
        for (const db::ExecResult* r : {&direct, &cmd.result()}) {
            EXPECT_EQ(r->columns, c.columns);
            ASSERT_EQ(r->rows.size(), 1u);
            EXPECT_EQ(r->rows[0], c.row);
        }
        // A result without rows tells its columns as they are now as well.
        other.execute(QStringLiteral("Alter Table Docs Add Column Extra%1 TEXT")
                          .arg(QString::fromUtf8(c.name).size()));
        const db::ExecResult none = con.execute(empty);
        EXPECT_EQ(none.columns.size(), c.columns.size() + 1);
        other.execute(QStringLiteral("Alter Table Docs Drop Column Extra%1")
                          .arg(QString::fromUtf8(c.name).size()));
    }
}

namespace {

// A project received from another office: "another program" made Partners a view whose
// recursive query never ends, one never giving a row, one giving rows without end.
const char* kEndlessViews = R"(
CREATE VIEW Partners AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
  SELECT i AS ID, 'Партнер ' || i AS Org_Name FROM n WHERE i < 0;
CREATE VIEW EndlessPartners AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
  SELECT i AS ID, 'Партнер ' || i AS Org_Name FROM n;
)";

}  // namespace

// A statement that never ends is stopped by the run limit or by the stop check: the failure
// names the file, what the statement began to write is undone, and the connection goes on.
TEST_F(ConnectionTest, AStatementThatNeverEndsIsStoppedAndNamed) {
    db::Connection other;
    other.open(con.fileName());
    other.execute(QString::fromUtf8(kEndlessViews));
    const QVariant audit = one(QStringLiteral("Select group_concat(What) From Audit"));
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a read that never gives a row", "Select count(*) From Partners"},
        {"a read of rows without end", "Select ID, Org_Name From EndlessPartners"},
        {"a write from such a read",
         "Insert Into Audit (What) Select Org_Name From Partners Union All Select 'x'"},
        {"a write of rows without end",
         "Insert Into Audit (What) Select Org_Name From EndlessPartners"},
    };
    const struct {
        const char* name;
        int limitMs;
        bool stopCheck;
    } stops[] = {{"by the run limit", 300, false}, {"by the stop check", 0, true}};
    for (const auto& stop : stops) {
        const db::ScopedRunLimit limit(stop.limitMs);
        db::Connection mine;
        mine.open(con.fileName());
        for (const auto& c : cases) {
            for (const bool inTransaction : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", stopped " + stop.name +
                             (inTransaction ? ", in a transaction" : ""));
                int asked = 0;
                if (stop.stopCheck) {
                    mine.setStopCheck([&asked] { return ++asked == 3; });
                }
                db::Transaction tr(&mine);
                if (inTransaction) {
                    tr.start();
                    mine.execute(QStringLiteral("Insert Into Docs (Name) Values ('before')"));
                }
                QElapsedTimer clock;
                clock.start();
                try {
                    db::Query q(&mine);
                    q.setSql(QString::fromUtf8(c.sql));
                    q.open();
                    ADD_FAILURE() << "the statement ended";
                } catch (const base::Error& e) {
                    EXPECT_TRUE(e.message().contains(u'"' + con.fileName() + u'"') ||
                                e.message().contains(QFileInfo(con.fileName()).absoluteFilePath()))
                        << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("остановлен")))
                        << e.message().toStdString();
                }
                EXPECT_LT(clock.elapsed(), 10000);
                if (stop.stopCheck) {
                    EXPECT_EQ(asked, 3);
                }
                if (tr.isActive()) {
                    tr.rollback();
                }
                EXPECT_FALSE(mine.inTransaction());
                EXPECT_EQ(one(QStringLiteral("Select group_concat(What) From Audit")), audit);
                EXPECT_EQ(one(QStringLiteral("Select count(*) From Docs")), QVariant(qlonglong(0)));
                // The connection goes on; a stop check that stopped once is asked no more.
                EXPECT_EQ(mine.scalar(QStringLiteral("Select count(*) From Audit")),
                          QVariant(qlonglong(5)));
            }
        }
    }
}

namespace {

// The same views, each of whose rows builds a long text with innocuous built-in functions (2 MB
// here; the text differs from row to row, so SQLite cannot build it once): SQLite's calls of
// the run limit come a row or more apart, each of them late.
const char* kSlowViews = R"(
CREATE VIEW SlowPartners AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
  SELECT i AS ID, 'Партнер ' || i AS Org_Name FROM n
  WHERE length(replace(hex(zeroblob(1000000 + i % 2)), '0', 'a')) < 0;
CREATE VIEW SlowEndlessPartners AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)
  SELECT i AS ID, substr(replace(hex(zeroblob(1000000 + i % 2)), '0', 'a'), 1, 1) || i AS Org_Name
  FROM n;
)";

// Interrupts the connection's statement after a while from another thread, so that a statement
// the run limit fails to stop ends the test as a failure instead of freezing it.
class Watchdog {
  public:
    Watchdog(sqlite3* db, int ms) : thread_([this, db, ms] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return over_; })) {
              sqlite3_interrupt(db);
          }
      }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

}  // namespace

// A statement whose every row takes a while is stopped as a fast one is: by the run limit once
// its own time is beyond it, however far apart SQLite's calls come, and by the stop check, which
// is asked about every tenth of a second all the same. What it began to write is undone.
TEST_F(ConnectionTest, AStatementWhoseRowsAreSlowIsStoppedAtTheLimitAndByTheStopCheck) {
    db::Connection other;
    other.open(con.fileName());
    other.execute(QString::fromUtf8(kSlowViews));
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a read that never gives a row", "Select count(*) From SlowPartners"},
        {"a read of slow rows without end", "Select ID, Org_Name From SlowEndlessPartners"},
        {"a write of slow rows without end",
         "Insert Into Audit (What) Select Org_Name From SlowEndlessPartners"},
    };
    constexpr int kLimitMs = 1500;
    for (const bool byCheck : {false, true}) {
        const db::ScopedRunLimit limit(byCheck ? 0 : kLimitMs);
        db::Connection mine;
        mine.open(con.fileName());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byCheck ? ", by the stop check" : ", by the limit"));
            int asked = 0;
            QElapsedTimer clock;
            clock.start();
            qint64 fifthAsk = -1;
            if (byCheck) {
                mine.setStopCheck([&] {
                    if (++asked == 5) {
                        fifthAsk = clock.elapsed();
                        return true;
                    }
                    return false;
                });
            }
            {
                const Watchdog watchdog(mine.handle(), 20000);
                try {
                    db::Query q(&mine);
                    q.setSql(QString::fromUtf8(c.sql));
                    q.open();
                    ADD_FAILURE() << "the statement ended";
                } catch (const base::Error& e) {
                    EXPECT_TRUE(e.message().contains(QFileInfo(con.fileName()).absoluteFilePath()))
                        << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("остановлен")))
                        << e.message().toStdString();
                }
            }
            const qint64 took = clock.elapsed();
            if (byCheck) {
                // Five asks a tenth of a second apart, each at the next row or the one after
                // (a fiftieth of a second each, a few times that under the sanitizers).
                EXPECT_EQ(asked, 5);
                EXPECT_GE(fifthAsk, 400);
                EXPECT_LT(took, 8000);
            } else {
                EXPECT_GE(took, kLimitMs);
                EXPECT_LT(took, kLimitMs + 6000);
            }
            EXPECT_FALSE(mine.inTransaction());
            EXPECT_EQ(one(QStringLiteral("Select count(*) From Audit")), QVariant(qlonglong(5)));
        }
    }
}

// The limit is the statement's own time: a caller that steps a statement slowly, row by row,
// is never stopped, nor is a fresh statement after a long one.
TEST_F(ConnectionTest, TheRunLimitCountsOnlyTheStatementsOwnTime) {
    // The rows are made under the usual limit: on a busy machine their making alone may take
    // longer than the short one below, and that is not what is measured here.
    con.execute(QStringLiteral(
        "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 20000) "
        "Insert Into Docs (Name) Select 'doc ' || i From n"));
    const db::ScopedRunLimit limit(300);
    db::Connection mine;
    mine.open(con.fileName());
    db::Statement s(mine.handle(), QStringLiteral("Select Name From Docs"));
    QElapsedTimer clock;
    clock.start();
    qint64 rows = 0;
    while (s.step()) {
        if (++rows % 2000 == 0) {
            QThread::msleep(60);
        }
    }
    EXPECT_EQ(rows, 20000);
    EXPECT_GT(clock.elapsed(), 500);
    EXPECT_EQ(mine.scalar(QStringLiteral("Select count(*) From Docs d1, Docs d2 Where d1.ID = "
                                         "d2.ID")),
              QVariant(qlonglong(20000)));
}

// Nor is the time a stop check takes (a progress window taking its events) the statement's: a
// statement whose own time is well within the limit ends, however long the window was busy.
TEST_F(ConnectionTest, TheStopChecksOwnTimeIsNotTheStatements) {
    const db::ScopedRunLimit limit(1500);
    db::Connection mine;
    mine.open(con.fileName());
    int asked = 0;
    mine.setStopCheck([&asked] {
        ++asked;
        QThread::msleep(800);
        return false;
    });
    QElapsedTimer clock;
    clock.start();
    // A fifth of a second of its own (three times that under the sanitizers): ten rows of 2 MB.
    EXPECT_EQ(mine.scalar(QStringLiteral(
                  "With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 10) "
                  "Select count(*) From n Where length(replace(hex(zeroblob(1000000 + i % 2)), "
                  "'0', 'a')) > 0")),
              QVariant(qlonglong(10)));
    EXPECT_GE(asked, 2);
    EXPECT_GT(clock.elapsed(), 1500);
}

// A received project's schema runs no function that is not innocuous, and ordinary SQL cannot
// damage the file on purpose.
TEST_F(ConnectionTest, AReceivedSchemaRunsOnlyInnocuousFunctionsAndCannotDamageTheFile) {
    db::Connection other;
    other.open(con.fileName());
    other.execute(
        QStringLiteral("Create View Upper_Docs As Select UCase(Name) As Name From Docs;"
                       "Create View Last_Key As Select Last_Insert_Autogen() As ID;"
                       "Insert Into Docs (Name) Values ('лес')"));
    EXPECT_EQ(one(QStringLiteral("Select Name From Upper_Docs")), QVariant(QStringLiteral("ЛЕС")));
    EXPECT_THROW(one(QStringLiteral("Select ID From Last_Key")), base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Last_Insert_Autogen()")).toLongLong(), 0);
    EXPECT_THROW(con.execute(QStringLiteral("PRAGMA writable_schema = ON; Update sqlite_master "
                                            "Set sql = 'CREATE TABLE Docs (x)' Where name = "
                                            "'Docs'")),
                 base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Name From Docs")), QVariant(QStringLiteral("лес")));
}
