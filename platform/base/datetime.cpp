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

QString formatted(const QDate& d, const QTime& t, const QString& picture) {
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

// A time of day as a clock shows it ("hh:mm", "hh:mm:ss", "hh:mm:ss.zzz"), in no time zone.
bool isTimeOfDay(const QString& text) {
    for (const char* form : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        if (QTime::fromString(text, QLatin1String(form)).isValid()) {
            return true;
        }
    }
    return false;
}

// The day of a text that begins with a date in the form (ten characters) and may go on with a
// time of day after one of the separators. The day and the time are read apart: a day is a
// day of the calendar, and no zone's change of clocks (a midnight that never was) makes it
// none.
QDate dayOf(const QString& text, const char* form, const char* separators) {
    const QString s = text.trimmed();
    if (s.size() < 10) {
        return QDate();
    }
    const QDate d = QDate::fromString(s.left(10), QLatin1String(form));
    if (!d.isValid() || s.size() == 10) {
        return d;
    }
    if (!QLatin1String(separators).contains(s.at(10)) || !isTimeOfDay(s.mid(11))) {
        return QDate();
    }
    return d;
}

}  // namespace

QString formatDateTime(const QDateTime& when, const QString& picture) {
    return formatted(when.date(), when.time(), picture);
}

QString formatDate(const QDate& date, const QString& picture) {
    return formatted(date, QTime(0, 0), picture);
}

QDate parseStoredDate(const QString& text) {
    // A time part may follow ("2024-03-31 00:00:00" or "2024-03-31T00:00:00").
    return dayOf(text, "yyyy-MM-dd", " T");
}

QDate parseShownDate(const QString& text) {
    return dayOf(text, "dd.MM.yyyy", " ");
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
