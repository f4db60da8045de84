#include "platform/ui/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <optional>

#include "platform/base/number.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/grid_find.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

namespace ui {

std::function<void()> triggers(QAction* action) {
    QPointer<QAction> guarded(action);
    return [guarded] {
        if (guarded) {
            guarded->trigger();
        }
    };
}

namespace {

constexpr int kCellPadding = 4;      // pixels above and below the text lines of a row
constexpr int kRowHandleWidth = 11;  // the row handle at the left of a grid with resizable rows

// The row handle: a plain button face per row, without numbers, whose lower edges are dragged.
class RowHandle : public QHeaderView {
  public:
    explicit RowHandle(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    }
};
const QString kEllipsis = QStringLiteral("...");

QColor gridLineColor(const QWidget* w) {
    QStyleOptionViewItem opt;
    opt.initFrom(w);
    return QColor::fromRgba(
        static_cast<QRgb>(w->style()->styleHint(QStyle::SH_Table_GridLineColor, &opt, w)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The cells: text with the column's picture and alignment, merged repeats, grid lines drawn per
// cell (so that merged cells have none between them), the ellipsis button, and the in-place
// editors, which keep their editing keys from the grid's commands.

// Tab forwards, Shift+Tab (Backtab) backwards, with or without Ctrl; nothing for other keys.
std::optional<bool> tabDirection(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    if (key->key() == Qt::Key_Backtab) {
        return false;
    }
    if (key->key() == Qt::Key_Tab) {
        return !(key->modifiers() & Qt::ShiftModifier);
    }
    return std::nullopt;
}

class GridDelegate : public QStyledItemDelegate {
  public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QRect buttonRect(const QRect& cell) const {
        const QFontMetrics fm(grid_->font());
        const int w = std::max(16, fm.horizontalAdvance(kEllipsis) + 8);
        if (cell.width() <= w + 4) {
            return cell;
        }
        const int h = std::min(cell.height(), fm.height() + 6);
        return QRect(cell.right() - w + 1, cell.top(), w, h);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const int row = index.row();
        const int column = index.column();
        const QRect cell = option.rect;
        if (grid_->isMergedWithAbove(row, column)) {
            opt.text.clear();
        }
        if (grid_->rowLines_ > 1) {
            opt.features |= QStyleOptionViewItem::WrapText;
            opt.displayAlignment = (opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        }
        const bool button = grid_->hasButton(column);
        QRect br;
        if (button) {
            br = buttonRect(cell);
            if (br == cell) {
                opt.text.clear();
            } else {
                opt.rect.setRight(br.left() - 1);
            }
        }
        QStyle* style = grid_->style();
        // The background under the button too, so that a selected row reads as one band.
        if (br.isValid() && br != cell) {
            QStyleOptionViewItem back = opt;
            back.rect = cell;
            back.text.clear();
            back.state &= ~QStyle::State_HasFocus;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &back, painter, grid_);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, grid_);
        if (button) {
            QStyleOptionButton b;
            b.initFrom(grid_);
            b.rect = br.adjusted(1, 1, -1, -1);
            b.text = kEllipsis;
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            style->drawControl(QStyle::CE_PushButton, &b, painter, grid_);
        }
        painter->save();
        painter->setPen(gridLineColor(grid_));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        if (!grid_->isMergedWithBelow(row, column)) {
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const int column = index.column();
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress) {
            swallowRelease_ = false;
        }
        if (grid_->hasButton(column) &&
            (t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                if (t == QEvent::MouseButtonDblClick) {
                    // The second click of a double click runs nothing more, and the grid does
                    // not take it for its own double click either.
                    swallowRelease_ = true;
                } else if (swallowRelease_) {
                    swallowRelease_ = false;
                } else if (grid_->currentIndex().row() == index.row()) {
                    // Only on the row the cursor reached: a row that failed to post keeps it.
                    grid_->runButton(column);
                }
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // Tab in a cell being edited goes on to the next cell, as the item views do; past the last
    // cell (before the first with Shift), and with Ctrl at once, it takes the entry and leaves
    // the grid for the next control of the window.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor != nullptr && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (const std::optional<bool> next = tabDirection(key);
                next && ((key->modifiers() & Qt::ControlModifier) || grid_->isTabEnd(*next))) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                grid_->leaveGrid(*next);
                return true;
            }
            // Down on the last line of a text several lines high (Up on its first) goes on to
            // the next row, as it does from a one-line cell.
            auto* memo = qobject_cast<QPlainTextEdit*>(editor);
            const Qt::Key arrow = static_cast<Qt::Key>(key->key());
            if (memo != nullptr && (arrow == Qt::Key_Down || arrow == Qt::Key_Up) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                QTextCursor probe = memo->textCursor();
                if (!probe.movePosition(arrow == Qt::Key_Down ? QTextCursor::Down
                                                              : QTextCursor::Up)) {
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                    QKeyEvent again(QEvent::KeyPress, arrow, key->modifiers());
                    QApplication::sendEvent(grid_, &again);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        QWidget* editor = nullptr;
        if (grid_->rowLines_ > 1) {
            auto* memo = new QPlainTextEdit(parent);
            memo->setFrameShape(QFrame::NoFrame);
            editor = memo;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            holdWholeText(line);
            editor = line;
        }
        editor->setObjectName(QStringLiteral("gridEditor"));
        guardEditingKeys(editor);
        editor_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            memo->setPlainText(text);
            memo->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            text = line->text();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            text = memo->toPlainText();
        }
        // Unchanged text does not put the row into editing.
        if (text == index.data(Qt::EditRole).toString()) {
            return;
        }
        // A refusal is reported by the model (showFailure), which then gives the cell its
        // editor back with this text.
        grid_->committing_ = {QPersistentModelIndex(index), text};
        model->setData(index, text, Qt::EditRole);
        grid_->committing_ = {};
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
    }

    QWidget* openEditor() const { return editor_; }
    void swallowNextRelease() { swallowRelease_ = true; }

  private:
    DataGrid* grid_;
    mutable QPointer<QWidget> editor_;
    bool swallowRelease_ = false;
};

// ---------------------------------------------------------------------------------------------
// The footer rows, below the rows and above the horizontal scroll bar; its cells follow the
// header's sections as the columns are resized or scrolled.

class GridFooter : public QWidget {
  public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(false);
    }

    int lineHeight() const { return fontMetrics().height() + kCellPadding + 1; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView* header = grid_->horizontalHeader();
        const int lh = lineHeight();
        const QColor lines = gridLineColor(grid_);
        // The visible columns in their order, with their footer texts.
        struct Cell {
            int logical;
            int x;
            int w;
        };
        std::vector<Cell> cells;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) {
                cells.push_back({logical, header->sectionViewportPosition(logical),
                                 header->sectionSize(logical)});
            }
        }
        for (int r = 0; r < grid_->footerRows_; ++r) {
            std::vector<QString> texts;
            texts.reserve(cells.size());
            for (const Cell& c : cells) {
                texts.push_back(grid_->footerText(r, c.logical));
            }
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const Cell& c = cells[i];
                const QRect cell(c.x, r * lh, c.w, lh);
                p.setPen(lines);
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                // A fixed text ("Итого:") may run on over the empty cells to its right.
                QRect area = cell;
                const ColumnSpec& spec = grid_->columns()[c.logical];
                const bool fixedText =
                    r < spec.footers.size() && spec.footers[r].kind == FooterCell::Kind::Text;
                std::size_t last = i;
                if (fixedText) {
                    while (last + 1 < cells.size() && texts[last + 1].isEmpty() &&
                           fontMetrics().horizontalAdvance(texts[i]) + 8 > area.width()) {
                        ++last;
                        area.setRight(cells[last].x + cells[last].w - 1);
                    }
                }
                for (std::size_t j = i; j <= last; ++j) {
                    const Cell& under = cells[j];
                    const QRect piece(under.x, r * lh, under.w, lh);
                    p.setPen(lines);
                    p.drawLine(piece.bottomLeft(), piece.bottomRight());
                }
                p.drawLine(area.topRight(), area.bottomRight());
                if (!texts[i].isEmpty() && area.right() >= 0 && area.left() <= width()) {
                    const Qt::Alignment align =
                        (spec.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
                    p.setPen(palette().color(QPalette::WindowText));
                    const QRect inner = area.adjusted(3, 0, -4, -1);
                    p.drawText(inner, static_cast<int>(align),
                               fontMetrics().elidedText(texts[i], Qt::ElideRight, inner.width()));
                }
                i = last;
            }
        }
        p.setPen(lines);
        p.drawLine(0, 0, width(), 0);
    }

  private:
    DataGrid* grid_;
};

// ---------------------------------------------------------------------------------------------
// The header.

QStringList wrapTitle(const QString& text, const QFontMetrics& metrics, int width, int maxLines) {
    width = std::max(1, width);
    maxLines = std::max(1, maxLines);
    QStringList lines;
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normal.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString joined = line.isEmpty() ? word : line + u' ' + word;
            if (metrics.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
            }
            line = metrics.horizontalAdvance(word) <= width
                       ? word
                       : metrics.elidedText(word, Qt::ElideRight, width);
        }
        lines << line;
    }
    if (lines.size() > maxLines) {
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(u' ');
        lines = lines.mid(0, maxLines - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("titles"));
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignCenter);
}

void GridHeader::setTitleLines(int lines) {
    titleLines_ = std::max(1, lines);
    updateGeometry();
    viewport()->update();
}

int GridHeader::lineHeight() const {
    return fontMetrics().lineSpacing();
}

QString GridHeader::groupOf(int logical) const {
    if (model() == nullptr) {
        return {};
    }
    return model()->headerData(logical, Qt::Horizontal, DatasetModel::GroupTitleRole).toString();
}

int GridHeader::groupLines() const {
    bool any = false;
    int lines = 1;
    const QFontMetrics fm(font());
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) {
            continue;
        }
        const QString group = groupOf(logical);
        if (group.isEmpty()) {
            continue;
        }
        any = true;
        const QRect span = groupSpan(logical);
        lines = std::max(lines, static_cast<int>(wrapTitle(group, fm, span.width() - 4, 3).size()));
    }
    return any ? std::min(lines, 3) : 0;
}

