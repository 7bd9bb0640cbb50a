#include "platform/time/LocalClock.h"

#include "platform/TimeSource.h"

namespace qmbbd {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    // Division truncates toward zero, so a negative remainder takes one off (b must be positive):
    // -1 / 1000 gives 0, remainder -1, hence -1.
    return a / b - (a % b < 0 ? 1 : 0);
}

} // namespace

LocalClock::Reading LocalClock::read()
{
    const qint64 msecs = m_source.msecsSinceEpoch();
    const qint64 second = floorDiv(msecs, 1000);
    const qint64 minute = floorDiv(second, 60);
    if (!m_known || minute != m_minute) {
        m_offset = m_source.offsetFromUtc(msecs);
        m_minute = minute;
        m_known = true;
    }
    const qint64 local = second + m_offset;
    // On an exact second the remainder is 0, so the wait is 1000, never 0.
    return {msecs, second, int(local - floorDiv(local, 86400) * 86400), int(1000 - (msecs - second * 1000))};
}

} // namespace qmbbd
