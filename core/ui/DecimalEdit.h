#pragma once

#include "db/Value.h"

#include <QDoubleSpinBox>

namespace hx::ui {

// The field of money, hours and other decimals of both programs: shows the value German
// ("1.234,50", see GermanNumber) whatever the system's locale, takes "58,50" as well as "58.50"
// (see ReadDecimal) and refuses what it cannot read: a key that would make the text unreadable is
// not taken, and a text left unfinished returns to the last value.
class DecimalEdit : public QDoubleSpinBox {
public:
    explicit DecimalEdit(QWidget* parent = nullptr);

    // The value with decimals() digits.
    db::Decimal decimal() const;
    void setDecimal(const db::Decimal& value);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

private:
    // The text without prefix and suffix.
    QString bare(const QString& text) const;
};

} // namespace hx::ui
