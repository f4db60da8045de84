#include "platform/report/engine.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/report/text_layout.h"
#include "platform/report/value_text.h"

namespace report {

namespace {

constexpr double kEps = 0.001;  // mm
// A number too wide for one line of its cell is printed smaller, down to this share of its
// size, rather than broken between its digits.
constexpr double kSmallestNumber = 0.8;
// Joins the fields of a group key: a character no printed value holds, so that "1" + "23"
// and "12" + "3" stay two keys.
const QChar kKeySeparator(0x1F);

struct Segment {
    enum Kind : quint8 { Literal, Field, Variable, Sum };
    Kind kind = Literal;
    QString text;  // the literal text, or the variable's name
    int dataset = -1;
    int field = -1;
    int aggregate = -1;
};

struct CompiledText {
    std::vector<Segment> segments;
    bool singleValue = false;  // one reference and no literal text
};

struct CompiledCell {
    const TextCell* cell = nullptr;
    CompiledText text;
    quint16 font = 0;
};

struct CompiledBand {
    const Band* band = nullptr;
    BandKind kind = BandKind::Data;
    std::vector<CompiledCell> cells;
};

struct CompiledGroup {
    const Group* group = nullptr;
    std::vector<int> keyFields;
    CompiledText condition;
    CompiledBand header;
    CompiledBand footer;
    std::vector<int> aggregates;  // reset when the group opens
};

struct CompiledFilter {
    int field = -1;
    CompiledText equals;
};

struct CompiledData {
    const DataBand* source = nullptr;
    int dataset = -1;
    std::vector<CompiledFilter> filter;
    CompiledBand header;
    CompiledBand band;
    CompiledBand footer;
    std::vector<CompiledGroup> groups;
    std::vector<CompiledData> details;
    std::vector<int> aggregates;  // of the footer: reset when the data band begins
};

struct CompiledPage {
    const Page* page = nullptr;
    CompiledBand title;
    CompiledBand pageHeader;
    CompiledBand pageFooter;
    CompiledBand summary;
    std::vector<CompiledData> data;
    std::vector<int> aggregates;  // everything else: reset when the page begins
};

struct BoundSet {
    QString name;
    Dataset* dataset = nullptr;
    int row = -1;        // the current row, -1 for none
    bool blank = false;  // printing the blank row of an empty dataset
};

struct Aggregate {
    int dataset = -1;
    int field = -1;
    double sum = 0;
};

// A band laid out for one print: texts evaluated, height known. A band that continues on the
// next sheet is laid again for its rest, as a band of its own.
struct Laid {
    double height = 0;
    bool visible = true;
    bool heightSet = false;
    std::vector<QString> texts;
    std::vector<bool> numeric;
    std::vector<QDate> days;  // the stored day a cell shows and nothing else, else none
    // The cells' places before their texts stretch them, and the band's height: the template's,
    // or those of the rest of a band broken over sheets (an empty rectangle: the cell has no
    // part there).
    std::vector<QRectF> design;
    double designHeight = 0;
    std::vector<bool> stretches;  // the cells that grow to their texts
    // The size in points a number is printed at to stand on one line of its cell; 0: the
    // cell's own font.
    std::vector<double> fontSizes;
    // The cells' places in the band when a stretched text moved or grew them, then (settled)
    // where they print.
    std::vector<QRectF> rects;
};

struct MergeCell {
    long item = -1;
    QString text;
};

class Preparer;

class Context : public BandContext {
  public:
    Context(Preparer& p, const CompiledBand& band, const CompiledData* owner, Laid& laid)
        : p_(p), band_(band), owner_(owner), laid_(laid) {}

    const Band& band() const override { return *band_.band; }
    BandKind kind() const override { return band_.kind; }
    QString datasetName() const override;
    int row() const override;
    bool hasField(const QString& field) const override;
    QVariant value(const QString& field) const override;
    QVariant value(const QString& dataset, const QString& field) const override;
    QVariant variable(const QString& name) const override;
    void setVariable(const QString& name, const QVariant& value) override;
    void setText(const QString& cellName, const QString& text) override;
    void setHeight(double mm) override {
        laid_.height = std::max(0.0, mm);
        laid_.heightSet = true;
    }
    void setVisible(bool visible) override { laid_.visible = visible; }

  private:
    const BoundSet* ownSet() const;

    Preparer& p_;
    const CompiledBand& band_;
    const CompiledData* owner_;
    Laid& laid_;
};

class Preparer {
  public:
    Preparer(const Report& report, const DataSources& data, const Progress& progress)
        : report_(report), data_(data), progress_(progress) {
        out_.name = report.name;
        variables_ = report.variables;
    }

    PreparedReport run();

  private:
    friend class Context;

    // Compiling: references resolved once, before anything prints.
    int bindDataset(const QString& name);
    int resolveField(int set, const QString& field);
    CompiledText compileText(const QString& text, std::vector<int>& scope);
    void compileBand(const Band* band, BandKind kind, CompiledBand& out, std::vector<int>& scope);
    void compileData(const DataBand& d, CompiledData& out, std::vector<int>& pageScope);

