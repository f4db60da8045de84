/*
 * Scales Qt forms and table views by a window-scale factor, and places top-level windows on a
 * screen. Every scaled number goes through scaledPixels, so all callers round the same way.
 * scaleForm collects the form and its non-window descendants and scales each one's geometry, size
 * limits and font. It reaches nested layouts through scaleLayout. scaleGrids scales column widths,
 * and lets DataGrid scale itself. fitOnScreen works out frame margins, a minimum size and the
 * screen chosen by screenOf, then hands them to the pure geometry of fitIntoArea; limitToScreen
 * only shrinks.
 */
#include "platform/ui/scaling.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <vector>

#include "platform/ui/data_grid.h"

namespace ui {

// The allowance lifts products that land just below an integer: 100 × 1.15 is 114.99999999999999
// in double, becomes 115.0000001 and truncates to 115. A negative product is pushed away from zero
// the same way, because trunc rounds toward zero.
int scaledPixels(int pixels, double factor) {
    const double product = pixels * factor;
    return static_cast<int>(std::trunc(product + (product >= 0 ? 1e-7 : -1e-7)));
}

namespace {

QSize scaledSize(const QSize& size, double factor) {
    // QWIDGETSIZE_MAX means "no limit" and is kept as it is, so an unbounded dimension stays
    // unbounded instead of becoming a scaled finite value.
    auto one = [factor](int v) { return v >= QWIDGETSIZE_MAX ? v : scaledPixels(v, factor); };
    return QSize(one(size.width()), one(size.height()));
}

QFont scaledFont(QFont font, double factor) {
    // A point size scales fractionally. A pixel size is rounded and kept at least 1, so a small
    // factor never gives 0. A font with neither size positive is returned unchanged.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, scaledPixels(font.pixelSize(), factor)));
    }
    return font;
}

void scaleLayout(QLayout* layout, double factor) {
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(scaledPixels(m.left(), factor), scaledPixels(m.top(), factor),
                               scaledPixels(m.right(), factor), scaledPixels(m.bottom(), factor));
    // A grid keeps horizontal and vertical spacing apart, so each is scaled on its own. A spacing
    // of 0 or less, including the style-default -1, is left alone, so that it is not frozen to a
    // number.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        if (grid->horizontalSpacing() > 0) {
            grid->setHorizontalSpacing(scaledPixels(grid->horizontalSpacing(), factor));
        }
        if (grid->verticalSpacing() > 0) {
            grid->setVerticalSpacing(scaledPixels(grid->verticalSpacing(), factor));
        }
    } else if (layout->spacing() > 0) {
        layout->setSpacing(scaledPixels(layout->spacing(), factor));
    }
    // Only nested layouts are followed here. Widgets inside the items are scaled by scaleForm's
    // own loop, which also reaches each child widget's layout.
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout()) {
            scaleLayout(inner, factor);
        }
    }
}

}  // namespace

void scaleForm(QWidget* form, double factor) {
    if (form == nullptr || factor == 1.0 || factor <= 0) {
        return;
    }
    // Every control of the form, not the windows it happens to own (menus, other dialogs).
    std::vector<QWidget*> widgets{form};
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (!child->isWindow()) {
            widgets.push_back(child);
        }
    }
    // Fonts are read before any is changed: a child that inherits its font must not be scaled
    // twice, so each control gets its own scaled copy of the font it showed.
    std::vector<QFont> fonts;
    fonts.reserve(widgets.size());
    for (QWidget* w : widgets) {
        fonts.push_back(w->font());
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        const QSize minimum = w->minimumSize();
        const QSize maximum = w->maximumSize();
        if (maximum != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
            w->setMaximumSize(scaledSize(maximum, factor));
        }
        if (!minimum.isNull()) {
            w->setMinimumSize(scaledSize(minimum, factor));
        }
        const QRect g = w->geometry();
        // The form keeps its position and is only resized. Children are moved and sized in their
        // parent's coordinates: factor 1.5 takes (10,20) 100×30 to (15,30) 150×45.
        if (w == form) {
            w->resize(scaledPixels(g.width(), factor), scaledPixels(g.height(), factor));
        } else {
            w->setGeometry(scaledPixels(g.x(), factor), scaledPixels(g.y(), factor),
                           scaledPixels(g.width(), factor), scaledPixels(g.height(), factor));
        }
        w->setFont(scaledFont(fonts[i], factor));
        if (QLayout* layout = w->layout()) {
            scaleLayout(layout, factor);
        }
    }
}

