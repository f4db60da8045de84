/*
 * A horizontal or vertical QSlider that draws selection-end marks, keeps a set thumb length and
 * can show its value in a tooltip while dragged. A private proxy style answers the slider-length
 * metric from the owning bar, so the base slider's painting, hit-testing and pixelOf all use that
 * length. paintEvent first lets QSlider paint, then adds the marks using thumbRect and pixelOf.
 * sliderMoved drives showPosition, and sliderReleased hides the tooltip.
 */
#include "platform/ui/track_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace ui {

namespace {

// The application's style with the thumb length of one track bar.
class ThumbStyle : public QProxyStyle {
  public:
    explicit ThumbStyle(const TrackBar* owner) : owner_(owner) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Only this bar, and only with a set length; 0 leaves the application style's metric.
        if (metric == PM_SliderLength && widget == owner_ && owner_->thumbLength() > 0) {
            return owner_->thumbLength();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

  private:
    const TrackBar* owner_;
};

}  // namespace

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    auto* style = new ThumbStyle(this);
    // setStyle does not take ownership, so parenting the style to the bar deletes it with the bar.
    style->setParent(this);
    setStyle(style);
    connect(this, &QSlider::sliderMoved, this, &TrackBar::showPosition);
    connect(this, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
}

void TrackBar::setSelection(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TrackBar::setThumbLength(int pixels) {
    // A negative length is clamped to 0, the style's own; the geometry is updated because the size
    // hint depends on the thumb length.
    thumbLength_ = std::max(0, pixels);
    updateGeometry();
    update();
}

QRect TrackBar::thumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

int TrackBar::pixelOf(int value) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const int thumb = style()->pixelMetric(QStyle::PM_SliderLength, &opt, this);
    if (orientation() == Qt::Horizontal) {
        // The centre of the thumb at value: the groove's start, half a thumb, then the value's
        // place along the groove less one thumb. With groove left 0, width 110, thumb 10, range
        // 0..100, value 50: 0 + 5 + 50 = 55.
        return groove.left() + thumb / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, groove.width() - thumb,
                                               opt.upsideDown);
    }
    return groove.top() + thumb / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value, groove.height() - thumb,
                                           opt.upsideDown);
}

void TrackBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // Marks are drawn only for a horizontal bar with start ≤ end.
    if (selStart_ > selEnd_ || orientation() != Qt::Horizontal) {
        return;
    }
    // A small triangle at each end of the selection, pointing at the groove from the tick side.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    const QRect thumb = thumbRect();
    // Every tick setting but TicksBelow, including none and both sides, puts the marks above.
    const bool above = tickPosition() != QSlider::TicksBelow;
    const int tip = above ? thumb.top() - 1 : thumb.bottom() + 1;
    // The tip sits one pixel outside the thumb and the base 5 pixels beyond it, giving a triangle
    // 6 wide.
    const int base = above ? tip - 5 : tip + 5;
    for (const int value : {selStart_, selEnd_}) {
        const int x = pixelOf(value);
        QPainterPath mark;
        mark.moveTo(x - 3, base);
        mark.lineTo(x + 3, base);
        mark.lineTo(x, tip);
        mark.closeSubpath();
        p.drawPath(mark);
        // Equal ends share one mark.
        if (selStart_ == selEnd_) {
            break;
        }
    }
}

void TrackBar::showPosition(int value) {
    if (!positionTip_) {
        return;
    }
    // The tooltip is placed below and right of the point it is given; the point is lifted by
    // the tip's height and that offset so that the tip stands above the thumb.
    const QRect thumb = thumbRect();
    const int tipHeight = QFontMetrics(QToolTip::font()).height() + 8;
    const QPoint at = mapToGlobal(QPoint(thumb.left(), thumb.top() - tipHeight - 20));
    QToolTip::showText(at, QString::number(value), this);
}

}  // namespace ui