QSize GridHeader::sizeHint() const {
    const int groups = groupLines();
    int h = titleLines_ * lineHeight() + kCellPadding + 2;
    if (groups > 0) {
        h += groups * lineHeight() + kCellPadding + 2;
    }
    return QSize(length(), h);
}

QRect GridHeader::groupRect(int logical) const {
    const QRect span = groupSpan(logical);
    if (!span.isValid()) {
        return {};
    }
    const int bandHeight = groupLines() * lineHeight() + kCellPadding + 2;
    return QRect(span.left(), 0, span.width(), bandHeight);
}

QRect GridHeader::groupSpan(int logical) const {
    const QString group = groupOf(logical);
    if (group.isEmpty()) {
        return {};
    }
    const int v = visualIndex(logical);
    int first = v;
    int last = v;
    for (int i = v - 1; i >= 0; --i) {
        const int li = logicalIndex(i);
        if (isSectionHidden(li)) {
            continue;
        }
        if (groupOf(li) != group) {
            break;
        }
        first = i;
    }
    for (int i = v + 1; i < count(); ++i) {
        const int li = logicalIndex(i);
        if (isSectionHidden(li)) {
            continue;
        }
        if (groupOf(li) != group) {
            break;
        }
        last = i;
    }
    const int x0 = sectionViewportPosition(logicalIndex(first));
    const int lastLogical = logicalIndex(last);
    const int x1 = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    return QRect(x0, 0, std::max(1, x1 - x0), 1);
}

