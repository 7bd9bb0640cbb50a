#pragma once

#include "platform/Services.h"
#include "platform/kit/Colour.h"
#include "platform/kit/SavesOnClose.h"
#include "store/Keys.h"

#include <QTime>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qmbbd {

struct AlarmTable;

// QM_BBD_ALARM_n_NOTIFICATION_WINDOW for slot n, and the test window, which is the same design with a
// hand-typed command and nothing stored but its place. Deletes itself when it closes.
class NotificationWindow final : public QWidget, public SavesOnClose
{
    Q_OBJECT
  public:
    // The slot number of the test window.
    static constexpr int testWindow = 0;

    // `slot` 1 to 10, or testWindow; `owner` is the window it stays above and blocks while open.
    NotificationWindow(const Services& services, int slot, QWidget* owner);
    ~NotificationWindow() override;

    int slot() const { return m_slot; }
    bool isTestWindow() const { return m_slot == testWindow; }

    // The load sequence: placement and, for a slot window, the slot's texts from `table` and its stored
    // Auto Close choice. Call once, before the first show.
    void load(const AlarmTable& table);

    // A slot window loaded for an alarm whose time, `dueText`, passed while the clock was held up: its
    // caption, title and message line say so, and it stays open until the user closes it. The slot's
    // stored Auto Close choice is kept unless the user ticks or unticks Auto Close here.
    void markMissed(const QString& dueText);
    bool isMissed() const { return !m_missedAt.isEmpty(); }

    // The time left before the window closes itself.
    QTime countdownTime() const { return m_countdown; }

    // Its place and, for a slot window, the Auto Close choice.
    void saveAsOnClose() override;

    // Rings the alarm sound until the user acts on the window (a click or a key in it) or it closes, and
    // for five minutes at most; a slot whose Sound tick is off stays silent. Call after load().
    void ring();
    bool isRinging() const;

    // The minutes a snooze offers.
    static constexpr int snoozeChoices[] = {5, 10, 15, 30, 60};
    static constexpr int defaultSnoozeMinutes = 10;

    // A slot window reopened after a snooze: its caption says from which time the alarm was put off.
    void markSnoozed(const QString& fromText);

  public Q_SLOTS:
    // The three timers' ticks.
    void countdownTick();
    void flashOn();
    void flashOff();

  Q_SIGNALS:
    // The window has saved what it keeps and is going away.
    void closed(int slot);
    // The user put the alarm off for `minutes`; the window closes as by OK right after.
    void snoozed(int slot, int minutes);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildTitles();
    void buildAlertBoxes();
    void buildCommandArea();
    void buildCountdownRow();
    void buildSnooze();
    void nameControls();
    // What a screen reader reads with the caption when the window opens: the alarm's name and message.
    void describeAlert();
    void connectEvents();
    void buildTimers();
    void setTabOrder();
    void loadSlot(const AlarmTable& table);
    void loadTest(const AlarmTable& table);
    void setIntervals();
    void setCountdownStartState();

    void autoCloseChanged(bool ticked);
    void startStopClicked();
    void countdownDoubleClicked();
    void runNowClicked();
    void snoozeClicked();
    void loadSnoozeChoice();
    void applyCommandAreaRule(bool runCommand);
    void flashStep(ColourValue colour, QTimer* next, QTimer* current);
    void listenForAnswer();
    void answer();
    void resetCountdown();
    void setCountdownText(const QString& text);
    PlacementKeys placementKeys() const;

    Services m_services;
    const int m_slot;
    QTime m_countdown;
    bool m_closed = false;
    // The slot's message as loaded, and the due time of a missed alarm (empty for one on time).
    QString m_alarmMessage;
    QString m_missedAt;
    // The Auto Close choice a missed window saves while the user leaves the tick alone.
    std::optional<bool> m_autoCloseToSave;
    bool m_soundOn = true;

    QLabel* m_title1 = nullptr;
    QLabel* m_title2 = nullptr;
    QLabel* m_notificationLabel = nullptr;
    QLineEdit* m_exLeft = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_exRight = nullptr;
    QLineEdit* m_message = nullptr;
    QLineEdit* m_numberLeft = nullptr;
    QCheckBox* m_runCommand = nullptr;
    QCheckBox* m_runHidden = nullptr;
    QLineEdit* m_numberRight = nullptr;
    QLineEdit* m_command = nullptr;
    QPushButton* m_runNow = nullptr;
    QCheckBox* m_autoClose = nullptr;
    QLineEdit* m_autoCloseIn = nullptr;
    QLineEdit* m_countdownBox = nullptr;
    QPushButton* m_startStop = nullptr;
    QPushButton* m_ok = nullptr;
    // Slot windows only.
    QPushButton* m_snooze = nullptr;
    QComboBox* m_snoozeMinutes = nullptr;

    QTimer* m_countdownTimer = nullptr;
    QTimer* m_flashOnTimer = nullptr;
    QTimer* m_flashOffTimer = nullptr;
    QTimer* m_ringTimer = nullptr;
};

} // namespace qmbbd
