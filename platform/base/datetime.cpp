#include "platform/base/datetime.h"

namespace base {

namespace {

QString two(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

bool startsAt(const QString& s, qsizetype i, const char* token) {
    return s.mid(i, static_cast<qsizetype>(qstrlen(token)))
               .compare(QLatin1String(token), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString formatDateTime(const QDateTime& when, const QString& picture) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    const qsizetype n = picture.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = picture.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
        } else if (startsAt(picture, i, "yyyy")) {
            out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            i += 4;
        } else if (startsAt(picture, i, "yy")) {
            out += two(d.year() % 100);
            i += 2;
        } else if (startsAt(picture, i, "mm")) {
            out += two(d.month());
            i += 2;
        } else if (startsAt(picture, i, "dd")) {
            out += two(d.day());
            i += 2;
        } else if (startsAt(picture, i, "hh")) {
            out += two(t.hour());
            i += 2;
        } else if (startsAt(picture, i, "nn")) {
            out += two(t.minute());
            i += 2;
        } else if (startsAt(picture, i, "ss")) {
            out += two(t.second());
            i += 2;
        } else if (startsAt(picture, i, "zzz")) {
            out += QString::number(t.msec()).rightJustified(3, QLatin1Char('0'));
            i += 3;
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('.');
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QDate parseStoredDate(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() < 10) {
        return QDate();
    }
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        return QDate();
    }
    // A time part may follow ("2024-03-31 00:00:00" or "2024-03-31T00:00:00").
    if (s.size() > 10 && !parseStoredDateTime(s).isValid()) {
        return QDate();
    }
    return d;
}

QDateTime parseStoredDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    for (const char* form :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(form));
        if (dt.isValid()) {
            return dt;
        }
    }
    return QDateTime();
}

QString storedDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString shownDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace base
