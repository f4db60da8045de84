/*
 * A modal dialog shows one prepared sheet at a time. The dialog keeps the current page and zoom,
 * and each change goes through updateControls, which syncs the toolbar and hands both values to
 * PageView, the widget that paints the sheet. The toolbar sits in a WrappingLayout that breaks
 * onto further lines when the window is narrow. Printing and export run under a wait cursor with
 * an optional StepView whose proceed answers the progress callback. A Stopped exception is treated
 * as the person's cancel, and any other exception is shown in an error box.
 */
#include "platform/report/preview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/base/error.h"
#include "platform/report/print.h"
#include "platform/report/render.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "platform/ui/wait_cursor.h"

namespace report {

// Paints the current sheet at the dialog's zoom.
class PageView : public QWidget {
  public:
    // Keeps only a reference, so the report must outlive the view.
    PageView(const PreparedReport& report, QWidget* parent) : QWidget(parent), report_(report) {
        setObjectName(QStringLiteral("pageView"));
    }

    void show(int page, double zoom) {
        page_ = page;
        zoom_ = zoom;
        // An empty report still gets an A4-sized area so the view has a size.
        QSizeF mm = report_.isEmpty() ? QSizeF(210, 297) : report_.page(page_).size;
        const double ppm = pixelsPerMm();
        // Pixels are the sheet's mm times pixels per mm, plus the border on both sides. At zoom 1
        // and 96 dpi, 210 mm gives 793 px, so the width is 817.
        setFixedSize(static_cast<int>(mm.width() * ppm) + 2 * kBorder,
                     static_cast<int>(mm.height() * ppm) + 2 * kBorder);
        update();
    }

    // Logical dpi divided by 25.4 mm per inch, scaled by the zoom.
    double pixelsPerMm() const { return zoom_ * logicalDpiX() / 25.4; }

    static constexpr int kBorder = 12;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (report_.isEmpty()) {
            return;
        }
        // The translation puts the sheet inside the dark border that the fill above leaves around
        // it.
        painter.translate(kBorder, kBorder);
        renderPage(painter, report_, page_, pixelsPerMm(), true);
    }

  private:
    const PreparedReport& report_;
    int page_ = 0;
    double zoom_ = 1.0;
};

namespace {

struct ZoomChoice {
    const char* text;
    double factor;  // 0: the sheet's width fills the window
};
// Fit-width must stay the last entry, because fitWidth selects the combo's last item.
const ZoomChoice kZooms[] = {{"50%", 0.5},  {"75%", 0.75}, {"100%", 1.0},
                             {"150%", 1.5}, {"200%", 2.0}, {"По ширине", 0}};

// Lays its widgets out left to right and begins a new line where the next one would not fit,
// so that a narrow window (a small or scaled screen) shows the whole toolbar in two lines
// rather than cutting off its end. The last widget keeps to the right edge of its line.
class WrappingLayout : public QLayout {
  public:
    explicit WrappingLayout(QWidget* parent) : QLayout(parent) {}
    // Items belong to the layout; takeAt returns null once the list is empty, which ends the loop.
    ~WrappingLayout() override {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement without moving anything, so the reported height matches the actual
    // wrapping.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        // All on one line.
        QSize size;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // Spacing goes only between widgets, not before the first.
            size.rwidth() += hint.width() + (size.width() > 0 ? spacing() : 0);
            size.setHeight(std::max(size.height(), hint.height()));
        }
        const QMargins m = contentsMargins();
        return size.grownBy(m);
    }
    QSize minimumSize() const override {
        // The widest widget alone on its line.
        QSize size;
        for (QLayoutItem* item : items_) {
            size = size.expandedTo(item->minimumSize());
        }
        const QMargins m = contentsMargins();
        return size.grownBy(m);
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

  private:
    static constexpr int kLineSpacing = 2;

    // Places the widgets inside rect (when apply) and gives the height they take.
    int place(const QRect& rect, bool apply) const {
        const QRect r = rect.marginsRemoved(contentsMargins());
        int x = r.x();
        int y = r.y();
        int lineHeight = 0;
        for (int i = 0; i < items_.size(); ++i) {
            QLayoutItem* item = items_[i];
            // A hint wider than the line is cut to the line's width, so one wide widget cannot
            // overflow it.
            const QSize hint = item->sizeHint().boundedTo(QSize(r.width(), QWIDGETSIZE_MAX));
            // Wraps only when the line already holds something, so a widget never starts an empty
            // line of its own.
            if (x > r.x() && x + hint.width() > r.right() + 1) {
                x = r.x();
                y += lineHeight + kLineSpacing;
                lineHeight = 0;
            }
            const bool last = i == items_.size() - 1;
            // The last widget is pushed right unless the line is already past that point. On a
            // line from 0 to 799, a 60 px widget goes to 740.
            const int left = last ? std::max(x, r.right() + 1 - hint.width()) : x;
            if (apply) {
                item->setGeometry(QRect(QPoint(left, y), hint));
            }
            x = left + hint.width() + spacing();
            lineHeight = std::max(lineHeight, hint.height());
        }
        const QMargins m = contentsMargins();
        // The height of the lines used plus the vertical margins; with no items it is the margins
        // alone.
        return y + lineHeight - r.y() + m.top() + m.bottom();
    }

    QList<QLayoutItem*> items_;
};

// Widgets that stay together on one line of the toolbar.
QWidget* group(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    // The widgets are reparented into one horizontal box, so WrappingLayout moves them as a single
    // item and never splits them.
    auto* g = new QWidget(parent);
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        w->setParent(g);
        l->addWidget(w);
    }
    return g;
}

