#include "core/forms/product.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

QString PublishedVersion(const QString& appFolder) {
    QFile file(appFolder + QStringLiteral("published_version.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readLine()).trimmed();
}

bool IsNewerVersion(const QString& published) {
    return !published.isEmpty() && QString::compare(published, kProductVersion) > 0;
}

QPixmap ProductLogo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 100.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawEllipse(QRectF(2 * s, 2 * s, 96 * s, 96 * s));
    // Three tiers of a fir and its trunk.
    p.setBrush(QColor(0xf1, 0xf8, 0xe9));
    for (int tier = 0; tier < 3; ++tier) {
        QPainterPath path;
        const double top = (14 + tier * 18) * s;
        const double half = (16 + tier * 8) * s;
        path.moveTo(50 * s, top);
        path.lineTo(50 * s + half, top + 30 * s);
        path.lineTo(50 * s - half, top + 30 * s);
        path.closeSubpath();
        p.drawPath(path);
    }
    p.drawRect(QRectF(45 * s, 80 * s, 10 * s, 12 * s));
    return pm;
}
