/*
 * Scripted Services for tests: each dialog call records what was asked and pops the next scripted
 * result, and an empty script means cancelled. Construction installs the object through
 * setServices and destruction resets to the Qt services. So the latest object built is the one in
 * use, and destroying any of them removes the replacement.
 */
#include "platform/ui/testing/fake_services.h"

#include <QFileInfo>

namespace ui::testing {

FakeServices::FakeServices() {
    setServices(this);
}

FakeServices::~FakeServices() {
    setServices(nullptr);
}

QStringList FakeServices::texts() const {
    QStringList out;
    for (const Message& m : messages) {
        out << m.text;
    }
    return out;
}

Answer FakeServices::message(QWidget* owner, const QString& caption, const QString& text,
                             Buttons buttons) {
    // The message is recorded before whileShown runs, so the callback sees it as the last entry,
    // before any answer is taken.
    messages.append({owner, caption, text, buttons});
    if (whileShown) {
        whileShown(messages.last());
    }
    // A box with only an OK button never uses up a scripted answer.
    if (buttons == Buttons::Ok) {
        return Answer::Ok;
    }
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    return defaultAnswer;
}

QString FakeServices::saveFileName(QWidget*, const QString&, const QString& proposedName,
                                   const QString&) {
    // The proposed name is recorded even when the script is empty and the dialog cancels.
    savePrompts << proposedName;
    if (saveNames.empty()) {
        return QString();
    }
    QString name = saveNames.front();
    saveNames.pop_front();
    return name;
}

QString FakeServices::openFileName(QWidget*, const QString&, const QString&, const QString&) {
    if (openNames.empty()) {
        return QString();
    }
    QString name = openNames.front();
    openNames.pop_front();
    return name;
}

QString FakeServices::openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                             const QString& folder, const QString& filter,
                                             const QString& defaultSuffix) {
    openDialogs.append({caption, filter, defaultSuffix});
    QString name = openFileName(owner, caption, folder, filter);
    // Only the file-name part is checked for a dot: "report" becomes "report.pdf", "a.tar" is
    // kept, and "v2.0/report" still gets the suffix.
    if (!name.isEmpty() && !defaultSuffix.isEmpty() && !QFileInfo(name).fileName().contains(u'.')) {
        name += u'.' + defaultSuffix;
    }
    return name;
}

bool FakeServices::openExternally(const QString& fileOrUrl) {
    opened << fileOrUrl;
    return openResult;
}

bool FakeServices::pickLookup(LookupRequest& request) {
    lookups.append(request);
    // A handler answers every request and leaves lookupAnswers untouched; the request is copied
    // before it can change it.
    if (lookupHandler) {
        return lookupHandler(request);
    }
    if (lookupAnswers.empty()) {
        return false;
    }
    std::optional<QVariant> answer = lookupAnswers.front();
    lookupAnswers.pop_front();
    // A nullopt entry is used up and cancels, leaving request.code as it was.
    if (!answer) {
        return false;
    }
    request.code = *answer;
    return true;
}

}  // namespace ui::testing
