#include "platform/ui/focus_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

const char kWatchName[] = "focusInView";

// The scroll areas whose content holds the control, the innermost first.
QList<QScrollArea*> areasAround(QWidget* control) {
    QList<QScrollArea*> areas;
    for (QWidget* w = control->parentWidget(); w != nullptr && !w->isWindow();
         w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(control)) {
            areas << area;
        }
    }
    return areas;
}

QRect globalRect(const QWidget* w, const QRect& r) {
    return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

// The new start of a view [start, start + length) along one axis so that the whole [a, b)
// is seen where it fits, else the focus place [fa, fb) (else its beginning); a margin is kept
// around what is shown where there is room for it. Unchanged when that is seen already.
int scrolledStart(int start, int length, int a, int b, int fa, int fb, int margin) {
    if (b - a > length) {
        a = fa;
        b = fb;
    }
    if (a >= start && b <= start + length) {
        return start;
    }
    if (b - a >= length) {
        return a;
    }
    const int m = std::min(margin, (length - (b - a)) / 2);
    if (a - m < start) {
        return a - m;
    }
    return b + m - length;
}

void bringIntoView(QWidget* control) {
    const QList<QScrollArea*> areas = areasAround(control);
    for (int i = 0; i < areas.size(); ++i) {
        QScrollArea* area = areas[i];
        // What the inner areas let be seen of the control, as they stand now.
        QRect clip = globalRect(control, control->rect());
        for (int j = 0; j < i; ++j) {
            clip &= globalRect(areas[j]->viewport(), areas[j]->viewport()->rect());
        }
        if (clip.isEmpty()) {
            continue;
        }
        QRect place = globalRect(control, focusPlace(control)) & clip;
        if (place.isEmpty()) {
            place = clip;
        }
        QWidget* viewport = area->viewport();
        const QRect whole(viewport->mapFromGlobal(clip.topLeft()), clip.size());
        const QRect eye(viewport->mapFromGlobal(place.topLeft()), place.size());
        // A text line of room around it shows its label and frame too.
        const int margin = control->fontMetrics().height();
        const int dx = scrolledStart(0, viewport->width(), whole.left(), whole.right() + 1,
                                     eye.left(), eye.right() + 1, margin);
        const int dy = scrolledStart(0, viewport->height(), whole.top(), whole.bottom() + 1,
                                     eye.top(), eye.bottom() + 1, margin);
        if (dx != 0) {
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
        }
        if (dy != 0) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
        }
    }
}

}  // namespace

QRect focusPlace(const QWidget* control) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        const QRect cell = view->currentIndex().isValid() ? view->visualRect(view->currentIndex())
                                                          : QRect(0, 0, view->viewport()->width(),
                                                                  2 * view->fontMetrics().height());
        const QRect place =
            QRect(view->viewport()->mapTo(control, cell.topLeft()), cell.size()) & control->rect();
        return place.isEmpty() ? control->rect() : place;
    }
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (cursor.isValid() &&
        cursor != control->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect()) {
        const QRect place = cursor & control->rect();
        if (!place.isEmpty()) {
            return place;
        }
    }
    return control->rect();
}

void keepFocusInView(QWidget* window) {
    if (window == nullptr || window->findChild<QObject*>(QLatin1String(kWatchName),
                                                         Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* watch = new QObject(window);
    watch->setObjectName(QLatin1String(kWatchName));
    QObject::connect(qApp, &QApplication::focusChanged, watch, [window](QWidget*, QWidget* now) {
        if (now == nullptr || now->window() != window) {
            return;
        }
        bringIntoView(now);
        // A page that is being shown lays its controls out only after the focus went to one
        // of them, and a grid moves to its cell after taking the focus: look again then.
        QTimer::singleShot(0, now, [control = QPointer<QWidget>(now)] {
            if (control != nullptr && control->hasFocus()) {
                bringIntoView(control);
            }
        });
    });
}

}  // namespace ui
