/*
 * Runs a file-backed settings store against a throwaway home folder and checks both what it reads
 * back and the exact bytes it leaves on disk. The usual path is to open a store, write, flush or
 * let it go out of scope, and then open a second one or read the raw file, so that a value held
 * only in memory cannot pass for a saved one. Files made by hand get the strictest treatment: they
 * are compared whole, with odd bytes, line ends and symbolic links included. Other tests cover
 * refused keys, needless replaces and permission bits.
 */
#include "support/StderrCapture.h"
#include "StoreFiles.h"
#include "StoreHome.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// Follows symbolic links, as stat does, and keeps the permission bits without the file type. A
// failed stat gives mode_t(-1), which equals none of the modes expected below, so a missing file
// fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Where two byte strings part, for a failure message that does not print megabytes.
QString firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    // Stops at the first unequal byte or at the end of the shorter string. For "A=1" against
    // "A=1\n" it ends at 3, where the first text has nothing left and the second shows "%0A".
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // The two excerpts must go in through one two-argument arg call. A backslash is encoded as
    // "%5C", and a separate call for the second excerpt would take the "%5" inside the first one
    // for its own place marker.
    return QStringLiteral("%1 bytes, expected %2; first difference at %3: \"%4\" instead of \"%5\"")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(QString::fromLatin1(actual.mid(i, 40).toPercentEncoding(" =")),
             QString::fromLatin1(expected.mid(i, 40).toPercentEncoding(" =")));
}

} // namespace

class TestFileStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds text that could be damaged in a file of key=value lines: blanks that might be
    // trimmed, a separator, a comment sign, a line end or the escape character itself.
    void roundTripsEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString(QLatin1String(""));
        QTest::newRow("leading and trailing spaces") << QStringLiteral("  Wake up  ");
        QTest::newRow("only spaces") << QStringLiteral("   ");
        QTest::newRow("colour text") << QStringLiteral("&H0000FF00&");
        QTest::newRow("windows path") << QStringLiteral("C:\\Program Files\\x.exe");
        QTest::newRow("trailing backslash") << QStringLiteral("C:\\dir\\");
        // The text holds real backslashes followed by letters, not line breaks. Unless the
        // backslash itself is escaped on writing, the "\n" here would come back as a line feed.
        QTest::newRow("backslash n literally") << QStringLiteral("a\\nb\\\\r");
        QTest::newRow("quotes") << QStringLiteral("\"C:\\a b\\c.exe\" --say 'hi there'");
        QTest::newRow("equals signs") << QStringLiteral("a=b==c=");
        QTest::newRow("hash") << QStringLiteral("#not a comment # either");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße, 時計, Ωmega, 🙂");
        QTest::newRow("line breaks") << QStringLiteral("line 1\nline 2\r\nline 3\r\n\n");
        QTest::newRow("tab and controls") << QStringLiteral("a\tb\x01\x1f");
        QString longText;
        // Every pass adds a number, a non-ASCII letter, a backslash, both special signs and a line
        // feed, so escaping is needed throughout. The loop may overshoot, and left() then cuts the
        // text to exactly 10,000 UTF-16 units.
        for (int i = 0; longText.size() < 10000; ++i)
            longText += QStringLiteral("%1 é\\=#\n").arg(i);
        QTest::newRow("10,000 characters") << longText.left(10000);
    }

    void roundTripsEveryText()
    {
        QFETCH(QString, text);
        Home home;
        {
            // The inner block ends this store's life before the second one opens, so the later
            // reads depend on the file alone. The first read, made before the flush, shows that a
            // write is visible at once.
            const auto store = home.open();
            store->write(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), text);
            // A second key follows the tested one on purpose: if a line break or a trailing
            // backslash in the text ran on into the next line, this key would no longer read as
            // "after".
            store->write(QStringLiteral("ALARM_2_NAME_TEXTBOX"), QStringLiteral("after"));
            QCOMPARE(store->read(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("default")), text);
            store->flush();
        }
        const auto reopened = home.open();
        QCOMPARE(reopened->read(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("default")), text);
        QCOMPARE(reopened->read(QStringLiteral("ALARM_2_NAME_TEXTBOX"), QStringLiteral("default")),
                 QStringLiteral("after"));
        // One line per key: nothing in the text can break the file's structure.
        QCOMPARE(fileBytes(home.file).count('\n'), 2);
    }

    // The default stands in only for a key that has no line. A key written with empty text keeps
    // its line, "ALARM_1_NAME_TEXTBOX=", and reads as empty both before and after reopening.
    void absentAndPresentEmptyDiffer()
    {
        Home home;
        {
            const auto store = home.open();
            QCOMPARE(store->read(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QStringLiteral("Alarm Name")),
                     QStringLiteral("Alarm Name"));
            store->write(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QString());
            QCOMPARE(store->read(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QStringLiteral("Alarm Name")), QString());
        }
        // No flush was called above, so the write has to be on disk by the time the store has gone
        // out of scope.
        QCOMPARE(fileBytes(home.file), QByteArray("ALARM_1_NAME_TEXTBOX=\n"));
        const auto reopened = home.open();
        QCOMPARE(reopened->read(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QStringLiteral("Alarm Name")), QString());
        QCOMPARE(reopened->read(QStringLiteral("ALARM_2_NAME_TEXTBOX"), QStringLiteral("Alarm Name")),
                 QStringLiteral("Alarm Name"));
    }

    void readsAFileWrittenByHand()
    {
        Home home;
        home.makeFolder();
        // The literal is split before the "e" of "Grüße" because a hex escape takes in every hex
        // digit that follows: "\x9F" and "e" written together would be read as one overlong
        // escape.
        const QByteArray handMade = QByteArray("\xEF\xBB\xBF"
                                              "# my clock\r\n"
                                              "CLOCK-MAIN-Left=-1500\r\n"
                                              "junk line without equals\r\n"
                                              "=value without key\n"
                                              "\n"
                                              "ALARM_1_NAME_TEXTBOX= spaced name \n"
                                              "ALARM_1_RUN_COMMAND_TEXTBOX=C:\\\\Tools\\\\a.exe \\x \\\n"
                                              "ALARM_2_MESSAGE_TEXTBOX=two\\nlines\n"
                                              "#ALARM_3_NAME_TEXTBOX=commented out\n"
                                              "ALARM_4_NAME_TEXTBOX=first\n"
                                              "ALARM_4_NAME_TEXTBOX=second\n"
                                              "ALARM_5_NAME_TEXTBOX=Gr\xC3\xBC\xC3\x9F" "e \xFF bad byte\n"
                                              "ALARM_6_NAME_TEXTBOX=no newline at the end");
        QVERIFY(writeFile(home.file, handMade));
        const auto store = home.open();
        // The marker default tells a key that is not in the file from one whose value is empty.
        const auto read = [&](const char* key) { return store->read(QLatin1String(key), QStringLiteral("<absent>")); };
        // This line ends in CR LF, so the comparison also shows that the CR counts as part of the
        // line end and not of the value.
        QCOMPARE(read("CLOCK-MAIN-Left"), QStringLiteral("-1500"));
        QCOMPARE(read("ALARM_1_NAME_TEXTBOX"), QStringLiteral(" spaced name "));
        // A known escape is decoded; an unknown one and a lone backslash at the end are kept as written.
        QCOMPARE(read("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("C:\\Tools\\a.exe \\x \\"));
        QCOMPARE(read("ALARM_2_MESSAGE_TEXTBOX"), QStringLiteral("two\nlines"));
        QCOMPARE(read("ALARM_3_NAME_TEXTBOX"), QStringLiteral("<absent>"));
        QCOMPARE(read("ALARM_4_NAME_TEXTBOX"), QStringLiteral("second"));
        // The byte 0xFF is not valid UTF-8 and reads as U+FFFD. That holds for the decoded text
        // only: the comparison after the rewrite expects the original byte still in the file.
        QCOMPARE(read("ALARM_5_NAME_TEXTBOX"), QStringLiteral("Grüße \uFFFD bad byte"));
        QCOMPARE(read("ALARM_6_NAME_TEXTBOX"), QStringLiteral("no newline at the end"));
        QCOMPARE(read("junk line without equals"), QStringLiteral("<absent>"));

        // Rewriting changes only the written values: every other byte stays, the second-to-last
        // ALARM_4 line, the byte-order mark and the CR LF line ends included.
        store->write(QStringLiteral("ALARM_6_NAME_TEXTBOX"), QStringLiteral("changed"));
        // This key has no line yet, so it is appended, while the one before it is changed in
        // place.
        store->write(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
        store->flush();
        QByteArray expected = handMade;
        // The last line had no line end. It must gain one with the rewrite, or the appended key
        // would run on from "changed" and become part of that value.
        expected.replace("=no newline at the end", "=changed\n").append("ENABLE_ALARMS_TICKBOX=1\n");
        QCOMPARE(fileBytes(home.file), expected);
        const auto reopened = home.open();
        QCOMPARE(reopened->read(QStringLiteral("ALARM_2_MESSAGE_TEXTBOX"), QString()), QStringLiteral("two\nlines"));
        QCOMPARE(reopened->read(QStringLiteral("ALARM_1_NAME_TEXTBOX"), QString()), QStringLiteral(" spaced name "));
    }

    // A file edited by hand (or by another program) gets one write of the program's own; every byte
    // of it that holds no written value comes back as it was.
    void aHandEditedFileKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("link");
        const QString added = QStringLiteral("ALARM_1_NAME_TEXTBOX");
        const QString present = QStringLiteral("B");
        // An empty link means that the settings file is a plain file. The other words choose the
        // link layout that the test builds: "link", "chain" or "dangling".
        const auto row = [](const char* name, const QByteArray& original, const QString& key, const QByteArray& expected,
                            const char* link = "") {
            QTest::newRow(name) << original << key << expected << QString::fromLatin1(link);
        };
        row("bytes that are not UTF-8 in a value", "A=caf\xE9 \xFF\xFE\nB=1\n", added,
            "A=caf\xE9 \xFF\xFE\nB=1\nALARM_1_NAME_TEXTBOX=written\n");
        // Both keys decode to the same text, K, U+FFFD, Y, so a store that rebuilt the file from
        // its decoded keys would merge the two lines into one.
        row("bytes that are not UTF-8 in a key", "K\xE9Y=1\nK\xE8Y=2\n", added,
            "K\xE9Y=1\nK\xE8Y=2\nALARM_1_NAME_TEXTBOX=written\n");
        row("a written key between bytes that are not UTF-8", "A=\xFF\nB=old\n\xFE=\xFD\n", present,
            "A=\xFF\nB=written\n\xFE=\xFD\n");
        row("a key given twice: the last one is in effect", "B=first\nA=1\nB=second\n#B=comment\n", present,
            "B=first\nA=1\nB=written\n#B=comment\n");
        row("spaces around a key", " B =old\n", present, " B =written\n");
        row("CR LF, key added", "A=1\r\nB=2\r\n", added, "A=1\r\nB=2\r\nALARM_1_NAME_TEXTBOX=written\r\n");
        row("CR LF, key changed", "A=1\r\nB=2\r\nC=3\r\n", present, "A=1\r\nB=written\r\nC=3\r\n");
        row("a byte-order mark", "\xEF\xBB\xBF" "B=1\n", present, "\xEF\xBB\xBF" "B=written\n");
        row("no line end at the end", "A=1", added, "A=1\nALARM_1_NAME_TEXTBOX=written\n");
        QByteArray large;
        // Lines are added until the size reaches 10,485,760 bytes. Each one carries a byte that is
        // not UTF-8 and a CR LF, so a decode or a line-end change anywhere in the file shows up in
        // the comparison.
        for (int i = 0; large.size() < 10 * 1024 * 1024; ++i)
            large += "KEY_" + QByteArray::number(i) + "=" + QByteArray(90, char('a' + i % 26)) + " \xFF\r\n";
        row("10 MB", large, added, large + "ALARM_1_NAME_TEXTBOX=written\r\n");
        row("a symbolic link", "A=1\n", added, "A=1\nALARM_1_NAME_TEXTBOX=written\n", "link");
        row("a link to a link", "A=1\nB=2\n", present, "A=1\nB=written\n", "chain");
        row("a link to a file not made yet", QByteArray(), added, "ALARM_1_NAME_TEXTBOX=written\n", "dangling");
    }

    void aHandEditedFileKeepsItsBytes()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);
        QFETCH(QString, link);
        Home home;
        home.makeFolder();
        // A dotfiles folder beside the config home, linked as people keep their files in a repository.
        const QString dotfiles = home.dir.path() + QStringLiteral("/dotfiles");
        // The bytes are written to and read from the real file at the end of the links, not
        // through the link, so a store that put a plain file in place of the link would leave this
        // one unchanged and fail.
        const QString target = link.isEmpty() ? home.file : dotfiles + QStringLiteral("/clock.conf");
        if (!link.isEmpty()) {
            QVERIFY(QDir().mkpath(dotfiles));
            const QString first = link == QLatin1String("chain") ? QStringLiteral("current.conf") : QStringLiteral("clock.conf");
            if (link == QLatin1String("chain"))
                QVERIFY(makeLink(QStringLiteral("clock.conf"), dotfiles + QStringLiteral("/current.conf")));
            // A relative link resolves from the folder it lies in, so the two steps up must lead
            // from the settings folder to the directory that holds dotfiles. In the "chain" row
            // this link points to current.conf, which in turn points to clock.conf.
            QVERIFY(makeLink(QStringLiteral("../../dotfiles/") + first, home.file));
        }
        if (link != QLatin1String("dangling"))
            QVERIFY(writeFile(target, original));
        const QByteArray linkBefore = linkText(home.file);
        {
            const auto store = home.open();
            store->write(key, QStringLiteral("written"));
            store->flush();
            QVERIFY(!store->hasPendingWrites());
            QCOMPARE(store->read(key, QString()), QStringLiteral("written"));
        }
        const QByteArray bytes = fileBytes(target);
        QVERIFY2(bytes == expected, qPrintable(firstDifference(bytes, expected)));
        // The link must still be there with the same text after the save. The next check makes
        // sure that the row really ran with a link when it names one, and without one otherwise.
        QCOMPARE(linkText(home.file), linkBefore);
        QCOMPARE(link.isEmpty(), linkBefore.isEmpty());
        // The replace leaves no temporary file in either folder.
        const QStringList temporary{QStringLiteral("*.tmp-*")};
        QCOMPARE(QDir(home.folder).entryList(temporary, QDir::Files | QDir::Hidden), QStringList());
        // For rows without a link the dotfiles folder does not exist, and the listing is then
        // empty as well.
        QCOMPARE(QDir(dotfiles).entryList(temporary, QDir::Files | QDir::Hidden), QStringList());
    }

    // Left is written twice but keeps its first place with the newer value, so lines follow the
    // order in which keys first appear. Backslash, CR and LF are escaped, while "=" and "#" inside
    // a value stay as they are.
    void writesPlainKeyValueLines()
    {
        Home home;
        {
            const auto store = home.open();
            store->write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("1000"));
            store->write(QStringLiteral("CLOCK-MAIN-Top"), QStringLiteral("1000"));
            store->write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("1500"));
            store->write(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("C:\\x.exe\r\n = #"));
        }
        QCOMPARE(fileBytes(home.file), QByteArray("CLOCK-MAIN-Left=1500\n"
                                                  "CLOCK-MAIN-Top=1000\n"
                                                  "ALARM_1_RUN_COMMAND_TEXTBOX=C:\\\\x.exe\\r\\n = #\n"));
    }

    void writingBackTheStoredValueCostsNoReplace()
    {
        Home home;
        home.makeFolder();
        QVERIFY(writeFile(home.file, "CLOCK-MAIN-Left=1000\nCLOCK-MAIN-Top=1000\n"));
        const auto store = home.open();
        store->write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("1000"));
        QVERIFY(!store->hasPendingWrites());
        store->write(QStringLiteral("CLOCK-MAIN-Top"), QStringLiteral("1015"));
        store->write(QStringLiteral("CLOCK-MAIN-Top"), QStringLiteral("1000"));
        store->flush();
        // The first write matched the file and cost nothing. The two later ones count as a single
        // replace together, even though the second brings back the text already on disk.
        QCOMPARE(store->replaceCount(), quint64(1));
        QCOMPARE(filePairs(home.file).value(QStringLiteral("CLOCK-MAIN-Top")), QStringLiteral("1000"));
        // Changed on disk by another copy: the same text is no longer a no-op.
        QVERIFY(writeFile(home.file, "CLOCK-MAIN-Left=2000\n"));
        store->write(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("1000"));
        store->flush();
        QCOMPARE(filePairs(home.file).value(QStringLiteral("CLOCK-MAIN-Left")), QStringLiteral("1000"));
    }

    // A line "BAD=KEY=x" would read back as key "BAD" with the value "KEY=x". The write is
    // therefore dropped with one line on standard error, and nothing is left pending.
    void aKeyTheFileCannotHoldIsRefused()
    {
        Home home;
        const auto store = home.open();
        StderrCapture err;
        store->write(QStringLiteral("BAD=KEY"), QStringLiteral("x"));
        QCOMPARE(err.lineCount(), 1);
        QCOMPARE(store->read(QStringLiteral("BAD=KEY"), QStringLiteral("default")), QStringLiteral("default"));
        QVERIFY(!store->hasPendingWrites());
    }

    void permissionsArePrivateWhateverTheUmask()
    {
        Home home;
        // With a umask of 0 the system removes no permission bits, so the modes checked below come
        // from the store's own calls. The umask belongs to the whole process and is put back
        // before any check can leave the function early.
        const mode_t saved = ::umask(0);
        {
            const auto store = home.open();
            store->write(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("secret"));
            store->flush();
        }
        ::umask(saved);
        QCOMPARE(modeOf(home.config), mode_t(0700));
        QCOMPARE(modeOf(home.folder), mode_t(0700));
        QCOMPARE(modeOf(home.file), mode_t(0600));
        QCOMPARE(modeOf(home.file + QStringLiteral(".lock")), mode_t(0600));

        // A file made readable by others (by hand) is private again after the next write.
        QVERIFY(::chmod(QFile::encodeName(home.file).constData(), 0644) == 0);
        const auto store = home.open();
        // The text has to differ from the stored one: writing back the same value causes no
        // replace, and the file would then keep mode 0644.
        store->write(QStringLiteral("ALARM_1_RUN_COMMAND_TEXTBOX"), QStringLiteral("secret 2"));
        store->flush();
        QCOMPARE(modeOf(home.file), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestFileStore)
#include "test_filestore.moc"
