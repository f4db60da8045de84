/*
 * Checks a shown window the way a person would look at it, and reports each problem as a "<key>:
 * <detail>" string. Checker walks the widget tree from the window down. For each shown control it
 * measures the text against the room the control's style gives it, checks that the control stays
 * inside every holder up to the first scrolled viewport, and looks for overlaps among the controls
 * of one parent. The focus checks press real Tab keys and, after each press, test the focused
 * control against the view of each enclosing QScrollArea, then its window, then the screen.
 * ProductFont swaps the application font for as long as a check runs.
 */
#include "platform/ui/testing/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "platform/ui/application.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/focus_view.h"

namespace ui::testing {

namespace {

// A control's name in a fault: its objectName, or for an unnamed one its class and text under
// its parent's name.
QString nameOf(const QWidget* w) {
    if (!w->objectName().isEmpty()) {
        return w->objectName();
    }
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        text = box->title();
    }
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!text.isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    }
    // Qt's inner widgets (qt_ names, such as a scroll area's viewport) are skipped, so the path
    // shows only our panels. Because the recursion stops at the first named ancestor, an unnamed
    // "OK" button in a dialog named "dlg" becomes "dlg/QPushButton \"OK\"".
    const QWidget* p = w->parentWidget();
    while (p != nullptr && p->objectName().startsWith(QLatin1String("qt_"))) {
        p = p->parentWidget();
    }
    return p != nullptr ? nameOf(p) + u'/' + name : name;
}

// The text as drawn when '&' marks a mnemonic: the marks go, "&&" is one '&'.
QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '&' drops out and the character after it is kept whatever it is. So "Save && &Close"
        // becomes "Save & Close", while a lone '&' at the end stays.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

QString sizeText(const QSize& need, const QSize& have) {
    return QStringLiteral("needs %1x%2, has %3x%4")
        .arg(need.width())
        .arg(need.height())
        .arg(have.width())
        .arg(have.height());
}

// Qt's own composite widgets: checked as one control, their parts not looked into.
bool isWhole(const QWidget* w) {
    // A QScrollArea holds our own content widget and so is walked into. Every other
    // QAbstractScrollArea (item views, text edits) is taken as one control.
    if (qobject_cast<const QAbstractScrollArea*>(w) != nullptr) {
        return qobject_cast<const QScrollArea*>(w) == nullptr;
    }
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(w) != nullptr ||
           qobject_cast<const QTabBar*>(w) != nullptr ||
           qobject_cast<const QMenuBar*>(w) != nullptr ||
           qobject_cast<const QProgressBar*>(w) != nullptr ||
           qobject_cast<const QAbstractButton*>(w) != nullptr;
}

