/*
 * Starts real programs through a Launcher and checks what reaches them: arguments, environment,
 * open descriptors and the PATH lookup. Small shell scripts, written into a temporary folder by
 * initTestCase, record what they were given in a file there, and the tests poll for that file
 * because start() does not wait for the program to end. Other tests compare texts: the split
 * words, the reasons for refusing a line and the tooltip of a command box. Children are looked up
 * under /proc. initTestCase has to run before the tests that use its scripts, and cleanupTestCase
 * last, when no child may be left.
 */
#include "platform/Launcher.h"
#include "platform/kit/CommandHint.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program, and it must stand outside any namespace to name
// the C library's variable.
extern char** environ;

using namespace qmbbd;
using namespace Qt::Literals::StringLiterals;

namespace {

// Writes `text` as an executable (or, with `mode`, any) file.
void writeFile(const QString& path, const QByteArray& text, QFile::Permissions mode)
{
    // Opening for writing truncates, so hint() can write the same files again for each of its
    // rows. A failed QVERIFY marks the test as failed but returns from this helper, not from its
    // caller.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the text, and it has to come before the file is run: Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(mode));
}

// The two modes differ in the execute bit alone, which is what the "not executable" cases rest on.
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
// exec puts sleep in the place of the shell under the same process id, so the recorded $$ is the
// process that a test later kills. The record is written before that, while the shell still runs.
const QByteArray pidScript = "#!/bin/sh\n"
                             "echo $$ $PPID > \"$1.part\"; mv \"$1.part\" \"$1\"\n"
                             "exec sleep 60\n";

// One entry per line, with the final line break not counted: "a\n\n" splits into "a", "", "" and
// comes back as "a", "", which keeps an empty last argument visible. A missing file and an empty
// one both give an empty list, so the result can be polled until the file appears.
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
    for (int fd = 0; fd <= 2; ++fd) {
        char target[4096];
        const QByteArray link = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd).toLocal8Bit();
        // readlink adds no terminating null, so the returned size has to bound the text below.
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        // An unreadable descriptor still gets an empty entry, which keeps the index in the list
        // equal to the descriptor number.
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
        // This skips folders of /proc that are no process, and processes that ended after the
        // listing was made.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, so read from its end.
        const QByteArray text = stat.readAll();
        // For "42 (a) b) S 7 1" the last parenthesis is the one after b; skipping it and the blank
        // leaves "S 7 1", so field 1 is the parent, 7. Empty text gives a single field and is
        // passed over below.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == ::getpid())
            children.append(entry.toInt());
    }
    return children;
}

// A child that was not among `before`, or 0.
pid_t newChild(const QList<pid_t>& before)
{
    // Children in `before` may have gone meanwhile without harm, but only one program may be
    // started between the two listings, or the answer could be the wrong one.
    for (pid_t pid : childrenOfThisProcess()) {
        if (!before.contains(pid))
            return pid;
    }
    return 0;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. A slot ending in _data supplies the rows for the slot of the same name
// without that ending, which then runs once per row.
class TestLauncher : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void createsAFile();
    void splits_data();
    void splits();
    void argumentsArriveUnchanged();
    void childGetsTheEnvironmentOfItsMaking();
    void streams_data();
    void streams();
    void noDescriptorLeaks();
    void leavesNoChildAndDoesNotWait();
    void searchesPathLikeExec();
    void runsAScriptWithoutHashBangThroughSh_data();
    void runsAScriptWithoutHashBangThroughSh();
    void refuses_data();
    void refuses();
    void hint_data();
    void hint();
    void cleanupTestCase();

  private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A launcher made while PATH starts with these folders of the test's own; it lives as long as the
    // test, so that it collects what it started.
    Launcher& launcherWithPath(const QStringList& folders);

    // Declared before the launchers, so it is destroyed after them: the folder and its scripts
    // outlast every launcher of this object.
    QTemporaryDir m_dir;
    // Made together with the test object, so it knows the PATH of that moment. A test that needs
    // other folders on PATH takes a launcher from launcherWithPath instead.
    std::unique_ptr<Launcher> m_launcher = makeLauncher();
    // Holds pointers, so the references handed out by launcherWithPath stay valid when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<Launcher>> m_launchers;
};

