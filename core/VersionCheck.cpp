/*
 * Compares the schema version stored in the database with the one the program is built for, and on
 * a mismatch explains it to the user and tells the caller to stop. The client path first counts
 * active users on the caller's transaction and warns about them; the admin path only reports. Both
 * add the conversion command when the stored version is the one the set-up tool converts.
 */
#include "VersionCheck.h"

#include "Messages.h"
#include "Operation.h"

namespace hx {

QString VersionText(int version) {
    // Only the first four decimal digits are used: 3201 becomes "3.2.01". A shorter number leaves
    // parts empty; 32, for example, gives "3.2.".
    const QString digits = QString::number(version).left(4);
    return digits.mid(0, 1) + u'.' + digits.mid(1, 1) + u'.' + digits.mid(2, 2);
}

QString UpgradeHint(int storedVersion, const QString& databasePath) {
    if (storedVersion != kUpgradableSchemaVersion) return {};
    return QStringLiteral("\r\n\r\nDie Datenbank der Version %1 stellt der Befehl\r\n"
                          "horavia-setup upgrade %2\r\nauf die Version %3 um (vorher Horavia auf allen "
                          "Arbeitsplätzen beenden; die alte Datei bleibt als Sicherung erhalten).")
        .arg(VersionText(storedVersion), databasePath, VersionText(kSchemaVersion));
}

bool CheckSchemaVersion(db::Transaction& transaction, int storedVersion) {
    if (storedVersion == kSchemaVersion) return true;
    Messages::show(
        QStringLiteral("Sie benutzen eine neue Version von Horavia.\r\nDie Datenbank wird konvertiert !"));
    // Stays 0 when the query yields no row, so no warning is shown in that case.
    int active = 0;
    // When runOperation reports failure, the function returns false at once, before any of the
    // version messages.
    if (!runOperation(
            transaction,
            Failure::report(QStringLiteral("(Fehler 901) Anzahl aktiver User kann nicht ermittelt werden!")),
            [&] {
                db::Statement q(transaction, QStringLiteral("select count(*) as anzahl from USERS "
                                                            "where USER_ACTIVE = :var0"));
                q.set(0, QStringLiteral("Y"));
                if (q.open()) active = q.field(QStringLiteral("anzahl")).toInt();
                q.close();
            }))
        return false;
    // The warning is only a notice; the function still ends in false below.
    if (active >= 2)
        Messages::warn(
            QStringLiteral("Es sind noch andere User angemeldet!\r\nBitte beenden Sie Horavia auf allen "
                           "Arbeitsplätzen!"));
    // A stored version above the built one asks for a newer program. Below it, the message asks
    // for a newer database, and only this branch can carry the upgrade hint.
    if (storedVersion > kSchemaVersion)
        Messages::error(
            QStringLiteral("Ihre Datenbank ist neuer als Ihre Horavia-Version!\r\nInstallieren Sie bitte "
                           "die neueste Version von Horavia.\r\nProgramm wird beendet!"));
    else
        Messages::error(
            QStringLiteral("Ihre Horavia-Version ist neuer als Ihre Datenbank!\r\nInstallieren Sie "
                           "bitte die neueste Version der Datenbank.\r\nProgramm wird beendet!") +
            UpgradeHint(storedVersion, transaction.attachment().path()));
    return false;
}

bool CheckSchemaVersionAdmin(int storedVersion, const QString& databasePath) {
    if (storedVersion == kSchemaVersion) return true;
    Messages::error(
        QStringLiteral("Datenbank-Version ist älter als Horavia-Admin!\r\nBitte verwenden Sie HRX-Admin in "
                       "der Version ") +
        VersionText(storedVersion) +
        QStringLiteral(".\r\n\r\nStarten Sie Horavia-Client, um ein internes Datenbank-Update "
                       "durchzuführen.") +
        UpgradeHint(storedVersion, databasePath));
    return false;
}

} // namespace hx
