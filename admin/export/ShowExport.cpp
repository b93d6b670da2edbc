/*
 * Copies the session's pause and personnel-cost switches into the request, then runs the export
 * dialog modally until it closes.
 */
#include "ShowExport.h"

#include "AdminSession.h"
#include "TFormExport.h"

namespace hx::admin::exporting {

void ShowExport(QWidget* parent, AdminSession& session, ExportRequest request) {
    request.autoPause = session.AutoPauseOn;
    request.personnelCosts = session.PersonnelCostsOn;
    TFormExport window(session, std::move(request), parent);
    window.exec();
}

} // namespace hx::admin::exporting
