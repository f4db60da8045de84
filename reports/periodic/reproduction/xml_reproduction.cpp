/*
 * Writes the forest reproduction report as XML. The elements come in this order: the service
 * block, the document date from the header query's FrpDate, the header, the report rows and the
 * attachments. The header reads only the current row of qHdr. The rows walk qFrp from its first
 * record to eof and write one row element per record. After that loop, a separate query collects
 * the rows that have no report line and reports them through reportFailure instead of writing
 * them. Every tag writer receives one of the three flag sets kRequired, kEmpty or kNone.
 */
#include "reports/periodic/reproduction/xml_reproduction.h"

#include <QStringList>

#include "core/dac/dm_fdac.h"
#include "core/dac/header_places.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "reports/periodic/reproduction/reproduction_sql.h"

using periodic::fieldText;
using periodic::fieldValue;

namespace {

// Flag sets handed to the tag writers: rtIsRequired, rtIsEmpty, or no flag at all (kNone).
const TTagRefTypes kRequired{rtIsRequired};
const TTagRefTypes kEmpty{rtIsEmpty};
const TTagRefTypes kNone{};

}  // namespace

TXmlReproduction::TXmlReproduction(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_frp)
    : TXmlPeriodicWriter(periodic::reproductionProfile(), dm_p), qHdr(q_hdr), qFrp(q_frp) {}

// The calls append children to root, so their order here is the element order of the document; the
// date goes between the service block and the header.
void TXmlReproduction::xml_Sections(xml::Element root) {
    xml_serviceInfo(root);
    xml_tag_date(root, QStringLiteral("date"), QStringLiteral("Дата составления документа"),
                 fieldValue(*qHdr, QStringLiteral("FrpDate")), 0, kRequired);
    xml_Header(root);
    xml_Reproduction(root);
    xml_Attachments(root);
}

void TXmlReproduction::xml_Header(xml::Element Root) {
    xml::Element header = Root.appendChild(QStringLiteral("header"));
    const db::Query& h = *qHdr;
    xml_tag_ref(header, QStringLiteral("subject"), QStringLiteral("Субъект РФ"),
                fieldText(h, QStringLiteral("Subject_ID")), fieldText(h, QStringLiteral("Subject")),
                0, kRequired);
    xml_tag_ref(header, QStringLiteral("forestry"), QStringLiteral("Лесничество"),
                fieldText(h, QStringLiteral("Forestry_ID")),
                fieldText(h, QStringLiteral("Forestry")), 0, kNone);
    xml_tag_ref(header, QStringLiteral("municipalDistrict"), QStringLiteral("Муниципальный район"),
                fieldText(h, QStringLiteral("MunicipalDistrict_ID")),
                fieldText(h, QStringLiteral("MunicipalDistrict")), 0, kRequired);
    xml_tag_ref(header, QStringLiteral("executiveAuthority"),
                QStringLiteral("Наименование органа государственной власти, органа местного "
                               "самоуправления"),
                fieldText(h, QStringLiteral("ExAuthority_ID")),
                fieldText(h, QStringLiteral("ExAuthority")), 0, kRequired);
    // Hands checkHeaderPlaces the header's subject and three entries, each a caption, its
    // dictionary table and the ID the header holds for it.
    checkHeaderPlaces(
        fieldText(h, QStringLiteral("Subject_ID")),
        {{QStringLiteral("Лесничество"), QStringLiteral("d_Forestries"),
          fieldText(h, QStringLiteral("Forestry_ID"))},
         {QStringLiteral("Муниципальный район"), QStringLiteral("d_MunicipalDistricts"),
          fieldText(h, QStringLiteral("MunicipalDistrict_ID"))},
         {QStringLiteral("Орган государственной власти"), QStringLiteral("d_ExAuthorities"),
          fieldText(h, QStringLiteral("ExAuthority_ID"))}});
    const db::Field& begin = h.fieldByName(QStringLiteral("DateBegin"));
    const db::Field& end = h.fieldByName(QStringLiteral("DateEnd"));
    xml_Period(header, begin.value(), end.value());
    // NULL reads as 0, which names no partner.
    const db::Field& partnerField = h.fieldByName(QStringLiteral("Partner_ID"));
    const qint64 partner = partnerField.isNull() ? 0 : partnerField.asInteger();
    xml_Partner(header, partner);
    // The same partner value, 0 for NULL, feeds both the partner block and the signer data.
    xml_SignerData(header, partner, fieldValue(h, QStringLiteral("Signer_Date")));
    // The registration date is kept in the header only; the profile writes none.
    xml_Contract(header, fieldText(h, QStringLiteral("Contract_ID")),
                 fieldText(h, QStringLiteral("Contract_RegNumber")), QVariant());
}

