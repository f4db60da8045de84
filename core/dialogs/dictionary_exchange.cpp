#include "core/dialogs/dictionary_exchange.h"

#include <QHash>
#include <QWidget>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/record_copy/record_copy.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/services.h"

namespace {

QString tableName(TExchangeTable table) {
    return table == TExchangeTable::Documents ? QStringLiteral("Documents")
                                              : QStringLiteral("Partners");
}

db::Query* sharedQuery(TdmFDac& dm, TExchangeTable table) {
    return table == TExchangeTable::Documents ? dm.qDocs : dm.qPartners;
}

QVariant copyRow(TdmFDac& src, TdmFDac& dst, TExchangeTable table, const QVariant& id) {
    const QString name = tableName(table);
    const QString select = QStringLiteral("Select * From %1 Where ID = :ID").arg(name);
    const std::unique_ptr<db::Query> from = src.OpenSQL(select, {}, {id});
    if (from->isEmpty()) {
        return {};
    }
    db::Query to(dst.con);
    to.setObjectName(QStringLiteral("qExchange") + name);
    to.setTransaction(dst.trWrite);
    to.setUpdateTable(name);
    to.setKeyFields(QStringLiteral("ID"));
    to.setAutoIncrementField(QStringLiteral("ID"));
    to.setSql(select);
    to.open();  // no row: ID is NULL
    to.append();
    // The receiving database gives the row its own key.
    QStringList exclude = ExchangeExclude(table);
    exclude << QStringLiteral("ID");
    CopyDataSetRecord(dst, *from, to, exclude, false);
    if (table == TExchangeTable::Partners) {
        // The identity document and the representative's document live in the source
        // database: they come along, so the new row never refers to an unrelated document of
        // the receiving one. The representative's key is not carried by the copy itself (it
        // names a row of the other database); it is set to the copy of its document here. A
        // document both refer to is copied once.
        QHash<QString, QVariant> copies;
        const auto carry = [&](const QVariant& key) -> QVariant {
            if (key.isNull()) {
                return {};
            }
            const QString text = key.toString();
            if (!copies.contains(text)) {
                copies.insert(text, copyRow(src, dst, TExchangeTable::Documents, key));
            }
            return copies.value(text);
        };
        db::Field* doc = to.findField(QStringLiteral("Document_ID"));
        if (doc != nullptr && !doc->isNull()) {
            doc->setValue(carry(doc->value()));
        }
        db::Field* empDoc = to.findField(QStringLiteral("Emp_Document_ID"));
        const db::Field* empSource = from->findField(QStringLiteral("Emp_Document_ID"));
        if (empDoc != nullptr && empSource != nullptr && !empSource->isNull()) {
            empDoc->setValue(carry(empSource->value()));
        }
    }
    to.post();
    return to.fieldByName(QStringLiteral("ID")).value();
}

bool holdsExchangeTables(TdmFDac& dic) {
    const std::unique_ptr<db::Query> q = dic.OpenSQL(
        QStringLiteral("Select Count(*) From sqlite_master Where type = 'table' And "
                       "(name = 'Documents' Collate NoCase Or name = 'Partners' Collate NoCase)"),
        {}, {});
    return q->field(0).asInteger() == 2;
}

// The dictionary module of one exchange, freed when the exchange ends.
std::unique_ptr<TdmFDac> connectDictionary(QWidget* owner, TdmFDac& dm, bool copySettings,
                                           const QString& place) {
    auto dic = std::make_unique<TdmFDac>(nullptr, dm.Handle, dm.AppPath);
    if (copySettings) {
        dic->Settings = dm.Settings;
        dic->cWinScale = dm.cWinScale;
    }
    dic->dbFile = DictionaryFile(dm);
    // SQLite opens an empty file (0 bytes) as a database without tables: that is no dictionary
    // either, and is reported as a file that cannot be opened is, before any statement fails
    // in SQLite's own words.
    if (!dic->Connect() || !holdsExchangeTables(*dic)) {
        ReportError(owner, dm.AppPath, kLogForestry, ui::kCaptionError, place,
                    QStringLiteral("Не удалось подключиться к справочнику: ") + dic->dbFile);
        return nullptr;
    }
    return dic;
}

// A row chosen (or current) a moment ago that another program has deleted since: told, and
// nothing is copied.
void tellGone(QWidget* owner, TExchangeTable table) {
    ui::services().message(owner, ui::kCaptionWarning,
                           table == TExchangeTable::Documents
                               ? QStringLiteral("Выбранный документ больше не существует: его "
                                                "удалила другая программа. Ничего не "
                                                "скопировано.")
                               : QStringLiteral("Выбранный лесопользователь больше не существует: "
                                                "его удалила другая программа. Ничего не "
                                                "скопировано."),
                           ui::Buttons::Ok);
}

void postPending(db::Query* q) {
    if (q != nullptr && q->isOpen()) {
        q->postPending();
    }
}

}  // namespace

