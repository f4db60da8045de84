/*
 * Converts field values between the form the database stores, the typed form a Field holds, and
 * the text shown to users. A Field reads its column through values_ by index_. setValue passes
 * input through toFieldValue, which coerces it to the field's FieldType or throws base::Error.
 * fromStored and toStored translate between storage values and field values. Stored bytes that are
 * not valid UTF-8 are shown through Windows-1251, unless a KeepStoredBytes guard is alive on the
 * calling thread. The detail helpers map a declared column type to a FieldType, look fields up by
 * name and split ';'-separated name lists.
 */
#include "platform/db/field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/base/codepage.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/sqlite_util.h"

namespace db {

// Bool is kept apart from the integer types, so callers can tell a flag from a count. Strings,
// dates, byte arrays and char types all give None.
NumberKind numberKind(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return NumberKind::Boolean;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return NumberKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return NumberKind::Real;
        default:
            return NumberKind::None;
    }
}

// Null gives an empty QString rather than a text such as "0". A date-time is the shown date plus a
// 24-hour time with seconds. Integers and Bool fall to toString.
QString shownText(const QVariant& v) {
    if (v.isNull()) {
        return QString();
    }
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            return base::numberToText(v.toDouble());
        case QMetaType::QDate:
            return base::shownDate(v.toDate());
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            return base::shownDate(dt.date()) + u' ' +
                   dt.time().toString(QStringLiteral("hh:mm:ss"));
        }
        case QMetaType::QByteArray:
            return QString::fromUtf8(v.toByteArray());
        default:
            return v.toString();
    }
}

namespace {

// Nesting depth of KeepStoredBytes guards on this thread; storedText keeps raw bytes while it is
// above zero. Being thread_local, a guard on one thread never changes what another thread reads.
thread_local int t_keepBytes = 0;

// The Windows-1251 letter of each byte from 0x80 (0x98, which the code page leaves out, reads
// as U+0098, as Windows reads it).
const QString& windows1251High() {
    // Built once, on first use, and shared afterwards; it holds 128 characters, indexed by byte
    // minus 0x80.
    static const QString letters = [] {
        QByteArray high;
        for (int b = 0x80; b <= 0xFF; ++b) {
            high.append(static_cast<char>(b));
        }
        return base::decode(high, QStringLiteral("CP1251"));
    }();
    return letters;
}

QChar windows1251(unsigned char b) {
    // ASCII bytes map to themselves, so only the high half needs the table.
    return b < 0x80 ? QChar(b) : windows1251High().at(b - 0x80);
}

}  // namespace

// Reads stored bytes as UTF-8 and chooses, by how many high bytes failed to decode, between
// patching the failures and rereading everything as Windows-1251.
QString shownStoredText(QByteArrayView bytes) {
    QString text = base::decodeKeepingBytes(bytes);
    qsizetype foreign = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // foreign counts the bytes UTF-8 decoding could not place; a valid multi-byte letter
        // counts as none.
        foreign += base::isEscapedByte(text, i) ? 1 : 0;
    }
    // Pure ASCII or clean UTF-8 is returned as decoded.
    if (foreign == 0) {
        return text;
    }
    qsizetype high = 0;  // bytes beyond ASCII
    for (const char b : bytes) {
        high += static_cast<unsigned char>(b) >= 0x80 ? 1 : 0;
    }
    // Example: six high bytes, two of them escaped, gives 4 < 6, so the UTF-8 reading stands and
    // only those two are patched. With three escaped, 6 >= 6, and the whole text is reread as
    // Windows-1251.
    if (2 * foreign >= high) {
        // Mostly no UTF-8: a text of another code page, where a letter and a sign after it
        // («ЛЕС») may happen to make a UTF-8 sequence.
        QString whole(bytes.size(), Qt::Uninitialized);
        // One character per byte, so the result has exactly bytes.size() characters.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            whole[i] = windows1251(static_cast<unsigned char>(bytes[i]));
        }
        return whole;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (base::isEscapedByte(text, i)) {
            // The escape character's low eight bits are taken as the original byte, which is then
            // shown as its Windows-1251 letter.
            text[i] = windows1251(static_cast<unsigned char>(text.at(i).unicode() & 0xFF));
        }
    }
    return text;
}

