#include "core/dac/header_places.h"

#include "core/dac/dm_fdac.h"
#include "platform/base/format.h"

namespace headerplaces {

namespace {

// A dictionary row as the person knows it: its text, with its code to tell apart rows of one
// text; the code alone when the row has no text.
QString named(const QString& content, const QString& id) {
    return content.isEmpty() ? id : content + QStringLiteral(" (") + id + QLatin1Char(')');
}

}  // namespace

QStringList Mismatches(TdmFDac& dm, const QString& subjectId, const QList<Place>& places) {
    QStringList messages;
    if (subjectId.isEmpty()) {
        return messages;
    }
    const auto subjectName = [&](const QString& id) {
        return named(dm.GetContent(QStringLiteral("d_Subjects"), QStringLiteral("ID"), id,
                                   QStringLiteral("Content"), false),
                     id);
    };
    for (const Place& p : places) {
        if (p.id.isEmpty()) {
            continue;
        }
        const QString own =
            dm.GetContent(p.table, QStringLiteral("ID"), p.id, QStringLiteral("Subject_ID"), false);
        if (own.isEmpty() || own == subjectId) {
            continue;
        }
        const QString place = named(
            dm.GetContent(p.table, QStringLiteral("ID"), p.id, QStringLiteral("Content"), false),
            p.id);
        messages << base::format(
            QStringLiteral("%s \"%s\" не относится к субъекту РФ \"%s\", указанному в "
                           "заголовке документа: по справочнику это субъект РФ \"%s\"."),
            {p.caption, place, subjectName(subjectId), subjectName(own)});
    }
    return messages;
}

}  // namespace headerplaces