QRect GridHeader::titleRect(int logical) const {
    const int x = sectionViewportPosition(logical);
    const QRect group = groupRect(logical);
    const int top = group.isValid() ? group.bottom() + 1 : 0;
    return QRect(x, top, sectionSize(logical), height() - top);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (!rect.isValid() || model() == nullptr) {
        return;
    }
    painter->save();
    painter->setClipRect(rect);
    auto cellAt = [&](const QRect& r, const QString& text) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logical;
        opt.position = QStyleOptionHeader::Middle;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        painter->setPen(gridLineColor(this));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(palette().color(QPalette::ButtonText));
        const QRect inner = r.adjusted(2, 1, -2, -1);
        const QFontMetrics fm(font());
        const int fit = std::max(1, inner.height() / fm.lineSpacing());
        painter->drawText(inner, Qt::AlignCenter,
                          wrapTitle(text, fm, inner.width(), fit).join(u'\n'));
    };
    QRect own = rect;
    const QRect group = groupRect(logical);
    if (group.isValid()) {
        cellAt(QRect(group.left(), rect.top(), group.width(), group.height()), groupOf(logical));
        own.setTop(rect.top() + group.height());
    }
    cellAt(own, model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// The grid.

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    // The footer first: the layout code below already asks for its height.
    footer_ = new GridFooter(this);
    footer_->hide();
    model_ = new DatasetModel(this);
    header_ = new GridHeader(this);
    setHorizontalHeader(header_);
    setModel(model_);
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);

    setShowGrid(false);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(true);
    setVerticalHeader(new RowHandle(this));
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    applyRowHeight();

    connect(model_, &DatasetModel::cursorMoved, this, &DataGrid::followCursor);
    connect(model_, &DatasetModel::failed, this, &DataGrid::showFailure);
    // A re-read dataset keeps the cursor in the column it stood in.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { resetColumn_ = selectedColumn(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        invalidateFooter();
        followCursor(model_->currentRow());
        resetColumn_ = -1;
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!sizing_ && !fit_ && logical >= 0 && logical < widths_.size() && size > 0) {
            widths_[logical] = size;  // a person resized the column
        }
        footer_->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataset(db::Query* query) {
    model_->setDataset(query);
}