void TestLauncher::initTestCase()
{
    // The scripts and records of all the tests go into this folder, so nothing below makes sense
    // if it could not be created.
    QVERIFY(m_dir.isValid());
    // The blank in the name forces the command lines that use this folder to quote it.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("with space")));
    writeFile(path(QStringLiteral("with space/args.sh")), argsScript, executable);
    writeFile(path(QStringLiteral("fds.sh")), fdsScript, executable);
    writeFile(path(QStringLiteral("pid.sh")), pidScript, executable);
    writeFile(path(QStringLiteral("noexec.sh")), argsScript, plain);
    // The file itself is there and executable; only the interpreter its first line names does not
    // exist.
    writeFile(path(QStringLiteral("lost-interpreter.sh")), "#!/nonexistent/qmbbd-shell\n", executable);
    // Drops the first line: its line break is at index 9, so the text is taken from index 10,
    // where "out=$1" begins. The rest is the same script, so its record can be compared in the
    // same way.
    const QByteArray withoutHashBang = argsScript.mid(argsScript.indexOf('\n') + 1);
    writeFile(path(QStringLiteral("with space/plain script")), withoutHashBang, executable);
    // A folder of its own, so that the script is found by name only through a launcher that was
    // given this folder.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("plain-bin")));
    writeFile(path(QStringLiteral("plain-bin/qmbbd-plain-script")), withoutHashBang, executable);
}

void TestLauncher::createsAFile()
{
    // touch is a program of its own, found on PATH: no shell is needed to run it.
    const QString target = path(QStringLiteral("touched"));
    // start() answers with the reason for a failure, and an empty text means the program was
    // started. The file may still appear later, hence the polling below.
    QCOMPARE(m_launcher->start(QStringLiteral("touch ") + target, true), QString());
    QTRY_VERIFY(QFile::exists(target));
}