    // Reading.
    QVariant read(int set, int field) const;
    void goTo(int set, int row);
    QString evaluate(const CompiledText& text, const QString& format, bool* numeric,
                     QDate* day = nullptr) const;
    void feed(int set);
    void reset(const std::vector<int>& aggregates);
    const TextCell* findCell(const CompiledBand& band, const QString& name) const;

    // Placing.
    void evaluateTexts(const CompiledBand& band, Laid& laid) const;
    void fitNumbers(const CompiledBand& band, Laid& laid);
    FontSpec fontOf(const CompiledBand& band, const Laid& laid, size_t cell) const;
    bool layout(const CompiledBand& band, const CompiledData* owner, Laid& laid);
    void stretch(const CompiledBand& band, Laid& laid);
    void settle(Laid& laid) const;
    bool split(const CompiledBand& band, const Laid& laid, double room, Laid& first, Laid& rest);
    void place(const CompiledBand& band, const Laid& laid, double y, bool mergeable = true);
    void flow(const CompiledBand& band, Laid& laid);
    double freshRoom() const;
    void printBand(const CompiledBand& band, const CompiledData* owner);
    void printData(const CompiledData& d);
    const std::vector<int>& filteredRows(const CompiledData& d);
    enum class Printing : quint8;
    void newSheet(std::optional<Printing> begin = std::nullopt);
    void finishSheet();

    const Report& report_;
    const DataSources& data_;
    const Progress& progress_;
    // The rows of the outermost data bands: all there are, and those printed so far.
    int rowsTotal_ = 0;
    int rowsDone_ = 0;
    PreparedReport out_;
    QVariantMap variables_;
    std::vector<BoundSet> sets_;
    std::vector<Aggregate> aggregates_;
    std::vector<std::vector<int>> aggregatesBySet_;
    QHash<const TextCell*, QString> overrides_;
    QMultiHash<QString, const TextCell*> cellsByName_;
    detail::TextMeasure measure_;

    const CompiledPage* page_ = nullptr;
    bool sheetOpen_ = false;
    // Whether the sheet holds anything but its page header and repeated heads: a band that
    // does not fit goes on to a new sheet only then, so that every sheet takes something.
    bool sheetHasBody_ = false;
    // What is being printed, and so what a new sheet begins with: the page header and the
    // repeated heads for the body, the page header alone for the rest of a head that ran over
    // its sheet, nothing for the rest of a page header. What a sheet begins with never asks
    // for a new sheet again, so every print ends.
    enum class Printing : quint8 { Body, Heads, PageHeader };
    Printing printing_ = Printing::Body;
    // The height each band had when last printed whole, for the room below the heads that a
    // new sheet would leave.
    std::unordered_map<const CompiledBand*, double> lastHeight_;
    double y_ = 0;
    double bottom_ = 0;
    std::vector<const CompiledData*> active_;  // data bands being printed, outermost first
    // The rows of a filtered band's dataset by the texts of its filter fields, built the first
    // time the band prints: a detail band prints once per master row, and reading its whole
    // dataset each time made a print cost masters times details.
    struct FilterIndex {
        int count = 0;  // the dataset's rows when it was built
        QHash<QStringList, std::vector<int>> rows;
    };
    std::unordered_map<const CompiledData*, FilterIndex> filterIndex_;