db::Query* DataGrid::dataset() const {
    return model_->dataset();
}

void DataGrid::setColumns(QList<ColumnSpec> columns) {
    widths_.clear();
    for (const ColumnSpec& c : columns) {
        widths_.append(c.width);
    }
    model_->setColumns(std::move(columns));  // resets the model, which applies the columns
    sums_.clear();
    header_->updateGeometry();
    updateGeometries();
}

const QList<ColumnSpec>& DataGrid::columns() const {
    return model_->columns();
}

int DataGrid::columnCount() const {
    return static_cast<int>(model_->columns().size());
}

int DataGrid::columnOf(const QString& field) const {
    const QList<ColumnSpec>& cols = model_->columns();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void DataGrid::setColumnTitle(int column, const QString& title) {
    model_->setColumnTitle(column, title);
}

void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    model_->setColumnHidden(column, !visible);
    QTableView::setColumnHidden(column, !visible);
    applyWidths();
    footer_->update();
}

bool DataGrid::isColumnVisible(int column) const {
    return column >= 0 && column < columnCount() && !QTableView::isColumnHidden(column);
}

void DataGrid::setColumnWidths(const QList<int>& widths) {
    for (int i = 0; i < widths.size() && i < widths_.size(); ++i) {
        widths_[i] = widths[i];
    }
    applyWidths();
}

void DataGrid::setDesignWidth(int column, int width) {
    if (column >= 0 && column < widths_.size()) {
        widths_[column] = width;
        applyWidths();
    }
}

int DataGrid::designWidth(int column) const {
    return widths_.value(column, 0);
}

void DataGrid::scaleBy(double factor) {
    if (factor == 1.0 || factor <= 0) {
        return;
    }
    for (int& w : widths_) {
        w = scaledPixels(w, factor);
    }
    if (rowPixels_ > 0) {
        rowPixels_ = scaledPixels(rowPixels_, factor);
        applyRowHeight();
    }
    applyWidths();
}

void DataGrid::setTitleLines(int lines) {
    titleLines_ = std::max(1, lines);
    header_->setTitleLines(titleLines_);
    updateGeometries();
}

void DataGrid::setRowLines(int lines) {
    rowLines_ = std::max(1, lines);
    applyRowHeight();
}

void DataGrid::setRowPixels(int pixels) {
    rowPixels_ = std::max(0, pixels);
    applyRowHeight();
}

void DataGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    // Whole rows have no cells to go through: Tab goes on to the next control.
    setTabKeyNavigation(!on);
    setSelectionBehavior(on || multi_ ? QAbstractItemView::SelectRows
                                      : QAbstractItemView::SelectItems);
    setReadOnly(on);
    setFitColumns(on);
}

void DataGrid::setFitColumns(bool on) {
    fit_ = on;
    header_->setSectionResizeMode(on ? QHeaderView::Fixed : QHeaderView::Interactive);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyWidths();
}

void DataGrid::setReadOnly(bool on) {
    model_->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
}

bool DataGrid::isReadOnly() const {
    return model_->isReadOnly();
}

void DataGrid::setMultiSelect(bool on) {
    multi_ = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
    setSelectionBehavior(on || rowSelect_ ? QAbstractItemView::SelectRows
                                          : QAbstractItemView::SelectItems);
}

QList<int> DataGrid::selectedRows() const {
    QList<int> rows;
    if (selectionModel() != nullptr) {
        for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
            if (!rows.contains(i.row())) {
                rows.append(i.row());
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentIndex().isValid()) {
        rows.append(currentIndex().row());
    }
    return rows;
}

void DataGrid::setFooterRowCount(int rows) {
    footerRows_ = std::max(0, rows);
    invalidateFooter();
    updateGeometries();
}

QString DataGrid::footerText(int footerRow, int column) const {
    const QList<ColumnSpec>& cols = model_->columns();
    if (footerRow < 0 || footerRow >= footerRows_ || column < 0 || column >= cols.size()) {
        return {};
    }
    const ColumnSpec& spec = cols[column];
    if (footerRow >= spec.footers.size()) {
        return {};
    }
    const FooterCell& cell = spec.footers[footerRow];
    switch (cell.kind) {
        case FooterCell::Kind::None:
            return {};
        case FooterCell::Kind::Text:
            return cell.text;
        case FooterCell::Kind::Sum: {
            const std::size_t slot = static_cast<std::size_t>(footerRow) * cols.size() +
                                     static_cast<std::size_t>(column);
            if (sums_.size() != static_cast<std::size_t>(footerRows_) * cols.size()) {
                sums_.assign(static_cast<std::size_t>(footerRows_) * cols.size(), std::nullopt);
            }
            if (!sums_[slot]) {
                sums_[slot] = model_->sum(cell.field.isEmpty() ? spec.field : cell.field);
            }
            const QString picture = cell.format.isEmpty() ? spec.format : cell.format;
            return picture.isEmpty() ? base::numberToText(*sums_[slot])
                                     : base::formatNumber(*sums_[slot], picture);
        }
    }
    return {};
}

int DataGrid::selectedColumn() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

QString DataGrid::selectedField() const {
    const int c = selectedColumn();
    return c >= 0 ? model_->columns().value(c).field : QString();
}

void DataGrid::setSelectedColumn(int column) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->currentRow();
    if (row >= 0 && row < model_->rowCount()) {
        setCurrentIndex(model_->index(row, column));
    }
}

