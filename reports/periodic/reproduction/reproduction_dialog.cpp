/*
 * Builds the forest reproduction report dialog on the periodic report skeleton by filling a
 * PeriodicDialogSpec with the report-row page over Frp_Reproductions, the attachments page, the
 * row pickers, the paste lookups and the captions of the XML and print commands. The constructor
 * takes that description and puts the report-line picker in front, because that picker calls
 * SelectReportRate on the window. Once the skeleton has built the pages, AfterBuild takes the rows
 * query and creates qRepFrp as a read-only query with no SQL yet. CreateWriter and the print each
 * give qRepFrp their own SQL variant and reopen it, and ReproductionXmlExport closes it again when
 * the writer is destroyed.
 */
#include "reports/periodic/reproduction/reproduction_dialog.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/row_commands.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/reproduction/reproduction_print.h"
#include "reports/periodic/reproduction/reproduction_sql.h"
#include "reports/periodic/reproduction/xml_reproduction.h"
#include "reports/periodic/skeleton/header_page.h"
#include "reports/periodic/skeleton/paste_lookups.h"

using forms::keyText;
using periodic::attachmentsPageSpec;
using periodic::HeaderPickerSpec;
using periodic::PeriodicDialogSpec;
using periodic::pickerColumn;
using periodic::RowPageSpec;
using periodic::RowPicker;
using ui::ColumnSpec;

