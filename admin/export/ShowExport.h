#pragma once

#include "AdminExport.h"

class QWidget;

namespace hx::admin {
class AdminSession;
}

namespace hx::admin::exporting {

// Opens "Projektdaten Exportieren" modally for the request's table (the rows it points to must
// live until it returns). The switches of the pause and cost columns come from the session, the
// configuration from the database; the chosen output is kept in session.ExportChoice.
void ShowExport(QWidget* parent, AdminSession& session, ExportRequest request);

} // namespace hx::admin::exporting
