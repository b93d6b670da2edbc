// The power events on a private system bus with a stand-in for logind: the delay lock that holds
// the workstation's sleep back until the booking's end is written.
#include "PowerEvents.h"
#include "PrivateBus.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace hx;

namespace {

using test::waitFor;

// Runs the event loop until the condition holds, at most ms.
TEST(PowerEvents, HoldSleepUntilTheWorkBeforeSleepingIsDone) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.running());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    test::LogindStandIn logind(bus.address());
    ASSERT_TRUE(logind.registered());

    auto power = std::make_unique<client::PowerEvents>();
    bool released = true; // whether the lock was already given back when the workstation sleeps
    int suspending = 0;
    QObject::connect(power.get(), &client::PowerEvents::suspending, [&] {
        ++suspending;
        released = logind.released(0);
        power->releaseSleepLock(); // the writes are done
    });
    ASSERT_TRUE(waitFor([&] { return logind.locksHandedOut() == 1; }));
    EXPECT_EQ(logind.request(0), "sleep/Horavia/delay");
    QCoreApplication::processEvents();
    EXPECT_FALSE(logind.released(0)) << "held from the start";

    logind.prepareForSleep(true);
    ASSERT_TRUE(waitFor([&] { return suspending == 1; }));
    EXPECT_FALSE(released) << "held while the work before sleeping runs";
    EXPECT_TRUE(waitFor([&] { return logind.released(0); })) << "given back once it is done";

    // After resume a new lock holds the next sleep back; it goes with the program.
    logind.prepareForSleep(false);
    ASSERT_TRUE(waitFor([&] { return logind.locksHandedOut() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(logind.released(1));
    power.reset();
    EXPECT_TRUE(waitFor([&] { return logind.released(1); }));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
