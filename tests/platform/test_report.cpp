#include "platform/Report.h"
#include "support/StderrCapture.h"

#include <QTest>

using namespace qmbbd;
using qmbbd::test::StderrCapture;

class TestReport : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void quotedForReport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("\"abc\"");
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
        QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc") << QStringLiteral("\"a\\nb\\r\\nc\"");
        QTest::newRow("tab and controls")
            << QStringLiteral("a\tb\x01\x7f") << QStringLiteral("\"a\\tb\\x01\\x7f\"");
        QTest::newRow("Unicode line separators")
            << QStringLiteral("a\u2028b\u2029c\u0085") << QStringLiteral("\"a\\u2028b\\u2029c\\u0085\"");
        QTest::newRow("non-ASCII kept") << QStringLiteral("Grüße, 時計") << QStringLiteral("\"Grüße, 時計\"");
        QTest::newRow("60 characters kept")
            << QString(60, QLatin1Char('x'))
            << QLatin1Char('"') + QString(60, QLatin1Char('x')) + QLatin1Char('"');
        QTest::newRow("a megabyte cut") << QString(1 << 20, QLatin1Char('x'))
                                        << QLatin1Char('"') + QString(60, QLatin1Char('x')) +
                                               QStringLiteral("...\" (1048576 characters)");
        // A character outside the BMP is never cut in half.
        QTest::newRow("cut before a split pair")
            << QString(59, QLatin1Char('x')) + QStringLiteral("🙂🙂")
            << QLatin1Char('"') + QString(59, QLatin1Char('x')) + QStringLiteral("...\" (63 characters)");
        QTest::newRow("breaks escaped after the cut")
            << QString(70, QLatin1Char('\n'))
            << QLatin1Char('"') + QStringLiteral("\\n").repeated(60) +
                   QStringLiteral("...\" (70 characters)");
    }

    void quotedForReport()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(qmbbd::quotedForReport(text), shown);
    }

    void aReportIsOneLine()
    {
        StderrCapture err;
        reportFailure(QStringLiteral("cannot save to /tmp/a\nb (no space)"));
        QCOMPARE(err.text(), QByteArray("qm-bbd: cannot save to /tmp/a\\nb (no space)\n"));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
