/*
 * Builds the forest use report's XML document from the dialog's header query and its three row
 * queries. xml_Sections appends the service block, the header, the wood harvesting, non-wood
 * harvesting and measures sections, and the attachments to the root in that fixed order, which is
 * the element order in the file. The header reads only the current row of qHdr. Each row section
 * moves its query's cursor from the first row to eof, so the query is left past its last row. Each
 * record becomes one "row" element named by its ID. Before some string tags, the base class checks
 * run (checkEnumeration, checkLength) on the trimmed text, while the tag itself gets the untrimmed
 * field text.
 */
#include "reports/periodic/usage_report/xml_usage_report.h"

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"

using periodic::fieldText;
using periodic::kArea;
using periodic::kForestUsageVolume;
using periodic::kValueCutting;

namespace {

// Tag flags passed to every xml_tag_* call: kRequired marks the tag as required, and kNone passes
// an empty flag set.
const TTagRefTypes kRequired{rtIsRequired};
const TTagRefTypes kNone{};

// Each section uses the record's integer ID twice: as the id argument of the ref and str tags,
// and, turned into text, as the row name for the number tags and the checks. For example, ID 17
// gives id 17 and rowName "17".
qint64 rowId(const db::Query& q) {
    return q.fieldByName(QStringLiteral("ID")).asInteger();
}

}  // namespace

// Keeps the four query pointers without taking ownership. The base writer gets the usage report
// profile and the data module, which contentOf later uses as dm.
TXmlUsageReport::TXmlUsageReport(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_wh, db::Query* q_nwh,
                                 db::Query* q_meas)
    : TXmlPeriodicWriter(periodic::usageReportProfile(), dm_p),
      qHdr(q_hdr),
      qWH(q_wh),
      qNotWH(q_nwh),
      qMeas(q_meas) {}

// An empty id returns an empty string at once, with no lookup, so an unset reference never reaches
// the module. Otherwise the row is found by its ID column and its Content column is returned.
QString TXmlUsageReport::contentOf(const QString& table, const QString& id) {
    if (id.isEmpty()) {
        return QString();
    }
    return dm->GetContent(table, QStringLiteral("ID"), id, QStringLiteral("Content"), false);
}

void TXmlUsageReport::xml_Sections(xml::Element root) {
    xml_serviceInfo(root);
    xml_Header(root);
    xml_WoodHarvesting(root);
    xml_NotWoodHarvesting(root);
    xml_Measures(root);
    xml_Attachments(root);
}

// Authority and forestry are written as ID plus the Content from their dictionaries. The same IDs
// are then passed to checkHeaderPlaces, so the written values and the checked values cannot
// differ.
void TXmlUsageReport::xml_Header(xml::Element Root) {
    xml::Element header = Root.appendChild(QStringLiteral("header"));
    const db::Query& h = *qHdr;
    const QString authority = fieldText(h, QStringLiteral("ExAuthority_ID"));
    xml_tag_ref(header, QStringLiteral("executiveAuthority"),
                QStringLiteral("Наименование органа государственной власти, органа местного "
                               "самоуправления"),
                authority, contentOf(QStringLiteral("d_ExAuthorities"), authority), 0, kRequired);
    const QString forestry = fieldText(h, QStringLiteral("Forestry_ID"));
    xml_tag_ref(header, QStringLiteral("forestry"), QStringLiteral("Лесничество"), forestry,
                contentOf(QStringLiteral("d_Forestries"), forestry), 0, kRequired);
    // The subject is not filed, but it is the header's: its places must belong to it.
    checkHeaderPlaces(fieldText(h, QStringLiteral("Subject_ID")),
                      {{QStringLiteral("Орган государственной власти"),
                        QStringLiteral("d_ExAuthorities"), authority},
                       {QStringLiteral("Лесничество"), QStringLiteral("d_Forestries"), forestry}});
    // A NULL Partner_ID becomes 0, and asInteger is not used on it; 42 stays 42. The same value
    // feeds both xml_Partner and xml_SignerData.
    const qint64 partner = h.fieldByName(QStringLiteral("Partner_ID")).isNull()
                               ? 0
                               : h.fieldByName(QStringLiteral("Partner_ID")).asInteger();
    xml_Partner(header, partner);
    const db::Field& begin = h.fieldByName(QStringLiteral("DateBegin"));
    const db::Field& end = h.fieldByName(QStringLiteral("DateEnd"));
    // The raw field values are passed on, so a NULL date reaches xml_Period as a null value rather
    // than as text.
    xml_Period(header, begin.value(), end.value());
    xml_Contract(header, fieldText(h, QStringLiteral("Contract_ID")),
                 fieldText(h, QStringLiteral("Contract_RegNumber")),
                 h.fieldByName(QStringLiteral("Contract_RegDate")).value());
    xml_SignerData(header, partner, h.fieldByName(QStringLiteral("Signer_Date")).value());
}