const QString& PartnerListSql() {
    // The dictionary keeps partners of the older layout (Per_, Ip_, Org_ columns) beside those
    // entered in the current one; a name or number is read from whichever the row holds.
    static const QString sql = QStringLiteral(
        "Select ID,(Trim(ifnull(Org_Name, '') || ' ' || "
        "coalesce(LastName, Per_LastName, Ip_LastName, '') || ' ' || "
        "coalesce(FirstName, Per_FirstName, Ip_FirstName, '') || ' ' || "
        "coalesce(Partmonic, Per_Partmonic, Ip_Partmonic, ''))) as PartnerName,"
        "(Trim(coalesce(Inn, Org_Inn, Ip_Inn, Per_Inn, ''))) as PartnerInn From Partners");
    return sql;
}

const QStringList& ExchangeExclude(TExchangeTable table) {
    static const QStringList documents = {QStringLiteral("Nn"), QStringLiteral("Content")};
    static const QStringList partners = {
        QStringLiteral("PartnerType"),  QStringLiteral("Per_Document_ID"),
        QStringLiteral("Per_Document"), QStringLiteral("PartnerName"),
        QStringLiteral("PartnerInn"),   QStringLiteral("Emp_Document_ID"),
        QStringLiteral("Emp_Document"),
    };
    return table == TExchangeTable::Documents ? documents : partners;
}

QString DictionaryFile(const TdmFDac& dm) {
    return dm.Settings.DicFile.isEmpty() ? dm.AppPath + QStringLiteral("forestry_dictionary.db")
                                         : dm.Settings.DicFile;
}

QVariant CopyExchangeRow(TdmFDac& src, TdmFDac& dst, TExchangeTable table, const QVariant& id) {
    dst.trWrite->start();
    try {
        QVariant copied = copyRow(src, dst, table, id);
        dst.trWrite->commit();
        return copied;
    } catch (...) {
        if (dst.trWrite->isActive()) {
            dst.trWrite->rollback();
        }
        throw;
    }
}

