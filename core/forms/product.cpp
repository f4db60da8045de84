#include "core/forms/product.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace {

// A version is a few characters ("1.30", "2.0-beta"): a first line longer than this is a
// damaged or overwritten file, not a version.
constexpr qsizetype kVersionChars = 64;

}  // namespace

QString PublishedVersion(const QString& appFolder) {
    QFile file(appFolder + QStringLiteral("published_version.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Only the start is read, whatever the file's size: enough bytes for the longest line taken
    // and its line break in any encoding (UTF-8 uses up to four bytes a character, a byte order
    // mark up to four more).
    const QByteArray head = file.read(4 * (kVersionChars + 2) + 4);
    const bool more = !file.atEnd();
    // A byte order mark names the encoding (a UTF-16 file as Windows Notepad saves it); without
    // one the text is UTF-8. The decoder drops the mark and holds back a character cut at the end.
    QStringDecoder decode(QStringConverter::encodingForData(head).value_or(QStringConverter::Utf8));
    QString text = decode(head);
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) {
        ++end;
    }
    if (end == text.size() && more) {
        return QString();  // no line break within what a version can be
    }
    const QString line = text.left(end).trimmed();
    if (line.size() > kVersionChars || !IsVersionText(line)) {
        return QString();
    }
    // Binary bytes are no version either, even after a version's digits.
    for (const QChar c : line) {
        if (!c.isPrint() || c == QChar::ReplacementCharacter) {
            return QString();
        }
    }
    return line;
}

namespace {

// A version text read from its start: the numbers of "1.30" and, after them, a pre-release
// tag ("-beta", "-rc1", " beta"), empty for a release. Text that is no tag (" (сборка 5)",
// "+build") is ignored. A text that does not begin with a number is no version at all.
struct ParsedVersion {
    bool valid = false;
    QStringList numbers;  // digits without their leading zeros ("030" is "30")
    QString preRelease;
};

ParsedVersion parseVersion(const QString& text) {
    static const QRegularExpression kVersion(QStringLiteral(R"(^\s*(\d+(?:\.\d+)*)(.*)$)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    ParsedVersion v;
    const QRegularExpressionMatch m = kVersion.match(text);
    if (!m.hasMatch()) {
        return v;
    }
    v.valid = true;
    for (QString part : m.captured(1).split(QLatin1Char('.'))) {
        while (part.size() > 1 && part.startsWith(QLatin1Char('0'))) {
            part.remove(0, 1);
        }
        v.numbers << part;
    }
    QString rest = m.captured(2).trimmed();
    if (!rest.isEmpty() && QStringLiteral("-~_.").contains(rest.front())) {
        rest = rest.mid(1).trimmed();
    }
    if (!rest.isEmpty() && rest.front().isLetterOrNumber()) {
        v.preRelease = rest;
    }
    return v;
}

// Digits without leading zeros: a longer number is the greater one, equal lengths compare
// digit by digit (no overflow for any length).
int compareNumbers(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int c = QString::compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Pre-release tags compare in runs: digits as numbers (rc2 < rc10), letters as text
// (alpha < beta < rc).
int compareTags(const QString& a, const QString& b) {
    static const QRegularExpression kRun(QStringLiteral(R"(\d+|\D+)"));
    auto ia = kRun.globalMatch(a);
    auto ib = kRun.globalMatch(b);
    while (ia.hasNext() && ib.hasNext()) {
        QString x = ia.next().captured();
        QString y = ib.next().captured();
        int c = 0;
        if (x.front().isDigit() && y.front().isDigit()) {
            while (x.size() > 1 && x.startsWith(QLatin1Char('0')))
                x.remove(0, 1);
            while (y.size() > 1 && y.startsWith(QLatin1Char('0')))
                y.remove(0, 1);
            c = compareNumbers(x, y);
        } else {
            c = QString::compare(x, y, Qt::CaseInsensitive);
            c = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (c != 0) {
            return c;
        }
    }
    return ia.hasNext() ? 1 : (ib.hasNext() ? -1 : 0);
}

}  // namespace

bool IsVersionText(const QString& text) {
    return parseVersion(text).valid;
}

int CompareVersions(const QString& a, const QString& b) {
    const ParsedVersion pa = parseVersion(a);
    const ParsedVersion pb = parseVersion(b);
    if (!pa.valid || !pb.valid) {
        // What is no version is older than any version.
        return pa.valid == pb.valid ? 0 : (pa.valid ? 1 : -1);
    }
    for (qsizetype i = 0; i < std::max(pa.numbers.size(), pb.numbers.size()); ++i) {
        const QString x = i < pa.numbers.size() ? pa.numbers[i] : QStringLiteral("0");
        const QString y = i < pb.numbers.size() ? pb.numbers[i] : QStringLiteral("0");
        if (const int c = compareNumbers(x, y); c != 0) {
            return c;
        }
    }
    // A pre-release comes before its release.
    if (pa.preRelease.isEmpty() || pb.preRelease.isEmpty()) {
        return pa.preRelease.isEmpty() == pb.preRelease.isEmpty()
                   ? 0
                   : (pa.preRelease.isEmpty() ? 1 : -1);
    }
    return compareTags(pa.preRelease, pb.preRelease);
}

bool IsNewerVersion(const QString& published) {
    return IsVersionText(published) && CompareVersions(published, kProductVersion) > 0;
}

QPixmap ProductLogo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 100.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawEllipse(QRectF(2 * s, 2 * s, 96 * s, 96 * s));
    // Three tiers of a fir and its trunk.
    p.setBrush(QColor(0xf1, 0xf8, 0xe9));
    for (int tier = 0; tier < 3; ++tier) {
        QPainterPath path;
        const double top = (14 + tier * 18) * s;
        const double half = (16 + tier * 8) * s;
        path.moveTo(50 * s, top);
        path.lineTo(50 * s + half, top + 30 * s);
        path.lineTo(50 * s - half, top + 30 * s);
        path.closeSubpath();
        p.drawPath(path);
    }
    p.drawRect(QRectF(45 * s, 80 * s, 10 * s, 12 * s));
    return pm;
}