bool isInner(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// Where the scrolled content of a scroll area is shown: what lies beyond it is scrolled to,
// not cut off.
bool isScrolledViewport(const QWidget* w) {
    // The viewport is the area's own child, so a check that reaches it from below stops at the
    // edge of what scrolls.
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area != nullptr && area->viewport() == w;
}

// Each Checker is built for one window. faults_ grows as walk descends, and run hands back
// everything walk and the check methods found.
class Checker {
  public:
    explicit Checker(const QWidget* window) : window_(window) {}

    QStringList run() {
        walk(window_);
        return faults_;
    }

  private:
    void fault(const QString& key, const QString& detail) {
        // The ": " separator is what unexpectedLayoutFaults splits on to recover the key, so a key
        // is the part before the first ": ".
        faults_ << key + QStringLiteral(": ") + detail;
    }

    bool shown(const QWidget* w) const {
        // Child windows such as popups are left out, and so are zero-sized widgets. isVisibleTo
        // judges visibility against window_, so a control hidden on an inactive page is skipped.
        return !w->isWindow() && w->isVisibleTo(window_) && w->width() > 0 && w->height() > 0;
    }

    void walk(const QWidget* parent) {
        QList<const QWidget*> controls;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<const QWidget*>(o);
            // Size grips sit in a corner on top of other controls by design, so they are kept out
            // of both the overlap and the cut checks.
            if (w == nullptr || !shown(w) || qobject_cast<const QSizeGrip*>(w) != nullptr) {
                continue;
            }
            // Inner widgets are neither measured nor compared for overlap. Only their children are
            // walked, and only when they are not "container" parts or composite widgets.
            if (isInner(w)) {
                // Scroll bars of a scroll area and a tab widget's tab bar are Qt's; the area's
                // viewport and the tab widget's page stack hold our controls.
                if (!w->objectName().contains(QLatin1String("container")) && !isWhole(w)) {
                    walk(w);
                }
                continue;
            }
            controls << w;
            checkText(w);
            checkInside(w);
            if (!isWhole(w)) {
                walk(w);
            }
        }
        // Overlap is checked pairwise within one parent only, with geometry in that parent's
        // coordinates. For example, siblings at 0,0 100x20 and 0,15 100x20 give "100x5 at 0,15 of
        // <parent>".
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QRect a = controls[i]->geometry();
                const QRect b = controls[j]->geometry();
                if (a.intersects(b)) {
                    const QRect both = a.intersected(b);
                    fault(nameOf(controls[i]) + QStringLiteral(" overlaps ") + nameOf(controls[j]),
                          QStringLiteral("%1x%2 at %3,%4 of %5")
                              .arg(both.width())
                              .arg(both.height())
                              .arg(both.x())
                              .arg(both.y())
                              .arg(nameOf(parent)));
                }
            }
        }
    }

    QRect inWindow(const QWidget* w) const {
        // The window's own geometry is in screen coordinates, so its local rect is used. Every
        // other widget is mapped into the window.
        return w == window_ ? window_->rect() : QRect(w->mapTo(window_, QPoint(0, 0)), w->size());
    }

    void checkInside(const QWidget* w) {
        const QRect own = inWindow(w);
        // Ancestors are checked nearest first. Only the first one that fails to contain the
        // control is reported, so a control cut by a panel is not reported again for the window.
        for (const QWidget* a = w->parentWidget(); a != nullptr; a = a->parentWidget()) {
            if (isScrolledViewport(a)) {
                return;
            }
            const QRect holder = inWindow(a);
            if (!holder.contains(own)) {
                // For example, a control 120 wide at x 0 in a holder 100 wide gives "100x20 of
                // 120x20 shown".
                const QRect seen = holder.intersected(own);
                fault(nameOf(w) + QStringLiteral(" cut by ") + nameOf(a),
                      QStringLiteral("%1x%2 of %3x%4 shown")
                          .arg(seen.width())
                          .arg(seen.height())
                          .arg(own.width())
                          .arg(own.height()));
                return;
            }
            if (a == window_) {
                return;
            }
        }
    }

    void checkText(const QWidget* w) {
        // The specific button classes come before any general test, because each needs its own
        // contents rect. Only these seven kinds have their text checked.
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            checkLabel(label);
        } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
            checkButton(button, QStyle::SE_PushButtonContents,
                        button->menu() != nullptr
                            ? button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator)
                            : 0);
        } else if (auto* box = qobject_cast<const QCheckBox*>(w)) {
            checkButton(box, QStyle::SE_CheckBoxContents, 0);
        } else if (auto* radio = qobject_cast<const QRadioButton*>(w)) {
            checkButton(radio, QStyle::SE_RadioButtonContents, 0);
        } else if (auto* tool = qobject_cast<const QToolButton*>(w)) {
            checkToolButton(tool);
        } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            checkGroupBox(group);
        } else if (auto* grid = qobject_cast<const DataGrid*>(w)) {
            checkGridTitles(grid);
        }
    }

    void checkLabel(const QLabel* label) {
        const QString text = label->text();
        // A label that shows a pixmap draws no text, so its text cannot be cut.
        if (text.isEmpty() || !label->pixmap().isNull()) {
            return;
        }
        const QFontMetrics fm(label->font());
        const int m = label->margin();
        QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        int indent = label->indent();
        // This follows QLabel's own rule: a framed label with a negative indent is indented by
        // half the width of an 'x'.
        if (indent < 0 && label->frameWidth() > 0) {
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
        }
        if (indent > 0) {
            room.setWidth(room.width() - indent);
        }
        QSize need;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            // Rich text is laid out by QTextDocument with no margin, so the measured size is only
            // the text's own. Wrapped text takes the room's width and reports the height it grows
            // to.
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            if (label->wordWrap()) {
                doc.setTextWidth(room.width());
                need = QSize(static_cast<int>(doc.idealWidth()),
                             static_cast<int>(doc.size().height()));
            } else {
                need = doc.size().toSize();
                need.setWidth(static_cast<int>(doc.idealWidth()));
            }
        } else {
            // QLabel treats '&' as a mnemonic only when a buddy is set, so only then is it
            // stripped before measuring.
            const QString shown = label->buddy() != nullptr ? withoutMnemonic(text) : text;
            const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
            // A 2^20 box stands in for unlimited room, so the bounding rect is the full text size.
            // A wrapped label gets the room's width and only its height can overflow.
            need = fm.boundingRect(QRect(0, 0, label->wordWrap() ? room.width() : 1 << 20, 1 << 20),
                                   flags, shown)
                       .size();
        }
        if (need.width() > room.width() || need.height() > room.height()) {
            fault(nameOf(label) + QStringLiteral(" text cut"), sizeText(need, room.size()));
        }
    }

    void checkButton(const QAbstractButton* button, QStyle::SubElement contents, int extra) {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty()) {
            return;
        }
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        // The style's contents rect is where the text and icon are drawn, after the frame and, for
        // check boxes and radio buttons, the indicator.
        const QRect room = button->style()->subElementRect(contents, &opt, button);
        const QFontMetrics fm(button->font());
        // The need is measured without the '&' marks but with the icon and a 4-pixel gap. For
        // example, text 60 wide with a 16-pixel icon needs 80.
        int width = fm.horizontalAdvance(text) + extra;
        if (!button->icon().isNull()) {
            width += button->iconSize().width() + 4;
        }
        const QSize need(width, fm.height());
        if (need.width() > room.width() || need.height() > room.height()) {
            fault(nameOf(button) + QStringLiteral(" text cut"), sizeText(need, room.size()));
        }
    }

    void checkToolButton(const QToolButton* button) {
        const QString text = withoutMnemonic(button->text());
        // An icon-only button shows no text, so there is nothing to cut.
        if (text.isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return;
        }
        const QFontMetrics fm(button->font());
        int width = fm.horizontalAdvance(text);
        // Only text beside the icon adds the icon's width. Text under the icon needs only its own
        // width.
        if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull()) {
            width += button->iconSize().width() + 4;
        }
        const QSize need(width, fm.height());
        // The room is taken as the button's rect inset by 2 pixels on each side; the style is not
        // asked.
        const QRect room = button->rect().adjusted(2, 2, -2, -2);
        if (need.width() > room.width() || need.height() > room.height()) {
            fault(nameOf(button) + QStringLiteral(" text cut"), sizeText(need, room.size()));
        }
    }

    void checkGroupBox(const QGroupBox* box) {
        if (box->title().isEmpty()) {
            return;
        }
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable()) {
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        }
        opt.textAlignment = box->alignment();
        // The style places the title label. Any part of it outside the box's rect is cut, and the
        // need is reported as the label's far corner plus one.
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        if (!box->rect().contains(label)) {
            fault(nameOf(box) + QStringLiteral(" text cut"),
                  sizeText(QSize(label.right() + 1, label.bottom() + 1), box->size()));
        }
    }

    // A title is cut when the header draws it shortened: wrapped into the lines its cell holds,
    // it does not keep every word.
    void checkGridTitles(const DataGrid* grid) {
        auto* header = qobject_cast<const GridHeader*>(grid->horizontalHeader());
        if (header == nullptr || header->isHidden() || header->model() == nullptr) {
            return;
        }
        const QFontMetrics fm(header->font());
        auto words = [](const QString& text) {
            // Runs of whitespace collapse to single spaces, so the comparison looks only at the
            // words and not at how they were wrapped.
            return text.simplified().split(u' ', Qt::SkipEmptyParts).join(u' ');
        };
        auto fits = [&](const QRect& cell, const QString& text) {
            // The lines available are the inner height divided by the line spacing, and at least
            // 1. For example, a 60-pixel cell, inset to 58, with 15-pixel spacing takes 3 lines.
            // If wrapTitle drops or shortens a word, the word lists differ and the title counts as
            // cut.
            const QRect inner = cell.adjusted(2, 1, -2, -1);
            const int lines = std::max(1, inner.height() / fm.lineSpacing());
            return words(wrapTitle(text, fm, inner.width(), lines).join(u' ')) == words(text);
        };
        std::set<std::pair<int, QString>> groupsSeen;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) {
                continue;
            }
            // A column beyond grid->columns() is named by its index in the key.
            const QString field = logical < grid->columns().size()
                                      ? grid->columns().at(logical).field
                                      : QString::number(logical);
            const QString title =
                header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            const QRect own = header->titleRect(logical);
            if (!fits(own, title)) {
                fault(nameOf(grid) + u'.' + field + QStringLiteral(" title cut"),
                      QStringLiteral("\"%1\" in %2x%3, %4 %5pt")
                          .arg(title)
                          .arg(own.width())
                          .arg(own.height())
                          .arg(header->font().family())
                          .arg(header->font().pointSize()));
            }
            const QRect group = header->groupRect(logical);
            const QString groupTitle =
                header->model()
                    ->headerData(logical, Qt::Horizontal, DatasetModel::GroupTitleRole)
                    .toString();
            // A group title spans several columns, so it is checked once per left edge and title.
            // A column without a group gives an invalid rect.
            if (!group.isValid() || !groupsSeen.insert({group.left(), groupTitle}).second) {
                continue;
            }
            if (!fits(group, groupTitle)) {
                fault(nameOf(grid) + u'.' + field + QStringLiteral(" group title cut"),
                      QStringLiteral("\"%1\" in %2x%3")
                          .arg(groupTitle)
                          .arg(group.width())
                          .arg(group.height()));
            }
        }
    }

    const QWidget* window_;
    QStringList faults_;
};

}  // namespace

