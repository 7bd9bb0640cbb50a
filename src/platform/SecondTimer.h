#pragma once

#include <QObject>
#include <memory>

namespace qmbbd {

// Wakes the program exactly at the next second boundary of the system's wall clock, and at once when
// the wall clock is set. Qt's timers count whole milliseconds and land a millisecond or two late.
class SecondTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Fires `timeout` once, at the next boundary; false when the platform cannot aim there.
    virtual bool aimAtNextSecond() = 0;

Q_SIGNALS:
    void timeout();
};

// The backend of this platform, or nullptr where there is none (the caller aims a QTimer instead).
std::unique_ptr<SecondTimer> makeSecondTimer();

} // namespace qmbbd
