/*
 * Builds a read-only table model over a contact list held by the caller.
 */
#include "ContactModel.h"

#include "TableModel.h"

namespace hx::contacts {

ui::ReadOnlyTableModel* NewContactModel(const std::vector<ContactEntry>& entries, QStringList headers,
                                        QObject* parent) {
    // The lambdas capture entries by reference, so the vector must outlive the model. Column 2 is
    // the user number, right-aligned; column 0 is the user name and any other column the full
    // name, with display text only.
    return new ui::ReadOnlyTableModel(
        std::move(headers), [&entries] { return int(entries.size()); },
        [&entries](int row, int column, int role) -> QVariant {
            const ContactEntry& e = entries[std::size_t(row)];
            if (column == 2) {
                if (role == Qt::TextAlignmentRole) return ui::RightAligned();
                return role == Qt::DisplayRole ? QVariant(e.userNr) : QVariant();
            }
            if (role != Qt::DisplayRole) return {};
            return column == 0 ? e.userName : e.fullName;
        },
        parent);
}

} // namespace hx::contacts