ProductFont::ProductFont() : saved_(QApplication::font()) {
    // processEvents delivers the font change to existing widgets, so they are measured in the new
    // font.
    QApplication::setFont(uiFont());
    QApplication::processEvents();
}

ProductFont::~ProductFont() {
    // The saved font is put back and delivered again, so later tests see the test program's own
    // font.
    QApplication::setFont(saved_);
    QApplication::processEvents();
}

QString focusOutOfSight(const QWidget* control) {
    if (control == nullptr) {
        return QStringLiteral("no control has the focus");
    }
    const QString name = nameOf(control);
    if (!control->isVisible()) {
        return name + QStringLiteral(" is hidden");
    }
    // Every rect is compared in global coordinates, because views, windows and the screen belong
    // to different widgets.
    const auto global = [](const QWidget* w, const QRect& r) {
        return QRect(w->mapToGlobal(r.topLeft()), r.size());
    };
    // Along each axis: the whole of what can be seen of the control lies in the view where it
    // fits, else its focus place does, else that place fills the view.
    const auto seenIn = [](const QRect& view, const QRect& whole, const QRect& place) {
        const auto axis = [](int v0, int v1, int a0, int a1, int f0, int f1) {
            // If the whole control is longer than the view, only the focus place has to be in
            // sight. If that is longer still, it must cover the view. For example, with a view
            // spanning 0..100, a whole spanning 0..300 and a place spanning 120..140, the place is
            // used and lies outside, so the control is not seen.
            if (a1 - a0 > v1 - v0) {
                a0 = f0;
                a1 = f1;
            }
            return a1 - a0 > v1 - v0 ? a0 <= v0 && a1 >= v1 : a0 >= v0 && a1 <= v1;
        };
        return axis(view.left(), view.right() + 1, whole.left(), whole.right() + 1, place.left(),
                    place.right() + 1) &&
               axis(view.top(), view.bottom() + 1, whole.top(), whole.bottom() + 1, place.top(),
                    place.bottom() + 1);
    };
    QRect whole = global(control, control->rect());
    QRect place = global(control, ui::focusPlace(control));
    for (const QWidget* w = control->parentWidget(); w != nullptr && !w->isWindow();
         w = w->parentWidget()) {
        // Only scroll areas whose content widget contains the control hide it by scrolling. Other
        // ancestors are passed over.
        auto* area = qobject_cast<const QScrollArea*>(w);
        if (area == nullptr || area->widget() == nullptr ||
            !area->widget()->isAncestorOf(control)) {
            continue;
        }
        const QRect view = global(area->viewport(), area->viewport()->rect());
        if (!seenIn(view, whole, place)) {
            // The content widget's negative position is how far the area has scrolled, and the
            // control's position is given in the content's coordinates.
            const QRect at(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
            return QStringLiteral("%1 at %2,%3 out of the view of %4 (scrolled to %5,%6, %7x%8)")
                .arg(name)
                .arg(at.x())
                .arg(at.y())
                .arg(nameOf(area))
                .arg(-area->widget()->x())
                .arg(-area->widget()->y())
                .arg(area->viewport()->width())
                .arg(area->viewport()->height());
        }
        // What this area lets through is what the outer ones have to show.
        whole &= view;
        // A focus place scrolled wholly out of an inner view leaves nothing to test, so the
        // visible part of the control takes its place.
        place &= view;
        if (place.isEmpty()) {
            place = whole;
        }
    }
    const QWidget* window = control->window();
    // After all scroll views, the control must also fit its window and the screen's available
    // area; the taskbar is excluded.
    if (!seenIn(global(window, window->rect()), whole, place)) {
        return name + QStringLiteral(" outside its window");
    }
    if (const QScreen* screen = window->screen();
        screen != nullptr && !seenIn(screen->availableGeometry(), whole, place)) {
        return name + QStringLiteral(" off the screen");
    }
    return QString();
}

QStringList focusRoundFaults(bool forward, int presses) {
    QStringList faults;
    const QWidget* start = QApplication::focusWidget();
    // Presses are numbered from 1 so each fault names the press that caused it. A missing focus
    // ends the round, since there is nothing to press on.
    for (int i = 1; i <= presses; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) {
            faults << QStringLiteral("no control has the focus");
            break;
        }
        QTest::keyClick(focus, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // processEvents lets the focus move and any scroll area follow it before sight is checked.
        QApplication::processEvents();
        const QWidget* now = QApplication::focusWidget();
        const QString fault = focusOutOfSight(now);
        if (!fault.isEmpty()) {
            faults << QStringLiteral("%1 %2: %3")
                          .arg(forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"))
                          .arg(i)
                          .arg(fault);
        }
        // Coming back to the starting control means the Tab chain has been walked round once.
        if (now == start) {
            break;
        }
    }
    return faults;
}

QStringList gridRoomFaults(const QWidget* window, int rows,
                           const std::vector<std::pair<QString, int>>& fewer) {
    QStringList faults;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        // The test is by class name rather than qobject_cast, so a DataGrid from another library
        // copy still counts.
        if (!grid->inherits("ui::DataGrid") || !grid->isVisible()) {
            continue;
        }
        int need = rows;
        for (const auto& [name, few] : fewer) {
            // Every matching entry is applied in turn, so when a name appears twice the last one
            // wins.
            if (name == grid->objectName()) {
                need = few;
            }
        }
        const int row = grid->verticalHeader()->defaultSectionSize();
        const int room = grid->viewport()->height();
        // A zero default row height cannot be divided into and is skipped. For example, 20-pixel
        // rows, a need of 5 and a 90-pixel viewport give "room for 4 of 5 rows (90 of 100
        // pixels)".
        if (row > 0 && room < need * row) {
            faults << QStringLiteral("%1 rows: room for %2 of %3 rows (%4 of %5 pixels)")
                          .arg(nameOf(grid))
                          .arg(std::max(0, room) / row)
                          .arg(need)
                          .arg(room)
                          .arg(need * row);
        }
    }
    return faults;
}

QStringList layoutFaults(const QWidget* window) {
    return Checker(window).run();
}

QStringList unexpectedLayoutFaults(const QWidget* window,
                                   const std::vector<KnownLayoutFault>& known) {
    QStringList out;
    for (const QString& f : layoutFaults(window)) {
        // The key is the text before the first ": ", and it must equal a known key exactly.
        const QString key = f.section(QStringLiteral(": "), 0, 0);
        if (std::none_of(known.begin(), known.end(),
                         [&](const KnownLayoutFault& k) { return k.key == key; })) {
            out << f;
        }
    }
    return out;
}

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("FORESTRY_SCREENSHOTS");
    // With the variable unset or empty, nothing is grabbed or written.
    if (folder.isEmpty()) {
        return;
    }
    // The folder is created on demand so the grab can be saved into it.
    QDir().mkpath(folder);
    widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

}  // namespace ui::testing
