#pragma once

#include "ContactRows.h"

#include <QStringList>

class QObject;

namespace hx::ui {
class ReadOnlyTableModel;
}

namespace hx::contacts {

// A grid's model over a contact list the owner keeps: the user name, the full name and, when a
// third caption is given, the user number. reload() after the list changed.
ui::ReadOnlyTableModel* NewContactModel(const std::vector<ContactEntry>& entries, QStringList headers,
                                        QObject* parent);

} // namespace hx::contacts