QRect fitIntoArea(const QRect& frame, const QRect& area, const QMargins& frameMargins,
                  const QSize& minimumClient, bool centre) {
    // With no valid area, for example an empty screen geometry, the wanted frame is returned
    // untouched.
    if (!area.isValid()) {
        return frame;
    }
    const int extraW = frameMargins.left() + frameMargins.right();
    const int extraH = frameMargins.top() + frameMargins.bottom();
    // The size is clamped to the area, but never below the minimum client size plus the frame.
    // Example: frame width 1200, area width 1000, minimum client 1100, margins 4+4 gives max(1000,
    // 1108) = 1108.
    const int w = std::max(std::min(frame.width(), area.width()), minimumClient.width() + extraW);
    const int h =
        std::max(std::min(frame.height(), area.height()), minimumClient.height() + extraH);
    QRect r(frame.topLeft(), QSize(w, h));
    if (centre) {
        r.moveCenter(area.center());
    }
    // Into the area from the right and the bottom first, so that a window larger than the area
    // ends with its top left corner (caption, close button) on the screen.
    if (r.right() > area.right()) {
        r.moveRight(area.right());
    }
    if (r.bottom() > area.bottom()) {
        r.moveBottom(area.bottom());
    }
    if (r.left() < area.left()) {
        r.moveLeft(area.left());
    }
    if (r.top() < area.top()) {
        r.moveTop(area.top());
    }
    return r;
}

namespace {

// The owner's top-level window is asked first, so a dialog opens on its owner's screen. The result
// can still be null when no screen exists; callers then do nothing.
QScreen* screenOf(QWidget* window) {
    QScreen* screen = nullptr;
    if (QWidget* owner = window->parentWidget(); owner != nullptr) {
        screen = owner->window()->screen();
    }
    if (screen == nullptr) {
        screen = window->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen;
}

}  // namespace

void limitToScreen(QWidget* window) {
    QScreen* screen = window != nullptr ? screenOf(window) : nullptr;
    if (screen == nullptr) {
        return;
    }
    QMargins margins;
    if (window->windowHandle() != nullptr) {
        margins = window->windowHandle()->frameMargins();
    }
    if (margins.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const int border = 4;
        margins =
            QMargins(border, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + border,
                     border, border);
    }
    // boundedTo only shrinks, and expandedTo then restores the minimum size even if that exceeds
    // the room. Example: 2000×900 against room 1912×1002 becomes 1912×900.
    const QSize room = screen->availableGeometry().size().shrunkBy(margins);
    const QSize now = window->size();
    const QSize fitted = now.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != now) {
        window->resize(fitted);
    }
}

void fitOnScreen(QWidget* window, bool centre) {
    if (window == nullptr) {
        return;
    }
    QScreen* screen = screenOf(window);
    if (screen == nullptr) {
        return;
    }
    // The native window is made now, so that the frame it will have is known where the
    // window system tells it before the window is shown.
    window->winId();
    QMargins margins;
    if (QWindow* handle = window->windowHandle()) {
        margins = handle->frameMargins();
    }
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms draw no frames, so no caption is guessed there.
    const bool windowManager =
        platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    // A visible window whose margins are still null is taken as having no frame, and nothing is
    // guessed for it.
    if (margins.isNull() && windowManager && !window->isVisible() &&
        !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Not framed yet by the window manager: leave room for a caption, so that the window
        // is not placed with its caption above the screen.
        const int border = 4;
        const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        margins = QMargins(border, caption + border, border, border);
    }
    const QRect outer = window->frameGeometry();
    // The frame rectangle starts at the frame's top left, with the client size grown by the
    // margins. After fitting, the margins are taken off again for resize, and move places the
    // frame's corner.
    const QRect wanted(outer.topLeft(), window->size().grownBy(margins));
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect placed = fitIntoArea(wanted, screen->availableGeometry(), margins, minimum, centre);
    window->resize(placed.size().shrunkBy(margins));
    window->move(placed.topLeft());
}

void scaleGrids(QWidget* root, double factor) {
    if (root == nullptr || factor == 1.0 || factor <= 0) {
        return;
    }
    QList<QTableView*> views = root->findChildren<QTableView*>();
    // findChildren does not return root itself, so a root that is a table view is added in front.
    if (auto* self = qobject_cast<QTableView*>(root)) {
        views.prepend(self);
    }
    for (QTableView* view : views) {
        // DataGrid scales itself through scaleBy, and the generic loop is skipped so its columns
        // are not scaled twice.
        if (auto* grid = qobject_cast<DataGrid*>(view)) {
            grid->scaleBy(factor);
            continue;
        }
        QHeaderView* header = view->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            view->setColumnWidth(c, scaledPixels(view->columnWidth(c), factor));
        }
    }
}

}  // namespace ui