int DataGrid::currentRowIndex() const {
    return currentIndex().isValid() ? currentIndex().row() : model_->currentRow();
}

bool DataGrid::appendRow() {
    if (model_->dataset() == nullptr || isReadOnly()) {
        return false;
    }
    commitEditor();
    QString error;
    if (!model_->finishRow(&error)) {
        if (!error.isEmpty()) {
            showFailure(error);
        }
        return false;
    }
    if (!model_->append(&error)) {
        if (!error.isEmpty()) {
            showFailure(error);
        }
        return false;
    }
    setFocus();
    return true;
}

int DataGrid::firstFilledColumn() const {
    const QList<ColumnSpec>& cols = model_->columns();
    const int row = std::max(0, currentRowIndex());
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int c = header_->logicalIndex(visual);
        if (c < 0 || c >= cols.size() || QTableView::isColumnHidden(c) || cols[c].readOnly) {
            continue;
        }
        // A picked column counts although its text takes no typing.
        if (hasButton(c) || (model_->flags(model_->index(row, c)) & Qt::ItemIsEditable)) {
            return c;
        }
    }
    return -1;
}

bool DataGrid::startEditing() {
    QModelIndex i = currentIndex();
    if (!i.isValid() || QTableView::isColumnHidden(i.column())) {
        int row = model_->currentRow();
        if (row < 0 && model_->rowCount() > 0) {
            row = 0;
        }
        if (row < 0) {
            return false;
        }
        int column = 0;
        while (column < columnCount() && QTableView::isColumnHidden(column)) {
            ++column;
        }
        i = model_->index(row, column);
        setCurrentIndex(i);
    }
    if (!(model_->flags(i) & Qt::ItemIsEditable)) {
        return false;
    }
    setFocus();
    return edit(i, QAbstractItemView::AllEditTriggers, nullptr);
}

QWidget* DataGrid::cellEditor() const {
    return state() == QAbstractItemView::EditingState ? delegate_->openEditor() : nullptr;
}

void DataGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget* editor = delegate_->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DataGrid::postRow() {
    commitEditor();
    if (!model_->isEditing()) {
        return true;
    }
    QString error;
    if (!model_->post(&error)) {
        showFailure(error);
        return false;
    }
    return true;
}

bool DataGrid::hasButton(int column) const {
    const QList<ColumnSpec>& cols = model_->columns();
    return column >= 0 && column < cols.size() && static_cast<bool>(cols[column].button);
}

void DataGrid::runButton(int column) {
    if (!hasButton(column)) {
        return;
    }
    // Copied: the command may replace the columns.
    const std::function<void()> command = model_->columns()[column].button;
    emit buttonClicked(column);
    command();
}

void DataGrid::setPopupMenu(QMenu* menu) {
    popup_ = menu;
}

QString DataGrid::cellText(int row, int column) const {
    if (isMergedWithAbove(row, column)) {
        return {};
    }
    return model_->displayText(row, column);
}

QSize DataGrid::sizeHint() const {
    QSize size = QTableView::sizeHint();
    size.setHeight(std::max(size.height(), minimumSizeHint().height()));
    return size;
}

QSize DataGrid::minimumSizeHint() const {
    QSize size = QTableView::minimumSizeHint();
    if (minimumRows_ > 0) {
        int height = 2 * frameWidth() + header_->sizeHint().height() + footerHeight() +
                     minimumRows_ * verticalHeader()->defaultSectionSize();
        if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            height += horizontalScrollBar()->sizeHint().height();
        }
        size.setHeight(std::max(size.height(), height));
    }
    return size;
}

void DataGrid::setMinimumRows(int rows) {
    minimumRows_ = std::max(0, rows);
    updateGeometry();
}

