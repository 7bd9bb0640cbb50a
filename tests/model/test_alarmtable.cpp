/*
 * Runs an AlarmTable against an in-memory store and checks three things: which keys a load reads
 * and in what order, which slot and field each value ends in, and when a slot counts as armed. A
 * load fills the master switch and the ten slots but arms nothing. Arming is a separate step,
 * applyArmingRule, which combines the master switch with each slot's own tick. Switching the
 * master off takes effect at once, while switching it on waits for that step.
 */
#include "model/AlarmTable.h"
#include "support/Fakes.h"

#include <QTest>

using namespace qmbbd;
using qmbbd::test::MemoryStore;

namespace {

// The field families in the order the load reads them.
const QStringList loadFamilies = {
    QStringLiteral("ALARM_%1_TICKBOX"),
    QStringLiteral("ALARM_%1_NAME_TEXTBOX"),
    QStringLiteral("ALARM_%1_TIME_TEXTBOX"),
    QStringLiteral("ALARM_%1_DISPLAY_MESSAGE_TICKBOX"),
    QStringLiteral("ALARM_%1_MESSAGE_TEXTBOX"),
    QStringLiteral("ALARM_%1_RUN_COMMAND_TICKBOX"),
    QStringLiteral("ALARM_%1_RUN_COMMAND_TEXTBOX"),
    QStringLiteral("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX"),
    QStringLiteral("RUN_HIDDEN_%1_TICKBOX"),
};

// Gives the armed slot numbers as text in rising order, so one comparison covers all ten slots and
// catches a slot armed by mistake as well as one left out.
QStringList armedSlots(const AlarmTable& table)
{
    QStringList armed;
    for (int n = 1; n <= 10; ++n) {
        if (table.slot(n).armed)
            armed.append(QString::number(n));
    }
    return armed;
}

} // namespace

class TestAlarmTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadMakesTheNinetyOneReadsInOrder()
    {
        QStringList expected = {QStringLiteral("ENABLE_ALARMS_TICKBOX")};
        for (const QString& family : loadFamilies) {
            // Slots turn inside families: ALARM_1_TICKBOX to ALARM_10_TICKBOX all come before
            // ALARM_1_NAME_TEXTBOX. With the loops swapped the count would still be right but the
            // order check would fail.
            for (int n = 1; n <= 10; ++n)
                expected.append(family.arg(n));
        }
        MemoryStore store;
        AlarmTable table;
        table.load(store);
        // One master read plus nine families of ten slots: 1 + 9 * 10 = 91.
        QCOMPARE(store.reads.size(), 91);
        QCOMPARE(store.reads, expected);
        QVERIFY(store.writes.isEmpty());
    }

    void anEmptyStoreGivesTheDefaults()
    {
        MemoryStore store;
        AlarmTable table;
        table.load(store);
        QCOMPARE(table.alarmsEnabled, false);
        QCOMPARE(table.testNumber, QStringLiteral("T"));
        for (int n = 1; n <= 10; ++n) {
            const AlarmSlot& slot = table.slot(n);
            QCOMPARE(slot.number, QString::number(n));
            QCOMPARE(slot.enabled, false);
            QCOMPARE(slot.name, QStringLiteral("Alarm Name"));
            QCOMPARE(slot.time, QStringLiteral("00:00:00"));
            QCOMPARE(slot.displayMessage, false);
            QCOMPARE(slot.message, QStringLiteral("Display Message"));
            QCOMPARE(slot.runCommand, false);
            QCOMPARE(slot.command, QStringLiteral("Run Command"));
            QCOMPARE(slot.autoClose, false);
            QCOMPARE(slot.runHidden, false);
            QCOMPARE(slot.armed, false);
        }
    }

    void eachValueLandsInItsOwnSlotAndField()
    {
        MemoryStore store;
        for (int n = 1; n <= 10; ++n) {
            // Odd slots tick their checks, even slots leave them; texts name slot and field.
            const QString tick = n % 2 ? QStringLiteral("1") : QStringLiteral("0");
            for (const QString& family : loadFamilies) {
                const QString key = family.arg(n);
                // Each text value is its own key, so a text read into the wrong slot or field
                // shows a key that does not belong there.
                store.values.insert(key, key.endsWith(QLatin1String("_TICKBOX")) ? tick : key);
            }
        }
        // Replaces the name the loop stored, so it has to come after it. The key is present with
        // an empty value, which differs from an absent key: that would give the default name.
        store.values.insert(QStringLiteral("ALARM_4_NAME_TEXTBOX"), QString());
        AlarmTable table;
        table.load(store);
        for (int n = 1; n <= 10; ++n) {
            const AlarmSlot& slot = table.slot(n);
            const bool ticked = n % 2;
            QCOMPARE(slot.number, QString::number(n));
            QCOMPARE(slot.enabled, ticked);
            QCOMPARE(slot.displayMessage, ticked);
            QCOMPARE(slot.runCommand, ticked);
            QCOMPARE(slot.autoClose, ticked);
            QCOMPARE(slot.runHidden, ticked);
            QCOMPARE(slot.time, QStringLiteral("ALARM_%1_TIME_TEXTBOX").arg(n));
            QCOMPARE(slot.message, QStringLiteral("ALARM_%1_MESSAGE_TEXTBOX").arg(n));
            QCOMPARE(slot.command, QStringLiteral("ALARM_%1_RUN_COMMAND_TEXTBOX").arg(n));
            if (n != 4)
                QCOMPARE(slot.name, QStringLiteral("ALARM_%1_NAME_TEXTBOX").arg(n));
        }
        // A name cleared by the user stays empty.
        QCOMPARE(table.slot(4).name, QString());
        // Slot numbers count from 1 to 10 while the container starts at its front, so slot 1 is
        // the first element and slot 10 the last. Comparing addresses shows that slot() hands out
        // the stored element itself, not a copy.
        QCOMPARE(&table.slot(1), &table.slots.front());
        QCOMPARE(&table.slot(10), &table.slots.back());
    }

    // Both values must be exactly "1" to arm a slot; "2" and "-1" count as off. A null master
    // means the key is left out of the store.
    void armingRule_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("armed");
        QTest::newRow("master 1, slot 1") << QStringLiteral("1") << QStringLiteral("1") << true;
        QTest::newRow("master 1, slot 0") << QStringLiteral("1") << QStringLiteral("0") << false;
        QTest::newRow("master 0, slot 1") << QStringLiteral("0") << QStringLiteral("1") << false;
        QTest::newRow("master 0, slot 0") << QStringLiteral("0") << QStringLiteral("0") << false;
        QTest::newRow("master 2 is not 1") << QStringLiteral("2") << QStringLiteral("1") << false;
        QTest::newRow("slot -1 is not 1") << QStringLiteral("1") << QStringLiteral("-1") << false;
        QTest::newRow("master absent") << QString() << QStringLiteral("1") << false;
    }

    void armingRule()
    {
        QFETCH(QString, master);
        QFETCH(QString, enabled);
        QFETCH(bool, armed);
        MemoryStore store;
        if (!master.isNull())
            store.values.insert(QStringLiteral("ENABLE_ALARMS_TICKBOX"), master);
        store.values.insert(QStringLiteral("ALARM_7_TICKBOX"), enabled);
        AlarmTable table;
        table.load(store);
        // Loading alone arms nothing, even in the row where both values are 1.
        QCOMPARE(armedSlots(table), QStringList());
        table.applyArmingRule();
        QCOMPARE(table.slot(7).armed, armed);
        QCOMPARE(armedSlots(table), armed ? QStringList{QStringLiteral("7")} : QStringList());
    }

    void masterOffDisarmsAllAtOnceAndOnArmsNothing()
    {
        AlarmTable table;
        table.alarmsEnabled = true;
        for (int n = 1; n <= 10; ++n)
            table.slot(n).enabled = n != 5;
        table.applyArmingRule();
        QCOMPARE(armedSlots(table).size(), 9);

        // No applyArmingRule call is needed for this direction. The enabled flags of the slots are
        // left as they were, which is why nine slots arm again further down.
        table.setAlarmsEnabled(false);
        QCOMPARE(table.alarmsEnabled, false);
        QCOMPARE(armedSlots(table), QStringList());

        table.setAlarmsEnabled(true);
        QCOMPARE(table.alarmsEnabled, true);
        QCOMPARE(armedSlots(table), QStringList());
        // Until the rule is applied again (the commit).
        table.applyArmingRule();
        QCOMPARE(armedSlots(table).size(), 9);
        QVERIFY(!table.slot(5).armed);
    }

    void aReloadStartsDisarmed()
    {
        MemoryStore store;
        store.values.insert(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
        store.values.insert(QStringLiteral("ALARM_2_TICKBOX"), QStringLiteral("1"));
        AlarmTable table;
        table.load(store);
        table.applyArmingRule();
        QCOMPARE(armedSlots(table), QStringList{QStringLiteral("2")});
        // The store still holds both ticks, so the empty list comes from the load clearing the
        // armed state, not from changed values.
        table.load(store);
        QCOMPARE(armedSlots(table), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAlarmTable)
#include "test_alarmtable.moc"
