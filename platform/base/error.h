#pragma once

#include <QString>
#include <exception>
#include <string>

namespace base {

// The one exception type of our code. It carries the message in the form a user reads it;
// what() gives the same text in UTF-8 for diagnostics.
class Error : public std::exception {
  public:
    explicit Error(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    QString message_;
    std::string utf8_;
};

// The message of any exception as a user reads it.
QString messageOf(const std::exception& e);

}  // namespace base
