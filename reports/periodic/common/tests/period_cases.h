#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/testsupport/time_zone.h"

// Reporting periods within a year and over New Year, some of them on the days whose local
// midnight Europe/Moscow skipped (1 April 1981 to 1984), with the period line the paper prints.
// Shared by the print and XML tests of the use report and the reproduction report, which run
// them in every zone of testsupport::kDateZones.

namespace periodictest {

struct PeriodCase {
    const char* begin;  // stored DateBegin
    const char* end;    // stored DateEnd
    const char* line;   // the period line of the printed form
};

inline constexpr PeriodCase kPeriodCases[] = {
    {"2024-01-01", "2024-03-31", "за Январь - Март 2024 года (нарастающим итогом)"},
    {"2024-12-01", "2025-02-28", "за Декабрь 2024 - Февраль 2025 года (нарастающим итогом)"},
    {"2024-07-01", "2025-06-30", "за Июль 2024 - Июнь 2025 года (нарастающим итогом)"},
    {"1981-04-01", "1981-06-30", "за Апрель - Июнь 1981 года (нарастающим итогом)"},
    {"1982-01-01", "1982-04-01", "за Январь - Апрель 1982 года (нарастающим итогом)"},
    {"1982-04-01", "1983-04-01", "за Апрель 1982 - Апрель 1983 года (нарастающим итогом)"},
    {"1983-10-01", "1984-04-01", "за Октябрь 1983 - Апрель 1984 года (нарастающим итогом)"},
};

// The paper states the period the document files, in every zone: a period over New Year names
// both years, and a date on a day whose midnight the zone skipped prints as that day (the
// basis document's date, set to the period's first day). exec(sql) changes the project, with
// %1 standing for the period's first day and %2 for its last; pdfText() prints the form to PDF
// and gives the text pdftotext reads from it.
template <class Exec, class PdfText>
void expectPeriodPrintedAsFiled(const QString& headerTable, Exec exec, PdfText pdfText) {
    for (const char* zone : testsupport::kDateZones) {
        const testsupport::ScopedTimeZone tz(zone);
        for (const PeriodCase& c : kPeriodCases) {
            SCOPED_TRACE(std::string(zone) + " " + c.line);
            exec(QStringLiteral("Update %1 Set DateBegin = '%2', DateEnd = '%3'; Update Documents "
                                "Set Doc_Date = '%2' Where ID = 1")
                     .arg(headerTable, QLatin1String(c.begin), QLatin1String(c.end)));
            const QString text = pdfText();
            QStringList lines;
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                lines << line.simplified();
            }
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << text.toStdString();
            const QString basisDate = QDate::fromString(QLatin1String(c.begin), "yyyy-MM-dd")
                                          .toString(QStringLiteral("dd.MM.yyyy"));
            EXPECT_TRUE(text.contains(basisDate)) << text.toStdString();
        }
    }
}

// What the XML run does with the same periods, in every zone: it files both days as stored
// and ends as a plain success; a period that ends before it begins is named and the run ends
// with errors. exec(sql) changes the project; runXml() runs the export through the dialog's
// XML button and gives the texts of the boxes shown and the document it wrote.
template <class Exec, class RunXml>
void expectPeriodFiledAsStored(const QString& headerTable, Exec exec, RunXml runXml) {
    const auto filed = [](const QByteArray& xml, const char* begin, const char* end) {
        return xml.contains(QByteArray("<ct:begin>") + begin + "</ct:begin>") &&
               xml.contains(QByteArray("<ct:end>") + end + "</ct:end>");
    };
    const auto setPeriod = [&](const char* begin, const char* end) {
        exec(QStringLiteral("Update %1 Set DateBegin = '%2', DateEnd = '%3'")
                 .arg(headerTable, QLatin1String(begin), QLatin1String(end)));
    };
    for (const char* zone : testsupport::kDateZones) {
        const testsupport::ScopedTimeZone tz(zone);
        for (const PeriodCase& c : kPeriodCases) {
            SCOPED_TRACE(std::string(zone) + " " + c.begin + " - " + c.end);
            setPeriod(c.begin, c.end);
            const auto [shown, xml] = runXml();
            EXPECT_EQ(shown, QStringList{QStringLiteral("Создание xml-файла успешно завершено.")});
            EXPECT_TRUE(filed(xml, c.begin, c.end)) << xml.toStdString();
        }
        SCOPED_TRACE(zone);
        setPeriod("2025-02-28", "2024-12-01");
        const auto [shown, xml] = runXml();
        EXPECT_EQ(shown,
                  QStringList({QStringLiteral("Недопустимое значение поля \"Конечная дата\": "
                                              "\"01.12.2024\"\r\n\r\nОтчетный период кончается "
                                              "раньше, чем начинается: начальная дата "
                                              "\"28.02.2025\"."),
                               QStringLiteral("Создание xml-файла выполнено с ошибками.")}));
        EXPECT_TRUE(filed(xml, "2025-02-28", "2024-12-01")) << xml.toStdString();
    }
}

}  // namespace periodictest
