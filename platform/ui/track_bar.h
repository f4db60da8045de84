#pragma once

#include <QSlider>

namespace ui {

// A track bar as the desktop's common control draws it: a selection range marked on the tick
// side (a mark at each end), a thumb of a fixed length, and the position shown in a tooltip
// above the thumb while it is dragged.
class TrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The selection range; a range with start > end shows no mark.
    void setSelection(int start, int end);
    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }

    // The thumb's length along the groove, in pixels (0: the style's own).
    void setThumbLength(int pixels);
    int thumbLength() const { return thumbLength_; }

    // Whether the position is shown in a tooltip above the thumb while dragging.
    void setPositionToolTip(bool on) { positionTip_ = on; }
    bool positionToolTip() const { return positionTip_; }

    // The thumb's rectangle in the widget's coordinates.
    QRect thumbRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showPosition(int value);
    int pixelOf(int value) const;

    int selStart_ = 0;
    int selEnd_ = -1;
    int thumbLength_ = 0;
    bool positionTip_ = false;
};

}  // namespace ui
