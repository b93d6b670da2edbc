#pragma once

#include <QHeaderView>

namespace hx::admin::groups {

// A horizontal header whose captions run from bottom to top, so that long group names fit over
// narrow columns.
class RotatedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit RotatedHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace hx::admin::groups
