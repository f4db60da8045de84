/*
 * Finds the :Name parameter markers of a statement text with a one-pass scanner that steps over
 * quoted texts and comments, and keeps the parameters as an ordered list whose names compare
 * without regard to case. parse() rebuilds that list from a new text and carries over the value of
 * every name that stays in it. add() and set() can also append names the text does not hold, and
 * assign() fills values by position.
 */
#include "platform/db/params.h"

#include "platform/base/error.h"

namespace db {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

}  // namespace

QStringList Params::namesIn(const QString& sql) {
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Moves i past a quoted run. In 'it''s' the doubled quote is stepped over and the run goes on,
    // while for ']' a doubled bracket is not looked for, so "]]" ends at the first one. An
    // unclosed quote runs to the end of the text, so no marker after it is found.
    auto skipQuoted = [&](QChar close) {
        // Past the opening character; a doubled closing character stays inside.
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            skipQuoted(c);
        } else if (c == u'[') {
            skipQuoted(u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline that ends a line comment is left for the outer loop, which scans it as
            // an ordinary character.
            while (i < n && sql[i] != u'\n') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(sql[i] == u'*' && sql[i + 1] == u'/')) {
                ++i;
            }
            i += 2;
        } else if (c == u':') {
            // Both colons are stepped over together, so in "a::int" the second colon is never
            // taken as the start of a marker named "int".
            if (i + 1 < n && sql[i + 1] == u':') {
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            // A colon that is not followed by a letter or '_' is no marker (":1" gives nothing),
            // and i = j then moves just past the colon. After the first character, digits and '$'
            // belong to the name, so ":p$1" gives "p$1".
            if (j < n && isNameStart(sql[j])) {
                while (j < n && isNameChar(sql[j])) {
                    ++j;
                }
                const QString name = sql.mid(i + 1, j - i - 1);
                // The first spelling wins: ":Id ... :ID" yields the single name "Id".
                bool seen = false;
                for (const QString& s : names) {
                    if (s.compare(name, Qt::CaseInsensitive) == 0) {
                        seen = true;
                        break;
                    }
                }
                if (!seen) {
                    names.append(name);
                }
            }
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

// The new list is built beside the old one, so find() still searches the old parameters and a
// value given to ":id" survives a text that now says ":ID". Names that are gone from the text are
// dropped together with their values.
void Params::parse(const QString& sql) {
    std::vector<Param> next;
    for (const QString& name : namesIn(sql)) {
        Param p(name);
        if (const Param* old = find(name)) {
            p.setValue(old->value());
        }
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

Param* Params::find(const QString& name) {
    for (Param& p : items_) {
        // Names of other lengths never compare equal, whatever their case.
        if (p.name().size() == name.size() && p.name().compare(name, Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}

const Param* Params::find(const QString& name) const {
    // Reuses the non-const lookup, which only reads the list.
    return const_cast<Params*>(this)->find(name);
}

Param& Params::byName(const QString& name) {
    if (Param* p = find(name)) {
        return *p;
    }
    throw base::Error(QStringLiteral("Параметр '%1' не найден").arg(name));
}

Param& Params::add(const QString& name) {
    if (Param* p = find(name)) {
        return *p;
    }
    // A new name is appended at the end. The vector may move its elements, so a Param reference or
    // pointer taken before this call is not to be kept across it.
    items_.emplace_back(name);
    return items_.back();
}

Params& Params::set(const QString& name, const QVariant& value) {
    add(name).setValue(value);
    return *this;
}

void Params::assign(const QVariantList& values) {
    // With three parameters and five values, the first three values are used. With two values, the
    // third parameter keeps the value it had.
    const qsizetype n = std::min<qsizetype>(values.size(), size());
    for (qsizetype i = 0; i < n; ++i) {
        items_[static_cast<size_t>(i)].setValue(values[i]);
    }
}

}  // namespace db
