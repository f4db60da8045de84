/*
 * Builds a test project in a temporary folder. The constructor copies the seed template in as the
 * project database, adds a dictionary, an application link and an empty log as the Layout asks,
 * then runs the given rows. exec, scalar and count each open a connection of their own per call,
 * so none stays open between calls. writeSettings and storedWindowSize write and read one window's
 * rectangle in forestry.cfg.
 */
#include "core/testing/project_fixture.h"

#include <QFile>

#include "platform/db/connection.h"
#include "platform/xml/document.h"

namespace forestrytest {

QString appDir() {
    return QStringLiteral(FORESTRY_APP_DIR);
}

namespace {

// The copy is made owner-read-write even when copying failed; only the copy's own result is
// returned.
bool copyPrivate(const QString& from, const QString& to) {
    const bool copied = QFile::copy(from, to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copied;
}

}  // namespace

Project::Project(const QString& rows, const Layout& layout) {
    ready_ = copyPrivate(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
    switch (layout.dictionary) {
        case Layout::Dictionary::Staged:
            // The copy comes before `&& ready_`, so the dictionary is still copied when the
            // project copy failed; ready_ stays true only if every copy succeeded.
            ready_ = copyPrivate(appDir() + "forestry_dictionary.db", dictionaryFile()) && ready_;
            break;
        case Layout::Dictionary::Seed:
            ready_ =
                copyPrivate(QStringLiteral(FORESTRY_SEED_TEMPLATE), dictionaryFile()) && ready_;
            break;
        case Layout::Dictionary::None:
            break;
    }
    if (!layout.appLink.isEmpty()) {
        // The link's result is not checked, so a failed link leaves ready() unchanged.
        QFile::link(appDir() + layout.appLink, dir.file(layout.appLink));
    }
    if (layout.log) {
        testsupport::writeAll(dir.file(QStringLiteral("log_forestry.txt")), "");
    }
    if (!rows.isEmpty()) {
        // Rows run only after the databases are in place, on the project database.
        exec(rows);
    }
}

void Project::exec(const QString& sql, const QString& file) const {
    db::Connection c;
    // An empty file name means the project database.
    c.open(file.isEmpty() ? dbFile() : file);
    c.execute(sql);
}

QVariant Project::scalar(const QString& sql) const {
    db::Connection c;
    c.open(dbFile());
    return c.scalar(sql);
}

int Project::count(const QString& table) const {
    return scalar(QStringLiteral("Select Count(*) From ") + table).toInt();
}

QString Project::log() const {
    return QString::fromUtf8(testsupport::readAll(dir.file(QStringLiteral("log_forestry.txt"))));
}

void Project::writeSettings(const QString& form, int right, int bottom, int winScale) const {
    testsupport::writeAll(
        dir.file(QStringLiteral("forestry.cfg")),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
                       "<dictionary_file/><rumb_format>0</rumb_format><win_scale>%4</win_scale>"
                       "</settings><forms><%1 left=\"0\" top=\"0\" right=\"%2\" bottom=\"%3\"/>"
                       "</forms></forestDeclaration>")
            .arg(form)
            .arg(right)
            .arg(bottom)
            .arg(winScale)
            .toUtf8());
}

QSize Project::storedWindowSize(const QString& form) const {
    const xml::Document cfg = xml::Document::load(dir.file(QStringLiteral("forestry.cfg")));
    const xml::Element r = cfg.select(QStringLiteral("forestDeclaration/forms/") + form);
    // Right minus left by bottom minus top: after writeSettings("F", 800, 600), left and top are
    // 0, giving 800x600.
    return QSize(
        r.attribute(QStringLiteral("right")).toInt() - r.attribute(QStringLiteral("left")).toInt(),
        r.attribute(QStringLiteral("bottom")).toInt() - r.attribute(QStringLiteral("top")).toInt());
}

}  // namespace forestrytest