    const CompiledBand* lastBand_ = nullptr;  // the band placed last, for merging
    int lastSheet_ = -1;
    double lastBottom_ = 0;
    std::vector<MergeCell> merge_;
};

// --- Context ---

const BoundSet* Context::ownSet() const {
    if (!owner_ || owner_->dataset < 0) {
        return nullptr;
    }
    return &p_.sets_[static_cast<size_t>(owner_->dataset)];
}

QString Context::datasetName() const {
    const BoundSet* s = ownSet();
    return s ? s->name : QString();
}

int Context::row() const {
    const BoundSet* s = ownSet();
    return s && !s->blank ? s->row : -1;
}

bool Context::hasField(const QString& field) const {
    const BoundSet* s = ownSet();
    return s && s->dataset->fieldIndex(field) >= 0;
}

QVariant Context::value(const QString& field) const {
    const BoundSet* s = ownSet();
    if (!s) {
        throw base::Error(QStringLiteral("Поле не найдено: %1").arg(field));
    }
    return value(s->name, field);
}

QVariant Context::value(const QString& dataset, const QString& field) const {
    const int set = p_.bindDataset(dataset);
    return p_.read(set, p_.resolveField(set, field));
}

QVariant Context::variable(const QString& name) const {
    if (!p_.variables_.contains(name)) {
        throw base::Error(QStringLiteral("Переменная не найдена: %1").arg(name));
    }
    return p_.variables_.value(name);
}

void Context::setVariable(const QString& name, const QVariant& value) {
    p_.variables_.insert(name, value);
}

void Context::setText(const QString& cellName, const QString& text) {
    const TextCell* cell = p_.findCell(band_, cellName);
    if (!cell) {
        throw base::Error(QStringLiteral("Объект отчета не найден: %1").arg(cellName));
    }
    p_.overrides_.insert(cell, text);
    // A cell of the band being laid out shows the new text in this very print.
    for (size_t i = 0; i < band_.cells.size(); ++i) {
        if (band_.cells[i].cell == cell && i < laid_.texts.size()) {
            laid_.texts[i] = text;
            laid_.numeric[i] = false;
            laid_.days[i] = QDate();
        }
    }
}

// --- Compiling ---

int Preparer::bindDataset(const QString& name) {
    for (size_t i = 0; i < sets_.size(); ++i) {
        if (sets_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    Dataset* ds = data_.find(name);
    if (!ds) {
        throw base::Error(QStringLiteral("Набор данных не найден: %1").arg(name));
    }
    // One dataset under two report names has one cursor: both names read the same bound set.
    for (size_t i = 0; i < sets_.size(); ++i) {
        if (sets_[i].dataset == ds) {
            return static_cast<int>(i);
        }
    }
    BoundSet set;
    set.name = name;
    set.dataset = ds;
    if (ds->rowCount() > 0) {
        ds->goToRow(0);
        set.row = 0;
    }
    sets_.push_back(set);
    aggregatesBySet_.emplace_back();
    return static_cast<int>(sets_.size() - 1);
}

int Preparer::resolveField(int set, const QString& field) {
    const BoundSet& s = sets_[static_cast<size_t>(set)];
    const int index = s.dataset->fieldIndex(field);
    if (index < 0) {
        throw base::Error(QStringLiteral("Поле не найдено: %1.%2").arg(s.name, field));
    }
    return index;
}

CompiledText Preparer::compileText(const QString& text, std::vector<int>& scope) {
    static const QRegularExpression sumRe(QStringLiteral("^SUM\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    CompiledText out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            Segment s;
            s.text = literal;
            out.segments.push_back(std::move(s));
            literal.clear();
        }
    };
    auto fieldRef = [&](const QString& ref, Segment& s) {
        const qsizetype dot = ref.indexOf(QLatin1Char('.'));
        const QString set = ref.left(dot).trimmed();
        QString field = ref.mid(dot + 1).trimmed();
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) &&
            field.endsWith(QLatin1Char('"'))) {
            field = field.mid(1, field.size() - 2);
        }
        if (set.isEmpty() || field.isEmpty()) {
            throw base::Error(QStringLiteral("Ошибка в выражении: %1").arg(text));
        }
        s.dataset = bindDataset(set);
        s.field = resolveField(s.dataset, field);
    };

    int references = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) {
            throw base::Error(QStringLiteral("Ошибка в выражении: %1").arg(text));
        }
        const QString ref = text.mid(i + 1, end - i - 1).trimmed();
        i = end;
        flush();
        ++references;
        Segment s;
        if (const auto m = sumRe.match(ref); m.hasMatch()) {
            s.kind = Segment::Sum;
            const QString inner = m.captured(1).trimmed();
            if (!inner.contains(QLatin1Char('.'))) {
                throw base::Error(QStringLiteral("Ошибка в выражении: %1").arg(text));
            }
            fieldRef(inner, s);
            s.aggregate = static_cast<int>(aggregates_.size());
            aggregates_.push_back({s.dataset, s.field, 0});
            aggregatesBySet_[static_cast<size_t>(s.dataset)].push_back(s.aggregate);
            scope.push_back(s.aggregate);
        } else if (ref.contains(QLatin1Char('.'))) {
            s.kind = Segment::Field;
            fieldRef(ref, s);
        } else {
            if (!variables_.contains(ref)) {
                throw base::Error(QStringLiteral("Переменная не найдена: %1").arg(ref));
            }
            s.kind = Segment::Variable;
            s.text = ref;
        }
        out.segments.push_back(std::move(s));
    }
    flush();
    out.singleValue = references == 1 && out.segments.size() == 1;
    return out;
}

void Preparer::compileBand(const Band* band, BandKind kind, CompiledBand& out,
                           std::vector<int>& scope) {
    out.band = band;
    out.kind = kind;
    if (!band) {
        return;
    }
    for (const TextCell& cell : band->cells) {
        CompiledCell c;
        c.cell = &cell;
        c.text = compileText(cell.text, scope);
        c.font = out_.fontIndex(cell.font);
        out.cells.push_back(std::move(c));
        if (!cell.name.isEmpty()) {
            cellsByName_.insert(cell.name, &cell);
        }
    }
}

void Preparer::compileData(const DataBand& d, CompiledData& out, std::vector<int>& pageScope) {
    out.source = &d;
    if (!d.dataset.isEmpty()) {
        out.dataset = bindDataset(d.dataset);
    } else if (!d.filter.empty() || !d.groups.empty()) {
        throw base::Error(QStringLiteral("Набор данных не задан: %1").arg(d.band.name));
    }
    for (const FilterTerm& term : d.filter) {
        CompiledFilter f;
        f.field = resolveField(out.dataset, term.field);
        f.equals = compileText(term.equals, pageScope);
        out.filter.push_back(std::move(f));
    }
    compileBand(d.header ? &*d.header : nullptr, BandKind::DataHeader, out.header, pageScope);
    for (const Group& g : d.groups) {
        CompiledGroup cg;
        cg.group = &g;
        for (const QString& field : g.fields) {
            cg.keyFields.push_back(resolveField(out.dataset, field));
        }
        if (g.fields.isEmpty()) {
            cg.condition = compileText(g.condition, pageScope);
        }
        compileBand(g.header ? &*g.header : nullptr, BandKind::GroupHeader, cg.header, pageScope);
        compileBand(g.footer ? &*g.footer : nullptr, BandKind::GroupFooter, cg.footer,
                    cg.aggregates);
        out.groups.push_back(std::move(cg));
    }
    compileBand(&d.band, BandKind::Data, out.band, pageScope);
    for (const DataBand& detail : d.details) {
        out.details.emplace_back();
        compileData(detail, out.details.back(), pageScope);
    }
    compileBand(d.footer ? &*d.footer : nullptr, BandKind::DataFooter, out.footer, out.aggregates);
}

