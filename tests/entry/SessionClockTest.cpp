// The PostgreSQL session runs on the station's own zone, as Oracle's SYSDATE
// runs on a server clock set to the plant's local time.
#include "TestDb.h"
#include "entry/Module.h"
#include "module/Clock.h"
#include "shared/RotinasGerais.h"

#include <QDateTime>
#include <ctime>
#include <gtest/gtest.h>

namespace {
// Sets the process's zone the way a station's operating system would.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) : had(qEnvironmentVariableIsSet("TZ")), old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ZoneGuard() {
        if (had)
            qputenv("TZ", old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had;
    QByteArray old;
};
} // namespace

class StationClock : public DbTest, public ::testing::WithParamInterface<const char*> {};

// A station west of a UTC server: the session runs on the station's zone, so
// the clock check compares true clocks and SYSDATE gives the local date.
TEST_P(StationClock, SessionRunsOnTheStationsZone) {
    ZoneGuard zone(GetParam());
    fresh->admin(QStringLiteral("ALTER DATABASE %1 SET TimeZone = 'UTC'").arg(fresh->name()));
    db().reconnect();

    const QDateTime local = QDateTime::currentDateTime();
    const int offset = local.offsetFromUtc();
    ASSERT_TRUE(offset == -3 * 3600 || offset == -4 * 3600) << GetParam();

    Query q(db(),
            "SELECT SYSDATE AGORA, CAST(CURRENT_TIMESTAMP AT TIME ZONE 'UTC' AS TIMESTAMP(0)) UTC FROM DUAL");
    q.exec();
    const QDateTime agora = *q.asDateTime("AGORA"), utc = *q.asDateTime("UTC");
    EXPECT_NEAR(utc.secsTo(agora), offset, 2);

    const QDateTime servidor = DataHoraServidor();
    EXPECT_NEAR(servidor.secsTo(local), 0, 5);
    EXPECT_TRUE(Module::clocksAgree(servidor, Clock::now()));
    // Read again after the clock moved on, in case the test ran across midnight.
    EXPECT_EQ(DataHoraServidor().date(), QDateTime::currentDateTime().date());
}

INSTANTIATE_TEST_SUITE_P(Zones, StationClock,
                         ::testing::Values("America/Cuiaba", "America/Sao_Paulo", ":America/Manaus",
                                           "<-03>3"));
