#include "platform/ui/scaling.h"

#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QTableView>
#include <QWidget>
#include <cmath>
#include <vector>

#include "platform/ui/data_grid.h"

namespace ui {

int scaledPixels(int pixels, double factor) {
    const double product = pixels * factor;
    return static_cast<int>(std::trunc(product + (product >= 0 ? 1e-7 : -1e-7)));
}

namespace {

QSize scaledSize(const QSize& size, double factor) {
    auto one = [factor](int v) { return v >= QWIDGETSIZE_MAX ? v : scaledPixels(v, factor); };
    return QSize(one(size.width()), one(size.height()));
}

QFont scaledFont(QFont font, double factor) {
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

void scaleGrids(QWidget* root, double factor) {
    if (root == nullptr || factor == 1.0 || factor <= 0) {
        return;
    }
    QList<QTableView*> views = root->findChildren<QTableView*>();
    if (auto* self = qobject_cast<QTableView*>(root)) {
        views.prepend(self);
    }
    for (QTableView* view : views) {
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