// --- Reading ---

QVariant Preparer::read(int set, int field) const {
    const BoundSet& s = sets_[static_cast<size_t>(set)];
    if (s.blank || s.row < 0) {
        return {};
    }
    return s.dataset->value(field);
}

void Preparer::goTo(int set, int row) {
    BoundSet& s = sets_[static_cast<size_t>(set)];
    if (s.row != row) {
        s.dataset->goToRow(row);
        s.row = row;
    }
}

QString Preparer::evaluate(const CompiledText& text, const QString& format, bool* numeric,
                           QDate* day) const {
    QString out;
    bool isNumber = false;
    QDate shownDay;
    for (const Segment& s : text.segments) {
        switch (s.kind) {
            case Segment::Literal:
                out += s.text;
                break;
            case Segment::Field: {
                const QVariant v = read(s.dataset, s.field);
                isNumber = isNumericValue(v, format);
                shownDay = dayValue(v);
                out += valueText(v, format);
                break;
            }
            case Segment::Variable: {
                const QVariant v = variables_.value(s.text);
                isNumber = isNumericValue(v, format);
                shownDay = dayValue(v);
                out += valueText(v, format);
                break;
            }
            case Segment::Sum:
                isNumber = true;
                out += valueText(aggregates_[static_cast<size_t>(s.aggregate)].sum, format);
                break;
        }
    }
    if (numeric) {
        *numeric = text.singleValue && isNumber;
    }
    if (day) {
        *day = text.singleValue ? shownDay : QDate();
    }
    return out;
}

void Preparer::feed(int set) {
    for (const int index : aggregatesBySet_[static_cast<size_t>(set)]) {
        Aggregate& a = aggregates_[static_cast<size_t>(index)];
        const QVariant v = read(a.dataset, a.field);
        if (v.isNull()) {
            continue;
        }
        if (v.typeId() == QMetaType::QString) {
            if (const auto n = base::textToNumber(v.toString())) {
                a.sum += *n;
            }
        } else {
            bool ok = false;
            const double n = v.toDouble(&ok);
            if (ok) {
                a.sum += n;
            }
        }
    }
}

void Preparer::reset(const std::vector<int>& aggregates) {
    for (const int index : aggregates) {
        aggregates_[static_cast<size_t>(index)].sum = 0;
    }
}

const TextCell* Preparer::findCell(const CompiledBand& band, const QString& name) const {
    for (const CompiledCell& c : band.cells) {
        if (c.cell->name == name) {
            return c.cell;
        }
    }
    return cellsByName_.value(name, nullptr);
}

// --- Placing ---

// The heads and totals around the rows of a table grow with their texts as its rows do,
// whatever their cells say: a total is known only when it is printed, and one cut to the
// height its band was designed with shows a number that is not the sum.
bool growsWithTexts(BandKind kind) {
    return kind == BandKind::DataHeader || kind == BandKind::DataFooter ||
           kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
}

void Preparer::evaluateTexts(const CompiledBand& cb, Laid& laid) const {
    const Band& band = *cb.band;
    laid.height = band.height;
    laid.designHeight = band.height;
    laid.visible = band.visible;
    laid.texts.resize(cb.cells.size());
    laid.numeric.resize(cb.cells.size());
    laid.days.resize(cb.cells.size());
    laid.design.resize(cb.cells.size());
    laid.stretches.resize(cb.cells.size());
    for (size_t i = 0; i < cb.cells.size(); ++i) {
        const CompiledCell& c = cb.cells[i];
        laid.design[i] = c.cell->rect;
        laid.stretches[i] = c.cell->stretch || growsWithTexts(cb.kind);
        if (const auto it = overrides_.constFind(c.cell); it != overrides_.constEnd()) {
            laid.texts[i] = *it;
            laid.numeric[i] = false;
            laid.days[i] = QDate();
        } else {
            bool numeric = false;
            laid.texts[i] = evaluate(c.text, c.cell->format, &numeric, &laid.days[i]);
            laid.numeric[i] = numeric;
        }
    }
}

void Preparer::fitNumbers(const CompiledBand& cb, Laid& laid) {
    laid.fontSizes.assign(cb.cells.size(), 0.0);
    for (size_t i = 0; i < cb.cells.size(); ++i) {
        if (!laid.numeric[i] || laid.texts[i].isEmpty() || laid.design[i].isEmpty()) {
            continue;
        }
        const FontSpec& font = cb.cells[i].cell->font;
        const std::optional<double> size = measure_.oneLineSize(
            font, laid.texts[i], laid.design[i].width(), font.size * kSmallestNumber);
        if (size && *size < font.size) {
            laid.fontSizes[i] = *size;
        }
    }
}

