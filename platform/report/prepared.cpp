/*
 * Holds the sheets of a prepared report and one table of fonts that all their text items share;
 * each item names its font by a 16-bit index into that table. fontIndex reuses an equal font or
 * appends a new one. append moves another report's pages in, translating their font indexes
 * through fontIndex. texts reads the items back in reading order.
 */
#include "platform/report/prepared.h"

#include <algorithm>

#include "platform/base/error.h"

namespace report {

void PreparedReport::clear() {
    pages_.clear();
    fonts_.clear();
}

PreparedPage& PreparedReport::addPage(const QSizeF& size, bool landscape,
                                      const QMarginsF& margins) {
    PreparedPage page;
    page.size = size;
    page.landscape = landscape;
    page.margins = margins;
    pages_.push_back(std::move(page));
    return pages_.back();
}

// A linear search keeps each font in the table once. The cap below keeps every index within
// quint16; past it an error is thrown instead of an index that wraps.
quint16 PreparedReport::fontIndex(const FontSpec& font) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i] == font) {
            return static_cast<quint16>(i);
        }
    }
    if (fonts_.size() >= 0xFFFF) {
        throw base::Error(QStringLiteral("Слишком много шрифтов в отчете"));
    }
    fonts_.push_back(font);
    return static_cast<quint16>(fonts_.size() - 1);
}

void PreparedReport::append(PreparedReport&& other) {
    // The whole map is built before any page moves, because fontIndex may grow fonts_ as other's
    // fonts are added. map.at throws for an item whose font index lies outside other's table.
    std::vector<quint16> map;
    map.reserve(other.fonts_.size());
    for (const FontSpec& f : other.fonts_) {
        map.push_back(fontIndex(f));
    }
    for (PreparedPage& page : other.pages_) {
        for (PreparedText& item : page.items) {
            item.font = map.at(item.font);
        }
        pages_.push_back(std::move(page));
    }
    // Leaves other with no pages and no fonts.
    other.clear();
}

QStringList PreparedReport::texts(int page) const {
    QStringList out;
    // A negative page means every page. Any other index out of range makes pages_.at throw.
    const int first = page < 0 ? 0 : page;
    const int last = page < 0 ? pageCount() - 1 : page;
    for (int p = first; p <= last; ++p) {
        std::vector<const PreparedText*> items;
        for (const PreparedText& item : pages_.at(static_cast<size_t>(p)).items) {
            items.push_back(&item);
        }
        // Top first, then left. Items at (top 10, left 50), (10, 5) and (3, 80) come out as (3,
        // 80), (10, 5), (10, 50). Items at the same spot keep the order they were added.
        std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
            if (a->rect.top() != b->rect.top()) {
                return a->rect.top() < b->rect.top();
            }
            return a->rect.left() < b->rect.left();
        });
        for (const PreparedText* item : items) {
            out << item->text;
        }
    }
    return out;
}

}  // namespace report
