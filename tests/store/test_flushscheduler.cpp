// When the store's writes reach the disk: those made while one event is handled go together, before
// the next event, however that event comes.
#include "StoreFiles.h"
#include "StoreHome.h"

#include <QTest>
#include <QTimer>

using namespace qmbbd;
using namespace qmbbd::test;

class TestFlushScheduler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Writes made while one event is handled reach the disk as one replace before the next event.
    void writesOfOneHandlerAreOneReplace_data()
    {
        QTest::addColumn<QString>("nextEvent");
        QTest::newRow("posted event") << QStringLiteral("posted");
        QTest::newRow("timer due in the same pass") << QStringLiteral("timer");
        QTest::newRow("queued call posted earlier") << QStringLiteral("queued");
    }

    // The snapshot is taken inside the next event and not after the wait, because by then the
    // event loop may have saved everything anyway and a late flush would go unnoticed.
    void writesOfOneHandlerAreOneReplace()
    {
        QFETCH(QString, nextEvent);
        Home home;
        const auto store = home.open();
        QHash<QString, QString> onDiskAtNextEvent;
        quint64 replacesAtNextEvent = 0;
        bool nextEventHandled = false;
        const auto handler = [&] {
            for (int i = 0; i < 93; ++i)
                store->write(QStringLiteral("KEY_%1").arg(i), QStringLiteral("value %1").arg(i));
            // Still inside the handler: none of the 93 writes may have caused a replace of its
            // own.
            QCOMPARE(store->replaceCount(), quint64(0));
            if (nextEvent == QLatin1String("posted"))
                QMetaObject::invokeMethod(
                    this, [&] { nextEventHandled = true; }, Qt::QueuedConnection);
        };
        const auto next = [&] {
            onDiskAtNextEvent = filePairs(home.file);
            replacesAtNextEvent = store->replaceCount();
            nextEventHandled = true;
        };
        QTimer first;
        QTimer second;
        first.setSingleShot(true);
        second.setSingleShot(true);
        connect(&first, &QTimer::timeout, this, handler);
        if (nextEvent == QLatin1String("posted")) {
            // Slots run in the order they were connected, so the handler has finished its writes
            // before this one posts the next event.
            connect(&first, &QTimer::timeout, this,
                    [&] { QMetaObject::invokeMethod(this, next, Qt::QueuedConnection); });
            first.start(0);
        } else if (nextEvent == QLatin1String("timer")) {
            connect(&second, &QTimer::timeout, this, next);
            // Both timers are due at once, so the second can fire in the same pass of the event
            // loop, with no return to waiting in between.
            first.start(0);
            second.start(0);
        } else {
            // Both calls are queued before the writes happen.
            QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
            // Posted events of equal priority arrive in posting order. This call is already ahead
            // of anything the store could post while the handler runs, so a flush that merely
            // queued itself would come too late.
            QMetaObject::invokeMethod(this, next, Qt::QueuedConnection);
        }
        QTRY_VERIFY(nextEventHandled);
        QCOMPARE(onDiskAtNextEvent.size(), 93);
        QCOMPARE(onDiskAtNextEvent.value(QStringLiteral("KEY_92")), QStringLiteral("value 92"));
        // Exactly one: 0 would mean that nothing was saved yet, and more would mean that the
        // writes were split.
        QCOMPARE(replacesAtNextEvent, quint64(1));
        QVERIFY(!store->hasPendingWrites());
    }
};

QTEST_GUILESS_MAIN(TestFlushScheduler)
#include "test_flushscheduler.moc"
