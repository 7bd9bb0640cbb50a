#pragma once

#include "store/FolderLock.h"

#include <QObject>

class QTimer;

namespace qmbbd {

// When a store's writes go to disk. Writes made while one event is handled are batched into one
// flush, made before the next event is handled: a high-priority posted event normally does it right
// after the handler returns; an application event filter catches the rare event that reaches a handler
// first (another timer due in the same pass, a queued call posted earlier, input), and the event loop
// about to sleep is a last chance. A refused flush is retried every second; until then only new writes
// try again, so that a lock held by a hung copy cannot make every event wait.
class FlushScheduler : public QObject
{
    Q_OBJECT
public:
    virtual bool hasPendingWrites() const = 0;

protected:
    FlushScheduler();

    // After a write: flushes before the next event, or at once where there is no event loop.
    void flushSoon();
    // Every flush tells its outcome, which decides whether it is retried.
    void flushSucceeded();
    void flushRefused();
    // Puts the pending writes on disk, waiting for another copy's lock as long as `wait` says; says a
    // refusal on standard error when `report` is set.
    virtual bool tryFlush(FolderLock::Wait wait, bool report) = 0;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void flushIfDue();

    bool m_flushPosted = false;
    bool m_failing = false;
    QTimer* m_retryTimer = nullptr;
};

} // namespace qmbbd
