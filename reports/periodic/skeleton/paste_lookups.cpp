#include "reports/periodic/skeleton/paste_lookups.h"

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

namespace periodic {

namespace {

[[noreturn]] void refuseUnknown(const QString& text) {
    throw base::Error(base::format(QStringLiteral("'%s' нет в справочнике"), {text}));
}

}  // namespace

QString pastedUnitKey(TdmFDac& dm, const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    const QString table = QStringLiteral("d_UnitTypes");
    const QString id = QStringLiteral("ID");
    QString key = dm.GetContent(table, QStringLiteral("Content"), text, id, false);
    if (key.isEmpty()) {
        key = dm.GetContent(table, QStringLiteral("ShortName"), text, id, false);
    }
    if (key.isEmpty()) {
        key = dm.GetContent(table, QStringLiteral("Content"), text, id, true);
    }
    if (key.isEmpty()) {
        refuseUnknown(text);
    }
    return key;
}

PastedObject pastedObject(TdmFDac& dm, const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const QString table = QStringLiteral("d_Objects");
    QString key =
        dm.GetContent(table, QStringLiteral("Content"), text, QStringLiteral("ID"), false);
    if (key.isEmpty()) {
        key = dm.GetContent(table, QStringLiteral("Content"), text, QStringLiteral("ID"), true);
    }
    if (key.isEmpty()) {
        refuseUnknown(text);
    }
    return {key, dm.GetContent(table, QStringLiteral("ID"), key, QStringLiteral("Content"), false)};
}

}  // namespace periodic
