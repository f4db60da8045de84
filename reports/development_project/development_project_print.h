#pragma once

#include <QDialog>
#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"

class QListWidget;
class QPushButton;
class QToolButton;
class TfmDevelopmentProject;

namespace report {
class DataSources;
}

// The section-wise print of the forest development project: a chain of template files
// (Отчеты/Ворзалин/ПОЛ_<part>.fr3 under the application folder), each prepared against the data
// module's report datasets and appended to one prepared report.

// The mask of the parts to print: 94 characters "0"/"1"; position n (from 1) is section n for
// n <= 91, 92 the title page, 93 the introduction, 94 the general information.
inline constexpr int kSectionMaskLength = 94;

// The choice of the parts to print: a check list of the title page, the introduction, the
// general information and every section or heading of the dialog's tree that has content.
class TfmDevelopmentProjectSelect : public QDialog {
    Q_OBJECT
  public:
    explicit TfmDevelopmentProjectSelect(QWidget* owner = nullptr);

    TfmDevelopmentProject* tv = nullptr;  // the dialog whose tree is offered
    QString Values;                       // the mask, built on OK
    int WinScale = 100;

    QListWidget* clb = nullptr;
    QWidget* sbList = nullptr;
    QToolButton* cbCheckAll = nullptr;   // Tag 1
    QToolButton* cbCheckNone = nullptr;  // Tag 0
    QWidget* pnButtons = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* bbCancel = nullptr;

    void FormShow();
    void cbCheckClick(int Tag);
    void bbOkClick();
};

// Shows the choice modally; the mask after OK, empty text after Cancel.
QString SelectSections(TfmDevelopmentProject* Owner, int WinScale);

// The area in need of forest care: its empty section prints three farm rows.
inline constexpr int kPageAreaForestCare = 30;

// The statement that makes an empty section's query give one row marked by the field Empty
// (for the area in need of forest care, one row for each of its three farms).
QString EmptySectionSQL(int PageIndex, const QString& SQL);

// The file of a part: the application folder + "Отчеты/Ворзалин/ПОЛ_<part>.fr3".
QString SectionTemplateFile(const QString& appPath, const QString& part);

// Loads one template (a missing file gives an empty report), attaches the zero height of the
// data rows of empty sections, prepares it against the sources and lets its pages replace the
// earlier ones when First is true, else follow them; First becomes false. A stop of the
// progress is report::Stopped, the prepared report and First unchanged.
void PrepareTemplate(const QString& FileName, bool& First, const report::DataSources& sources,
                     report::PreparedReport& prepared, const report::Progress& progress = {});

// The native part of every section template: a data row whose dataset has a field Empty is
// printed with height 0, except the farm rows of the empty area in need of forest care.
void AttachEmptyRowRule(report::Report& r);