bool DataGrid::isMergedWithAbove(int row, int column) const {
    const QList<ColumnSpec>& cols = model_->columns();
    if (row <= 0 || column < 0 || column >= cols.size() || !cols[column].merge) {
        return false;
    }
    return model_->displayText(row, column) == model_->displayText(row - 1, column);
}

bool DataGrid::isMergedWithBelow(int row, int column) const {
    if (row + 1 >= model_->rowCount()) {
        return false;
    }
    return isMergedWithAbove(row + 1, column);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) {
        footer_->update();
        return;
    }
    if (previous.isValid() && current.row() == previous.row()) {
        return;
    }
    if (model_->currentRow() != current.row()) {
        // Leaving the row: post it, or drop a new row nobody touched. A failed post keeps
        // the cursor on the row being edited.
        QString error;
        const DatasetModel::RowKey aimedAt = model_->keyOf(current.row());
        leaving_ = true;  // the dataset may move its cursor while it drops a new row
        const bool finished = model_->finishRow(&error);
        leaving_ = false;
        if (!finished) {
            if (previous.isValid()) {
                syncing_ = true;
                setCurrentIndex(previous);
                syncing_ = false;
            }
            showFailure(error);
            return;
        }
        // A cancelled new row above the target shifts it; the current index has followed. A
        // post that re-reads the dataset (to bring its totals and lookup texts) resets the
        // rows and takes the cursor with it, and its order may have moved the rows: the
        // cursor goes back to the row it was moving to, found by its key, in the same column,
        // so that the next keys go there.
        QModelIndex target = currentIndex();
        if (!target.isValid() && model_->rowCount() > 0) {
            int row = model_->rowOf(aimedAt);
            if (row < 0) {
                row = std::min(current.row(), model_->rowCount() - 1);
            }
            target = model_->index(row, current.column());
            syncing_ = true;
            selectionModel()->setCurrentIndex(
                target, QItemSelectionModel::ClearAndSelect |
                            (rowSelect_ || multi_ ? QItemSelectionModel::Rows
                                                  : QItemSelectionModel::NoUpdate));
            syncing_ = false;
        }
        if (target.isValid()) {
            model_->moveTo(target.row());
            scrollTo(target);
        }
    }
}

void DataGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
        return;  // a menu, a message box or a picker: the person is still on the row
    }
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && (now == this || isAncestorOf(now))) {
        return;  // the in-place editor
    }
    if (model_->isInserting() && !model_->isModified()) {
        model_->cancel();
    }
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (fit_) {
        applyWidths();
    }
}

void DataGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyRowHeight();
        header_->setFont(font());
        footer_->setFont(font());
        updateGeometries();
    }
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (popup_ == nullptr) {
        QTableView::contextMenuEvent(event);
        return;
    }
    if (event->reason() == QContextMenuEvent::Mouse) {
        // Mouse events reach the grid through its viewport, in the viewport's coordinates.
        const QModelIndex i = indexAt(event->pos());
        if (i.isValid()) {
            setCurrentIndex(i);
        }
    }
    if (event->reason() != QContextMenuEvent::Mouse && currentIndex().isValid()) {
        popup_->popup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
    } else {
        popup_->popup(event->globalPos());
    }
    event->accept();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (startsRows_ && model_->rowCount() == 0 && model_->dataset() != nullptr) {
        if (appendRow()) {
            startEditing();
        }
        event->accept();
        return;
    }
    // A double click on an ellipsis button is two clicks of the button that already ran its
    // command, not the grid's double click (which runs the edit command).
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && hasButton(i.column()) &&
        delegate_->buttonRect(visualRect(i)).contains(event->position().toPoint())) {
        delegate_->swallowNextRelease();
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::setRowsResizable(bool on) {
    rowsResizable_ = on;
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
    // A narrow handle without numbers: it is there to be dragged.
    rows->setFixedWidth(on ? kRowHandleWidth : QWIDGETSIZE_MAX);
    rows->setVisible(on);
    applyRowHeight();
    updateGeometries();
}

GridFindDialog* DataGrid::findDialog() const {
    return find_.data();
}

GridFindDialog* DataGrid::openFindDialog() {
    if (find_ == nullptr) {
        find_ = new GridFindDialog(this);
    }
    find_->show();
    find_->raise();
    find_->activateWindow();
    find_->edText->setFocus();
    find_->edText->selectAll();
    return find_;
}

bool DataGrid::isTabEnd(bool next) const {
    const QModelIndex i = currentIndex();
    if (!i.isValid() || model_->rowCount() == 0) {
        return true;
    }
    const QHeaderView* header = horizontalHeader();
    int visual = header->visualIndex(i.column());
    int step = next ? 1 : -1;
    for (visual += step; visual >= 0 && visual < header->count(); visual += step) {
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            return false;  // another cell on this row
        }
    }
    return next ? i.row() >= model_->rowCount() - 1 : i.row() <= 0;
}