// Wood harvesting rows: the farm, type of cutting and wood tags are required here, but the same
// tags are optional in xml_Measures.
void TXmlUsageReport::xml_WoodHarvesting(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("woodHarvesting"));
    db::Query& q = *qWH;
    // Starting with first() rewinds the cursor whatever row the dialog had selected; an empty
    // query writes the section element with no rows.
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = rowId(q);
        const QString rowName = QString::number(id);
        // Held until the end of the loop body, so whatever rowInWriting returns lives for the
        // whole row's tags and checks.
        const auto inRow = rowInWriting(rowName);
        xml::Element row = section.appendChild(QStringLiteral("row"));
        // Wood harvesting and measures pass true here, non-wood harvesting passes false.
        xml_Location(row, q, id, true);
        xml_tag_num(row, QStringLiteral("areaSquare"), QStringLiteral("Площадь лесосеки, га"),
                    fieldText(q, QStringLiteral("AreaSquare")), rowName, kRequired, kArea);
        xml_tag_num(row, QStringLiteral("areaCutting"), QStringLiteral("Площадь рубки, га"),
                    fieldText(q, QStringLiteral("AreaCutting")), rowName, kRequired, kArea);
        // A dictionary text of another wording than the agency's is reported, not rewritten.
        checkEnumeration(QStringLiteral("Хозяйство"), rowName,
                         trimValue(fieldText(q, QStringLiteral("Farm"))), periodic::Farms());
        xml_tag_str(row, QStringLiteral("farm"), QStringLiteral("Хозяйство"),
                    fieldText(q, QStringLiteral("Farm")), id, kRequired);
        checkEnumeration(QStringLiteral("Форма рубки"), rowName,
                         trimValue(fieldText(q, QStringLiteral("FormCutting"))),
                         periodic::FormCuttings());
        xml_tag_str(row, QStringLiteral("formCutting"), QStringLiteral("Форма рубки"),
                    fieldText(q, QStringLiteral("FormCutting")), id, kNone);
        xml_tag_ref(row, QStringLiteral("typeCutting"), QStringLiteral("Вид рубкИ"),
                    fieldText(q, QStringLiteral("TypeCutting_ID")),
                    fieldText(q, QStringLiteral("TypeCutting")), id, kRequired);
        xml_tag_ref(row, QStringLiteral("tree"), QStringLiteral("Порода"),
                    fieldText(q, QStringLiteral("Tree_ID")), fieldText(q, QStringLiteral("Tree")),
                    id, kNone);
        xml_tag_ref(row, QStringLiteral("wood"), QStringLiteral("Порода древесины"),
                    fieldText(q, QStringLiteral("Wood_ID")), fieldText(q, QStringLiteral("Wood")),
                    id, kRequired);
        xml_tag_ref(row, QStringLiteral("sortiment"), QStringLiteral("Сортимент"),
                    fieldText(q, QStringLiteral("Sortiment_ID")),
                    fieldText(q, QStringLiteral("Sortiment")), id, kNone);
        xml_tag_num(row, QStringLiteral("value"), QStringLiteral("Объем древесины, куб. м."),
                    fieldText(q, QStringLiteral("Value")), rowName, kRequired, kValueCutting);
        // The note's trimmed length is checked against periodic::kNoteLength, and the note is
        // still written as read.
        checkLength(QStringLiteral("Примечание"), rowName,
                    trimValue(fieldText(q, QStringLiteral("Note"))), periodic::kNoteLength);
        xml_tag_str(row, QStringLiteral("note"), QStringLiteral("Примечание"),
                    fieldText(q, QStringLiteral("Note")), id, kNone);
    }
}

