#include "store/FlushScheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace qmbbd {

namespace {

const QEvent::Type flushEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

constexpr int retryIntervalMs = 1000;

} // namespace

FlushScheduler::FlushScheduler()
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(retryIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, [this] { tryFlush(FolderLock::Wait::None, true); });

    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FlushScheduler::flushIfDue);
}

void FlushScheduler::flushSoon()
{
    if (m_flushPosted)
        return;
    if (!QCoreApplication::instance()) {
        tryFlush(FolderLock::Wait::Brief, true);
        return;
    }
    m_flushPosted = true;
    QCoreApplication::postEvent(this, new QEvent(flushEventType), Qt::HighEventPriority);
}

void FlushScheduler::flushSucceeded()
{
    m_failing = false;
    m_retryTimer->stop();
}

void FlushScheduler::flushRefused()
{
    m_failing = true;
    m_retryTimer->start();
}

bool FlushScheduler::event(QEvent* event)
{
    if (event->type() != flushEventType)
        return QObject::event(event);
    m_flushPosted = false;
    // New writes get a full attempt even while earlier ones are failing.
    tryFlush(FolderLock::Wait::Brief, true);
    return true;
}

bool FlushScheduler::eventFilter(QObject* watched, QEvent* event)
{
    // Events that start a new handler from the event loop; events sent from inside a handler (show,
    // close, resize...) are left alone so that the handler's writes stay one flush.
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        flushIfDue();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FlushScheduler::flushIfDue()
{
    // After a refusal only the retry timer and new writes try again.
    if (hasPendingWrites() && !m_failing)
        tryFlush(FolderLock::Wait::Brief, true);
}

} // namespace qmbbd
