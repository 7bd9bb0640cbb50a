// Cost of the settings store as the program uses it: a 93-key commit made in one event handler (the
// alarm settings OK: 91 alarm keys and the window's Left and Top), a read, and a read that finds the
// file replaced by another copy. Prints medians and 90th percentiles.
#include "model/AlarmTable.h"
#include "store/FileSettingsStore.h"
#include "store/Keys.h"
#include "store/TypedSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qmbbd;

namespace {

struct Figures
{
    double median, p90;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

void print(const char* what, const Figures& f, const char* unit)
{
    std::printf("%-58s median %9.3f %s   p90 %9.3f %s\n", what, f.median, unit, f.p90, unit);
}

void writeCommit(FileSettingsStore& store, int round)
{
    writeCheck(store, keys::enableAlarms(), round % 2);
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        writeCheck(store, keys::alarmTick(n), true);
        writeText(store, keys::alarmName(n), QStringLiteral("Alarm %1, round %2").arg(n).arg(round));
        writeText(store, keys::alarmTime(n), QStringLiteral("07:%1:00").arg(n, 2, 10, QLatin1Char('0')));
        writeCheck(store, keys::alarmDisplayMessage(n), true);
        writeText(store, keys::alarmMessage(n), QStringLiteral("Time to get up, ümlauts and all"));
        writeCheck(store, keys::alarmRunCommand(n), n % 2);
        writeText(store, keys::alarmCommand(n), QStringLiteral("\"C:\\Program Files\\Player\\play.exe\" wake.mp3"));
        writeCheck(store, keys::alarmAutoClose(n), false);
        writeCheck(store, keys::alarmRunHidden(n), false);
    }
    writePlacement(store, placements::alarmSettings().left(), 1000.0f + float(round % 7));
    writePlacement(store, placements::alarmSettings().top(), 1000.0f);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    FileSettingsStore store(home.path(), QStringLiteral("bench"));
    const int rounds = 200;

    // Commits, each made by one handler and put on disk by the store before the next event.
    std::vector<double> commitMs;
    int round = 0;
    QElapsedTimer clock;
    QTimer handler;
    handler.setSingleShot(true);
    QObject::connect(&handler, &QTimer::timeout, [&] {
        clock.start();
        writeCommit(store, round);
        QMetaObject::invokeMethod(
            &app,
            [&] {
                commitMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                if (++round < rounds)
                    handler.start(0);
                else
                    app.quit();
            },
            Qt::QueuedConnection);
    });
    handler.start(0);
    const quint64 replacesBefore = store.replaceCount();
    app.exec();
    const quint64 replaces = store.replaceCount() - replacesBefore;

    // Reads: one key, and the clock window's 91-read load of the alarm table.
    std::vector<double> readUs;
    std::vector<double> loadUs;
    for (int i = 0; i < 2000; ++i) {
        clock.start();
        readText(store, keys::alarmCommand(7));
        readUs.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    for (int i = 0; i < 200; ++i) {
        AlarmTable table;
        clock.start();
        table.load(store);
        loadUs.push_back(double(clock.nsecsElapsed()) / 1e3);
    }

    // A read right after another copy replaced the file.
    FileSettingsStore other(home.path(), QStringLiteral("bench"));
    std::vector<double> reloadUs;
    for (int i = 0; i < 100; ++i) {
        other.write(QStringLiteral("OTHER"), QString::number(i));
        other.flush();
        clock.start();
        store.read(QStringLiteral("OTHER"), QString());
        reloadUs.push_back(double(clock.nsecsElapsed()) / 1e3);
    }

    std::printf("settings store, %d commits of 93 keys into a file of %lld bytes, %llu replaces\n", rounds,
                qlonglong(QFile(store.filePath()).size()), static_cast<unsigned long long>(replaces));
    print("93-key commit in one handler, on disk before the next event", figures(commitMs), "ms");
    print("read of one key", figures(readUs), "us");
    print("alarm table load (91 reads)", figures(loadUs), "us");
    print("read after another copy replaced the file", figures(reloadUs), "us");
    return replaces == quint64(rounds) ? 0 : 1;
}