namespace {

// The table the report rows are stored in and edited through on the report-row page.
const QString kRowsTable = QStringLiteral("Frp_Reproductions");

RowPageSpec reproductionPage() {
    RowPageSpec s;
    s.page = QStringLiteral("tsReproduction");
    s.caption = QStringLiteral("Показатели воспроизводства лесов");
    s.grid = QStringLiteral("grReproduction");
    s.query = QStringLiteral("qFrp");
    s.table = kRowsTable;
    s.select = reproduction::RowsSelect();
    // Rows are grouped by report line first, then by place and species, so the rows of one line
    // stay together in the grid.
    s.orderBy = QStringLiteral(
        "ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Tree_ID");
    s.columns = {
        // The line's printed number, not the row's ID.
        ColumnSpec(QStringLiteral("RowNn"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
        pickerColumn(QStringLiteral("ReportRate"), QStringLiteral("Показатели"), 500),
        pickerColumn(QStringLiteral("Forestry"), QStringLiteral("Лесничество"), 150),
        pickerColumn(QStringLiteral("SubForestry"), QStringLiteral("Участковое лесничество"), 170),
        pickerColumn(QStringLiteral("Tract"), QStringLiteral("Наименование урочища"), 150),
        {QStringLiteral("Quarter"), QStringLiteral("N лесного квартала"), 60},
        {QStringLiteral("TaxationUnit"), QStringLiteral("N л/т выдела"), 50},
        pickerColumn(QStringLiteral("Tree"), QStringLiteral("Порода древесины"), 250),
        ColumnSpec(QStringLiteral("Value"), QStringLiteral("Объем вып. мер."), 80).right(),
        pickerColumn(QStringLiteral("UnitType"), QStringLiteral("Ед. изм."), 70),
        {QStringLiteral("Note"), QStringLiteral("Примечание"), 150},
    };
    // One width per entry of columns, in the same order, eleven in each list: 35 belongs to Nn and
    // the last 150 to Note.
    s.widths = {35, 500, 150, 170, 150, 60, 50, 250, 80, 70, 150};
    return s;
}

RowPageSpec attachmentsPage() {
    RowPageSpec s =
        attachmentsPageSpec(QStringLiteral("Frp_Attachments"), QStringLiteral(" Файлы вложений "));
    s.widths = {35, 600};
    return s;
}

// The XML export's writer; the report lines it reads are closed when it goes, however the
// export ended.
class ReproductionXmlExport : public TXmlReproduction {
  public:
    ReproductionXmlExport(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_frp)
        : TXmlReproduction(dm_p, q_hdr, q_frp), lines_(q_frp) {}
    // Closes lines_, the qRepFrp handed to the base as q_frp, whether the export finished or
    // threw. Catching everything keeps the destructor from throwing while an exception is already
    // unwinding, which would end the program.
    ~ReproductionXmlExport() override {
        try {
            lines_->close();
        } catch (...) {
            // A read-only list: nothing of it is lost.
        }
    }
    // A copy would hold the same query pointer and close the query a second time.
    ReproductionXmlExport(const ReproductionXmlExport&) = delete;
    ReproductionXmlExport& operator=(const ReproductionXmlExport&) = delete;

  private:
    // The same query the base reads. It is kept here only so the destructor can close it.
    db::Query* lines_;
};

}  // namespace

// Static, so it cannot hold pickers that need the window. The constructor adds the report-line
// picker itself.
PeriodicDialogSpec TfmReproduction::Description() {
    PeriodicDialogSpec d;
    d.caption = QStringLiteral("Отчет о воспроизводстве лесов");
    d.clientSize = QSize(1048, 500);
    d.closingLog = QStringLiteral("Окно отчета о воспроизводстве лесов.");
    d.headerTable = QStringLiteral("Frp_Header");
    d.headerSelect = reproduction::HeaderSelect();
    d.docListSql = reproduction::DocListSql();
    d.rowPages = {reproductionPage(), attachmentsPage()};

    using Kind = RowPicker::Kind;
    // Forestry, SubForestry, Tract and Attachment use the skeleton's standard kinds. Tree and
    // UnitType are plain dictionary pickers that choose a row of their table by its key column.
    d.pickers = {
        RowPicker::of(QStringLiteral("Forestry"), Kind::Forestry),
        RowPicker::of(QStringLiteral("SubForestry"), Kind::SubForestry),
        RowPicker::of(QStringLiteral("Tract"), Kind::Tract),
        {.field = QStringLiteral("Tree"),
         .caption = QStringLiteral("Породы древесины"),
         .table = QStringLiteral("d_Trees"),
         .keyColumn = QStringLiteral("Tree_ID"),
         .width = 300},
        // The unit list shows the full names; the grid shows the short ones.
        {.field = QStringLiteral("UnitType"),
         .caption = QStringLiteral("Единицы измерения"),
         .table = QStringLiteral("d_UnitTypes"),
         .keyColumn = QStringLiteral("UnitType_ID"),
         .width = 200},
        RowPicker::of(QStringLiteral("Attachment"), Kind::Attachment),
    };

    // Built with the same flag that BuildHeader passes to AddReportHeaderLines, so the header's
    // pickers and its lines agree.
    d.headerPickers = periodic::TPeriodicReportForm::ReportHeaderPickers(true);

    // One extra add-row command, tag 4, which pastes rows from the clipboard. The pasteLookups
    // below turn the pasted texts into keys.
    d.addRows = {{.tag = 4, .caption = QStringLiteral("из буфера обмена")}};
    // A report line is one of this report's lines, never a line of another report.
    d.pasteLookups = {
        {.field = QStringLiteral("Forestry"), .exact = true},
        {.field = QStringLiteral("SubForestry"), .exact = true},
        {.field = QStringLiteral("Tract")},
        {.field = QStringLiteral("ReportRate"), .resolve = &reproduction::PastedReportLine},
        {.field = QStringLiteral("Tree")},
        // The grid shows the unit's short name.
        {.field = QStringLiteral("UnitType"), .resolve = &periodic::pastedUnitKey}};
    d.forestryFilter = true;
    d.xmlCaption = QStringLiteral("Отчет о вост. лесов (Xml-файл)");
    d.reportCaption = QStringLiteral("Отчет о вост. лесов (отчет)");
    // The schema path comes from the reproduction XML profile, so the dialog and the profile name
    // the same file.
    d.xsdPath = periodic::reproductionProfile().xsdPath;
    return d;
}

// prepend puts the ReportRate picker in front of Forestry. Its lambda captures this, which is safe
// because the picker lives in spec, a member of this window.
TfmReproduction::TfmReproduction(QWidget* parent)
    : TPeriodicReportForm(&TSettings::Reproduction, parent) {
    setObjectName(QStringLiteral("fmReproduction"));
    spec = Description();
    spec.pickers.prepend(RowPicker::custom(QStringLiteral("ReportRate"),
                                           [this](db::Query& q) { SelectReportRate(q); }));
}

// The row page is looked up by the query name reproductionPage gives it, "qFrp", so the two names
// must stay equal. qRepFrp is owned by the window, runs on the read transaction and gets its SQL
// only from CreateWriter or the print.
void TfmReproduction::AfterBuild() {
    qFrp = rowPage(QStringLiteral("qFrp"))->query;
    qRepFrp = new db::Query(dm->con, this);
    qRepFrp->setObjectName(QStringLiteral("qRepFrp"));
    qRepFrp->setTransaction(dm->trRead);
    qRepFrp->setReadOnly(true);
}

// Number and date are bound to the header fields FrpNumber and FrpDate, and the common report
// header lines follow them.
void TfmReproduction::BuildHeader(periodic::HeaderPage& page) {
    page.numberAndDate(QStringLiteral("llFrpNumber"), QStringLiteral("Номер документа"),
                       QStringLiteral("edFrpNumber"), QStringLiteral("FrpNumber"), 200,
                       QStringLiteral("llFrpDate"), QStringLiteral("deFrpDate"),
                       QStringLiteral("FrpDate"));

    AddReportHeaderLines(page, true);
}

void TfmReproduction::SelectReportRate(db::Query& DataSet) {
    dialogs::ControlsSuspended suspended(&DataSet);
    // A closed or empty data set has no current line, so the picker opens with nothing chosen.
    const bool hasRow = DataSet.isOpen() && !DataSet.isEmpty();
    const QVariant current =
        hasRow ? DataSet.fieldByName(QStringLiteral("ReportRate_ID")).value() : QVariant();
    QVariant code = current;
    // Lists the d_ReportRates lines with RateType_ID=3, ordered by Nn and ID, each with its unit's
    // short name. A false result is a cancel and leaves the row untouched.
    if (!SprSelect(this, QStringLiteral("Мероприятие"), *dm,
                   QStringLiteral("Select ID, RowNn, RowLine, Content, (Select d.ShortName From "
                                  "d_UnitTypes d Where d.ID = UnitType_ID) as UnitType, Note "
                                  "From d_ReportRates"),
                   QStringLiteral("ID"), code, QStringLiteral("RateType_ID=3"),
                   QStringLiteral("Content"), QStringLiteral("Nn, ID"), {60, 30, 450, 50, 20}, 2,
                   false)) {
        return;
    }
    // Keys are compared as key texts. Picking the line the row already has changes nothing: no
    // edit, no post, and the unit and note stay as they are.
    if (keyText(code) == keyText(current)) {
        return;
    }
    // An insert or edit already in progress is kept. Otherwise an empty set gets a new row and a
    // filled one is edited.
    if (!DataSet.isEditing()) {
        if (DataSet.isEmpty()) {
            DataSet.append();
        } else {
            DataSet.edit();
        }
    }
    DataSet.fieldByName(QStringLiteral("ReportRate_ID")).setValue(code);
    // The line's unit in every case: a line without one clears the row's.
    const QString line = keyText(code);
    // Reads the chosen line's UnitType_ID, which is empty when the line has none. For example,
    // after moving from a line in hectares to a line with no unit, the row's unit is cleared
    // rather than left in hectares.
    const QString unit = dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), line,
                                        QStringLiteral("UnitType_ID"), false);
    db::Field& unitField = DataSet.fieldByName(QStringLiteral("UnitType_ID"));
    if (unit.isEmpty()) {
        unitField.clear();
    } else {
        unitField.setValue(unit);
    }
    // The line's note only where the row has none of its own.
    db::Field& note = DataSet.fieldByName(QStringLiteral("Note"));
    // A note made only of spaces counts as none, so the line's note replaces it.
    if (note.asString().trimmed().isEmpty()) {
        const QString lineNote =
            dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), line,
                           QStringLiteral("Note"), false);
        if (!lineNote.isEmpty()) {
            note.setValue(lineNote);
        }
    }
    // Posts the row in every path that reached the edit, including when neither the unit nor the
    // note changed.
    DataSet.post();
}

// The query is closed before its SQL changes, so the XML variant takes effect when it is reopened.
// The writer is created first and opens the lines afterwards; the skeleton owns the result, and
// destroying it closes qRepFrp.
std::unique_ptr<periodic::TXmlPeriodicWriter> TfmReproduction::CreateWriter() {
    // The writer walks the report lines that have rows; it reads the attachments itself.
    qRepFrp->close();
    qRepFrp->setSql(reproduction::RepFrpSql(reproduction::RepFrpVariant::Xml));
    auto writer = std::make_unique<ReproductionXmlExport>(dm, qHdr, qRepFrp);
    qRepFrp->open();
    return writer;
}

// The print reopens qRepFrp in its own print variant and closes it when done. The other queries
// are passed as they stand.
void TfmReproduction::PrintReport() {
    PrintReproduction(this, ReproductionPrintSources{dm, qHdr, qFrp, qAtt, qRepFrp});
}