void TestLauncher::splits_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("fix");
    // Read from the environment of the run, so the expected words hold for whatever user runs the
    // test.
    const QString home = qEnvironmentVariable("HOME");
    const QString noProblem = QStringLiteral("not found on PATH"); // every program here is made up
    const auto words = [&](const char* line, const QStringList& expected) {
        // The line itself serves as the row's name, so two rows must not use the same line.
        QTest::newRow(line) << QString::fromUtf8(line) << expected << noProblem << QString();
    };
    // A run of blanks or tabs separates words once and leaves no empty word between them.
    words("qmbbd-x a  b\tc", {u"qmbbd-x"_s, u"a"_s, u"b"_s, u"c"_s});
    // Inside single quotes nothing is special: the backslash, the double quotes and the dollar
    // sign all arrive as typed.
    words("qmbbd-x 'a b' 'say \"hi\"' 'a\\b' '$HOME'",
          {u"qmbbd-x"_s, u"a b"_s, u"say \"hi\""_s, u"a\\b"_s, u"$HOME"_s});
    // Inside double quotes a backslash is removed before a double quote but kept before an
    // ordinary letter: \"q\" gives "q" with its quotes, while a\b stays a\b.
    words("qmbbd-x \"a b\" \"it's\" \"\\\"q\\\"\" \"a\\b\"",
          {u"qmbbd-x"_s, u"a b"_s, u"it's"_s, u"\"q\""_s, u"a\\b"_s});
    words("qmbbd-x a\\ b \\'x \\\\ \\;", {u"qmbbd-x"_s, u"a b"_s, u"'x"_s, u"\\"_s, u";"_s});
    // A tilde stands for the home folder only when it is unquoted and begins the word, so '~' and
    // a~ are left alone.
    words("qmbbd-x ~ ~/x '~' a~", {u"qmbbd-x"_s, home, home + u"/x"_s, u"~"_s, u"a~"_s});
    words("qmbbd-x $HOME ${HOME}/x \"$HOME\" '$HOME'",
          {u"qmbbd-x"_s, home, home + u"/x"_s, home, u"$HOME"_s});
    // An unset variable outside quotes vanishes without leaving a word; inside double quotes it
    // leaves an empty one. The line therefore gives three words, not two or four.
    words("qmbbd-x $QMBBD_UNSET_VARIABLE a \"$QMBBD_UNSET_VARIABLE\"", {u"qmbbd-x"_s, u"a"_s, u""_s});
    words("qmbbd-x '' \"\" a", {u"qmbbd-x"_s, u""_s, u""_s, u"a"_s});
    // A pattern that matches no file stays as it was typed, as in the shell. The odd ending makes
    // a match unlikely.
    words("qmbbd-x *.qmbbd-no-such-files", {u"qmbbd-x"_s, u"*.qmbbd-no-such-files"_s});
    words("qmbbd-x 'a; b' \"c | d\" e\\&\\&f", {u"qmbbd-x"_s, u"a; b"_s, u"c | d"_s, u"e&&f"_s});

    const auto needsShell = [](const char* name, const QString& line) {
        // Here the fix is the line between single quotes, which holds only for lines without a
        // single quote of their own; the row "fix quotes single quotes" covers the others. A line
        // refused for this reason yields no words.
        QTest::newRow(name) << line << QStringList() << QStringLiteral("needs a shell")
                            << QStringLiteral("sh -c '") + line + QLatin1Char('\'');
    };
    needsShell("operator ;", QStringLiteral("qmbbd-x a; qmbbd-y"));
    needsShell("operator &&", QStringLiteral("qmbbd-x && qmbbd-y"));
    needsShell("operator ||", QStringLiteral("qmbbd-x || qmbbd-y"));
    needsShell("operator &", QStringLiteral("qmbbd-x &"));
    needsShell("operator |", QStringLiteral("qmbbd-x | qmbbd-y"));
    needsShell("operator >", QStringLiteral("qmbbd-x > out"));
    needsShell("operator >>", QStringLiteral("qmbbd-x >> out"));
    needsShell("operator <", QStringLiteral("qmbbd-x < in"));
    needsShell("operator ( )", QStringLiteral("(qmbbd-x)"));
    needsShell("operator { }", QStringLiteral("qmbbd-x {}"));
    // Outside quotes a line break ends a command, so it separates two commands here and not two
    // words.
    needsShell("line break", QStringLiteral("qmbbd-x\nqmbbd-y"));
    needsShell("$( )", QStringLiteral("qmbbd-x $(id -u)"));
    needsShell("backquotes", QStringLiteral("qmbbd-x `id -u`"));
    needsShell("${NAME=word} sets a variable", QStringLiteral("qmbbd-x ${QMBBD_UNSET_VARIABLE=1}"));
    needsShell("${NAME:?word} reports an error", QStringLiteral("qmbbd-x \"${QMBBD_UNSET_VARIABLE:?}\""));
    // Each single quote of the line becomes '\'' in the fix: close the quoting, add an escaped
    // quote, open it again. So "it's" turns into "it'\''s" within the outer quotes.
    QTest::newRow("fix quotes single quotes")
        << QStringLiteral("printf '%s\\n' \"it's\" | sort") << QStringList()
        << QStringLiteral("needs a shell")
        << QStringLiteral("sh -c 'printf '\\''%s\\n'\\'' \"it'\\''s\" | sort'");

    // The operators are inside quotes and sh is an ordinary program, so this splits into three
    // words with no problem. It has the form that the fixes above suggest, which shows that such a
    // fix is accepted.
    QTest::newRow("sh -c runs as typed")
        << QStringLiteral("sh -c 'a; b > f'") << QStringList{u"sh"_s, u"-c"_s, u"a; b > f"_s} << QString()
        << QString();
    // Refused with the reason, and no fix that would be as wrong.
    const auto unbalanced = [](const char* line, const char* problem) {
        QTest::newRow(line) << QString::fromUtf8(line) << QStringList() << QString::fromUtf8(problem)
                            << QString();
    };
    unbalanced("qmbbd-x 'a b", "a single quote (') is not closed");
    unbalanced("qmbbd-x \"a b", "a double quote (\") is not closed");
    // Within double quotes a single quote is an ordinary character, so the double quote is the one
    // reported as open.
    unbalanced("qmbbd-x \"it's", "a double quote (\") is not closed");
    unbalanced("qmbbd-x a\\", "it ends in a backslash");
    unbalanced("qmbbd-x ${HOME", "a ${…} or $((…)) that cannot be expanded");
    unbalanced("qmbbd-x $((QMBBD_UNSET_VARIABLE + 1))", "a ${…} or $((…)) that cannot be expanded");
}