void DataGrid::leaveGrid(bool next) {
    // The window's own focus chain from the grid on, not the grid's cells.
    QWidget::focusNextPrevChild(next);
}

bool DataGrid::focusNextPrevChild(bool next) {
    // Tab moves from cell to cell, and on to the next control past the last cell (the
    // previous one before the first cell with Shift+Tab).
    if (tabKeyNavigation() && hasFocus() && !isTabEnd(next)) {
        return QTableView::focusNextPrevChild(next);
    }
    return QWidget::focusNextPrevChild(next);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab leaves the grid at once, wherever the cursor stands.
    if (const std::optional<bool> next = tabDirection(event);
        next && (event->modifiers() & Qt::ControlModifier)) {
        leaveGrid(*next);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        openFindDialog();
        event->accept();
        return;
    }
    // On a look-up cell the keys that open a combo box's list open the cell's picker, for the
    // row the cursor stands on, as Enter and the cell's button do. Taken as plain arrows they
    // would move the cursor to another row, and the choice made next would be stored there: on
    // any other cell they do nothing.
    if (opensList(event)) {
        const QModelIndex at = currentIndex();
        if (at.isValid() && hasButton(at.column())) {
            commitEditor();  // a look-up cell typed into keeps what was typed
            runButton(at.column());
        }
        event->accept();
        return;
    }
    // Shift+F10 asks for the popup menu as the Menu key does: the window system turns only the
    // Menu key into a menu request of the focused control (the grid, or its cell editor).
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || (target != this && !isAncestorOf(target))) {
            target = this;
        }
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                                  event->modifiers());
        QApplication::sendEvent(target, &request);
        event->accept();
        return;
    }
    // Esc drops the changes of the row being edited; with nothing to drop it goes on to the
    // dialog, which closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && model_->isEditing()) {
        model_->cancel();
        event->accept();
        return;
    }
    if (startsRows_ && !isReadOnly() && model_->dataset() != nullptr) {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const int rows = model_->rowCount();
        if (mods == Qt::NoModifier && event->key() == Qt::Key_Insert) {
            appendRow();
            event->accept();
            return;
        }
        if (mods == Qt::NoModifier && event->key() == Qt::Key_Down &&
            currentRowIndex() >= rows - 1) {
            commitEditor();
            // A new row nobody has typed into yet is not followed by another.
            if (!model_->isInserting() || model_->isModified()) {
                appendRow();
            }
            event->accept();
            return;
        }
        if (rows == 0 && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            !event->text().isEmpty() && event->text().at(0).isPrint() && !appendRow()) {
            event->accept();
            return;
        }
        // A row begun by typing goes on below: the grid opens its cell with the key.
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::keyboardSearch(const QString&) {
    // The item view's search by first letters would move the cursor to another row on a key
    // that a read-only cell does not take, and the next value typed would go there. The find
    // dialog (Ctrl+F) searches; a key no cell takes moves nothing.
}

int DataGrid::footerHeight() const {
    return footerRows_ > 0 ? footerRows_ * footer_->lineHeight() + 1 : 0;
}

void DataGrid::updateGeometries() {
    // The table's own layout sets the viewport margins with none at the bottom; the footer
    // needs its rows there, and the vertical range is then worked out for the shorter view.
    if (inGeometry_) {
        return;
    }
    inGeometry_ = true;
    QTableView::updateGeometries();
    const int fh = footerHeight();
    if (fh > 0) {
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    }
    const QRect vg = viewport()->geometry();
    // The row header scrolls to its last row by its own height: it must be exactly as high as
    // the rows' area, and a hidden header lays out nothing by itself.
    QHeaderView* rows = verticalHeader();
    rows->setGeometry(rows->x(), vg.top(), rows->width(), vg.height());
    if (rows->isHidden()) {
        rows->viewport()->resize(rows->viewport()->width(), vg.height());
    }
    if (fh > 0) {
        QScrollBar* bar = verticalScrollBar();
        const int viewHeight = vg.height();
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            const int count = rows->count();
            int fitting = 0;
            for (int h = 0, r = count - 1; r >= 0; --r) {
                const int logical = rows->logicalIndex(r);
                if (rows->isSectionHidden(logical)) {
                    continue;
                }
                h += rows->sectionSize(logical);
                if (h > viewHeight) {
                    break;
                }
                ++fitting;
            }
            fitting = std::max(fitting, 1);
            bar->setRange(0, std::max(0, count - fitting));
            bar->setPageStep(fitting);
        } else {
            bar->setPageStep(viewHeight);
            bar->setRange(0, std::max(0, rows->length() - viewHeight));
        }
        footer_->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
        footer_->show();
        footer_->raise();
        footer_->update();
    } else {
        footer_->hide();
    }
    inGeometry_ = false;
}

