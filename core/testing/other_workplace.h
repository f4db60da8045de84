#pragma once

// Two workplaces opening one new project at about the same time: the other one makes the
// document's header row just after this dialog read the header table empty.

#include <QString>
#include <cstdint>
#include <utility>

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace forestrytest {

// A report dialog whose header query, the first time it reads the table empty, lets the other
// workplace run its insert on a connection of its own. made(): it did.
template <class Form>
class TheOtherMakesTheHeaderFirst : public Form {
  public:
    explicit TheOtherMakesTheHeaderFirst(QString insert) : insert_(std::move(insert)) {}

    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override {
        Form::CreateModule(host, appFolder, databaseFile);
        db::Query* header = this->HeaderQuery();
        header->events.afterOpen = [this, databaseFile,
                                    own = header->events.afterOpen](db::Query& q) {
            if (own) {
                own(q);
            }
            if (!made_ && q.isEmpty()) {
                made_ = true;
                db::Connection other;
                other.open(databaseFile);
                other.execute(insert_);
            }
        };
    }

    bool made() const { return made_; }

  private:
    QString insert_;
    bool made_ = false;
};

}  // namespace forestrytest
