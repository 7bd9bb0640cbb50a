// Two copies of the program on one store: this test binary runs itself as the other copy.
#include "support/StderrCapture.h"
#include "StoreFiles.h"
#include "store/FileSettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

const QString section = QStringLiteral("qm-bbd");

// Child: take the store's lock, say "locked", hold it for `ms` milliseconds, or, without a time, until
// standard input closes or the test kills it.
int holdLock(const char* lockPath, int ms)
{
    const int fd = ::open(lockPath, O_RDWR | O_CREAT, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 1;
    std::cout << "locked" << std::endl;
    if (ms > 0) {
        ::usleep(useconds_t(ms) * 1000);
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// Child: a copy that writes a key and ends at once, its write still pending.
int exitWithPendingWrite(const QString& configHome)
{
    FileSettingsStore store(configHome, section);
    store.write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("4500"));
    return store.hasPendingWrites() ? 0 : 1;
}

// Child: for each number i read from standard input, report what it sees of the parent's i-th write,
// then write its own and answer once they are on disk.
int handOff(const QString& configHome)
{
    FileSettingsStore store(configHome, section);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString i = QString::fromStdString(line);
        const QString seen = store.read(QStringLiteral("PARENT_") + i, QStringLiteral("<absent>")) + QLatin1Char('|')
                             + store.read(QStringLiteral("SHARED"), QStringLiteral("<absent>"));
        store.write(QStringLiteral("CHILD_") + i, i);
        store.write(QStringLiteral("SHARED"), QStringLiteral("child ") + i);
        store.flush();
        std::cout << seen.toStdString() << std::endl;
    }
    return 0;
}

// Child: write `count` keys of its own, each flushed on its own, racing the parent.
int race(const QString& configHome, const QString& name, int count)
{
    FileSettingsStore store(configHome, section);
    for (int i = 0; i < count; ++i) {
        store.write(name + QStringLiteral("_%1").arg(i), QString::number(i));
        store.flush();
    }
    for (int attempt = 0; store.hasPendingWrites() && attempt < 100; ++attempt)
        store.flush();
    return store.hasPendingWrites() ? 1 : 0;
}

QString readLine(QProcess& child)
{
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(10000))
            return QStringLiteral("<no answer>");
    }
    return QString::fromUtf8(child.readLine()).trimmed();
}

} // namespace

class TestStoreProcesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handOffsKeepEachOthersKeys()
    {
        QTemporaryDir dir;
        const QString config = dir.path();
        FileSettingsStore store(config, section);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hand-off"), config});
        QVERIFY(child.waitForStarted());
        const int handOffs = 200;
        for (int n = 0; n < handOffs; ++n) {
            const QString i = QString::number(n);
            store.write(QStringLiteral("PARENT_") + i, i);
            store.write(QStringLiteral("SHARED"), QStringLiteral("parent ") + i);
            store.flush();
            child.write((i + QLatin1Char('\n')).toUtf8());
            QCOMPARE(readLine(child), i + QStringLiteral("|parent ") + i);
            QCOMPARE(store.read(QStringLiteral("CHILD_") + i, QStringLiteral("<absent>")), i);
            QCOMPARE(store.read(QStringLiteral("SHARED"), QString()), QStringLiteral("child ") + i);
        }
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);

        const QHash<QString, QString> onDisk = filePairs(store.filePath());
        QCOMPARE(onDisk.size(), 2 * handOffs + 1);
        for (int n = 0; n < handOffs; ++n) {
            QCOMPARE(onDisk.value(QStringLiteral("PARENT_%1").arg(n)), QString::number(n));
            QCOMPARE(onDisk.value(QStringLiteral("CHILD_%1").arg(n)), QString::number(n));
        }
        QCOMPARE(onDisk.value(QStringLiteral("SHARED")), QStringLiteral("child %1").arg(handOffs - 1));
    }

    void racingWritersLoseNothing()
    {
        QTemporaryDir dir;
        const int count = 200;
        QProcess a;
        QProcess b;
        a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        b.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        for (QProcess* p : {&a, &b}) {
            const QString name = p == &a ? QStringLiteral("A") : QStringLiteral("B");
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--race"), dir.path(), name, QString::number(count)});
        }
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const QHash<QString, QString> onDisk = filePairs(dir.path() + QStringLiteral("/QM_BBD/qm-bbd.conf"));
        QCOMPARE(onDisk.size(), 2 * count);
    }

    void aLockHeldByAnotherCopyDoesNotStallTheProgram()
    {
        QTemporaryDir dir;
        FileSettingsStore store(dir.path(), section);
        store.write(QStringLiteral("BEFORE"), QStringLiteral("1"));
        store.flush();
        QVERIFY(!store.hasPendingWrites());

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-lock"), store.filePath() + QStringLiteral(".lock")});
        QCOMPARE(readLine(holder), QStringLiteral("locked"));

        StderrCapture err;
        QElapsedTimer waited;
        waited.start();
        store.write(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QStringLiteral("kept"));
        // What the event loop does right after the handler that wrote.
        QCoreApplication::sendPostedEvents(&store, 0);
        // A stalled writer took tens of seconds; giving up takes a moment.
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(err.lineCount(), 1);
        QVERIFY(err.text().contains("qm-bbd.conf"));
        QVERIFY(store.hasPendingWrites());
        QCOMPARE(store.read(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QString()), QStringLiteral("kept"));
        QVERIFY(!filePairs(store.filePath()).contains(QStringLiteral("ALARM_1_NAME_TEXTBOX")));

        // The next write is also kept, without a second line while the lock stays taken.
        store.write(QStringLiteral("ALARM_2_NAME_TEXTBOX"), QStringLiteral("kept too"));
        QTest::qWait(0);
        QCOMPARE(err.lineCount(), 1);

        // The holder dies; the kernel drops its lock and the retry puts both values on disk.
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasPendingWrites(), 10000);
        const QHash<QString, QString> onDisk = filePairs(store.filePath());
        QCOMPARE(onDisk.value(QStringLiteral("ALARM_1_NAME_TEXTBOX")), QStringLiteral("kept"));
        QCOMPARE(onDisk.value(QStringLiteral("ALARM_2_NAME_TEXTBOX")), QStringLiteral("kept too"));
        QCOMPARE(onDisk.value(QStringLiteral("BEFORE")), QStringLiteral("1"));
        QCOMPARE(err.lineCount(), 1);
    }

    // At the end no window waits on the event loop: a copy that ends with a write pending waits for a
    // lock that another copy holds a little longer (a slow disk, a large file).
    void aWritePendingAtTheEndWaitsForTheLock()
    {
        QTemporaryDir dir;
        FileSettingsStore store(dir.path(), section);
        store.write(QStringLiteral("BEFORE"), QStringLiteral("1"));
        store.flush();

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-lock"), store.filePath() + QStringLiteral(".lock"), QStringLiteral("500")});
        QCOMPARE(readLine(holder), QStringLiteral("locked"));
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--exit-with-pending"), dir.path()});
        QVERIFY(writer.waitForFinished(30000));
        QVERIFY(holder.waitForFinished());
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(writer.readAllStandardError(), QByteArray());
        const QHash<QString, QString> onDisk = filePairs(store.filePath());
        QCOMPARE(onDisk.value(QStringLiteral("CLOCK-MAIN-Left")), QStringLiteral("4500"));
        QCOMPARE(onDisk.value(QStringLiteral("BEFORE")), QStringLiteral("1"));
    }

    // A lock that stays taken past the wait: the flush at close and the end together say it in one line.
    void aWriteRefusedAtTheEndIsOneLine()
    {
        QTemporaryDir dir;
        auto store = std::make_unique<FileSettingsStore>(dir.path(), section);
        store->write(QStringLiteral("BEFORE"), QStringLiteral("1"));
        store->flush();
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold-lock"), store->filePath() + QStringLiteral(".lock")});
        QCOMPARE(readLine(holder), QStringLiteral("locked"));

        StderrCapture err;
        store->write(QStringLiteral("CLOCK-MAIN-Left\n"), QStringLiteral("x"));
        store->write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("4500"));
        QCOMPARE(err.lineCount(), 1); // the key no file can hold
        store->flush();
        QVERIFY(store->hasPendingWrites());
        QCOMPARE(err.lineCount(), 1);
        // At log-off the other windows' writes follow the clock's, and the exit follows: one wait was enough.
        QElapsedTimer again;
        again.start();
        store->write(QStringLiteral("CLOCK-MAIN-Top"), QStringLiteral("3000"));
        store->flush();
        store.reset();
        QVERIFY2(again.elapsed() < 2000, qPrintable(QString::number(again.elapsed())));
        QCOMPARE(err.lineCount(), 2);
        const QList<QByteArray> lines = err.text().split('\n');
        QVERIFY2(lines.at(0).contains("\"CLOCK-MAIN-Left\\n\" cannot be stored"), lines.at(0).constData());
        QVERIFY2(lines.at(1).contains("2 settings could not be saved") && lines.at(1).contains("are lost"),
                 lines.at(1).constData());
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(!filePairs(dir.path() + QStringLiteral("/QM_BBD/qm-bbd.conf")).contains(QStringLiteral("CLOCK-MAIN-Left")));
    }
};

int main(int argc, char* argv[])
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLock(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--exit-with-pending") == 0)
        return exitWithPendingWrite(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--hand-off") == 0)
        return handOff(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && std::strcmp(argv[1], "--race") == 0)
        return race(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    TestStoreProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_storeprocesses.moc"
