/*
 * Wraps report preparation and preview in a TProgressWatch, so each long step shows its progress
 * to the person and can be stopped. PrepareWatched hands the watch's proceed to the preparation as
 * its progress and turns report::Stopped into false. PreviewPrepared opens the preview only when
 * that returns true, and WatchedSteps gives each preview step its own watch.
 */
#include "core/forms/print_command.h"

#include <memory>

#include "core/forms/progress.h"
#include "platform/report/prepared.h"

namespace forms {

namespace {

// Adapts a TProgressWatch to report::StepView, one watch per step.
class WatchedStep : public report::StepView {
  public:
    WatchedStep(QWidget* owner, const QString& count) : watch_(owner, count) {}
    bool proceed(int done, int total) override { return watch_.proceed(done, total); }

  private:
    TProgressWatch watch_;
};

}  // namespace

bool PrepareWatched(QWidget* owner, const std::function<void(const report::Progress&)>& prepare) {
    TProgressWatch watch(owner, QStringLiteral("Подготовка отчета: обработано строк %1 из %2"));
    try {
        prepare([&watch](int done, int total) { return watch.proceed(done, total); });
    } catch (const report::Stopped&) {
        return false;
    }
    return true;
}

report::StepViews WatchedSteps() {
    return [](QWidget* owner, const QString& step) -> std::unique_ptr<report::StepView> {
        return std::make_unique<WatchedStep>(owner,
                                             step + QStringLiteral(": готово листов %1 из %2"));
    };
}

void ShowPreview(const report::PreparedReport& pages, QWidget* owner) {
    report::showPreview(pages, owner, WatchedSteps());
}

void PreviewPrepared(QWidget* owner, report::PreparedReport& pages,
                     const std::function<void(const report::Progress&)>& prepare) {
    if (PrepareWatched(owner, prepare)) {
        ShowPreview(pages, owner);
    }
}

}  // namespace forms
