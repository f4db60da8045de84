#pragma once

#include <QDialog>
#include <QFile>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmFDac;

namespace dialogs {
class DateBoxes;
}
namespace db {
class Query;
class Statement;
}  // namespace db
namespace ui {
class DbDateEdit;
class DbLineEdit;
}  // namespace ui

// The document editor: one row of Documents of the connection module's database (the project
// or the dictionary database) with its group, its type from d_Documents, name, series,
// number, date and issuer, the attached image (a PDF or ZIP file stored in the row) and the
// signature file of that image. It has the TEditDialog shape:
//   p_id null, empty text or 0 creates a new row; otherwise the ID of the row to edit.
//   True when "&OK" saved the row; p_id then holds its ID. False: nothing saved, p_id kept.
// A p_id that is no integer, and database errors while opening the row, are base::Error to the
// caller before the dialog is shown.
bool EditDocument(QWidget* Par, TdmFDac& dm_p, QVariant& p_id);

// The state of the attached file and, separately, of the signature file.
enum class TAppliedState {
    asEmpty,    // nothing attached
    asApplied,  // the row holds a file, unchanged in this dialog
    asChanged,  // a new file was chosen in this dialog
};

class TfmDocument : public QDialog {
    Q_OBJECT
  public:
    explicit TfmDocument(QWidget* Par = nullptr);
    ~TfmDocument() override;

    TdmFDac* dm = nullptr;
    qint64 DocID = 0;  // 0: a new row
    TAppliedState AppliedState = TAppliedState::asEmpty;
    TAppliedState AppliedSignState = TAppliedState::asEmpty;
    // The newly chosen files, held open for reading until the dialog closes; read at "&OK".
    std::unique_ptr<QFile> AppliedStream;
    std::unique_ptr<QFile> AppliedSignStream;

    db::Query* qDoc;

    QLabel* llDocGroup;
    QComboBox* cbDocGroup;
    QLabel* llDocType;
    QLineEdit* edDocType;  // the type text, read-only
    QLabel* lbDocCode;     // the type identifier, hidden
    QToolButton* bbDocType;
    QLabel* llDocName;
    ui::DbLineEdit* edDocName;
    QToolButton* bbDocName;
    QLabel* llDocSeries;
    ui::DbLineEdit* edDocSeries;
    QLabel* llDocNumber;
    ui::DbLineEdit* edDocNumber;
    QLabel* llDocDate;
    ui::DbDateEdit* edDocDate;
    QToolButton* bbClearDate;
    QLabel* llDocIssue;
    ui::DbLineEdit* edDocIssue;
    QLabel* llFile;
    QToolButton* bbLoadFile;
    QLabel* lbFileExt;
    QLabel* lbViewFile;
    QLabel* lbClearFile;
    QLineEdit* edFileName;
    QLabel* llSign;
    QToolButton* bbLoadSign;
    QLabel* lbSignState;
    QLabel* lbClearSign;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    // Opens the row (a new one when DocID has none) and shows it. Errors are base::Error.
    // REQUIRES: dm connected.
    void FormShow();
    // The marks of the required inputs and the states of the file links; "&OK" follows them.
    void CheckDocumentInput();

    // Handlers (the controls call them; tests may too).
    void cbDocGroupChange();
    void bbDocTypeClick();
    void bbDocNameClick();
    void bbClearDateClick();
    void bbLoadFileClick();
    void bbLoadSignClick();
    void lbClearFileClick();
    void lbClearSignClick();
    void lbViewFileClick();
    void bbOkClick();

    // The type identifier (the d_Documents ID) shown by the hidden label.
    QString DocCode() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void setDocType(const QString& code, const QString& text);
    // Posts the row and stores the image with it in one transaction (image: the bound statement
    // of its File_Obj, or none; imageSize: the chosen file's size, -1 for none). A failure
    // stores nothing and leaves the row in the buffer as entered.
    void storeRow(db::Statement& image, qint64 imageSize);
    void reopenWith(const std::vector<std::pair<int, QVariant>>& entered);
    dialogs::DateBoxes* dateBoxes_;  // Enter on a wrong date stays in its box
    bool isNew_ = false;
    bool givesId_ = true;  // the database hands out a new row's ID
    bool checking_ = false;
    bool loading_ = false;
};
