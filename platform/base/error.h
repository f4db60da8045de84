#pragma once

#include <QString>
#include <exception>
#include <string>

namespace base {

// The one exception type of our code. It carries the message in the form a user reads it;
// what() gives the same text in UTF-8 for diagnostics.
// A library's own text behind the message (SQLite's English text, say) travels as the detail:
// for the log, not for the user.
class Error : public std::exception {
  public:
    explicit Error(QString message, QString detail = QString());
    const QString& message() const noexcept { return message_; }
    const QString& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    QString message_;
    QString detail_;
    std::string utf8_;
};

// The message of any exception as a user reads it.
QString messageOf(const std::exception& e);

// Why a call of the system failed, from its error number, as a user reads it in a message
// after the file or folder it names: in Russian, in lower case, without a full stop ("нет
// прав доступа", "недостаточно места на диске"). The C library's own texts are English.
QString errorText(int errorNumber);

// Why the file cannot be opened for reading now, as errorText says it: for the message of a
// read that failed through a layer which keeps no error number (QFile says it in English).
QString readFailureText(const QString& path);

}  // namespace base