FontSpec Preparer::fontOf(const CompiledBand& cb, const Laid& laid, size_t cell) const {
    FontSpec font = cb.cells[cell].cell->font;
    if (cell < laid.fontSizes.size() && laid.fontSizes[cell] > 0) {
        font.size = laid.fontSizes[cell];
    }
    return font;
}

bool Preparer::layout(const CompiledBand& cb, const CompiledData* owner, Laid& laid) {
    const Band& band = *cb.band;
    evaluateTexts(cb, laid);
    Context context(*this, cb, owner, laid);
    if (report_.beforeBandPrint) {
        report_.beforeBandPrint(context);
    }
    if (band.beforePrint) {
        band.beforePrint(context);
    }
    if (!laid.visible) {
        return false;
    }
    fitNumbers(cb, laid);
    if (!laid.heightSet) {
        stretch(cb, laid);
    }
    settle(laid);
    return true;
}

void Preparer::stretch(const CompiledBand& cb, Laid& laid) {
    const size_t n = cb.cells.size();
    const std::vector<QRectF>& design = laid.design;
    // How much each stretched cell needs beyond its own height.
    std::vector<double> growth(n, 0.0);
    bool grows = false;
    for (size_t i = 0; i < n; ++i) {
        const TextCell& cell = *cb.cells[i].cell;
        if (!laid.stretches[i] || design[i].isEmpty()) {
            continue;
        }
        const double needed = measure_.cellHeight(fontOf(cb, laid, i), laid.texts[i],
                                                  design[i].width(), cell.wordWrap);
        if (needed > design[i].height() + kEps) {
            growth[i] = needed - design[i].height();
            grows = true;
        }
    }
    if (!grows) {
        return;
    }
    // A cell grown by its text pushes down every cell that stands below its bottom edge, and
    // the cells that end where it ends grow with it, so that a row of a table stays even
    // wherever it stands in the band. Edges are taken top to bottom: every cell ending at an
    // edge begins above it, so its move is known before the cells below ask for it.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return design[a].top() < design[b].top(); });
    struct Edge {
        double at;     // the bottom edge as designed
        double moved;  // how far it moved down
    };
    std::vector<Edge> edges;
    const auto edgeAt = [&](double y) -> Edge& {
        for (Edge& e : edges) {
            if (std::fabs(e.at - y) < 0.01) {
                return e;
            }
        }
        edges.push_back({y, 0.0});
        return edges.back();
    };
    std::vector<double> shift(n, 0.0);
    for (const size_t i : order) {
        const QRectF& r = design[i];
        if (r.isEmpty()) {
            continue;
        }
        for (const Edge& e : edges) {
            if (e.at <= r.top() + 0.01) {
                shift[i] = std::max(shift[i], e.moved);
            }
        }
        Edge& own = edgeAt(r.bottom());
        own.moved = std::max(own.moved, shift[i] + growth[i]);
    }
    laid.rects.resize(n);
    double bottom = 0;
    for (size_t i = 0; i < n; ++i) {
        const QRectF& r = design[i];
        QRectF& out = laid.rects[i];
        if (r.isEmpty()) {
            out = r;
            continue;
        }
        out = r.translated(0, shift[i]);
        out.setBottom(r.bottom() + edgeAt(r.bottom()).moved);
        bottom = std::max(bottom, out.bottom());
    }
    // The band's bottom stands below its cells and moves down with them.
    double moved = 0;
    for (const Edge& e : edges) {
        if (e.at <= laid.designHeight + 0.01) {
            moved = std::max(moved, e.moved);
        }
    }
    laid.height = std::max({laid.height, laid.designHeight + moved, bottom});
}

void Preparer::settle(Laid& laid) const {
    if (laid.rects.empty()) {
        laid.rects = laid.design;
    }
    const bool grown = laid.height > laid.designHeight + kEps;
    for (size_t i = 0; i < laid.rects.size(); ++i) {
        QRectF& rect = laid.rects[i];
        if (laid.design[i].isEmpty()) {
            continue;
        }
        if (laid.heightSet) {
            // A band given its height shows its cells cut to it.
            rect.setBottom(std::min(rect.bottom(), laid.height));
        } else if (grown && std::fabs(laid.design[i].bottom() - laid.designHeight) < 0.01) {
            rect.setBottom(laid.height);
        }
    }
}