void TestLauncher::splits()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QFETCH(QString, problem);
    QFETCH(QString, fix);
    // A line that splits well keeps its words even when the program is then not found; one that
    // cannot be split leaves them empty.
    const CommandCheck check = m_launcher->check(line);
    QCOMPARE(check.words, words);
    QCOMPARE(check.problem, problem);
    QCOMPARE(check.fix, fix);
    // The launcher refuses exactly what the check refuses, with the same reason.
    if (!check.canStart())
        QCOMPARE(m_launcher->start(line, true), check.reason());
}

void TestLauncher::argumentsArriveUnchanged()
{
    const QString out = path(QStringLiteral("args.out"));
    // Set after m_launcher was made and still expected in the arguments: a variable in the line
    // takes its value from the program's environment at the time of the start, unlike the PATH
    // search.
    qputenv("QMBBD_TEST_VALUE", "a value");
    const QString line = QLatin1Char('\'') + path(QStringLiteral("with space/args.sh")) +
                         QStringLiteral("' ") + out +
                         QStringLiteral(" 'two words' \"it's\" a\\ b '' \"$QMBBD_TEST_VALUE\" '*' 'a; b'");
    QCOMPARE(m_launcher->start(line, true), QString());
    // By now the line has been expanded, so the variable can go before the script has run.
    qunsetenv("QMBBD_TEST_VALUE");
    QTRY_VERIFY(QFile::exists(out));
    const QStringList expected{
        QStringLiteral("two words"), QStringLiteral("it's"), QStringLiteral("a b"), QString(),
        QStringLiteral("a value"),   QStringLiteral("*"),    QStringLiteral("a; b")};
    // The script shifts its first argument, the record's path, away, so the list begins with the
    // argument after it. The '' arrives as an empty line, which equals the null QString expected
    // here.
    QCOMPARE(lines(out), expected);
}

