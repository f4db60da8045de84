#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/ui/services.h"

namespace ui::testing {

// Scripted services for tests: records every message box and answers from a script.
// Installs itself on construction and uninstalls on destruction. Nothing blocks.
class FakeServices : public Services {
  public:
    struct Message {
        QWidget* owner;
        QString caption;
        QString text;
        Buttons buttons;
    };

    FakeServices();
    ~FakeServices() override;

    // Answers for the next message boxes that ask a question, in order; when the script is
    // empty, Ok/Yes boxes are answered with Ok and questions with defaultAnswer.
    std::deque<Answer> answers;
    Answer defaultAnswer = Answer::Yes;
    // Results of the next save/open dialogs, in order; empty text means "cancelled".
    std::deque<QString> saveNames;
    std::deque<QString> openNames;
    // The clipboard: its plain text and the HTML offered beside it (a recorded copy of another
    // program replays both); putting a text there drops the HTML, as on a real clipboard.
    QString clipboard;
    QString clipboardHtml;

    QList<Message> messages;
    // Runs while each message box is shown (recorded, not yet answered): what happens elsewhere
    // while a box waits for the person.
    std::function<void(const Message&)> whileShown;
    QStringList savePrompts;  // proposed names passed to saveFileName
    struct OpenDialog {
        QString caption;
        QString filter;
        QString defaultSuffix;
    };
    QList<OpenDialog> openDialogs;  // the open dialogs asked for with a default suffix
    QStringList opened;             // files or addresses passed to openExternally
    bool openResult = true;

    // The lookup picker: every request is recorded; lookupHandler, when set, answers it;
    // otherwise the next scripted answer does (a value: chosen; nullopt or an empty script:
    // cancelled).
    QList<LookupRequest> lookups;
    std::deque<std::optional<QVariant>> lookupAnswers;
    std::function<bool(LookupRequest&)> lookupHandler;

    QStringList texts() const;  // the texts of the recorded messages

    Answer message(QWidget* owner, const QString& caption, const QString& text,
                   Buttons buttons) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& proposedName,
                         const QString& filter) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                         const QString& filter) override;
    // Records the suffix and, as the real dialog does, adds it to a scripted name that has
    // no extension.
    QString openFileNameWithSuffix(QWidget* owner, const QString& caption, const QString& folder,
                                   const QString& filter, const QString& defaultSuffix) override;
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& text) override {
        clipboard = text;
        clipboardHtml.clear();
    }
    ClipboardContent clipboardContent() override { return {clipboard, clipboardHtml}; }
    bool openExternally(const QString& fileOrUrl) override;
    bool pickLookup(LookupRequest& request) override;
};

}  // namespace ui::testing