bool Preparer::split(const CompiledBand& cb, const Laid& laid, double room, Laid& first,
                     Laid& rest) {
    const size_t n = cb.cells.size();
    const auto crosses = [&](const QRectF& r, double cut) {
        return r.height() > kEps && r.width() > kEps && r.top() < cut - kEps &&
               r.bottom() > cut + kEps;
    };
    // The band breaks where the room ends, or higher up, at the top of a cell whose text
    // cannot show even its first line above the break: that cell goes on whole.
    double cut = room;
    for (bool lowered = true; lowered && cut > kEps;) {
        lowered = false;
        for (size_t i = 0; i < n; ++i) {
            const QRectF& r = laid.rects[i];
            if (!crosses(r, cut) || laid.texts[i].isEmpty()) {
                continue;
            }
            const TextCell& cell = *cb.cells[i].cell;
            if (measure_
                    .breakAt(fontOf(cb, laid, i), laid.texts[i], r.width(), cut - r.top(),
                             cell.wordWrap)
                    .kind == detail::TextBreak::None) {
                cut = r.top();
                lowered = true;
            }
        }
    }
    if (cut <= kEps) {
        return false;
    }
    first = laid;
    first.height = cut;
    rest = laid;
    rest.heightSet = false;
    rest.rects.clear();
    rest.designHeight = std::max(0.0, laid.height - cut);
    rest.height = rest.designHeight;
    for (size_t i = 0; i < n; ++i) {
        const QRectF& r = laid.rects[i];
        rest.stretches[i] = false;
        if (r.height() <= kEps || r.width() <= kEps || r.bottom() <= cut + kEps) {
            // All of it above the break (or nothing of it anywhere).
            rest.design[i] = QRectF();
            rest.texts[i].clear();
            rest.days[i] = QDate();
            continue;
        }
        if (r.top() >= cut - kEps) {
            // All of it below: it goes on as laid, the texts above it having made their room.
            first.rects[i] = QRectF();
            rest.design[i] = r.translated(0, -cut);
            continue;
        }
        // Across the break: the lines that fit stand above it, the rest of the text goes on
        // in the same column (an empty cell of the same frames where it all fits above).
        const TextCell& cell = *cb.cells[i].cell;
        first.rects[i] = QRectF(r.left(), r.top(), r.width(), cut - r.top());
        rest.design[i] = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
        const detail::TextBreak broken =
            laid.texts[i].isEmpty() ? detail::TextBreak{}
                                    : measure_.breakAt(fontOf(cb, laid, i), laid.texts[i],
                                                       r.width(), cut - r.top(), cell.wordWrap);
        first.texts[i] = broken.first;
        rest.texts[i] = broken.rest;
        // A day shows whole or not at all: it stays with the part that shows it.
        if (broken.kind != detail::TextBreak::Whole) {
            first.days[i] = QDate();
        }
        if (broken.kind != detail::TextBreak::None) {
            rest.days[i] = QDate();
        }
        if (broken.kind == detail::TextBreak::Split) {
            first.numeric[i] = false;
            rest.numeric[i] = false;
        }
        rest.stretches[i] = !broken.rest.isEmpty();
    }
    stretch(cb, rest);
    settle(rest);
    return true;
}

void Preparer::place(const CompiledBand& cb, const Laid& laid, double y, bool mergeable) {
    PreparedPage& sheet = out_.lastPage();
    const int sheetIndex = out_.pageCount() - 1;
    const bool contiguous = mergeable && lastBand_ == &cb && lastSheet_ == sheetIndex &&
                            std::fabs(lastBottom_ - y) < kEps;
    if (!contiguous) {
        merge_.assign(cb.cells.size(), MergeCell{});
    }
    const double x0 = page_->page->margins.left();
    if (laid.height > kEps || !laid.heightSet) {
        for (size_t i = 0; i < cb.cells.size(); ++i) {
            const CompiledCell& c = cb.cells[i];
            const TextCell& cell = *c.cell;
            const QRectF rect = laid.rects[i].translated(x0, y);
            if (rect.height() <= kEps || rect.width() <= kEps) {
                continue;
            }
            const QString& text = laid.texts[i];
            if (cell.merge && contiguous && merge_[i].item >= 0 && merge_[i].text == text) {
                sheet.items[static_cast<size_t>(merge_[i].item)].rect.setBottom(rect.bottom());
                continue;
            }
            PreparedText item;
            item.rect = rect;
            item.text = text;
            item.format = laid.numeric[i] ? cell.format : QString();
            item.font = i < laid.fontSizes.size() && laid.fontSizes[i] > 0
                            ? out_.fontIndex(fontOf(cb, laid, i))
                            : c.font;
            item.align = cell.align;
            item.valign = cell.valign;
            item.frames = cell.frames;
            item.wordWrap = cell.wordWrap;
            item.numeric = laid.numeric[i];
            item.day = laid.days[i];
            item.frameWidth = static_cast<float>(cell.frameWidth);
            sheet.items.push_back(std::move(item));
            if (cell.merge && mergeable) {
                merge_[i] = {static_cast<long>(sheet.items.size() - 1), text};
            }
        }
    }
    lastBand_ = mergeable ? &cb : nullptr;
    lastSheet_ = sheetIndex;
    lastBottom_ = y + laid.height;
}

double Preparer::freshRoom() const {
    const auto heightOf = [&](const CompiledBand& band) {
        const auto it = lastHeight_.find(&band);
        return it == lastHeight_.end() ? 0.0 : it->second;
    };
    double top = page_->page->margins.top() + heightOf(page_->pageHeader);
    for (const CompiledData* d : active_) {
        if (d->source->repeatHeader && d->header.band) {
            top += heightOf(d->header);
        }
    }
    return bottom_ - top;
}

