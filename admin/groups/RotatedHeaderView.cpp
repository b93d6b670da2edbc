/*
 * Paints each horizontal header section with the style's normal background, then draws its caption
 * turned a quarter, reading upwards. Each section is sized from the turned text.
 */
#include "RotatedHeaderView.h"

#include <QPainter>

namespace hx::admin::groups {

namespace {
constexpr int kMargin = 6;
}

RotatedHeaderView::RotatedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void RotatedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    painter->save();
    // The origin moves to the section's bottom-left corner and the painter turns -90°, so text
    // drawn along x runs upward from the bottom.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    // In the turned painter x runs up the section and y across it.
    const QRect turned(kMargin, 0, rect.height() - 2 * kMargin, rect.width());
    painter->drawText(turned, Qt::AlignLeft | Qt::AlignVCenter,
                      fontMetrics().elidedText(text, Qt::ElideRight, turned.width()));
    painter->restore();
}

QSize RotatedHeaderView::sectionSizeFromContents(int logicalIndex) const {
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QFontMetrics metrics = fontMetrics();
    // Width and height are swapped compared with plain text. The width is one line plus a margin.
    // The height is the text advance, capped at 240 pixels, plus margins at both ends; longer
    // names are elided in paintSection.
    return {metrics.height() + kMargin, std::min(metrics.horizontalAdvance(text), 240) + 2 * kMargin};
}

} // namespace hx::admin::groups