void DataGrid::applyColumns() {
    const QList<ColumnSpec>& cols = model_->columns();
    sizing_ = true;
    for (int c = 0; c < cols.size(); ++c) {
        QTableView::setColumnHidden(c, cols[c].hidden);
    }
    sizing_ = false;
    applyWidths();
}

void DataGrid::applyWidths() {
    const int n = std::min(static_cast<int>(widths_.size()), header_->count());
    sizing_ = true;
    if (fit_) {
        // In proportion to the widths, filling the grid's width exactly.
        int available = viewport()->width();
        if (available <= 0) {
            available = width();
        }
        long long total = 0;
        int lastVisible = -1;
        for (int c = 0; c < n; ++c) {
            if (!QTableView::isColumnHidden(c)) {
                total += std::max(1, widths_[c]);
                lastVisible = c;
            }
        }
        int used = 0;
        for (int c = 0; c < n && total > 0; ++c) {
            if (QTableView::isColumnHidden(c)) {
                continue;
            }
            int w = static_cast<int>(std::max(1, widths_[c]) * static_cast<long long>(available) /
                                     total);
            if (c == lastVisible) {
                w = std::max(1, available - used);
            }
            header_->resizeSection(c, w);
            used += w;
        }
    } else {
        for (int c = 0; c < n; ++c) {
            header_->resizeSection(c, std::max(1, widths_[c]));
        }
    }
    sizing_ = false;
    footer_->update();
}

void DataGrid::applyRowHeight() {
    const int h =
        rowPixels_ > 0 ? rowPixels_ : rowLines_ * fontMetrics().lineSpacing() + kCellPadding + 1;
    verticalHeader()->setDefaultSectionSize(h);
    if (minimumRows_ > 0) {
        updateGeometry();
    }
}

void DataGrid::followCursor(int row) {
    if (leaving_ || row < 0 || row >= model_->rowCount()) {
        return;
    }
    const QModelIndex now = currentIndex();
    if (now.isValid() && now.row() == row) {
        return;
    }
    int column = now.isValid() ? now.column() : std::max(0, resetColumn_);
    // A new row starts in the first column the person fills, not on its number; a row read
    // anew (the controls resumed after a look-up closed, a refresh) keeps the column the cursor
    // stood in, also while it is still being entered.
    const bool reread = !now.isValid() && resetColumn_ >= 0;
    if (model_->isInserting() && row == model_->currentRow() && !reread) {
        if (const int first = firstFilledColumn(); first >= 0) {
            column = first;
        }
    }
    while (column < columnCount() && QTableView::isColumnHidden(column)) {
        ++column;
    }
    if (column >= columnCount()) {
        column = 0;
    }
    syncing_ = true;
    selectionModel()->setCurrentIndex(
        model_->index(row, column),
        QItemSelectionModel::ClearAndSelect |
            (rowSelect_ || multi_ ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    syncing_ = false;
    scrollTo(currentIndex());
}

void DataGrid::invalidateFooter() {
    sums_.clear();
    if (footer_ != nullptr) {
        footer_->update();
    }
}

void DataGrid::showFailure(const QString& message) {
    const Committing refused = committing_;
    committing_ = {};
    showError(window(), message);
    if (!refused.index.isValid()) {
        return;
    }
    // The box took the focus and the editor is closed once the commit returns; without help
    // the focus would fall to the window's first control, and the corrected value typed next
    // would go there. Once the editor is gone, the refused cell gets it back, on the refused
    // text, as a Qt item view keeps an editor open on a value it does not accept.
    QMetaObject::invokeMethod(
        this,
        [this, refused] {
            if (!refused.index.isValid() || !isVisible() || !isEnabled()) {
                return;
            }
            if (state() == QAbstractItemView::EditingState && currentIndex() == refused.index) {
                return;
            }
            window()->activateWindow();
            setFocus(Qt::OtherFocusReason);
            const QModelIndex at = refused.index;
            if (currentIndex() != at) {
                setCurrentIndex(at);
            }
            if (currentIndex() != at || !edit(at, QAbstractItemView::AllEditTriggers, nullptr)) {
                return;
            }
            if (auto* line = qobject_cast<QLineEdit*>(delegate_->openEditor())) {
                line->setText(refused.text);
                line->selectAll();
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(delegate_->openEditor())) {
                memo->setPlainText(refused.text);
                memo->selectAll();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace ui
