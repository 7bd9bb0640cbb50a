#pragma once

#include "model/AlarmTable.h"
#include "notify/NotificationWindow.h"
#include "support/Fakes.h"

#include <QCheckBox>
#include <QCoreApplication>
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
    ~NotifyFixture()
    {
        delete window.data();
        // A window closed earlier goes now, with its deferred delete, while the fakes it answers to live.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window as created: a pointer the optimiser knows is set, unlike one read back from `window`.
    NotificationWindow* open(int slot)
    {
        auto* opened = new NotificationWindow(fakes.services(), slot, nullptr);
        window = opened;
        opened->load(table);
        opened->show();
        return opened;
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
    // One read of the guarded pointer: each read may find the window gone.
    bool closed() const
    {
        const NotificationWindow* current = window.data();
        return !current || !current->isVisible();
    }
};

} // namespace qmbbd::test
