#include "platform/Launcher.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace qmbbd;

namespace {

// Writes `text` as an executable (or, with `mode`, any) file.
void writeFile(const QString& path, const QByteArray& text, QFile::Permissions mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(mode));
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;

// The helpers write their record beside it first and rename it, so a file that exists is complete.
const QByteArray argsScript = "#!/bin/sh\n"
                              "out=$1; shift\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                              "mv \"$out.part\" \"$out\"\n";
// Reads its descriptors before any redirection of its own, so they are the ones it was given.
const QByteArray fdsScript = "#!/bin/sh\n"
                             "r=''\n"
                             "for fd in /proc/$$/fd/*; do r=\"$r${fd##*/} $(readlink \"$fd\")\n\"; done\n"
                             "printf '%s' \"$r\" > \"$1.part\"\n"
                             "mv \"$1.part\" \"$1\"\n";
const QByteArray pidScript = "#!/bin/sh\n"
                             "echo $$ $PPID > \"$1.part\"; mv \"$1.part\" \"$1\"\n"
                             "exec sleep 60\n";

QString quoted(const QString& word)
{
    return QLatin1Char('"') + word + QLatin1Char('"');
}

QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.constLast().isEmpty())
        result.removeLast();
    return result;
}

// Descriptor number to what it points at, for one process's standard three.
QStringList standardStreams(const QString& pid)
{
    QStringList result;
    for (int fd = 0; fd <= 2; ++fd)
    {
        char target[4096];
        const QByteArray link = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd).toLocal8Bit();
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        result.append(size < 0 ? QString() : QString::fromLocal8Bit(target, size));
    }
    return result;
}

// The processes whose parent is this one, zombies included.
QList<pid_t> childrenOfThisProcess()
{
    QList<pid_t> children;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read from its end.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == ::getpid())
            children.append(entry.toInt());
    }
    return children;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createsAFile();
    void argumentsArriveUnchanged();
    void streams_data();
    void streams();
    void noDescriptorLeaks();
    void leavesNoChildAndDoesNotWait();
    void searchesPathLikeExec();
    void refuses_data();
    void refuses();
    void cleanupTestCase();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<Launcher> m_launcher = makeLauncher();
};

void TestLauncher::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("with space")));
    writeFile(path(QStringLiteral("with space/args.sh")), argsScript, executable);
    writeFile(path(QStringLiteral("fds.sh")), fdsScript, executable);
    writeFile(path(QStringLiteral("pid.sh")), pidScript, executable);
    writeFile(path(QStringLiteral("noexec.sh")), argsScript, plain);
    writeFile(path(QStringLiteral("garbage")), "neither a script nor a binary\n", executable);
}

void TestLauncher::createsAFile()
{
    // touch is a program of its own, found on PATH: no shell is needed to run it.
    const QString target = path(QStringLiteral("touched"));
    QCOMPARE(m_launcher->start(QStringLiteral("touch ") + target, true), QString());
    QTRY_VERIFY(QFile::exists(target));
}

void TestLauncher::argumentsArriveUnchanged()
{
    const QString out = path(QStringLiteral("args.out"));
    // Shell syntax stays literal; double quotes group and """ gives one quote, as QProcess splits.
    const QString line = quoted(path(QStringLiteral("with space/args.sh"))) + QLatin1Char(' ') + out
                         + QStringLiteral(" \"two words\" \"\"\"quoted\"\"\" $HOME * a;b >x | `id` ~ 'single' ''");
    QCOMPARE(m_launcher->start(line, true), QString());
    QTRY_VERIFY(QFile::exists(out));
    const QStringList expected{QStringLiteral("two words"), QStringLiteral("\"quoted\""), QStringLiteral("$HOME"),
                               QStringLiteral("*"),         QStringLiteral("a;b"),        QStringLiteral(">x"),
                               QStringLiteral("|"),         QStringLiteral("`id`"),       QStringLiteral("~"),
                               QStringLiteral("'single'"),  QStringLiteral("''")};
    QCOMPARE(lines(out), expected);
    QCOMPARE(lines(out), QProcess::splitCommand(line).mid(2));
}

void TestLauncher::streams_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("hidden: all on the null device") << true;
    QTest::newRow("normal: inherited as they are") << false;
}

void TestLauncher::streams()
{
    QFETCH(bool, hidden);
    const QString out = path(hidden ? QStringLiteral("fds.hidden") : QStringLiteral("fds.normal"));
    QCOMPARE(m_launcher->start(path(QStringLiteral("fds.sh")) + QLatin1Char(' ') + out, hidden), QString());
    QTRY_VERIFY(QFile::exists(out));
    const QStringList record = lines(out);
    QStringList seen;
    for (int fd = 0; fd <= 2; ++fd) {
        const QString prefix = QString::number(fd) + QLatin1Char(' ');
        const auto it = std::find_if(record.begin(), record.end(),
                                     [&prefix](const QString& l) { return l.startsWith(prefix); });
        seen.append(it == record.end() ? QString() : it->mid(prefix.size()));
    }
    const QStringList expected = hidden ? QStringList(3, QStringLiteral("/dev/null"))
                                        : standardStreams(QString::number(::getpid()));
    QCOMPARE(seen, expected);
}

