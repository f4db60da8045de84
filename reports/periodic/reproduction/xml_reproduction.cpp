#include "reports/periodic/reproduction/xml_reproduction.h"

#include "platform/db/query.h"

namespace {

const TTagRefTypes kRequired{rtIsRequired};
const TTagRefTypes kEmpty{rtIsEmpty};
const TTagRefTypes kNone{};

QString text(const db::Query& q, const QString& field) {
    return periodic::fieldText(q, field);
}

QVariant value(const db::Query& q, const QString& field) {
    const db::Field* f = q.findField(field);
    return f != nullptr ? f->value() : QVariant();
}

}  // namespace

TXmlReproduction::TXmlReproduction(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_frp)
    : TXmlPeriodicWriter(periodic::reproductionProfile(), dm_p), qHdr(q_hdr), qFrp(q_frp) {}

void TXmlReproduction::xml_Sections(xml::Element root) {
    xml_serviceInfo(root);
    xml_tag_date(root, QStringLiteral("date"), QStringLiteral("Дата составления документа"),
                 value(*qHdr, QStringLiteral("FrpDate")), 0, kRequired);
    xml_Header(root);
    xml_Reproduction(root);
    xml_Attachments(root);
}

void TXmlReproduction::xml_Header(xml::Element Root) {
    xml::Element header = Root.appendChild(QStringLiteral("header"));
    const db::Query& h = *qHdr;
    xml_tag_ref(header, QStringLiteral("subject"), QStringLiteral("Субъект РФ"),
                text(h, QStringLiteral("Subject_ID")), text(h, QStringLiteral("Subject")), 0,
                kRequired);
    xml_tag_ref(header, QStringLiteral("forestry"), QString(),
                text(h, QStringLiteral("Forestry_ID")), text(h, QStringLiteral("Forestry")), 0,
                kNone);
    xml_tag_ref(header, QStringLiteral("municipalDistrict"), QStringLiteral("Муниципальный район"),
                text(h, QStringLiteral("MunicipalDistrict_ID")),
                text(h, QStringLiteral("MunicipalDistrict")), 0, kRequired);
    xml_tag_ref(header, QStringLiteral("executiveAuthority"),
                QStringLiteral("Наименование органа государственной власти, органа местного "
                               "самоуправления"),
                text(h, QStringLiteral("ExAuthority_ID")), text(h, QStringLiteral("ExAuthority")),
                0, kRequired);
    const db::Field& begin = h.fieldByName(QStringLiteral("DateBegin"));
    const db::Field& end = h.fieldByName(QStringLiteral("DateEnd"));
    xml_Period(header, begin.value(), end.value());
    // NULL reads as 0, which names no partner.
    const db::Field& partnerField = h.fieldByName(QStringLiteral("Partner_ID"));
    const qint64 partner = partnerField.isNull() ? 0 : partnerField.asInteger();
    xml_Partner(header, partner);
    xml_SignerData(header, partner, value(h, QStringLiteral("Signer_Date")));
    // The registration date is kept in the header only; the profile writes none.
    xml_Contract(header, text(h, QStringLiteral("Contract_ID")),
                 text(h, QStringLiteral("Contract_RegNumber")), QVariant());
}

void TXmlReproduction::xml_Reproduction(xml::Element Root) {
    xml::Element section = Root.appendChild(QStringLiteral("reproduction"));
    db::Query& q = *qFrp;
    for (q.first(); !q.eof(); q.next()) {
        xml::Element row = section.appendChild(QStringLiteral("row"));
        xml_tag_str(row, QStringLiteral("numberLine"), QStringLiteral("№ п/п"),
                    text(q, QStringLiteral("RowNn")), 0, kRequired);
        xml_tag_ref(row, QStringLiteral("reportRate"), QStringLiteral("Показатель отчета"),
                    text(q, QStringLiteral("ReportRate_ID")), text(q, QStringLiteral("ReportRate")),
                    0, kRequired);
        xml_tag_str(row, QStringLiteral("codeLine"), QString(), text(q, QStringLiteral("RowLine")),
                    0, kEmpty);
        xml_tag_ref(row, QStringLiteral("tree"), QString(), text(q, QStringLiteral("Tree_ID")),
                    text(q, QStringLiteral("Tree")), 0, kNone);
        xml_Location(row, q, 0, false);
        xml_tag_ref(row, QStringLiteral("unitType"), QString(),
                    text(q, QStringLiteral("UnitType_ID")), text(q, QStringLiteral("UnitType")), 0,
                    kEmpty);
        xml_tag_num(row, QStringLiteral("value"), text(q, QStringLiteral("Value")), kRequired);
        xml_tag_str(row, QStringLiteral("note"), QString(), text(q, QStringLiteral("Note")), 0,
                    kNone);
    }
}
