/*
 * Draws a filled circle in one of three colours at 16 and 32 pixels and adds both pixmaps to one
 * icon, so Qt picks the size that fits.
 */
#include "StatusIcons.h"

#include <QPainter>
#include <QPixmap>

namespace hx::ui {

QIcon StatusIcon(int status) {
    static const QColor colours[] = {QColor(0x9e, 0x9e, 0x9e), QColor(0x2e, 0x9d, 0x3a),
                                     QColor(0xd3, 0x2f, 0x2f)};
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // qBound clamps the status, so -1 draws as 0 and 5 as 2. The pen is 1 pixel wide at size
        // 16 and 2 at size 32, in a darker shade of the fill.
        painter.setPen(QPen(colours[qBound(0, status, 2)].darker(140), size / 16.0));
        painter.setBrush(colours[qBound(0, status, 2)]);
        painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace hx::ui