void TestLauncher::noDescriptorLeaks()
{
    // A lock held the way the store holds its lock, and a file opened without close-on-exec.
    QLockFile lock(path(QStringLiteral("store.lock")));
    QVERIFY(lock.tryLock());
    const QString rawPath = path(QStringLiteral("raw.open"));
    const int raw = ::open(QFile::encodeName(rawPath).constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(raw >= 0);

    const QString out = path(QStringLiteral("fds.leak"));
    const QString failure = m_launcher->start(path(QStringLiteral("fds.sh")) + QLatin1Char(' ') + out, true);
    ::close(raw);
    QCOMPARE(failure, QString());
    QTRY_VERIFY(QFile::exists(out));
    const QString record = lines(out).join(QLatin1Char('\n'));
    QVERIFY2(!record.contains(QLatin1String("store.lock")), qPrintable(record));
    QVERIFY2(!record.contains(rawPath), qPrintable(record));
}

void TestLauncher::leavesNoChildAndDoesNotWait()
{
    // The helper stays alive for a minute: a launcher that waited for it would hang here.
    const QString out = path(QStringLiteral("pid.out"));
    QCOMPARE(m_launcher->start(path(QStringLiteral("pid.sh")) + QLatin1Char(' ') + out, true), QString());
    QTRY_VERIFY(QFile::exists(out));
    const pid_t helper = lines(out).value(0).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(helper > 0);
    QVERIFY(childrenOfThisProcess().contains(helper));

    // Once it has ended, it is collected without anyone asking: no zombie stays behind.
    QCOMPARE(::kill(helper, SIGTERM), 0);
    QTRY_COMPARE(childrenOfThisProcess(), QList<pid_t>());
}

void TestLauncher::searchesPathLikeExec()
{
    // A folder and an unexecutable file of the same name earlier on PATH are passed over.
    QDir dir(m_dir.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin1/qmbbd-probe")));
    QVERIFY(dir.mkpath(QStringLiteral("bin2")));
    QVERIFY(dir.mkpath(QStringLiteral("bin3")));
    writeFile(path(QStringLiteral("bin2/qmbbd-probe")), argsScript, plain);
    writeFile(path(QStringLiteral("bin3/qmbbd-probe")), argsScript, executable);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin1")) + QLatin1Char(':') + path(QStringLiteral("bin2"))
                                      + QLatin1Char(':') + path(QStringLiteral("bin3")) + QLatin1Char(':'))
                        + savedPath);
    const QString out = path(QStringLiteral("probe.out"));
    const QString found = m_launcher->start(QStringLiteral("qmbbd-probe ") + out + QStringLiteral(" found"), true);

    // With only the unexecutable one on PATH, the reason says so rather than "not found".
    qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin2"))));
    const QString refused = m_launcher->start(QStringLiteral("qmbbd-probe ") + out, true);
    qputenv("PATH", savedPath);

    QCOMPARE(found, QString());
    QTRY_COMPARE(lines(out), QStringList{QStringLiteral("found")});
    QVERIFY2(refused.contains(QLatin1String("permission")), qPrintable(refused));
}

void TestLauncher::refuses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reasonMentions");
    QTest::newRow("empty") << QString() << QStringLiteral("empty");
    QTest::newRow("blank") << QStringLiteral("  \t ") << QStringLiteral("empty");
    QTest::newRow("only empty quotes") << QStringLiteral("\"\" \"\"") << QStringLiteral("empty");
    QTest::newRow("not on PATH") << QStringLiteral("qmbbd-no-such-program-anywhere x") << QStringLiteral("not found");
    QTest::newRow("missing path") << QStringLiteral("%1/nowhere/prog") << QStringLiteral("no such file");
    QTest::newRow("folder") << QStringLiteral("%1/with\" \"space") << QStringLiteral("folder");
    QTest::newRow("no execute permission") << QStringLiteral("%1/noexec.sh") << QStringLiteral("permission");
    // Passes every check beforehand; the kernel refuses it, and that reason comes back from the child.
    QTest::newRow("executable but no program") << QStringLiteral("%1/garbage") << QStringLiteral("format");
}

void TestLauncher::refuses()
{
    QFETCH(QString, line);
    QFETCH(QString, reasonMentions);
    if (line.contains(QLatin1String("%1")))
        line = line.arg(m_dir.path());
    const QString reason = m_launcher->start(line, false);
    QVERIFY2(reason.contains(reasonMentions), qPrintable(reason));
}

void TestLauncher::cleanupTestCase()
{
    // Every program started above has ended by now and must have been collected, quick ones too.
    QTRY_COMPARE(childrenOfThisProcess(), QList<pid_t>());
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"
