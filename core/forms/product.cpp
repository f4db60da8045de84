#include "core/forms/product.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

QString PublishedVersion(const QString& appFolder) {
    QFile file(appFolder + QStringLiteral("published_version.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readLine()).trimmed();
}

int CompareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i].trimmed() : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i].trimmed() : QStringLiteral("0");
        bool okX = false;
        bool okY = false;
        const qulonglong nx = x.toULongLong(&okX, 10);
        const qulonglong ny = y.toULongLong(&okY, 10);
        if (okX && okY) {
            if (nx != ny) {
                return nx < ny ? -1 : 1;
            }
        } else if (const int c = QString::compare(x, y); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

bool IsNewerVersion(const QString& published) {
    return !published.trimmed().isEmpty() && CompareVersions(published, kProductVersion) > 0;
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
