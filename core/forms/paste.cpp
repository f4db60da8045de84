#include "core/forms/paste.h"

#include <QRegularExpression>

#include "platform/base/format.h"

namespace forms {

namespace {

QString trimmed(const QString& cell) {
    qsizetype begin = 0;
    qsizetype end = cell.size();
    while (begin < end && cell.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && cell.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return cell.mid(begin, end - begin);
}

}  // namespace

QStringList pasteLines(const QString& text) {
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\n"));
    QStringList lines;
    for (const QString& line : text.split(kLineEnd)) {
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

QStringList pasteCells(const QString& line) {
    QStringList cells = line.split(QLatin1Char('\t'));
    for (QString& c : cells) {
        c = trimmed(c);
    }
    return cells;
}

QString pasteDictionary(const QString& field, bool exact) {
    if (exact) {
        return base::format(QStringLiteral("d_%sies"), {field.left(field.size() - 1)});
    }
    return base::format(QStringLiteral("d_%ss"), {field});
}

QString cutToLength(const QString& value, int length) {
    return length > 0 && value.size() > length ? value.left(length) : value;
}

}  // namespace forms