void TestLauncher::childGetsTheEnvironmentOfItsMaking()
{
    // What the program sets for itself after making its launcher stays its own.
    QList<QByteArray> atMaking;
    for (char** entry = environ; *entry != nullptr; ++entry)
        atMaking.append(QByteArray(*entry));
    // This needs a launcher made right after the copy above; m_launcher dates from before other
    // tests touched the environment.
    m_launchers.push_back(makeLauncher());
    Launcher& launcher = *m_launchers.back();
    qputenv("QT_XCB_NO_MITSHM", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");

    // Listed before the start, because start() does not hand back the process id and the child has
    // to be recognised as the new one.
    const QList<pid_t> before = childrenOfThisProcess();
    const QString failure = launcher.start(QStringLiteral("sleep 60"), true);
    // The environment belongs to the whole process, so it is put back before the first check that
    // could leave this function.
    qputenv("HOME", home);
    qunsetenv("QT_XCB_NO_MITSHM");
    qunsetenv("QT_QPA_PLATFORM");
    QCOMPARE(failure, QString());
    pid_t child = 0;
    QTRY_VERIFY((child = newChild(before)) > 0);

    // The environment it was started with, as the kernel keeps it: exactly the one of the making. The
    // start returns while the kernel may still be laying out the new program, its environment not yet there.
    const auto environment = [child] {
        // The kernel separates the entries with null bytes and ends with one, so the split yields
        // an empty last entry, which is dropped below.
        QFile file(QStringLiteral("/proc/%1/environ").arg(child));
        QList<QByteArray> entries =
            file.open(QIODevice::ReadOnly) ? file.readAll().split('\0') : QList<QByteArray>();
        if (!entries.isEmpty() && entries.constLast().isEmpty())
            entries.removeLast();
        return entries;
    };
    QList<QByteArray> seen;
    QTRY_VERIFY(!(seen = environment()).isEmpty());
    ::kill(child, SIGTERM);
    // The comparison includes the order of the entries. It comes after the kill so that a mismatch
    // does not leave the sleep running for its minute.
    QCOMPARE(seen, atMaking);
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
    // Each row needs its own file, since its existence is the signal: a record left by the other
    // row would end the wait at once.
    const QString out = path(hidden ? QStringLiteral("fds.hidden") : QStringLiteral("fds.normal"));
    QCOMPARE(m_launcher->start(path(QStringLiteral("fds.sh")) + QLatin1Char(' ') + out, hidden), QString());
    QTRY_VERIFY(QFile::exists(out));
    const QStringList record = lines(out);
    QStringList seen;
    for (int fd = 0; fd <= 2; ++fd) {
        // The blank belongs to the prefix: "1 " finds descriptor 1 but not 10. From "0 /dev/null"
        // the text after the prefix is "/dev/null".
        const QString prefix = QString::number(fd) + QLatin1Char(' ');
        const auto it = std::find_if(record.begin(), record.end(),
                                     [&prefix](const QString& l) { return l.startsWith(prefix); });
        // A descriptor missing from the record becomes an empty entry, so it shows up as a
        // difference and does not shift the others.
        seen.append(it == record.end() ? QString() : it->mid(prefix.size()));
    }
    const QStringList expected =
        hidden ? QStringList(3, QStringLiteral("/dev/null")) : standardStreams(QString::number(::getpid()));
    QCOMPARE(seen, expected);
}

void TestLauncher::noDescriptorLeaks()
{
    // A lock held the way the store holds its lock, and a file opened without close-on-exec.
    QLockFile lock(path(QStringLiteral("store.lock")));
    // A held QLockFile keeps its file open, so a child that inherited the descriptor would list
    // it.
    QVERIFY(lock.tryLock());
    const QString rawPath = path(QStringLiteral("raw.open"));
    const int raw = ::open(QFile::encodeName(rawPath).constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(raw >= 0);

    const QString out = path(QStringLiteral("fds.leak"));
    // The raw descriptor has to stay open until start() has returned, or there would be nothing to
    // inherit and the test would pass for no reason.
    const QString failure = m_launcher->start(path(QStringLiteral("fds.sh")) + QLatin1Char(' ') + out, true);
    ::close(raw);
    QCOMPARE(failure, QString());
    QTRY_VERIFY(QFile::exists(out));
    // The whole record is searched, not just the standard three, because a leaked descriptor can
    // have any number.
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
    // The record is "pid ppid", such as "812 790"; the first part gives 812. A missing or
    // malformed record gives 0 and fails the next check.
    const pid_t helper = lines(out).value(0).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(helper > 0);
    // Shows that the program is a direct child of the test, which is why someone has to collect it
    // when it ends.
    QVERIFY(childrenOfThisProcess().contains(helper));

    // Once it has ended, it is collected without anyone asking: no zombie stays behind.
    QCOMPARE(::kill(helper, SIGTERM), 0);
    // The list must become empty, not merely lose the helper, so programs started by earlier tests
    // have to be gone as well.
    QTRY_COMPARE(childrenOfThisProcess(), QList<pid_t>());
}

void TestLauncher::searchesPathLikeExec()
{
    // A folder and an unexecutable file of the same name earlier on PATH are passed over.
    QDir dir(m_dir.path());
    // This creates a folder with the very name of the program, which a search that looked only at
    // names would pick.
    QVERIFY(dir.mkpath(QStringLiteral("bin1/qmbbd-probe")));
    QVERIFY(dir.mkpath(QStringLiteral("bin2")));
    QVERIFY(dir.mkpath(QStringLiteral("bin3")));
    writeFile(path(QStringLiteral("bin2/qmbbd-probe")), argsScript, plain);
    writeFile(path(QStringLiteral("bin3/qmbbd-probe")), argsScript, executable);
    const QString out = path(QStringLiteral("probe.out"));
    // The launcher searches the PATH it was made with.
    const QString found =
        launcherWithPath({QStringLiteral("bin1"), QStringLiteral("bin2"), QStringLiteral("bin3")})
            .start(QStringLiteral("qmbbd-probe ") + out + QStringLiteral(" found"), true);
    // With only the unexecutable one on PATH, the reason says so rather than "not found".
    const QString refused =
        launcherWithPath({QStringLiteral("bin2")}).start(QStringLiteral("qmbbd-probe ") + out, true);

    QCOMPARE(found, QString());
    // The file may not exist yet, in which case lines() gives an empty list and the comparison is
    // tried again.
    QTRY_COMPARE(lines(out), QStringList{QStringLiteral("found")});
    // The search passes over this file but keeps it for the reason, which names its full path.
    QCOMPARE(refused, path(QStringLiteral("bin2/qmbbd-probe")) + QStringLiteral(": not executable"));
}

void TestLauncher::runsAScriptWithoutHashBangThroughSh_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("out");
    // The quotes are part of the command line, since both the folder and the script have a blank
    // in their names.
    QTest::newRow("by its path") << QStringLiteral("'%1/with space/plain script'") << false
                                 << QStringLiteral("plain-by-path.out");
    QTest::newRow("found on PATH") << QStringLiteral("qmbbd-plain-script") << true
                                   << QStringLiteral("plain-on-path.out");
}

// The check passes an executable file without "#!"; /bin/sh runs it, as the shell and execvp do.
void TestLauncher::runsAScriptWithoutHashBangThroughSh()
{
    QFETCH(QString, program);
    QFETCH(bool, onPath);
    QFETCH(QString, out);
    Launcher& launcher = onPath ? launcherWithPath({QStringLiteral("plain-bin")}) : *m_launcher;
    out = path(out);
    // replace() leaves the row without %1 as it is. Both variables are this row's own copies, so
    // changing them does not touch the table.
    const QString line = program.replace(QLatin1String("%1"), m_dir.path()) + QLatin1Char(' ') + out +
                         QStringLiteral(" one 'two words'");
    QVERIFY(launcher.check(line).canStart());
    QCOMPARE(launcher.start(line, true), QString());
    QTRY_COMPARE(lines(out), (QStringList{QStringLiteral("one"), QStringLiteral("two words")}));
}

Launcher& TestLauncher::launcherWithPath(const QStringList& folders)
{
    // PATH is changed for the whole process but only while the launcher is made, which is enough
    // because it keeps the PATH of its making.
    const QByteArray savedPath = qgetenv("PATH");
    QStringList searchPath;
    // The order given is the order searched: bin1 and bin2 become "<folder>/bin1:<folder>/bin2:"
    // followed by the old PATH.
    for (const QString& folder : folders)
        searchPath.append(path(folder));
    // The system's folders stay at the end: the helper scripts need their tools.
    const QByteArray newPath = QFile::encodeName(searchPath.join(QLatin1Char(':'))) + ':' + savedPath;
    qputenv("PATH", newPath);
    m_launchers.push_back(makeLauncher());
    qputenv("PATH", savedPath);
    return *m_launchers.back();
}

void TestLauncher::refuses_data()
{
    QTest::addColumn<QString>("line");
    // Only a part of the reason is given, so the rows do not depend on the full wording.
    QTest::addColumn<QString>("reasonMentions");
    QTest::newRow("empty") << QString() << QStringLiteral("empty");
    QTest::newRow("blank") << QStringLiteral("  \t ") << QStringLiteral("empty");
    // The line has two words, but the first one, the program, is empty, so it counts as an empty
    // command.
    QTest::newRow("only empty quotes") << QStringLiteral("\"\" \"\"") << QStringLiteral("empty");
    QTest::newRow("not on PATH") << QStringLiteral("qmbbd-no-such-program-anywhere x")
                                 << QStringLiteral("not found");
    QTest::newRow("missing path") << QStringLiteral("%1/nowhere/prog") << QStringLiteral("no such file");
    // Quotes in the middle of a word join what is around them, so this is one word, the path of
    // "with space".
    QTest::newRow("folder") << QStringLiteral("%1/with\" \"space") << QStringLiteral("folder");
    QTest::newRow("no execute permission")
        << QStringLiteral("%1/noexec.sh") << QStringLiteral("not executable");
    // Passes every check beforehand; the kernel refuses it, and that reason comes back from the child.
    QTest::newRow("script whose interpreter is missing")
        << QStringLiteral("%1/lost-interpreter.sh") << QStringLiteral("No such file or directory");
}

void TestLauncher::refuses()
{
    QFETCH(QString, line);
    QFETCH(QString, reasonMentions);
    // arg() warns about a text that has no place marker, so it is called only for the rows that
    // have one.
    if (line.contains(QLatin1String("%1")))
        line = line.arg(m_dir.path());
    const QString reason = m_launcher->start(line, false);
    // If the line were started after all, the reason would be empty and could not contain the
    // expected text.
    QVERIFY2(reason.contains(reasonMentions), qPrintable(reason));
}

void TestLauncher::hint_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tooltip");
    // %1 is the test's folder, whose hintbin is the whole PATH.
    QTest::newRow("found, with arguments")
        << u"qmbbd-probe 'Wake up' Now"_s
        << u"program: %1/hintbin/qmbbd-probe\nargument 1: Wake up\nargument 2: Now"_s;
    QTest::newRow("no arguments") << u"  qmbbd-probe  "_s << u"program: %1/hintbin/qmbbd-probe"_s;
    QTest::newRow("empty argument")
        << u"qmbbd-probe '' x"_s << u"program: %1/hintbin/qmbbd-probe\nargument 1: (empty)\nargument 2: x"_s;
    QTest::newRow("quoted operator")
        << u"qmbbd-probe -c 'a; b'"_s
        << u"program: %1/hintbin/qmbbd-probe\nargument 1: -c\nargument 2: a; b"_s;
    // The arguments are listed even when the program cannot be found, so a mistyped name does not
    // hide how the line was split.
    QTest::newRow("not on PATH") << u"qmbbd-none 'a b'"_s
                                 << u"program: qmbbd-none: not found on PATH\nargument 1: a b"_s;
    QTest::newRow("not executable") << u"qmbbd-plain"_s
                                    << u"program: %1/hintbin/qmbbd-plain: not executable"_s;
    QTest::newRow("a folder") << u"%1/hintbin"_s << u"program: %1/hintbin: a folder"_s;
    QTest::newRow("no such file") << u"%1/hintbin/none -x"_s
                                  << u"program: %1/hintbin/none: no such file\nargument 1: -x"_s;
    QTest::newRow("needs a shell")
        << u"qmbbd-probe a; qmbbd-probe b"_s
        << u"cannot run: needs a shell\nwrite: sh -c 'qmbbd-probe a; qmbbd-probe b'"_s;
    QTest::newRow("single quote in the fix")
        << u"qmbbd-probe \"it's\" > f"_s
        << u"cannot run: needs a shell\nwrite: sh -c 'qmbbd-probe \"it'\\''s\" > f'"_s;
    // There is no "write:" line here, because an open quote has no fix to offer.
    QTest::newRow("open quote") << u"qmbbd-probe 'a"_s << u"cannot run: a single quote (') is not closed"_s;
    QTest::newRow("empty") << QString() << u"cannot run: the command line is empty"_s;
}