void TXmlReproduction::xml_Reproduction(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("reproduction"));
    db::Query& q = *qFrp;
    // The columns are found once: the report has a row for every place of every line.
    const auto column = [&q](const char* name) { return q.findField(QLatin1String(name)); };
    // Each pointer may be null when the query has no such column; text below turns a null pointer
    // into an empty string rather than dereferencing it.
    const db::Field* rowNn = column("RowNn");
    const db::Field* rateId = column("ReportRate_ID");
    const db::Field* rate = column("ReportRate");
    const db::Field* rowLine = column("RowLine");
    const db::Field* treeId = column("Tree_ID");
    const db::Field* tree = column("Tree");
    const db::Field* unitId = column("UnitType_ID");
    const db::Field* unit = column("UnitType");
    const db::Field* value = column("Value");
    const db::Field* note = column("Note");
    const periodic::LocationFields location(q);
    const auto text = [](const db::Field* f) { return f ? fieldText(*f) : QString(); };
    // Moves the dataset's own cursor, which is left at eof once the section is written.
    for (q.first(); !q.eof(); q.next()) {
        const QString number = text(rowNn);
        const auto inRow = rowInWriting(number);
        xml::Element row = section.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("numberLine"), QStringLiteral("№ п/п"), number, 0,
                    kRequired);
        xml_tag_ref(row, QStringLiteral("reportRate"), QStringLiteral("Показатель отчета"),
                    text(rateId), text(rate), 0, kRequired);
        xml_tag_str(row, QStringLiteral("codeLine"), QStringLiteral("Код строки"), text(rowLine), 0,
                    kEmpty);
        xml_tag_ref(row, QStringLiteral("tree"), QStringLiteral("Порода"), text(treeId), text(tree),
                    0, kNone);
        xml_Location(row, location.values(), 0, false);
        xml_tag_ref(row, QStringLiteral("unitType"), QStringLiteral("Единица измерения"),
                    text(unitId), text(unit), 0, kEmpty);
        xml_tag_num(row, QStringLiteral("value"), QStringLiteral("Объем вып. мер."), text(value),
                    number, kRequired, periodic::kForestUsageVolume);
        const QString noteText = text(note);
        // The length is checked on the trimmed note, while the tag below receives the note as
        // read.
        checkLength(QStringLiteral("Примечание"), number, trimValue(noteText),
                    periodic::kNoteLength);
        xml_tag_str(row, QStringLiteral("note"), QStringLiteral("Примечание"), noteText, 0, kNone);
    }
    // Runs after the loop and uses its own query, so qFrp's position does not matter to it.
    xml_UnmatchedRows();
}

void TXmlReproduction::xml_UnmatchedRows() {
    // Rows the report lines above cannot carry: the document would leave them out without a
    // word, so each is named by what the person sees of it in the grid.
    const auto q = dm->OpenSQL(reproduction::UnmatchedRowsSql());
    // One display line per unmatched record, built from whatever places and values that record
    // has.
    QStringList rows;
    for (q->first(); !q->eof(); q->next()) {
        QStringList parts;
        // Adds a piece only when the trimmed field is not empty. For example, a Quarter of "12"
        // becomes "квартал 12", and an empty Tract adds nothing.
        const auto part = [&](const char* field, const char* form) {
            const QString v = trimValue(fieldText(*q, QLatin1String(field)));
            if (!v.isEmpty()) {
                parts << base::format(QString::fromUtf8(form), {v});
            }
        };
        part("Forestry", "лесничество \"%s\"");
        part("SubForestry", "участковое лесничество \"%s\"");
        part("Tract", "урочище \"%s\"");
        part("Quarter", "квартал %s");
        part("TaxationUnit", "выдел %s");
        part("Tree", "порода \"%s\"");
        part("Value", "объем %s");
        // A record whose seven fields are all empty is still listed, under a fixed text.
        rows << QStringLiteral("  - ") + (parts.isEmpty() ? QStringLiteral("строка без данных")
                                                          : parts.join(QStringLiteral(", ")));
    }
    // With no unmatched rows, nothing is reported.
    if (rows.isEmpty()) {
        return;
    }
    // A whole paste that found no line would make a box taller than the screen.
    constexpr qsizetype kShown = 20;
    // With 25 lines, more is 5: the first 20 are kept and one line "... и еще строк: 5" is added.
    // With 20 or fewer, more is 0 or negative and the list stays whole.
    const qsizetype more = rows.size() - kShown;
    if (more > 0) {
        rows.resize(kShown);
        rows << base::format(QStringLiteral("  ... и еще строк: %d"),
                             {QVariant::fromValue<qlonglong>(more)});
    }
    // The heading and the listed rows are joined with CRLF line breaks.
    reportFailure(QStringLiteral("Не указан показатель отчета в строках (они не включены в "
                                 "xml-файл):\r\n") +
                  rows.join(QStringLiteral("\r\n")));
}
