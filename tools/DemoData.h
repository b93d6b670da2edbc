#pragma once

#include <QDate>

namespace hx::db {
class Attachment;
}

namespace hx::tools {

// Fills a freshly created database with a believable demo company: groups with visibility,
// users with working times and rights, projects with sub-projects and prices, three months of
// bookings up to `today`, messages and to-dos. The demo user "anna" has the password "anna".
void CreateDemoData(db::Attachment& database, const QDate& today);

} // namespace hx::tools
