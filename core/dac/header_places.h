#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TdmFDac;

// The places a document's header names beside its subject (the forestry, the executive
// authority, the municipal district) are rows of dictionaries that tie each of them to one
// subject. A header whose subject was changed after such a place was chosen may name a place
// of another subject; the document must not be filed so.
namespace headerplaces {

// A place of the header: what it is called in messages ("Лесничество"), its dictionary and
// its identifier (empty: none chosen).
struct Place {
    QString caption;
    QString table;
    QString id;
};

// One message for each place whose dictionary row ties it to another subject than subjectId,
// naming the place and both subjects. Places not chosen, rows missing from their dictionary
// and rows tied to no subject are not checked; nor is anything when subjectId is empty (a
// missing subject is reported by the document itself). Keys are bound as parameters.
QStringList Mismatches(TdmFDac& dm, const QString& subjectId, const QList<Place>& places);

}  // namespace headerplaces