QString storedText(QByteArrayView bytes) {
    // Under a KeepStoredBytes guard, undecodable bytes stay escaped so the text can be turned back
    // into the same bytes; otherwise the user-facing reading is given.
    return t_keepBytes > 0 ? base::decodeKeepingBytes(bytes) : shownStoredText(bytes);
}

bool holdsKeptBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The range check rejects most characters before the costlier isEscapedByte call.
        if (c >= 0xDC80 && c <= 0xDCFF && base::isEscapedByte(text, i)) {
            return true;
        }
    }
    return false;
}

QString shownKeptText(const QString& text) {
    // Text holding kept bytes is turned back into its bytes and read again for display; other text
    // is returned unchanged.
    return holdsKeptBytes(text) ? shownStoredText(base::encodeKeepingBytes(text)) : text;
}

// The constructor and destructor pair up, so nested guards on one thread unwind correctly.
KeepStoredBytes::KeepStoredBytes() {
    ++t_keepBytes;
}

KeepStoredBytes::~KeepStoredBytes() {
    --t_keepBytes;
}

namespace {

bool isNumber(const QVariant& v) {
    return numberKind(v) != NumberKind::None;
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Declared [[noreturn]], so callers may end a branch or a non-void function with it without a
// return.
[[noreturn]] void notValid(const QString& text, const char* what) {
    throw base::Error(QStringLiteral("'%1' не является %2").arg(text, QString::fromUtf8(what)));
}

// A date column's value is a day of the calendar: it is read as a day (a time after it only
// checked), never through a local date-time, so that a day whose midnight a change of clocks
// skipped is a date like any other.
QDate dateFromText(const QString& text) {
    const QDate d = base::parseStoredDate(text);
    return d.isValid() ? d : base::parseShownDate(text);
}

// The stored form is tried first, then the shown day-first forms from most to least precise; with
// no match the result stays invalid.
QDateTime dateTimeFromText(const QString& text) {
    QDateTime dt = base::parseStoredDateTime(text);
    if (!dt.isValid()) {
        for (const char* pattern : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy"}) {
            dt = QDateTime::fromString(text, QString::fromLatin1(pattern));
            if (dt.isValid()) {
                break;
            }
        }
    }
    return dt;
}

// A whole real as a 64-bit integer; nullopt beyond the range (from -2^63 up to, not
// including, 2^63: the doubles on either side of the bounds are exact), for NaN and infinity.
std::optional<qint64> wholeInteger(double d) {
    constexpr double kBound = 9223372036854775808.0;  // 2^63
    // Written as a negated range test so that NaN, which fails every comparison, is refused
    // together with the out-of-range values.
    if (!(d >= -kBound && d < kBound)) {
        return std::nullopt;
    }
    return static_cast<qint64>(d);
}

// An unsigned value beyond the 64-bit signed range, which toLongLong() would wrap.
bool beyondSigned(const QVariant& v) {
    return (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) &&
           v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max());
}

// Null reads as 0. Reals are rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. Text
// must parse as an integer or as a whole number.
qint64 integerOf(const QVariant& v) {
    if (v.isNull()) {
        return 0;
    }
    if (isIntegerValue(v)) {
        // Example: an unsigned 2^63 would come out of toLongLong as -2^63, so it throws instead.
        if (beyondSigned(v)) {
            notValid(v.toString(), "целым числом");
        }
        return v.toLongLong();
    }
    if (isNumber(v)) {
        const double d = v.toDouble();
        if (const auto i = wholeInteger(std::round(d))) {
            return *i;
        }
        notValid(base::numberToText(d), "целым числом");
    }
    const QString text = v.toString();
    bool ok = false;
    const qlonglong i = text.trimmed().toLongLong(&ok);
    if (ok) {
        return i;
    }
    // A number in another form ("1E+3", "1 000"): whole, and within the range.
    if (const auto d = base::textToNumber(text); d && std::floor(*d) == *d) {
        if (const auto whole = wholeInteger(*d)) {
            return *whole;
        }
    }
    notValid(text, "целым числом");
}

// Null reads as 0.0. Text that textToNumber cannot read throws rather than giving 0.
double floatOf(const QVariant& v) {
    if (v.isNull()) {
        return 0.0;
    }
    if (isNumber(v)) {
        return v.toDouble();
    }
    const QString text = v.toString();
    if (const auto d = base::textToNumber(text)) {
        return *d;
    }
    notValid(text, "числом");
}

}  // namespace

