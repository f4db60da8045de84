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


}  // namespace base
