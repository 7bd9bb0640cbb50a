/*
 * Checks that the base name of a program is whatever follows the last slash, unchanged, and that a
 * path without a slash comes back whole.
 */
#include "platform/ExecutableName.h"

#include <QTest>

using namespace qmbbd;

class TestExecutableName : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void baseName_data();
    void baseName();
    void runningName();
};

void TestExecutableName::baseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << QStringLiteral("/opt/qm-bbd/qm-bbd") << QStringLiteral("qm-bbd");
    QTest::newRow("found on PATH") << QStringLiteral("kitchen-clock") << QStringLiteral("kitchen-clock");
    QTest::newRow("relative, a dot in the name")
        << QStringLiteral("./clock.v2") << QStringLiteral("clock.v2");
    QTest::newRow("nothing stripped") << QStringLiteral("/tmp/qm-bbd.exe") << QStringLiteral("qm-bbd.exe");
    // The literal holds a single backslash, which is not a separator here: /tmp/a\b gives a\b, not
    // b.
    QTest::newRow("a backslash is a character") << QStringLiteral("/tmp/a\\b") << QStringLiteral("a\\b");
    QTest::newRow("a space") << QStringLiteral("/tmp/Kitchen Clock") << QStringLiteral("Kitchen Clock");
}

void TestExecutableName::baseName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(executableBaseName(path), name);
}

void TestExecutableName::runningName()
{
    // This is the file name of the test program itself, so renaming the built test means changing
    // this text too.
    QCOMPARE(runningExecutableBaseName(), QStringLiteral("platform_test_executable_name"));
}

QTEST_GUILESS_MAIN(TestExecutableName)
#include "test_executable_name.moc"