void Field::requireColumn() const {
    // A negative index_ marks a name with no matching column; every read and write of the value
    // checks it first.
    if (index_ < 0) {
        throw base::Error(QStringLiteral("Поле '%1' не найдено").arg(name_));
    }
}

QVariant Field::value() const {
    requireColumn();
    return values_->bufferOrStored(index_);
}

QVariant Field::oldValue() const {
    requireColumn();
    return values_->oldValueOf(index_);
}

qint64 Field::asInteger() const {
    return integerOf(value());
}

double Field::asFloat() const {
    return floatOf(value());
}

QDate Field::asDate() const {
    // Text is read only in the stored form here, and a failed parse gives an invalid QDate instead
    // of throwing; numbers also give an invalid date.
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().date();
    }
    if (isText(v)) {
        return base::parseStoredDate(v.toString());
    }
    return QDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime();
    }
    if (v.typeId() == QMetaType::QDate) {
        // A bare date becomes midnight of that day.
        return QDateTime(v.toDate(), QTime(0, 0));
    }
    if (isText(v)) {
        QDateTime dt = base::parseStoredDateTime(v.toString());
        if (!dt.isValid()) {
            const QDate d = base::parseStoredDate(v.toString());
            if (d.isValid()) {
                dt = QDateTime(d, QTime(0, 0));
            }
        }
        return dt;
    }
    return QDateTime();
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.isNull()) {
        return QByteArray();
    }
    if (v.typeId() == QMetaType::QByteArray) {
        return v.toByteArray();
    }
    // A non-blob value is encoded as UTF-8 of its shown text, so a date gives the shown date's
    // bytes.
    return textOf(v).toUtf8();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.isNull()) {
        return false;
    }
    // Any nonzero number, including 0.5, is true.
    if (isNumber(v)) {
        return v.toDouble() != 0.0;
    }
    const QString text = v.toString().trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || text.isEmpty()) {
        return false;
    }
    // Other text must read as a number, so "yes" throws rather than giving false.
    return floatOf(v) != 0.0;
}

void Field::setValue(const QVariant& value) {
    // The read-only check comes before the column check, so a read-only field reports that even
    // when its column is missing.
    if (readOnly_) {
        throw base::Error(QStringLiteral("Поле '%1' не может быть изменено").arg(name_));
    }
    requireColumn();
    values_->setFieldValue(index_, toFieldValue(value));
}

void Field::setAsString(const QString& text) {
    // A blank string empties a non-text field; a text field stores the spaces as given.
    if (type_ != FieldType::Text && text.trimmed().isEmpty()) {
        setValue(QVariant());
        return;
    }
    setValue(QVariant(text));
}

