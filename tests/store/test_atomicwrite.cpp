// The atomic replace: a write that fails at any step leaves the old file as it was and no temporary file
// behind; temporary files that a write cut short left are removed at the next start.
#include "StoreFiles.h"
#include "StoreHome.h"
#include "store/AtomicWrite.h"

#include <QDir>
#include <QMap>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// Everything in `folder` as the file system has it: each file's bytes, each link's text, each folder's
// names.
QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = entry.absoluteFilePath();
        if (entry.isSymLink())
            state.insert(entry.fileName(), "link to " + linkText(path));
        else if (entry.isDir())
            state.insert(entry.fileName(),
                         "folder of " + QDir(path)
                                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                            .join(QLatin1Char(' '))
                                            .toUtf8());
        else
            state.insert(entry.fileName(), fileBytes(path));
    }
    return state;
}

// A disk that fills up: writes past `bytes` fail with EFBIG while this lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = SIG_DFL;
};

} // namespace

class TestAtomicWrite : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row for each step a replace takes: finding the file, making the temporary file, writing it,
    // renaming it over the old one.
    void aFailedWriteLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("error");
        QTest::newRow("links that point at each other") << QStringLiteral("loop") << ELOOP;
        QTest::newRow("a link into a folder that is not there") << QStringLiteral("missing folder") << ENOENT;
        QTest::newRow("the disk fills up while writing") << QStringLiteral("disk full") << EFBIG;
        QTest::newRow("a folder where the file should be") << QStringLiteral("folder") << EISDIR;
    }

    void aFailedWriteLeavesTheOldFileWhole()
    {
        QFETCH(QString, failure);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qm-bbd.conf"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("other.conf")), "A=1\n"));
        if (failure == QLatin1String("loop")) {
            QVERIFY(makeLink(QStringLiteral("loop.conf"), path));
            QVERIFY(makeLink(QStringLiteral("qm-bbd.conf"), dir.filePath(QStringLiteral("loop.conf"))));
        } else if (failure == QLatin1String("missing folder")) {
            QVERIFY(makeLink(QStringLiteral("missing/clock.conf"), path));
        } else if (failure == QLatin1String("disk full")) {
            QVERIFY(writeFile(path, "A=1\nB=2\n"));
        } else {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("qm-bbd.conf/inside")));
        }
        const QMap<QString, QByteArray> before = folderState(dir.path());

        QString said;
        bool written = false;
        {
            std::optional<FileSizeLimit> limit;
            if (failure == QLatin1String("disk full"))
                limit.emplace(4096);
            written = writeAtomically(path, QByteArray(65536, 'x'), said);
        }
        QVERIFY(!written);
        QCOMPARE(said, QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(folderState(dir.path()), before);
    }

    void leftoverTemporaryFilesAreRemovedAtStart()
    {
        Home home;
        home.makeFolder();
        const QString leftover = home.folder + QStringLiteral("/qm-bbd.conf.tmp-Ab12Cd");
        const QStringList kept = {home.folder + QStringLiteral("/other.conf.tmp-Ab12Cd"),
                                  home.folder + QStringLiteral("/qm-bbd.conf.backup"),
                                  home.folder + QStringLiteral("/qm-bbd.conf.tmp-notours")};
        QVERIFY(writeFile(leftover, "half a file"));
        for (const QString& path : kept)
            QVERIFY(writeFile(path, "x"));
        QVERIFY(writeFile(home.file, "A=1\n"));
        const auto store = home.open();
        QVERIFY(!QFile::exists(leftover));
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(store->read(QStringLiteral("A"), QString()), QStringLiteral("1"));
        store->write(QStringLiteral("A"), QStringLiteral("2"));
        store->flush();
        // The store's own replace leaves nothing behind.
        QCOMPARE(QDir(home.folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("other.conf.tmp-Ab12Cd"), QStringLiteral("qm-bbd.conf"),
                              QStringLiteral("qm-bbd.conf.backup"), QStringLiteral("qm-bbd.conf.lock"),
                              QStringLiteral("qm-bbd.conf.tmp-notours")}));
    }
};

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "test_atomicwrite.moc"