void Preparer::flow(const CompiledBand& cb, Laid& laid) {
    lastHeight_[&cb] = laid.height;
    // A band that a new sheet takes whole below its heads goes there whole; one taller than
    // that begins where it stands and goes on over as many sheets as its texts need, broken
    // between lines.
    if (y_ + laid.height > bottom_ + kEps && sheetHasBody_ && printing_ == Printing::Body &&
        laid.height <= freshRoom() + kEps) {
        newSheet();
    }
    bool broken = false;
    Printing begin = printing_;
    while (y_ + laid.height > bottom_ + kEps) {
        Laid first;
        Laid rest;
        if (!split(cb, laid, bottom_ - y_, first, rest)) {
            if (sheetHasBody_) {
                newSheet(begin);
                continue;
            }
            // Not one line of it fits below what the sheet begins with: it goes on to a sheet
            // that begins with less, and where even a bare sheet takes no line of it, it is
            // printed as it is, once.
            if (begin != Printing::PageHeader && y_ > page_->page->margins.top() + kEps) {
                begin = begin == Printing::Body ? Printing::Heads : Printing::PageHeader;
                newSheet(begin);
                continue;
            }
            break;
        }
        place(cb, first, y_, false);
        newSheet(begin);
        laid = std::move(rest);
        broken = true;
    }
    place(cb, laid, y_, !broken);
    y_ += laid.height;
    sheetHasBody_ = true;
}

void Preparer::printBand(const CompiledBand& cb, const CompiledData* owner) {
    if (!cb.band) {
        return;
    }
    Laid laid;
    if (layout(cb, owner, laid)) {
        flow(cb, laid);
    } else {
        lastBand_ = nullptr;
    }
    if (cb.band->afterPrint) {
        Context context(*this, cb, owner, laid);
        cb.band->afterPrint(context);
    }
}

void Preparer::newSheet(std::optional<Printing> begin) {
    if (sheetOpen_) {
        finishSheet();
    }
    const Page& page = *page_->page;
    out_.addPage(page.sheetSize(), page.landscape, page.margins);
    sheetOpen_ = true;
    sheetHasBody_ = false;
    lastBand_ = nullptr;
    y_ = page.margins.top();
    // The page footer stands on the bottom margin as high as its texts make it: the sheet's
    // body ends above the footer as the sheet's data would lay it out now.
    double footer = 0;
    if (page_->pageFooter.band) {
        Laid probe;
        evaluateTexts(page_->pageFooter, probe);
        fitNumbers(page_->pageFooter, probe);
        stretch(page_->pageFooter, probe);
        footer = probe.height;
    }
    bottom_ = page.sheetSize().height() - page.margins.bottom() - footer;
    // What runs over this sheet goes on to sheets that begin with less than this one: the
    // page header's own rest on sheets without heads, a head's rest below the page header.
    const Printing printing = printing_;
    const Printing heads = begin.value_or(printing);
    if (page_->pageHeader.band && heads != Printing::PageHeader) {
        printing_ = Printing::PageHeader;
        printBand(page_->pageHeader, nullptr);
        sheetHasBody_ = false;
    }
    if (heads == Printing::Body) {
        printing_ = Printing::Heads;
        for (const CompiledData* d : active_) {
            if (d->source->repeatHeader && d->header.band) {
                printBand(d->header, d);
            }
        }
    }
    printing_ = printing;
    sheetHasBody_ = false;
}

void Preparer::finishSheet() {
    sheetOpen_ = false;
    if (!page_->pageFooter.band) {
        return;
    }
    Laid laid;
    if (layout(page_->pageFooter, nullptr, laid)) {
        const Page& page = *page_->page;
        const double y = page.sheetSize().height() - page.margins.bottom() - laid.height;
        place(page_->pageFooter, laid, y);
    }
    if (page_->pageFooter.band->afterPrint) {
        Context context(*this, page_->pageFooter, nullptr, laid);
        page_->pageFooter.band->afterPrint(context);
    }
}

