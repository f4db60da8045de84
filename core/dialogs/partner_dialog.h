#pragma once

#include <QComboBox>
#include <QDialog>
#include <QVariant>

#include "platform/ui/data_controls.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class TdmFDac;

namespace db {
class Query;
}

// The partner editor: one row of Partners of the connection module's database (project or
// dictionary): a legal entity, a natural person or an individual entrepreneur, with the
// representative who signs for it. Identity and representative documents are created and
// changed through EditDocument in the same database. The TEditDialog shape:
//   p_id null, empty text or 0 creates a new row; otherwise the ID of the row to edit.
//   True when "&OK" saved the row; p_id then holds its ID. False: the partner is not saved
//   (documents saved through the "..." buttons stay saved), p_id kept.
// A p_id that is no integer, and database errors while opening, are base::Error to the caller.
bool EditPartner(QWidget* Par, TdmFDac& dm_p, QVariant& p_id);

namespace dialogs {

class DateBoxes;

// Free text over a text field with a list of suggestions to choose from.
class DbComboEdit : public QComboBox {
    Q_OBJECT
  public:
    explicit DbComboEdit(QWidget* parent = nullptr);
    void setField(db::Query* query, const QString& field);
    ui::FieldLink& link() { return link_; }

  private:
    void showValue();
    void store(const QString& text);
    ui::FieldLink link_;
    bool showing_ = false;
};

}  // namespace dialogs

class TfmPartner : public QDialog {
    Q_OBJECT
  public:
    explicit TfmPartner(QWidget* Par = nullptr);
    ~TfmPartner() override;

    TdmFDac* dm = nullptr;
    qint64 ParID = 0;  // 0: a new row

    db::Query* qPartner;    // the edited row with the descriptions of its two documents
    db::Query* qDoc1;       // every document: ID, Content
    db::Query* qDoc2;       // the identity documents (Doc_Type 2)
    db::Query* qCountries;  // d_Countries by Content

    QScrollArea* sbPartner;    // everything above OK and Cancel
    QLineEdit* edPartnerType;  // the legal-form text
    QToolButton* bbPartnerType;
    QWidget* pnOrg;  // kind 0
    QWidget* pnPer;  // kind 1
    QWidget* pnIp;   // kind 2
    ui::DbLookupCombo* cbPerDocument;
    QToolButton* bbPerDocument;
    ui::DbLookupCombo* cbIpDocument;
    QToolButton* bbIpDocument;
    QGroupBox* gbEmp;
    dialogs::DbComboEdit* cbEmpPost;
    ui::DbLookupCombo* cbEmpDocument;
    QToolButton* bbEmpDocument;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    // The kind of partner (PartnerType_ID; null counts as 0).
    int PartnerKind() const;

    // Opens the lists and the row (a new one when ParID has none). Errors are base::Error.
    void FormShow();
    // Shows the legal-form text of PartnerType_ID and the panel of its kind.
    void ShowPartnerType();
    // Fills empty current columns from those of the older layout (Per_, Ip_, Org_), which a
    // partner entered in that layout alone holds.
    void ShowLegacyColumns();
    // Makes the older layout's columns agree with the row as confirmed.
    void StoreLegacyColumns();

    void bbPartnerTypeClick();
    void bbDocumentClick();     // the identity document of either panel
    void bbEmpDocumentClick();  // the representative's document
    void bbOkClick();

  protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Stores a new row of a table that hands out no ID under the next free one.
    void postWithOwnId();
    dialogs::DateBoxes* dateBoxes_;  // Enter on a wrong date stays in its box
    bool givesId_ = true;            // the database hands out a new row's ID
};