// Non-wood harvesting rows: the usage type is appended before the location, and that call order
// sets the element order inside each row.
void TXmlUsageReport::xml_NotWoodHarvesting(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("notWoodHarvesting"));
    db::Query& q = *qNotWH;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = rowId(q);
        const QString rowName = QString::number(id);
        const auto inRow = rowInWriting(rowName);
        xml::Element row = section.appendChild(QStringLiteral("row"));
        xml_tag_ref(row, QStringLiteral("usageType"), QStringLiteral("Вид использования лесов"),
                    fieldText(q, QStringLiteral("UsageType_ID")),
                    fieldText(q, QStringLiteral("UsageType")), id, kRequired);
        xml_Location(row, q, id, false);
        xml_tag_num(row, QStringLiteral("area"), QStringLiteral("Площадь, га"),
                    fieldText(q, QStringLiteral("Area")), rowName, kRequired, kArea);
        xml_tag_ref(row, QStringLiteral("resourceType"), QStringLiteral("Вид ресурса"),
                    fieldText(q, QStringLiteral("Resource_ID")),
                    fieldText(q, QStringLiteral("Resource")), id, kNone);
        // The unit's full name, not the short one the dialog shows.
        const QString unit = fieldText(q, QStringLiteral("UnitType_ID"));
        xml_tag_ref(row, QStringLiteral("unitType"), QStringLiteral("Единица измерения"), unit,
                    contentOf(QStringLiteral("d_UnitTypes"), unit), id, kNone);
        // The volume is optional, unlike the area above it.
        xml_tag_num(row, QStringLiteral("volume"), QStringLiteral("Объем использ. лесов"),
                    fieldText(q, QStringLiteral("Volume")), rowName, kNone, kForestUsageVolume);
    }
}

// The section element is "measure", and each of its rows also starts with a "measure" child for
// the measure's reference.
void TXmlUsageReport::xml_Measures(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("measure"));
    db::Query& q = *qMeas;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = rowId(q);
        const QString rowName = QString::number(id);
        const auto inRow = rowInWriting(rowName);
        xml::Element row = section.appendChild(QStringLiteral("row"));
        xml_tag_ref(row, QStringLiteral("measure"), QStringLiteral("Наименование мероприятия"),
                    fieldText(q, QStringLiteral("Measure_ID")),
                    fieldText(q, QStringLiteral("Measure")), id, kRequired);
        xml_tag_ref(row, QStringLiteral("object"), QStringLiteral("Вид объекта"),
                    fieldText(q, QStringLiteral("Object_ID")),
                    fieldText(q, QStringLiteral("Object")), id, kRequired);
        // Location comes after measure and object here, unlike its first place in wood harvesting
        // rows.
        xml_Location(row, q, id, true);
        xml_tag_num(row, QStringLiteral("area"), QStringLiteral("Площадь лесосеки, га"),
                    fieldText(q, QStringLiteral("Area")), rowName, kRequired, kArea);
        // The farm is checked against the same list as in wood harvesting, but here the tag is
        // optional.
        checkEnumeration(QStringLiteral("Хозяйство"), rowName,
                         trimValue(fieldText(q, QStringLiteral("Farm"))), periodic::Farms());
        xml_tag_str(row, QStringLiteral("farm"), QStringLiteral("Хозяйство"),
                    fieldText(q, QStringLiteral("Farm")), id, kNone);
        checkEnumeration(QStringLiteral("Форма рубки"), rowName,
                         trimValue(fieldText(q, QStringLiteral("FormCutting"))),
                         periodic::FormCuttings());
        xml_tag_str(row, QStringLiteral("formCutting"), QStringLiteral("Форма рубки"),
                    fieldText(q, QStringLiteral("FormCutting")), id, kNone);
        xml_tag_ref(row, QStringLiteral("typeCutting"), QStringLiteral("Вид рубки"),
                    fieldText(q, QStringLiteral("TypeCutting_ID")),
                    fieldText(q, QStringLiteral("TypeCutting")), id, kNone);
        xml_tag_ref(row, QStringLiteral("tree"), QStringLiteral("Порода"),
                    fieldText(q, QStringLiteral("Tree_ID")), fieldText(q, QStringLiteral("Tree")),
                    id, kNone);
        xml_tag_ref(row, QStringLiteral("wood"), QStringLiteral("Порода древесины"),
                    fieldText(q, QStringLiteral("Wood_ID")), fieldText(q, QStringLiteral("Wood")),
                    id, kNone);
        xml_tag_ref(row, QStringLiteral("sortiment"), QStringLiteral("Сортимент"),
                    fieldText(q, QStringLiteral("Sortiment_ID")),
                    fieldText(q, QStringLiteral("Sortiment")), id, kNone);
        xml_tag_num(row, QStringLiteral("value"), QStringLiteral("Объем древесины, куб. м."),
                    fieldText(q, QStringLiteral("Value")), rowName, kNone, kValueCutting);
        xml_tag_num(row, QStringLiteral("commercialValue"),
                    QStringLiteral("Объем деловой древесины, куб. м."),
                    fieldText(q, QStringLiteral("CommercialValue")), rowName, kNone, kValueCutting);
    }
}
