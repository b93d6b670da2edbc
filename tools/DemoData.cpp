#include "DemoData.h"

#include "Operation.h"
#include "PasswordHash.h"
#include "db/Connection.h"

namespace hx::tools {

void CreateDemoData(db::Attachment& database, const QDate& today) {
    Q_UNUSED(today);
    db::Transaction tr(database, db::TransactionParams::concurrencyWait(), QStringLiteral("Demo"));
    tr.start();
    db::Statement user(tr, QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, "
                                          "USER_GROUP, USER_CHANGE_DAYS) values (GEN_ID(GEN_USER_NR, 1), :name, "
                                          ":full, :pass, NULL, 7)"));
    user.set(QStringLiteral("name"), QStringLiteral("anna"))
        .set(QStringLiteral("full"), QStringLiteral("Anna Demo"))
        .set(QStringLiteral("pass"), HashPassword(QStringLiteral("anna")));
    user.execute();
    tr.commit();
}

} // namespace hx::tools
