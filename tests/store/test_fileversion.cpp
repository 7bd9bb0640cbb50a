// Change detection, as the store shows it: a file replaced, edited or removed behind its back is read
// again at the next read, and a write not yet on disk stays laid over what was read.
#include "StoreFiles.h"
#include "StoreHome.h"

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestFileVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aReplacedFileIsReadAgain()
    {
        Home home;
        home.makeFolder();
        QVERIFY(writeFile(home.file, "A=1\nB=x\n"));
        const auto store = home.open();
        QCOMPARE(store->read(QStringLiteral("A"), QString()), QStringLiteral("1"));

        // Same size and the same modification time: only the inode tells the new file apart.
        struct stat before{};
        QVERIFY(::stat(QFile::encodeName(home.file).constData(), &before) == 0);
        const QString replacement = home.folder + QStringLiteral("/replacement");
        QVERIFY(writeFile(replacement, "A=2\nB=y\n"));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(replacement).constData(), times, 0) == 0);
        const ino_t oldInode = inodeOf(home.file);
        QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                         QFile::encodeName(home.file).constData()) == 0);
        QVERIFY(inodeOf(home.file) != oldInode);
        QCOMPARE(store->read(QStringLiteral("A"), QString()), QStringLiteral("2"));
        QCOMPARE(store->read(QStringLiteral("B"), QString()), QStringLiteral("y"));

        // Edited in place, and then removed.
        QVERIFY(writeFile(home.file, "A=3\n"));
        QCOMPARE(store->read(QStringLiteral("A"), QString()), QStringLiteral("3"));
        QCOMPARE(store->read(QStringLiteral("B"), QStringLiteral("gone")), QStringLiteral("gone"));
        QVERIFY(QFile::remove(home.file));
        QCOMPARE(store->read(QStringLiteral("A"), QStringLiteral("gone")), QStringLiteral("gone"));
    }

    void aWriteNotYetOnDiskSurvivesAReload()
    {
        Home home;
        home.makeFolder();
        QVERIFY(writeFile(home.file, "A=1\n"));
        const auto store = home.open();
        store->write(QStringLiteral("B"), QStringLiteral("mine"));
        QVERIFY(writeFile(home.file, "A=changed by hand\n"));
        QCOMPARE(store->read(QStringLiteral("A"), QString()), QStringLiteral("changed by hand"));
        QCOMPARE(store->read(QStringLiteral("B"), QString()), QStringLiteral("mine"));
        store->flush();
        QCOMPARE(filePairs(home.file),
                 (QHash<QString, QString>{{QStringLiteral("A"), QStringLiteral("changed by hand")},
                                          {QStringLiteral("B"), QStringLiteral("mine")}}));
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "test_fileversion.moc"
