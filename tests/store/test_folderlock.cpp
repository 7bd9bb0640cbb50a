// The lock that copies of the program take around a replace: why a take fails, and that it is taken
// once the cause is gone; where the folder keeps no locks, the store saves without one.
#include "StoreFiles.h"
#include "StoreHome.h"
#include "store/FolderLock.h"
#include "support/StderrCapture.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// The answer of a file system that keeps no locks, or fails: flock fails with this errno while it is
// not 0.
int lockRefusal = 0;
int refusingLock(int fd, int operation)
{
    if (lockRefusal == 0)
        return ::flock(fd, operation);
    errno = lockRefusal;
    return -1;
}

} // namespace

class TestFolderLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aRefusedTakeSaysWhyAndIsTriedAgain_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("error");
        // flock locks belong to the open file, not to the process: a second lock within one program
        // waits as another copy's would.
        QTest::newRow("held by another lock")
            << QStringLiteral("held") << QStringLiteral("another copy of the program holds its lock");
        QTest::newRow("no folder for the lock file")
            << QStringLiteral("no folder") << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("the file system fails")
            << QStringLiteral("EIO") << QString::fromLocal8Bit(std::strerror(EIO));
    }

    void aRefusedTakeSaysWhyAndIsTriedAgain()
    {
        QFETCH(QString, cause);
        QFETCH(QString, error);
        Home home;
        const QString folder = cause == QLatin1String("no folder") ? home.folder : home.dir.path();
        const QString lockPath = folder + QStringLiteral("/qm-bbd.conf.lock");
        FolderLock other(folder, lockPath);
        FolderLock lock(folder, lockPath, refusingLock);
        QString said;
        if (cause == QLatin1String("held"))
            QVERIFY(other.take(FolderLock::Wait::None, said));
        lockRefusal = cause == QLatin1String("EIO") ? EIO : 0;

        QVERIFY(!lock.take(FolderLock::Wait::Brief, said));
        QCOMPARE(said, error);
        QVERIFY(!lock.isBypassed());

        if (cause == QLatin1String("held"))
            other.release();
        home.makeFolder();
        lockRefusal = 0;
        said.clear();
        QVERIFY2(lock.take(FolderLock::Wait::None, said), qPrintable(said));
        // Held now: the other one waits in turn.
        QVERIFY(!other.take(FolderLock::Wait::None, said));
        lock.release();
    }

    void savesWithoutALockWhereTheFolderCannotBeLocked_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::newRow("ENOLCK") << ENOLCK;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    }

    // Some network home folders keep no locks: every save still reaches the file, by the same atomic
    // replace, and one line on standard error says so for the whole run.
    void savesWithoutALockWhereTheFolderCannotBeLocked()
    {
        QFETCH(int, refusal);
        lockRefusal = refusal;
        Home home;
        home.makeFolder();
        StderrCapture capture;
        {
            FileSettingsStore store(home.config, section, refusingLock);
            store.write(QStringLiteral("A"), QStringLiteral("1"));
            QTRY_VERIFY(!store.hasPendingWrites());
            QCOMPARE(filePairs(home.file).value(QStringLiteral("A")), QStringLiteral("1"));
            store.write(QStringLiteral("B"), QStringLiteral("2"));
            QTRY_VERIFY(!store.hasPendingWrites());
            // And at the end, which waits for the lock otherwise.
            store.write(QStringLiteral("A"), QStringLiteral("3"));
            store.flush();
            QVERIFY(!store.hasPendingWrites());
            QCOMPARE(store.replaceCount(), quint64(3));
        }
        const QHash<QString, QString> expected{{QStringLiteral("A"), QStringLiteral("3")},
                                               {QStringLiteral("B"), QStringLiteral("2")}};
        QCOMPARE(filePairs(home.file), expected);
        const QString err = QString::fromUtf8(capture.text());
        QCOMPARE(capture.lineCount(), 1);
        QVERIFY2(err.contains(QLatin1String("cannot be locked")), qPrintable(err));
        QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(refusal))), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestFolderLock)
#include "test_folderlock.moc"
