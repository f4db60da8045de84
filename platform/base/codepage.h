#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace base {

// The system code page: the code set of the user's locale (LC_CTYPE from the environment),
// read without changing the process locale. Narrow strings at the exports and the log files
// use it. A C/POSIX locale counts as UTF-8, as Qt itself treats it.
QString systemCodePage();

// Tests and the host may pin the code page (for example "CP1251"); an empty name returns to
// the locale's code set. A pinned name the converters do not know is treated as such a locale's.
void setSystemCodePage(const QString& name);

// Conversion between the system code page and our text: messages and log lines. Qt's converters
// take the code sets they know, the C library's (iconv) the others (PT154, KOI8-U, CP1125...).
// Characters the code page cannot represent become '?'; a null pointer is empty text. Never
// throws: a code set that no converter knows is taken as UTF-8 (and noted once, see
// takeCodePageNotice), and every byte that is no UTF-8 keeps its value through the text (as a
// code point of its own, U+DC80..U+DCFF), so that what the host passed is written back out as
// the bytes it came as, never as U+FFFD.
QString fromSystem(const char* text);
QString fromSystem(const QByteArray& bytes);
QByteArray toSystem(const QString& text);

// Text that keeps the bytes it came as where they are no UTF-8 (the form fromSystem gives where no
// converter knows the code page): every well-formed UTF-8 sequence is its character, every other
// byte the code point U+DC80..U+DCFF of its value (a lone low surrogate, which no well-formed text
// holds). encodeKeepingBytes gives the bytes back as they came; isEscapedByte tells whether the
// unit at i stands for such a byte.
QString decodeKeepingBytes(QByteArrayView bytes);
QByteArray encodeKeepingBytes(QStringView text);
bool isEscapedByte(QStringView text, qsizetype i);

// The one-time note that the locale's code set is unknown and UTF-8 stands in for it; empty
// when there is nothing (more) to tell. The log writes it once.
QString takeCodePageNotice();

// File and folder names as the file system names them, whatever the locale's code set: the
// way Qt itself decodes and encodes file names (QFile::decodeName / encodeName). A host that
// passes a path passes these bytes; a null pointer is empty text.
// Every file call of Qt takes its name back through toFileName, so only bytes that come back
// unchanged name the file they were given for: other bytes (a name written in a Windows code
// page, as a ZIP from Windows leaves it) would all become U+FFFD and reach another name. Such
// bytes are base::Error naming the path (ForeignFileNameMessage); nothing is made or opened.
QString fromFileName(const char* name);
QString fromFileName(const QByteArray& name);
QByteArray toFileName(const QString& name);

// Whether the bytes are a name the file calls carry unchanged (fromFileName gives text).
bool isFileNameText(const QByteArray& name);

// The bytes of a name for a message: what reads as UTF-8 as it reads, every other byte as
// "\xCF", so the person sees which name was meant.
QString fileNameForMessage(const QByteArray& name);

// "Путь \"<name>\" задан не в кодировке UTF-8: ..." for a name that is no file name text.
QString ForeignFileNameMessage(const QByteArray& name);

// The same conversions for a named code page ("UTF-8", "CP1251", "Windows-1251", "PT154");
// encode writes '?' for what the code page cannot represent.
// REQUIRES: the code page is known to Qt's converters or the C library's; otherwise base::Error.
QString decode(const QByteArray& bytes, const QString& codePage);
QByteArray encode(const QString& text, const QString& codePage);

}  // namespace base
