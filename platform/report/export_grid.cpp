/*
 * Derives a table grid from a sheet's positioned items for the office exports. EdgeSet collects
 * coordinates and, in finish, merges those closer than kTolerance into sorted edges; index then
 * snaps a coordinate to its nearest edge. buildGrid gathers each visible item's sides as column
 * and row edges, or takes shared column edges from the caller. It snaps each item to a rectangle
 * of grid slots and records it as a cell owning those slots, so exporters can write cells with
 * spans.
 */
#include "platform/report/export_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/xml/document.h"

namespace report::detail {

namespace {
// Coordinates nearer than this are one edge; both the merging in finish and the matching in covers
// use it.
constexpr double kTolerance = 0.3;  // mm
}

// Sorts the collected values and keeps each one that lies at least kTolerance past the last kept
// edge, so a cluster collapses to its smallest value. For example, 10.0, 10.2 and 10.4 give edges
// 10.0 and 10.4, because 10.4 is measured from 10.0.
void EdgeSet::finish() {
    std::sort(values_.begin(), values_.end());
    edges_.clear();
    for (const double v : values_) {
        if (edges_.empty() || v - edges_.back() >= kTolerance) {
            edges_.push_back(v);
        }
    }
    values_.clear();
}

// Returns the index of the nearest edge, with ties going to the upper one. With edges 10 and 20,
// 14 gives 0 and 15 gives 1; values past the last edge give the last, and with no edges the result
// is -1.
int EdgeSet::index(double v) const {
    const auto it = std::lower_bound(edges_.begin(), edges_.end(), v);
    if (it == edges_.end()) {
        return count() - 1;
    }
    const int i = static_cast<int>(it - edges_.begin());
    if (i > 0 && v - edges_[static_cast<size_t>(i - 1)] < *it - v) {
        return i - 1;
    }
    return i;
}

// True when each of other's edges lies within kTolerance of some edge here; an empty other is
// covered by any set.
bool EdgeSet::covers(const EdgeSet& other) const {
    return std::all_of(other.edges_.begin(), other.edges_.end(), [this](double v) {
        return !edges_.empty() && std::fabs(edges_[static_cast<size_t>(index(v))] - v) < kTolerance;
    });
}

QString officeText(const QString& text) {
    QString out = xml::validText(text);
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

// An item counts only if it shows something (text or a frame) and is both wider and taller than
// 0.01 mm.
bool visible(const PreparedText& item) {
    return (!item.text.isEmpty() || item.frames != frame::None) && item.rect.width() > 0.01 &&
           item.rect.height() > 0.01;
}

EdgeSet columnEdges(const PreparedPage& page) {
    EdgeSet edges;
    for (const PreparedText& item : page.items) {
        if (visible(item)) {
            edges.add(item.rect.left());
            edges.add(item.rect.right());
        }
    }
    edges.finish();
    return edges;
}

// Without given columns, the sheet's own column edges are used, with originX among them; the rows
// always include originY. With no visible item there are fewer than two edges, so the missing ones
// are filled with the origin, giving zero-size slots that are all unowned.
SheetGrid buildGrid(const PreparedPage& page, const EdgeSet* columns, double originX,
                    double originY) {
    EdgeSet own;
    EdgeSet rows;
    if (!columns) {
        own.add(originX);
    }
    rows.add(originY);
    for (const PreparedText& item : page.items) {
        if (!visible(item)) {
            continue;
        }
        if (!columns) {
            own.add(item.rect.left());
            own.add(item.rect.right());
        }
        rows.add(item.rect.top());
        rows.add(item.rect.bottom());
    }
    if (!columns) {
        own.finish();
        columns = &own;
    }
    rows.finish();

    SheetGrid grid;
    grid.xs = columns->edges();
    grid.ys = rows.edges();
    if (grid.xs.size() < 2 || grid.ys.size() < 2) {
        grid.xs.resize(std::max<size_t>(grid.xs.size(), 2), originX);
        grid.ys.resize(std::max<size_t>(grid.ys.size(), 2), originY);
        grid.owner.assign(static_cast<size_t>(grid.rowCount() * grid.colCount()), -1);
        return grid;
    }
    const int cols = grid.colCount();
    grid.owner.assign(static_cast<size_t>(grid.rowCount()) * static_cast<size_t>(cols), -1);
    for (const PreparedText& item : page.items) {
        if (!visible(item)) {
            continue;
        }
        const int c0 = columns->index(item.rect.left());
        const int c1 = columns->index(item.rect.right());
        const int r0 = rows.index(item.rect.top());
        const int r1 = rows.index(item.rect.bottom());
        // An item whose two sides snap to the same edge spans no slot and is left out.
        if (c1 <= c0 || r1 <= r0) {
            continue;
        }
        // Items are placed in page order, and the first to claim a slot keeps it; a later item
        // that overlaps any claimed slot is left out entirely.
        bool free = true;
        for (int r = r0; r < r1 && free; ++r) {
            for (int c = c0; c < c1 && free; ++c) {
                free = grid.at(r, c) < 0;
            }
        }
        if (!free) {
            continue;
        }
        const int index = static_cast<int>(grid.cells.size());
        grid.cells.push_back({&item, r0, c0, r1 - r0, c1 - c0});
        // owner is row-major: slot (r, c) is stored at r * cols + c.
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                grid.owner[static_cast<size_t>(r) * static_cast<size_t>(cols) +
                           static_cast<size_t>(c)] = index;
            }
        }
    }
    return grid;
}

}  // namespace report::detail