QVariant Field::toFieldValue(const QVariant& v) const {
    // A value of the field's own type stays as it is (the common case, taken first).
    const int typeId = v.typeId();
    // A value already of the field's own type skips every check below, so an integer field accepts
    // a LongLong as it is.
    if ((type_ == FieldType::Integer && typeId == QMetaType::LongLong) ||
        (type_ == FieldType::Float && typeId == QMetaType::Double) ||
        (type_ == FieldType::Text && typeId == QMetaType::QString)) {
        return v;
    }
    if (v.isNull()) {
        return QVariant();
    }
    // A text field keeps its text as it is; only the other types read a blank text as NULL.
    const auto emptyText = [&v] { return isText(v) && v.toString().trimmed().isEmpty(); };
    switch (type_) {
        case FieldType::Integer:
            if (emptyText()) {
                return QVariant();
            }
            if (isIntegerValue(v)) {
                return QVariant(static_cast<qlonglong>(integerOf(v)));
            }
            if (isNumber(v)) {
                const double d = v.toDouble();
                // Unlike integerOf, a fractional real is refused here: assigning 2.5 to an integer
                // field throws instead of storing 3.
                const auto whole = std::floor(d) == d ? wholeInteger(d) : std::nullopt;
                if (!whole) {
                    notValid(base::numberToText(d), "целым числом");
                }
                return QVariant(static_cast<qlonglong>(*whole));
            }
            if (isText(v)) {
                return QVariant(static_cast<qlonglong>(integerOf(v)));
            }
            // notValid throws, so control never falls into the Float case.
            notValid(v.toString(), "целым числом");
        case FieldType::Float:
            if (emptyText()) {
                return QVariant();
            }
            if (isNumber(v) || isText(v)) {
                return QVariant(floatOf(v));
            }
            notValid(v.toString(), "числом");
        case FieldType::Text:
            if (isText(v)) {
                return v;
            }
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                return QVariant(base::numberToText(v.toDouble()));
            }
            if (v.typeId() == QMetaType::QDate) {
                return QVariant(base::storedDate(v.toDate()));
            }
            if (v.typeId() == QMetaType::QDateTime) {
                return QVariant(detail::storedDateTime(v.toDateTime()));
            }
            if (v.typeId() == QMetaType::QByteArray) {
                return QVariant(QString::fromUtf8(v.toByteArray()));
            }
            return QVariant(v.toString());
        case FieldType::Date: {
            if (emptyText()) {
                return QVariant();
            }
            if (v.typeId() == QMetaType::QDate) {
                return v;
            }
            if (v.typeId() == QMetaType::QDateTime) {
                return QVariant(v.toDateTime().date());
            }
            // Both the stored and the shown date forms are accepted; text matching neither throws.
            const QDate d = dateFromText(v.toString().trimmed());
            if (!d.isValid()) {
                notValid(v.toString(), "датой");
            }
            return QVariant(d);
        }
        case FieldType::DateTime: {
            if (emptyText()) {
                return QVariant();
            }
            if (v.typeId() == QMetaType::QDateTime) {
                return v;
            }
            if (v.typeId() == QMetaType::QDate) {
                return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
            }
            const QDateTime dt = dateTimeFromText(v.toString().trimmed());
            if (!dt.isValid()) {
                notValid(v.toString(), "датой");
            }
            return QVariant(dt);
        }
        case FieldType::Blob:
            if (v.typeId() == QMetaType::QByteArray) {
                return v;
            }
            if (isText(v)) {
                return QVariant(v.toString().toUtf8());
            }
            // A blob field takes only bytes or text; numbers and dates throw.
            throw base::Error(QStringLiteral("Поле '%1' не может принять это значение").arg(name_));
    }
    return v;
}

QString Field::textOf(const QVariant& v) const {
    return shownText(v);
}

QVariant Field::fromStored(QVariant stored) const {
    // An invalid variant becomes a null one.
    if (!stored.isValid()) {
        return QVariant();
    }
    if (detail::isStoredText(stored)) {
        // Text a QString cannot hold byte for byte: a blob field shows its bytes, every other
        // field the text in the form the thread reads it (storedText); the row store keeps the
        // bytes themselves.
        QByteArray bytes = stored.value<detail::StoredText>().bytes;
        // Blob fields get the raw bytes, so binary content is not altered by text decoding.
        if (type_ == FieldType::Blob) {
            return QVariant(std::move(bytes));
        }
        stored = QVariant(storedText(bytes));
    }
    switch (type_) {
        case FieldType::Integer:
            return stored;
        case FieldType::Float:
            // Integer storage in a float column is widened, so asFloat and shownText see a double.
            if (isIntegerValue(stored)) {
                return QVariant(stored.toDouble());
            }
            return stored;
        case FieldType::Text:
            if (stored.typeId() == QMetaType::Double) {
                return QVariant(base::numberToText(stored.toDouble()));
            }
            if (isIntegerValue(stored)) {
                return QVariant(stored.toString());
            }
            return stored;
        case FieldType::Date:
            // Text that fails to parse as a stored date is handed back as text, not treated as an
            // error.
            if (isText(stored)) {
                const QString text = stored.toString();
                const QDate d = base::parseStoredDate(text);
                if (d.isValid()) {
                    return QVariant(d);
                }
            }
            return stored;
        case FieldType::DateTime:
            if (isText(stored)) {
                const QString text = stored.toString();
                const QDateTime dt = base::parseStoredDateTime(text);
                if (dt.isValid()) {
                    return QVariant(dt);
                }
                // A date-only text in a date-time column becomes midnight of that day.
                const QDate d = base::parseStoredDate(text);
                if (d.isValid()) {
                    return QVariant(QDateTime(d, QTime(0, 0)));
                }
            }
            return stored;
        case FieldType::Blob:
            if (isText(stored)) {
                return QVariant(stored.toString().toUtf8());
            }
            return stored;
    }
    return stored;
}

