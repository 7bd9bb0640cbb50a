#pragma once

#include "model/AlarmTable.h"
#include "notify/NotificationWindow.h"
#include "support/Fakes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qmbbd::test {

// A loaded notification window over fake services, found controls by name, and the timers driven by hand.
struct NotifyFixture
{
    FakeServices fakes;
    AlarmTable table;
    QPointer<NotificationWindow> window;

    NotifyFixture()
    {
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            table.slot(n).number = QString::number(n);
    }
    ~NotifyFixture() { delete window.data(); }

    NotificationWindow* open(int slot)
    {
        window = new NotificationWindow(fakes.services(), slot, nullptr);
        window->load(table);
        window->show();
        return window;
    }

    template <typename T = QWidget> T* control(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QCheckBox* tick(const char* name) const { return control<QCheckBox>(name); }
    QTimer* timer(const char* name) const { return control<QTimer>(name); }

    QLineEdit* countdownBox() const { return box("AUTOCLOSE_COUNTDOWN_TB"); }
    QPushButton* startStop() const { return button("START_STOP_BUTTON"); }
    QCheckBox* autoClose() const { return tick("ALARM_MESSAGE_AUTO_CLOSE_TICKBOX"); }
    QTimer* countdownTimer() const { return timer("ALARM_MESSAGE_AUTOCLOSE_TIMER"); }

    // One 1000 ms period: the tick arrives only while the timer runs, as it would from the timer itself.
    void countdownPeriod() const
    {
        if (countdownTimer()->isActive())
            window->countdownTick();
    }
    bool closed() const { return window.isNull() || !window->isVisible(); }
};

} // namespace qmbbd::test
