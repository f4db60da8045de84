#pragma once

#include <QDate>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/report/template.h"

namespace report {

// One cell of a prepared sheet, its text final. Geometry in millimetres from the sheet's
// top-left corner.
struct PreparedText {
    QRectF rect;
    QString text;
    QString format;    // the display picture the number was printed with, if any
    quint16 font = 0;  // index into PreparedReport::font()
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    quint8 frames = frame::None;
    bool wordWrap = true;
    bool numeric = false;  // the text is one number and nothing else (typed spreadsheet cells)
    QDate day;             // the stored day the text shows and nothing else, if it is one
    float frameWidth = 0.2f;
};

struct PreparedPage {
    QSizeF size;  // mm, as printed (landscape applied)
    bool landscape = false;
    QMarginsF margins;
    std::vector<PreparedText> items;
};

// The sheets a report gave when it was prepared: what the preview shows, the printer prints
// and the exports write. Several preparations may append to one prepared report.
class PreparedReport {
  public:
    QString name;  // the name proposed for exported files

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const PreparedPage& page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    const std::vector<PreparedPage>& pages() const { return pages_; }
    bool isEmpty() const { return pages_.empty(); }
    void clear();

    PreparedPage& addPage(const QSizeF& size, bool landscape, const QMarginsF& margins);
    PreparedPage& lastPage() { return pages_.back(); }
    PreparedPage& pageAt(int index) { return pages_.at(static_cast<size_t>(index)); }

    const FontSpec& font(int index) const { return fonts_.at(static_cast<size_t>(index)); }
    int fontCount() const { return static_cast<int>(fonts_.size()); }
    quint16 fontIndex(const FontSpec& font);

    // Appends the pages of another prepared report (fonts remapped).
    void append(PreparedReport&& other);

    // The texts of one page (or of every page, for index -1), top to bottom, left to right.
    QStringList texts(int page = -1) const;

  private:
    std::vector<PreparedPage> pages_;
    std::vector<FontSpec> fonts_;
};

}  // namespace report