void TestLauncher::hint()
{
    QFETCH(QString, line);
    QFETCH(QString, tooltip);
    QDir dir(m_dir.path());
    QVERIFY(dir.mkpath(QStringLiteral("hintbin")));
    // This runs again for every row; mkpath accepts a folder that is already there and the files
    // are simply rewritten.
    writeFile(path(QStringLiteral("hintbin/qmbbd-probe")), argsScript, executable);
    writeFile(path(QStringLiteral("hintbin/qmbbd-plain")), argsScript, plain);
    const Launcher& launcher = launcherWithPath({QStringLiteral("hintbin")});

    // The tooltip a command box shows, from the check its launcher makes.
    QLineEdit box;
    // Connected before the text is set, so the tooltip has to follow the change. In the "empty"
    // row setText changes nothing and emits no textChanged, so that tooltip must already be in
    // place after this call.
    showCommandHint(&box, launcher);
    const auto inFolder = [this](const QString& text) {
        return text.contains(QLatin1String("%1")) ? text.arg(m_dir.path()) : text;
    };
    box.setText(inFolder(line));
    QCOMPARE(box.toolTip(), inFolder(tooltip));
}

// The launchers still exist at this point, which matters because each one collects the programs it
// started.
void TestLauncher::cleanupTestCase()
{
    // Every program started above has ended by now and must have been collected, quick ones too.
    QTRY_COMPARE(childrenOfThisProcess(), QList<pid_t>());
}

// hint() creates a QLineEdit, and widgets need the full application object that this macro sets
// up.
QTEST_MAIN(TestLauncher)
#include "test_launcher.moc"