std::unique_ptr<StepView> stepView(const StepViews& steps, QWidget* owner, const QString& step) {
    // Without a factory there is no step view, and the wait cursor is all that is shown.
    return steps ? steps(owner, step) : nullptr;
}

Progress progressOf(StepView* view) {
    if (view == nullptr) {
        return {};
    }
    // The lambda holds a raw pointer, so it is only valid while the unique_ptr owning the view
    // lives, which covers the whole export or print call.
    return [view](int done, int total) { return view->proceed(done, total); };
}

QToolButton* button(QWidget* parent, const char* name, const QString& text,
                    const QString& tip = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    // Without a separate tip, the tooltip repeats the text.
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

PreviewDialog::PreviewDialog(const PreparedReport& report, QWidget* parent, StepViews steps)
    : QDialog(parent), report_(report), steps_(std::move(steps)) {
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 760);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnTools"));
    auto* barLayout = new WrappingLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->setSpacing(16);

    auto* bbPrint = button(bar, "bbPrint", QStringLiteral("Печать..."));
    auto* bbPdf =
        button(bar, "bbExportPdf", QStringLiteral("PDF..."), QStringLiteral("Экспорт в PDF"));
    auto* bbDocx =
        button(bar, "bbExportDocx", QStringLiteral("DOCX..."), QStringLiteral("Экспорт в DOCX"));
    auto* bbXlsx =
        button(bar, "bbExportXlsx", QStringLiteral("XLSX..."), QStringLiteral("Экспорт в Excel"));
    bbFirst_ = button(bar, "bbFirst", QStringLiteral("|<"), QStringLiteral("Первая страница"));
    bbPrior_ = button(bar, "bbPrior", QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    sePage_ = new QSpinBox(bar);
    sePage_->setObjectName(QStringLiteral("sePage"));
    sePage_->setMinimum(1);
    lbPageCount_ = new QLabel(bar);
    lbPageCount_->setObjectName(QStringLiteral("lbPageCount"));
    bbNext_ = button(bar, "bbNext", QStringLiteral(">"), QStringLiteral("Следующая страница"));
    bbLast_ = button(bar, "bbLast", QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    cbZoom_ = new QComboBox(bar);
    cbZoom_->setObjectName(QStringLiteral("cbZoom"));
    for (const ZoomChoice& z : kZooms) {
        cbZoom_->addItem(QString::fromUtf8(z.text), z.factor);
    }
    auto* bbClose = button(bar, "bbClose", QStringLiteral("Закрыть"));

    barLayout->addWidget(group(bar, {bbPrint, bbPdf, bbDocx, bbXlsx}));
    barLayout->addWidget(
        group(bar, {bbFirst_, bbPrior_, sePage_, lbPageCount_, bbNext_, bbLast_, cbZoom_}));
    barLayout->addWidget(bbClose);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("sbPages"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The view gets report_ and not the constructor argument; both refer to the same report.
    view_ = new PageView(report_, scroll_);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    connect(bbPrint, &QToolButton::clicked, this, &PreviewDialog::print);
    connect(bbPdf, &QToolButton::clicked, this, [this] { exportTo(ExportFormat::Pdf); });
    connect(bbDocx, &QToolButton::clicked, this, [this] { exportTo(ExportFormat::Docx); });
    connect(bbXlsx, &QToolButton::clicked, this, [this] { exportTo(ExportFormat::Xlsx); });
    connect(bbClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(bbFirst_, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(bbPrior_, &QToolButton::clicked, this, [this] { setPage(page_ - 1); });
    connect(bbNext_, &QToolButton::clicked, this, [this] { setPage(page_ + 1); });
    connect(bbLast_, &QToolButton::clicked, this, [this] { setPage(report_.pageCount() - 1); });
    // updateControls blocks this spin box's signals, so setting its value there does not call
    // setPage again.
    connect(sePage_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    connect(cbZoom_, &QComboBox::activated, this, &PreviewDialog::zoomChosen);
    auto* next = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(next, &QShortcut::activated, this, [this] { setPage(page_ + 1); });
    auto* prior = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(prior, &QShortcut::activated, this, [this] { setPage(page_ - 1); });

    // With no sheets the print and export buttons are disabled, while navigation still works on
    // the empty view.
    const bool any = !report_.isEmpty();
    bbPrint->setEnabled(any);
    bbPdf->setEnabled(any);
    bbDocx->setEnabled(any);
    bbXlsx->setEnabled(any);
    // Comes last because updateControls touches every control created above.
    setZoom(1.0);
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::showEvent(QShowEvent* event) {
    // No larger than the screen (a laptop with a scaled desktop may be much smaller than the
    // preview's own size), then centred on the owner as every dialog is.
    if (!event->spontaneous()) {
        ui::limitToScreen(this);
    }
    QDialog::showEvent(event);
}

void PreviewDialog::setPage(int index) {
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp needs low <=
    // high.
    page_ = std::clamp(index, 0, std::max(0, report_.pageCount() - 1));
    updateControls();
}

void PreviewDialog::setZoom(double factor) {
    zoom_ = std::clamp(factor, 0.1, 8.0);
    // Only an exact listed factor selects a combo entry; any other zoom leaves the current
    // selection as it was.
    const int choice = cbZoom_->findData(zoom_);
    if (choice >= 0) {
        cbZoom_->setCurrentIndex(choice);
    }
    updateControls();
}

void PreviewDialog::fitWidth() {
    if (report_.isEmpty()) {
        return;
    }
    // The width available inside the border, divided by the sheet's width in pixels at zoom 1. A
    // 817 px viewport at 96 dpi leaves 793 px for a 210 mm sheet, about zoom 0.999.
    const int available = scroll_->viewport()->width() - 2 * PageView::kBorder;
    const double mm = report_.page(page_).size.width();
    setZoom(available / (mm * view_->logicalDpiX() / 25.4));
    // Selected after setZoom, which leaves the combo unchanged for a computed factor.
    cbZoom_->setCurrentIndex(cbZoom_->count() - 1);
}

void PreviewDialog::zoomChosen(int index) {
    const double factor = cbZoom_->itemData(index).toDouble();
    if (factor > 0) {
        setZoom(factor);
    } else {
        fitWidth();
    }
}

void PreviewDialog::updateControls() {
    const int count = report_.pageCount();
    // Without the blocker, setValue would emit valueChanged and reenter setPage.
    const QSignalBlocker block(sePage_);
    // At least 1, matching the minimum set in the constructor, so the value stays valid with no
    // pages.
    sePage_->setMaximum(std::max(1, count));
    sePage_->setValue(page_ + 1);
    sePage_->setEnabled(count > 1);
    lbPageCount_->setText(QStringLiteral("из %1").arg(count));
    bbFirst_->setEnabled(page_ > 0);
    bbPrior_->setEnabled(page_ > 0);
    bbNext_->setEnabled(page_ + 1 < count);
    bbLast_->setEnabled(page_ + 1 < count);
    view_->show(page_, zoom_);
    // Every page or zoom change scrolls back to the sheet's top.
    scroll_->verticalScrollBar()->setValue(0);
}

bool PreviewDialog::exportTo(ExportFormat format) {
    struct Kind {
        QString caption;
        QString filter;
    };
    Kind kind;
    switch (format) {
        case ExportFormat::Pdf:
            kind = {QStringLiteral("Экспорт в PDF"), QStringLiteral("Документ PDF (*.pdf)")};
            break;
        case ExportFormat::Docx:
            kind = {QStringLiteral("Экспорт в DOCX"), QStringLiteral("Документ Word (*.docx)")};
            break;
        case ExportFormat::Xlsx:
            kind = {QStringLiteral("Экспорт в Excel"), QStringLiteral("Книга Excel (*.xlsx)")};
            break;
    }
    const QString extension = exportExtension(format);
    // Without a report name, the proposed file is report plus the format's extension.
    const QString proposed =
        (report_.name.isEmpty() ? QStringLiteral("report") : report_.name) + extension;
    QString fileName = ui::services().saveFileName(this, kind.caption, proposed, kind.filter);
    if (fileName.isEmpty()) {
        return false;
    }
    // The extension is added only when missing in any letter case, so "a.PDF" stays as it is.
    if (!fileName.endsWith(extension, Qt::CaseInsensitive)) {
        fileName += extension;
    }
    try {
        // The wait cursor and step view live inside the try block, so both are gone before an
        // error box appears.
        const ui::WaitCursor busy;
        const std::unique_ptr<StepView> view = stepView(steps_, this, kind.caption);
        exportReport(report_, format, fileName, progressOf(view.get()));
    } catch (const Stopped&) {
        // The person's own cancel: the old file is as it was, and that is all there is to it.
        return false;
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
        return false;
    }
    return true;
}

void PreviewDialog::print() {
    if (report_.isEmpty()) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.name);
    // The printer dialog starts with every page selected and offers only the pages there are.
    printer.setFromTo(1, report_.pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, report_.pageCount());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    printOn(printer);
}

void PreviewDialog::printOn(QPrinter& printer) {
    try {
        QString warning;
        {
            // The inner block ends the wait cursor and the step view before any warning box is
            // shown.
            const ui::WaitCursor busy;
            const std::unique_ptr<StepView> view = stepView(steps_, this, QStringLiteral("Печать"));
            warning = printReport(report_, printer, progressOf(view.get()));
        }
        if (!warning.isEmpty()) {
            ui::showWarning(this, warning);
        }
    } catch (const Stopped&) {
        // The message names the printer for native output and the file for file output.
        ui::showInfo(
            this,
            printer.outputFormat() == QPrinter::NativeFormat
                ? QStringLiteral("Печать отменена: на принтер \"%1\" ничего не "
                                 "отправлено.")
                      .arg(printer.printerName())
                : QStringLiteral("Печать в файл \"%1\" отменена.").arg(printer.outputFileName()));
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
    }
}

void showPreview(const PreparedReport& report, QWidget* owner, StepViews steps) {
    // The dialog lives on the stack and exec blocks until it closes, which keeps the report
    // reference valid throughout.
    PreviewDialog dialog(report, owner, std::move(steps));
    dialog.exec();
}

}  // namespace report
