#pragma once

#include <QString>
#include <functional>

#include "platform/report/preview.h"
#include "platform/report/progress.h"

class QWidget;

namespace report {
class PreparedReport;
}  // namespace report

// The one way a document's print command prepares its report and shows it: every long step of
// it (the preparation, the preview's print and exports) is watched for the person with a
// TProgressWatch: the busy cursor at once, the progress window with "&Отмена" once the step
// runs longer than a moment, the windows repainting meanwhile.
namespace forms {

// Runs a print command's preparation watched: `prepare` hands the progress it is given to
// report::prepare (each call, where it prepares several templates). False when the person
// cancelled it: nothing is to be shown then, nor told. Failures reach the caller as they were.
bool PrepareWatched(QWidget* owner, const std::function<void(const report::Progress&)>& prepare);

// The preview of a print command, its print and exports watched.
void ShowPreview(const report::PreparedReport& pages, QWidget* owner);

// A document's whole print: PrepareWatched, then, unless it was cancelled, ShowPreview.
void PreviewPrepared(QWidget* owner, report::PreparedReport& pages,
                     const std::function<void(const report::Progress&)>& prepare);

// The step views of the preview that ShowPreview opens.
report::StepViews WatchedSteps();

}  // namespace forms