QVariant CopyFromDictionary(QWidget* owner, TdmFDac& dm, TExchangeTable table,
                            TExchangeVariant variant, const QString& place) {
    QVariant copied;
    dialogs::guarded(owner, [&] {
        const std::unique_ptr<TdmFDac> dic = connectDictionary(owner, dm, true, place);
        if (dic == nullptr) {
            return;
        }
        db::Query* shared = sharedQuery(dm, table);
        if (variant == TExchangeVariant::Toolbox) {
            postPending(shared);
        }
        const dialogs::ControlsSuspended docs(dm.qDocs);
        const dialogs::ControlsSuspended partners(dm.qPartners);

        QVariant code = 0;
        bool chosen = false;
        if (table == TExchangeTable::Documents) {
            chosen = SprSelect(owner, QStringLiteral("Выбор документа"), *dic,
                               QStringLiteral("Select ID, Doc_Number, Doc_Date, Doc_Name  From "
                                              "Documents"),
                               QStringLiteral("ID"), code, QString(), QStringLiteral("File_Name"),
                               QStringLiteral("File_Name"), {60, 60, 250}, 1, false, &EditDocument,
                               {}, QStringLiteral("Documents"));
        } else {
            chosen = SprSelect(owner, QStringLiteral("Выбор лесопользователя"), *dic,
                               PartnerListSql(), QStringLiteral("ID"), code, QString(),
                               QStringLiteral("PartnerName"), QStringLiteral("PartnerName"),
                               {400, 80}, 1, false, &EditPartner, {}, QStringLiteral("Partners"));
        }
        if (!chosen) {
            return;
        }
        copied = CopyExchangeRow(*dic, dm, table, code);
        if (copied.isNull()) {
            tellGone(owner, table);
            return;
        }
        for (db::Query* q : {dm.qDocs, dm.qPartners}) {
            if (q->isOpen()) {
                q->refresh();
            }
        }
        if (shared->isOpen()) {
            shared->locate(QStringLiteral("ID"), copied);
        }
    });
    return copied;
}

bool CopyToDictionary(QWidget* owner, TdmFDac& dm, TExchangeTable table, TExchangeVariant variant,
                      const QString& place) {
    bool done = false;
    dialogs::guarded(owner, [&] {
        db::Query* shared = sharedQuery(dm, table);
        if (variant == TExchangeVariant::Toolbox) {
            postPending(shared);
        }
        // With nothing chosen an empty row would land in the dictionary.
        if (!shared->isOpen() || shared->isEmpty() || shared->currentRow() < 0) {
            ui::services().message(owner, ui::kCaptionWarning,
                                   table == TExchangeTable::Documents
                                       ? QStringLiteral("Не выбран документ для копирования в "
                                                        "справочник.")
                                       : QStringLiteral("Не выбран лесопользователь для "
                                                        "копирования в справочник."),
                                   ui::Buttons::Ok);
            return;
        }
        const QVariant id = shared->fieldByName(QStringLiteral("ID")).value();
        const std::unique_ptr<TdmFDac> dic = connectDictionary(owner, dm, false, place);
        if (dic == nullptr) {
            return;
        }
        const dialogs::ControlsSuspended docs(dm.qDocs);
        const dialogs::ControlsSuspended partners(dm.qPartners);
        if (CopyExchangeRow(dm, *dic, table, id).isNull()) {
            tellGone(owner, table);
            return;
        }
        done = true;
        QWidget* box = dm.ownerWindow() != nullptr ? dm.ownerWindow() : owner;
        ui::services().message(box, ui::kCaptionInfo,
                               table == TExchangeTable::Documents
                                   ? QStringLiteral("Выбранный документ скопирован в справочник.")
                                   : QStringLiteral("Выбранный лесопользователь скопирован в "
                                                    "справочник."),
                               ui::Buttons::Ok);
    });
    return done;
}

QVariant CopyFromDictionary(QWidget* owner, TdmFDac& dm, const db::Query* pageDataset,
                            const QString& place) {
    if (pageDataset == nullptr) {
        return {};
    }
    if (pageDataset == dm.qDocs) {
        return CopyFromDictionary(owner, dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                                  place);
    }
    if (pageDataset == dm.qPartners) {
        return CopyFromDictionary(owner, dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                                  place);
    }
    return {};
}

bool CopyToDictionary(QWidget* owner, TdmFDac& dm, const db::Query* pageDataset,
                      const QString& place) {
    if (pageDataset == nullptr) {
        return false;
    }
    if (pageDataset == dm.qDocs) {
        return CopyToDictionary(owner, dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                                place);
    }
    if (pageDataset == dm.qPartners) {
        return CopyToDictionary(owner, dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                                place);
    }
    return false;
}
