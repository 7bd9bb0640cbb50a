// The running window: countdown, flash, RUN NOW and the test window's command area.
#include "notify/NotificationWindow.h"

#include "platform/Launcher.h"
#include "platform/kit/Colour.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace qmbbd {

namespace {
// The button's caption is also its state: startStopClicked compares against this text to choose
// between starting and stopping, so a START caption set elsewhere must match it exactly.
const QString startCaption = QStringLiteral("START");
} // namespace

void NotificationWindow::resetCountdown()
{
    // One more than the first number shown, because countdownTick subtracts before it displays:
    // the first tick makes 11 into "10", and the eleventh reaches "00" and closes the window.
    m_countdown = QTime(0, 0, 11);
}

void NotificationWindow::setCountdownText(const QString& text)
{
    m_countdownBox->setText(text);
}

void NotificationWindow::autoCloseChanged(bool ticked)
{
    // The timer is left as it is when ticking: a timer enabled by a double click starts counting now.
    if (ticked) {
        setCountdownText(QStringLiteral("ON"));
        m_startStop->setEnabled(true);
        resetCountdown();
    } else {
        m_countdownTimer->stop();
        setCountdownText(QStringLiteral("OFF"));
        m_startStop->setEnabled(false);
        m_startStop->setText(startCaption);
    }
}

void NotificationWindow::startStopClicked()
{
    if (m_startStop->text() == startCaption) {
        m_startStop->setText(QStringLiteral("STOP"));
        m_countdownTimer->start();
        setCountdownText(QStringLiteral("10"));
        resetCountdown();
    } else {
        m_startStop->setText(startCaption);
        m_countdownTimer->stop();
        setCountdownText(QStringLiteral("OFF"));
    }
}

// Goes by the timer rather than the button's caption. With Auto Close unticked the timer can run,
// but countdownTick returns early, so the box stays at "10".
void NotificationWindow::countdownDoubleClicked()
{
    if (m_countdownTimer->isActive()) {
        m_countdownTimer->stop();
        setCountdownText(QStringLiteral("OFF"));
    } else {
        m_countdownTimer->start();
        setCountdownText(QStringLiteral("10"));
        resetCountdown();
    }
}

bool NotificationWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A key taken by a shortcut, such as Esc, may never arrive as a KeyPress; ShortcutOverride
    // comes first and so still silences the alarm.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        answer();
    if (watched == m_countdownBox && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        countdownDoubleClicked();
    // Passed on, so the click or key that answers the alarm also does its usual work in the
    // control.
    return QWidget::eventFilter(watched, event);
}

void NotificationWindow::countdownTick()
{
    if (m_closed || !m_autoClose->isChecked())
        return;
    m_countdown = m_countdown.addSecs(-1);
    setCountdownText(m_countdown.toString(QStringLiteral("ss")));
    if (m_countdownBox->text() == QLatin1String("00")) {
        setCountdownText(QStringLiteral("NOW"));
        // Closing goes through closeEvent, which stops the timers and saves the position.
        close();
    }
}

void NotificationWindow::flashOn()
{
    flashStep(red, m_flashOffTimer, m_flashOnTimer);
}

void NotificationWindow::flashOff()
{
    flashStep(black, m_flashOnTimer, m_flashOffTimer);
}

// Black marks on their black background are the "off" half of the flash.
void NotificationWindow::flashStep(ColourValue colour, QTimer* next, QTimer* current)
{
    // A late tick must not start the other timer again after closeEvent has stopped both.
    if (m_closed)
        return;
    setTextColour(m_exLeft, colour);
    setTextColour(m_exRight, colour);
    // The timers repeat, so each starts its partner and stops itself; at 500 ms apiece, red and
    // black alternate once a second.
    next->start();
    current->stop();
}

void NotificationWindow::runNowClicked()
{
    const QString who =
        isTestWindow() ? QStringLiteral("test window") : QStringLiteral("alarm %1").arg(m_slot);
    // The line goes out as the user wrote it; each click is one more process.
    if (m_runCommand->isChecked() && !m_runHidden->isChecked())
        startCommand(m_services.launcher, who, m_command->text(), false);
    if (m_runCommand->isChecked() && m_runHidden->isChecked())
        startCommand(m_services.launcher, who, m_command->text(), true);
}

void NotificationWindow::applyCommandAreaRule(bool runCommand)
{
    m_command->setReadOnly(!runCommand);
    // Cleared before the box is disabled, so Run Hidden cannot stay ticked where the user could
    // not untick it.
    if (!runCommand)
        m_runHidden->setChecked(false);
    m_runHidden->setEnabled(runCommand);
    m_runNow->setEnabled(runCommand);
}

} // namespace qmbbd
