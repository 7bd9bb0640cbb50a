// The alarm editor's OK: from the click to the window gone with the commit on disk, through the real
// file store in a temporary folder, offscreen. Reports the handler, the store's flush and the whole.

#include "MedianReport.h"
#include "alarms/AlarmSettingsWindow.h"
#include "model/AlarmTable.h"
#include "store/FileSettingsStore.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qmbbd;

namespace {

constexpr int runs = 200;

struct Timing
{
    qint64 click = 0; // the OK handler: 95 writes, the table, re-arming, closing
    qint64 flush = 0; // the store putting the commit on disk
    qint64 total = 0; // click to window deleted and commit on disk
};

bool onDisk(const QString& path, const QByteArray& line)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
}

Timing commitOnce(const Services& services, AlarmTable& table, const QString& storePath, int run)
{
    QPointer<AlarmSettingsWindow> window = openAlarmSettingsWindow(services, table, nullptr);
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("run %1").arg(run);
    window->findChild<QLineEdit*>(QStringLiteral("ALARM_1_NAME_TEXTBOX"))->setText(name);
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("OK_BUTTON"));
    const QByteArray expected = "ALARM_1_NAME_TEXTBOX=" + name.toUtf8() + '\n';

    Timing t;
    QElapsedTimer clock;
    clock.start();
    ok->click();
    t.click = clock.nsecsElapsed();
    // What the event loop does right after the handler, timed on its own.
    services.store.flush();
    t.flush = clock.nsecsElapsed() - t.click;
    while (!window.isNull() || !onDisk(storePath, expected)) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    t.total = clock.nsecsElapsed();
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;

    FileSettingsStore store(home.path(), QStringLiteral("bench"));
    test::FakeTimeSource time;
    test::FakeLauncher launcher;
    test::FakeWindowManager windows;
    test::FakeAlarmSound sound;
    const Services services{store, time, launcher, windows, sound};
    AlarmTable table;
    table.load(store);

    commitOnce(services, table, store.filePath(), -1); // warm-up: fonts, first file
    std::vector<qint64> click, flush, total;
    for (int run = 0; run < runs; ++run) {
        const Timing t = commitOnce(services, table, store.filePath(), run);
        click.push_back(t.click);
        flush.push_back(t.flush);
        total.push_back(t.total);
    }
    std::printf("alarm settings commit, %d runs (target: whole <= 10 ms)\n", runs);
    report("OK handler", click);
    report("store flush to disk", flush);
    report("whole: click to gone, on disk", total);
    return 0;
}
