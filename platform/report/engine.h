#pragma once

#include <QString>
#include <QVariant>

#include "platform/report/dataset.h"
#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"

namespace report {

// Where a band stands in the report.
enum class BandKind {
    Title,
    PageHeader,
    PageFooter,
    Summary,
    DataHeader,
    Data,  // a row of a data band
    DataFooter,
    GroupHeader,
    GroupFooter,
};

// What a band callback sees and may change while the report is prepared.
class BandContext {
  public:
    virtual ~BandContext() = default;

    virtual const Band& band() const = 0;
    virtual BandKind kind() const = 0;
    // The dataset of the data band the band belongs to (empty for bands without one), and
    // its current row (-1 when none, e.g. the blank row of an empty dataset).
    virtual QString datasetName() const = 0;
    virtual int row() const = 0;
    // Fields of the band's dataset at its current row; of other datasets at theirs.
    // An unknown dataset or field is base::Error.
    virtual bool hasField(const QString& field) const = 0;
    virtual QVariant value(const QString& field) const = 0;
    virtual QVariant value(const QString& dataset, const QString& field) const = 0;

    virtual QVariant variable(const QString& name) const = 0;
    virtual void setVariable(const QString& name, const QVariant& value) = 0;
    // Replaces the text of the named cell (of this band, else anywhere in the report) from
    // now on in this preparation: the cell keeps the text for the following rows until it is
    // set again. The text is printed as it is, without references. An unknown cell is
    // base::Error.
    virtual void setText(const QString& cellName, const QString& text) = 0;
    // For this print of the band only: its height (no stretching then; 0 hides its cells)
    // and whether it prints at all.
    virtual void setHeight(double mm) = 0;
    virtual void setVisible(bool visible) = 0;
};

enum class PrepareMode {
    Clear,   // the prepared pages replace those prepared before
    Append,  // the prepared pages follow those prepared before
};

// Prepares the report from its datasets, reading each from its first row to its last.
// A dataset, field, variable or cell that the template names and that is not there is
// base::Error; so is an error of a callback. On error the prepared report is unchanged.
// The progress is told the rows of the outermost data bands printed of all they have (a band
// without a dataset counts as one row) at every row printed, details' included; its stop
// throws Stopped, the prepared report unchanged too.
void prepare(const Report& report, const DataSources& data, PreparedReport& prepared,
             PrepareMode mode = PrepareMode::Clear, const Progress& progress = {});

}  // namespace report