QVariant Field::toStored(QVariant value) const {
    // Values that storage can take as they are pass through untouched; dates and date-times become
    // their stored texts, and Float becomes double.
    if (!changesWhenStored(value)) {
        return value;
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return QVariant(base::storedDate(value.toDate()));
        case QMetaType::QDateTime:
            return QVariant(detail::storedDateTime(value.toDateTime()));
        case QMetaType::Float:
            return QVariant(value.toDouble());
        default:  // the smaller integers and Bool
            return QVariant(value.toLongLong());
    }
}

namespace detail {

// The kind of a declared type; known is false when the values decide.
DeclaredKind declaredKind(const QString& declared) {
    DeclaredKind k;
    // Case and surrounding space are ignored. An empty declaration leaves known false.
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty()) {
        return k;
    }
    k.known = true;
    // Only an exact "DATE" is a date; "DATETIME" and "TIMESTAMP" are matched anywhere in the name.
    // The order of the tests matters: "BIGINT" and "BOOLEAN" reach Integer before the text test.
    if (d == u"DATE") {
        k.type = FieldType::Date;
    } else if (d.contains(u"DATETIME") || d.contains(u"TIMESTAMP")) {
        k.type = FieldType::DateTime;
    } else if (d.contains(u"INT") || d.contains(u"BOOL")) {
        k.type = FieldType::Integer;
    } else if (d.contains(u"CHAR") || d.contains(u"CLOB") || d.contains(u"TEXT")) {
        k.type = FieldType::Text;
        const qsizetype open = d.indexOf(u'(');
        // When there is no '(', the search for ')' starts at 0 and the open >= 0 test drops the
        // result.
        const qsizetype close = d.indexOf(u')', open + 1);
        if (open >= 0 && close > open) {
            // Example: "VARCHAR(40)" gives size 40. A negative or unreadable size gives 0.
            k.size = std::max(0, d.mid(open + 1, close - open - 1).trimmed().toInt());
        }
    } else if (d.contains(u"BLOB")) {
        k.type = FieldType::Blob;
    } else if (d.contains(u"REAL") || d.contains(u"FLOA") || d.contains(u"DOUB") ||
               d.contains(u"NUM") || d.contains(u"DEC")) {
        k.type = FieldType::Float;
    } else {
        k.known = false;
    }
    return k;
}

Field* findField(const std::vector<std::unique_ptr<Field>>& fields, const QString& name) {
    for (const auto& f : fields) {
        // Names of other lengths never compare equal, whatever their case.
        if (f->name().size() == name.size() && f->name().compare(name, Qt::CaseInsensitive) == 0) {
            // The first match in vector order wins; nullptr means no field has that name.
            return f.get();
        }
    }
    return nullptr;
}

QStringList splitNames(const QString& names) {
    QStringList out;
    // Empty and blank pieces are dropped, so "a; ;b;" gives ["a", "b"].
    for (const QString& n : names.split(u';')) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) {
            out.append(t);
        }
    }
    return out;
}

}  // namespace detail

}  // namespace db
