#include "platform/kit/Controls.h"
#include "settings/Desktop.h"
#include "support/Wine.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>
#include <memory>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

QString caption(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

// The caption's room in the control as the style lays it out: beside a tick box's indicator, inside
// a button's frame, inside a label's border.
QSize room(const QWidget* control)
{
    const QStyle* style = control->style();
    if (qobject_cast<const QCheckBox*>(control)) {
        const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
                              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control);
        return {control->width() - indicator, control->height()};
    }
    if (qobject_cast<const QPushButton*>(control)) {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control);
        return control->size() - QSize(2 * frame, 2 * frame);
    }
    return control->contentsRect().size();
}

} // namespace

// Every caption of every window shows in full in the font its control really uses, inside the
// control's designed box: with the design's small dialog font, and with a wider one in its place.
class TestCaptions : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase()
    {
        installDesignFonts();
        m_design = std::make_unique<Desktop>();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        m_wide = std::make_unique<Desktop>();
        QApplication::setFont(systemDefaultFont());
    }
    void cleanupTestCase()
    {
        m_wide.reset();
        m_design.reset();
    }

    void captionFitsItsControl_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        int rows = 0;
        for (const bool wide : {false, true}) {
            for (const QWidget* window : m_design->windows) {
                for (const QWidget* control : controlsOf(window)) {
                    if (caption(control).isEmpty())
                        continue;
                    const QString name = window->objectName() + QLatin1Char('/') + control->objectName();
                    QTest::newRow(qPrintable(name + (wide ? QStringLiteral(" wide font") : QString())))
                        << wide << window->objectName() << control->objectName();
                    ++rows;
                }
            }
        }
        QVERIFY(rows > 100);
    }

    void captionFitsItsControl()
    {
        QFETCH(bool, wide);
        QFETCH(QString, window);
        QFETCH(QString, control);
        const QWidget* c = (wide ? m_wide : m_design)->control(window, control);
        const QWidget* designed = m_design->control(window, control);
        QVERIFY(c && designed);
        // Only the font gives way: the control keeps its designed place and size.
        QCOMPARE(c->geometry(), designed->geometry());

        const QString text = caption(c);
        const QSize space = room(c);
        const QFontMetrics metrics(c->font());
        // Tick boxes wrap at word ends; buttons and labels keep one line.
        const bool wraps = qobject_cast<const QCheckBox*>(c) != nullptr;
        const QRect used = wraps ? metrics.boundingRect(QRect(QPoint(0, 0), space), Qt::TextWordWrap, text)
                                 : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
        if (used.width() > space.width() || used.height() > space.height() + 1)
            QFAIL(qPrintable(QStringLiteral("\"%1\" takes %2 x %3 px in %4 %5 pt, the control has %6 x %7")
                                 .arg(text)
                                 .arg(used.width())
                                 .arg(used.height())
                                 .arg(QFontInfo(c->font()).family())
                                 .arg(c->font().pointSizeF())
                                 .arg(space.width())
                                 .arg(space.height())));
    }

    void systemFontIsTheSmallDialogFont_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("Always On Top") << "QM_BBD_SETTINGS"
                                       << "AlwaysOnTop_TICKBOX";
        QTest::newRow("Display Message") << "QM_BBD_ALARM_SETTINGS"
                                         << "ALARM_1_DISPLAY_MESSAGE_TICKBOX";
        QTest::newRow("Run Hidden") << "QM_BBD_ALARM_3_NOTIFICATION_WINDOW"
                                    << "RUN_HIDDEN_TICKBOX";
        QTest::newRow("Auto Close") << "QM_BBD_ALARM_3_NOTIFICATION_WINDOW"
                                    << "ALARM_MESSAGE_AUTO_CLOSE_TICKBOX";
        QTest::newRow("Clock Colors") << "QM_BBD_SETTINGS"
                                      << "COLORS_BUTTON";
    }

    void systemFontIsTheSmallDialogFont()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            QSKIP("Tahoma (fonts-wine) is not installed");
        const QWidget* c = m_design->control(window, control);
        QVERIFY(c);
        QCOMPARE(QFontInfo(c->font()).family(), QStringLiteral("Tahoma"));
        // Under Wine the Tahoma is Wine's own, which has no hints: hinted in full, as Qt for Windows
        // hints, its 11 px text is wider than Windows' Tahoma's, and a caption may need a smaller size.
        if (underWine())
            QVERIFY(c->font().pointSizeF() <= 8.25);
        else
            QCOMPARE(c->font().pointSizeF(), 8.25);
    }

    // A family of the design is stood in for only where the system lacks it: Windows draws with its own.
    void designFamiliesAreTheSystemsOrTheStandIn_data()
    {
        QTest::addColumn<QString>("family");
        for (const char* family : {"Arial", "Arial Black", "MS Sans Serif", "Tahoma"})
            QTest::newRow(family) << QString::fromLatin1(family);
    }

    void designFamiliesAreTheSystemsOrTheStandIn()
    {
        QFETCH(QString, family);
        const QString standIn = QStringLiteral("Liberation Sans");
        if (QFontDatabase::hasFamily(family)) {
            QVERIFY(QFont::substitutes(family).isEmpty());
            QCOMPARE(QFontInfo(QFont(family)).family(), family);
        } else {
            // Qt keeps substitutes in lower case.
            QCOMPARE(QFont::substitutes(family), QStringList{standIn.toLower()});
            if (QFontDatabase::hasFamily(standIn))
                QCOMPARE(QFontInfo(QFont(family)).family(), standIn);
        }
    }

  private:
    std::unique_ptr<Desktop> m_design;
    std::unique_ptr<Desktop> m_wide;
};

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
