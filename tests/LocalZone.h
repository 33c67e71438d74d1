#pragma once
// Runs a piece of a test in another local time zone, and puts the old one back afterwards.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class LocalZone {
public:
    explicit LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// Wall-clock readings that some local zone skips or repeats, and the ends of what the database holds.
struct WallClockCase {
    const char* name;
    const char* zone;
    QDate date;
    QTime time;
};

inline const WallClockCase kWallClockCases[] = {
    {"SkippedHourInLjubljana", "Europe/Ljubljana", QDate(2024, 3, 31), QTime(2, 30)},
    {"RepeatedHourInLjubljana", "Europe/Ljubljana", QDate(2024, 10, 27), QTime(2, 30, 15, 250)},
    {"SkippedMidnightInSaoPaulo", "America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 0)},
    {"FirstDayTheDatabaseHolds", "Pacific/Kiritimati", QDate(1, 1, 1), QTime(0, 0)},
    {"LastMillisecondTheDatabaseHolds", "Pacific/Pago_Pago", QDate(9999, 12, 31), QTime(23, 59, 59, 999)},
};
