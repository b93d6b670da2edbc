#pragma once

// The small company of the admin evaluation tests, with figures worked out by hand.
#include "PasswordHash.h"
#include "TestDatabase.h"

namespace hx::test {

// The company: automatic pause of 30 minutes from 6 hours; a working day of 8 hours, a week of 40.
//   users    2 anna (group 1, 40.00/h, Monday 08:00-16:30 less 30 min), 3 bert (group 2, 50.00/h),
//            4 carl (group 1, disabled, no rate), 1 chef (administrator), 5 statistik (statistics only)
//   projects 10 Alpha 100.00 per hour, 11 Beta 800.00 per day, 12 Gamma 4000.00 per week,
//            13 Haupt 60.00 per hour, 14 Haupt-Sub 90.00 per hour (main project 13),
//            15 Versteckt (hidden), 16 Alpha (a second project of that name, no price)
//   Mon 04.03.2024 anna Alpha 08:00-12:00, Beta 12:10-14:40, Versteckt 15:00-16:00
//                  bert Alpha(16) 09:00-10:30, Haupt 10:30-11:00; carl Alpha 07:00-08:00
//   Tue 05.03.2024 anna Gamma 09:00-11:00, Haupt-Sub 11:00-12:00
//   Tue 02.04.2024 anna Alpha 08:00-09:00
inline void FillCompany(test::TestDatabase& db) {
    db.exec(QStringLiteral(
        "update KONF set KONF_USER_AUTOPAUSE = 'Y', KONF_USER_AUTOP1_AB = 6, KONF_USER_AUTOP1 = 30, "
        "KONF_USER_PERSKOSTEN = 'Y', KONF_PROJ_PREIS = 'Y', KONF_PROJ_SUB_PROJ = 'Y', KONF_PROJ_TIME_TAG = "
        "8, "
        "KONF_PROJ_TIME_WOCHE = 40, KONF_A_FIRMA_NAME1 = 'Muster GmbH', KONF_A_FIRMA_NAME2 = 'Werk Nord' "
        "where KONF_A_INDEX = 1"));
    db.exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (1, 'Technik')"));
    db.exec(QStringLiteral("insert into GROUPS (GROUP_NR, GROUP_NAME) values (2, 'Vertrieb')"));
    const QString users[] = {QStringLiteral("(1, 'chef', 'Chef', '%1', 'Y', 'N', 'N', 'N', 1, 0)")
                                 .arg(HashPassword(QStringLiteral("geheim"))),
                             QStringLiteral("(2, 'anna', 'Anna Berg', 'x', 'N', 'N', 'Y', 'N', 1, 40)"),
                             QStringLiteral("(3, 'bert', 'Bert Cramer', 'x', 'N', 'N', 'Y', 'N', 2, 50)"),
                             QStringLiteral("(4, 'carl', 'Carl Dorn', 'x', 'N', 'N', 'Y', 'Y', 1, 0)"),
                             QStringLiteral("(5, 'statistik', 'Statistik', '%1', 'N', 'Y', 'N', 'N', 2, 0)")
                                 .arg(HashPassword(QStringLiteral("zahlen")))};
    for (const QString& u : users)
        db.exec(
            QStringLiteral("insert into USERS (USER_NR, USER_NAME, USER_NAME_FULL, USER_PASS, USER_ADMIN, "
                           "USER_L_STATADMIN, USER_EVALUATION, USER_DISABLED, USER_GROUP, "
                           "USER_N_STUNDENSATZ) values ") +
            u);
    db.exec(QStringLiteral("update USERS set USER_AZ_MO_VON = '08:00', USER_AZ_MO_BIS = '16:30', "
                           "USER_PAUSE_MO = 30 where USER_NR = 2"));
    const char* projects[] = {"(10, 'Alpha', 100, 0, 'N', null)",  "(11, 'Beta', 800, 1, 'N', null)",
                              "(12, 'Gamma', 4000, 2, 'N', null)", "(13, 'Haupt', 60, 0, 'N', null)",
                              "(14, 'Haupt-Sub', 90, 0, 'N', 13)", "(15, 'Versteckt', 70, 0, 'Y', null)",
                              "(16, 'Alpha', 0, 0, 'N', null)"};
    for (const char* p : projects)
        db.exec(
            QStringLiteral("insert into PROJ (PROJ_NR, PROJ_NAME, PROJ_PREIS, PROJ_PREISTYP, PROJ_AUSBLEND, "
                           "PROJ_MAINPROJ) values ") +
            QString::fromLatin1(p));
    struct Booking {
        int user, project;
        const char *day, *from, *to;
    } bookings[] = {{2, 10, "2024-03-04", "08:00", "12:00"}, {2, 11, "2024-03-04", "12:10", "14:40"},
                    {2, 15, "2024-03-04", "15:00", "16:00"}, {3, 16, "2024-03-04", "09:00", "10:30"},
                    {3, 13, "2024-03-04", "10:30", "11:00"}, {4, 10, "2024-03-04", "07:00", "08:00"},
                    {2, 12, "2024-03-05", "09:00", "11:00"}, {2, 14, "2024-03-05", "11:00", "12:00"},
                    {2, 10, "2024-04-02", "08:00", "09:00"}};
    int nr = 100;
    for (const Booking& b : bookings)
        db.exec(
            QStringLiteral("insert into DATA (DATA_NR, DATA_USER, DATA_PROJ, DATA_STATUS, DATA_DATE_VON, "
                           "DATA_ZEIT_VON, DATA_DATE_BIS, DATA_ZEIT_BIS) values (%1, %2, %3, 1, '%4', '%5', "
                           "'%4', '%6')")
                .arg(nr++)
                .arg(b.user)
                .arg(b.project)
                .arg(QLatin1String(b.day), QLatin1String(b.from), QLatin1String(b.to)));
    db.exec(QStringLiteral("set generator Gen_USERPROJ_NR to 1000"));
}

} // namespace hx::test