void Preparer::printData(const CompiledData& d) {
    const bool outermost = active_.empty();
    reset(d.aggregates);
    std::vector<int> rows;
    if (d.dataset < 0) {
        rows.push_back(-1);
    } else {
        rows = filteredRows(d);
    }

    if (rows.empty()) {
        if (!d.source->blankRowWhenEmpty) {
            return;
        }
        BoundSet& set = sets_[static_cast<size_t>(d.dataset)];
        set.blank = true;
        printBand(d.header, &d);
        active_.push_back(&d);
        printBand(d.band, &d);
        printBand(d.footer, &d);
        active_.pop_back();
        set.blank = false;
        return;
    }

    printBand(d.header, &d);
    active_.push_back(&d);
    const size_t groupCount = d.groups.size();
    std::vector<QString> previous(groupCount);
    auto keyOf = [&](const CompiledGroup& g) {
        if (g.keyFields.empty()) {
            return evaluate(g.condition, QString(), nullptr);
        }
        QString key;
        for (const int field : g.keyFields) {
            key += valueText(read(d.dataset, field));
            key += kKeySeparator;
        }
        return key;
    };
    auto closeGroups = [&](size_t from) {
        for (size_t g = groupCount; g-- > from;) {
            printBand(d.groups[g].footer, &d);
        }
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        if (d.dataset >= 0) {
            goTo(d.dataset, row);
        }
        std::vector<QString> keys(groupCount);
        for (size_t g = 0; g < groupCount; ++g) {
            keys[g] = keyOf(d.groups[g]);
        }
        size_t opened = 0;
        if (i > 0) {
            opened = groupCount;
            for (size_t g = 0; g < groupCount; ++g) {
                if (keys[g] != previous[g]) {
                    opened = g;
                    break;
                }
            }
            if (opened < groupCount) {
                goTo(d.dataset, rows[i - 1]);
                closeGroups(opened);
                goTo(d.dataset, row);
            }
            if (d.source->newPagePerRow) {
                newSheet();
            }
        }
        for (size_t g = opened; g < groupCount; ++g) {
            reset(d.groups[g].aggregates);
            printBand(d.groups[g].header, &d);
        }
        if (d.dataset >= 0) {
            feed(d.dataset);
        }
        printBand(d.band, &d);
        for (const CompiledData& detail : d.details) {
            printData(detail);
        }
        previous = std::move(keys);
        // Asked at every row, details' too: a master row of many details is no long silence.
        if (outermost) {
            ++rowsDone_;
        }
        detail::proceed(progress_, std::min(rowsDone_, rowsTotal_), rowsTotal_);
    }
    if (groupCount > 0) {
        goTo(d.dataset, rows.back());
        closeGroups(0);
    }
    // The footer still belongs to the band: moved to a new sheet, it gets the heads a row
    // would get there.
    printBand(d.footer, &d);
    active_.pop_back();
}

const std::vector<int>& Preparer::filteredRows(const CompiledData& d) {
    static const std::vector<int> kNone;
    const int count = sets_[static_cast<size_t>(d.dataset)].dataset->rowCount();
    auto built = filterIndex_.find(&d);
    if (built != filterIndex_.end() && built->second.count != count) {
        filterIndex_.erase(built);
        built = filterIndex_.end();
    }
    if (built == filterIndex_.end()) {
        QHash<QStringList, std::vector<int>> index;
        for (int r = 0; r < count; ++r) {
            goTo(d.dataset, r);
            QStringList key;
            for (const CompiledFilter& f : d.filter) {
                key << valueText(read(d.dataset, f.field));
            }
            index[key].push_back(r);
        }
        built = filterIndex_.emplace(&d, FilterIndex{count, std::move(index)}).first;
    }
    QStringList wanted;
    for (const CompiledFilter& f : d.filter) {
        wanted << evaluate(f.equals, QString(), nullptr);
    }
    const auto found = built->second.rows.constFind(wanted);
    if (found == built->second.rows.cend()) {
        // Where no row matches, the dataset stands on its last row, as after reading it through.
        if (count > 0) {
            goTo(d.dataset, count - 1);
        }
        return kNone;
    }
    return *found;
}

PreparedReport Preparer::run() {
    std::vector<CompiledPage> pages(report_.pages.size());
    for (size_t p = 0; p < report_.pages.size(); ++p) {
        const Page& page = report_.pages[p];
        CompiledPage& cp = pages[p];
        cp.page = &page;
        compileBand(page.pageHeader ? &*page.pageHeader : nullptr, BandKind::PageHeader,
                    cp.pageHeader, cp.aggregates);
        compileBand(page.title ? &*page.title : nullptr, BandKind::Title, cp.title, cp.aggregates);
        for (const DataBand& d : page.data) {
            cp.data.emplace_back();
            compileData(d, cp.data.back(), cp.aggregates);
        }
        compileBand(page.summary ? &*page.summary : nullptr, BandKind::Summary, cp.summary,
                    cp.aggregates);
        compileBand(page.pageFooter ? &*page.pageFooter : nullptr, BandKind::PageFooter,
                    cp.pageFooter, cp.aggregates);
    }
    for (const CompiledPage& cp : pages) {
        for (const CompiledData& d : cp.data) {
            rowsTotal_ +=
                d.dataset < 0 ? 1 : sets_[static_cast<size_t>(d.dataset)].dataset->rowCount();
        }
    }
    detail::proceed(progress_, 0, rowsTotal_);
    for (const CompiledPage& cp : pages) {
        page_ = &cp;
        reset(cp.aggregates);
        newSheet();
        printBand(cp.title, nullptr);
        for (const CompiledData& d : cp.data) {
            printData(d);
        }
        printBand(cp.summary, nullptr);
        finishSheet();
    }
    detail::proceed(progress_, rowsTotal_, rowsTotal_);
    return std::move(out_);
}

}  // namespace

void prepare(const Report& report, const DataSources& data, PreparedReport& prepared,
             PrepareMode mode, const Progress& progress) {
    Preparer preparer(report, data, progress);
    PreparedReport pages = preparer.run();
    if (mode == PrepareMode::Clear) {
        prepared.clear();
        prepared.name = pages.name;
    } else if (prepared.name.isEmpty()) {
        prepared.name = pages.name;
    }
    prepared.append(std::move(pages));
}

}  // namespace report
