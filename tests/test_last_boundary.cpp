// The application's notify is the last error boundary: what an event handler, a slot or a queued
// call lets through is shown in the error box once the event is over, and the program goes on.

#include "qt_test_support.h"

#include "platform/data/DbError.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

// Three rounds of event processing are enough here for what a click posts to be delivered before
// the test checks, such as the error box that appears only once the event is over.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One way an error can escape a slot: thrower throws it, and shown is the exact text the error box
// must then hold.
struct Escape {
    const char* name;
    std::function<void()> thrower;
    QString shown;
};

class LastBoundary : public ::testing::TestWithParam<Escape> {};

TEST_P(LastBoundary, AClickWhoseSlotThrowsShowsTheErrorAndTheNextClickStillWorks) {
    QPushButton button(QStringLiteral("Gumb"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        // Only the first click throws, so the second click shows that the slot is still connected
        // and adds no box.
        if (++clicks == 1)
            GetParam().thrower();
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    ModalAnswerer answerer;
    QTest::mouseClick(&button, Qt::LeftButton);
    // The list is still empty right after the click, because the box waits until the event has
    // ended.
    EXPECT_TRUE(answerer.texts.isEmpty()) << "no box inside the click";
    settle();
    EXPECT_EQ(answerer.texts, QStringList{GetParam().shown});
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    settle();
    EXPECT_EQ(answerer.texts.size(), 1);
}

TEST_P(LastBoundary, AQueuedCallAndATimerThatThrowShowTheErrorOnce) {
    ModalAnswerer answerer;
    // A queued call and a zero timer each throw once, so exactly two boxes with the same text are
    // awaited.
    QMetaObject::invokeMethod(qApp, [] { GetParam().thrower(); }, Qt::QueuedConnection);
    QTimer::singleShot(0, [] { GetParam().thrower(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.texts.size() == 2; }, 5000));
    EXPECT_EQ(answerer.texts, (QStringList{GetParam().shown, GetParam().shown}));
}

// A thrown int is no standard exception, so it is shown as a fixed sentence instead of any text of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Errors, LastBoundary,
    ::testing::Values(
        Escape{"DatabaseError", [] { throw data::DbError(QStringLiteral("Baza ni dosegljiva.")); },
               QStringLiteral("Baza ni dosegljiva.")},
        Escape{"StandardError", [] { throw std::runtime_error("out of range"); }, QStringLiteral("out of range")},
        Escape{"AnythingElse", [] { throw 42; },
               QStringLiteral("Nepričakovana napaka: dejanje je bilo prekinjeno.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
