#pragma once

#include <QString>

#include "platform/xml/document.h"

namespace bindingtest {

// The element tree under e as written names, children in brackets and text after '=':
// "partner[comR:Organization[sub:nameFull=Лес,sub:inn=]]". Order and prefixes show at a glance.
inline QString shape(const xml::Element& e) {
    QString s = e.name();
    const QList<xml::Element> kids = e.children();
    if (kids.isEmpty()) {
        const QString t = e.text();
        return t.isEmpty() ? s : s + QLatin1Char('=') + t;
    }
    s += QLatin1Char('[');
    for (qsizetype i = 0; i < kids.size(); ++i) {
        if (i > 0) {
            s += QLatin1Char(',');
        }
        s += shape(kids.at(i));
    }
    return s + QLatin1Char(']');
}

}  // namespace bindingtest
