#pragma once

#include <QtGlobal>

namespace qmbbd {

class TimeSource;

// The time source read once per call, as whole seconds, without date arithmetic. The local offset from
// UTC is asked for again only when the UTC minute changes: daylight-saving and zone changes take effect
// on whole minutes, and a step of the wall clock to another minute is seen at once.
class LocalClock
{
public:
    explicit LocalClock(const TimeSource& source) : m_source(source) {}

    struct Reading
    {
        qint64 utcMsecs;       // milliseconds since 1970-01-01 00:00 UTC
        qint64 utcSecond;      // the whole second those fall in
        int localSecondOfDay;  // 0 to 86399
        int msecsToNextSecond; // 1 to 1000
    };
    Reading read();

private:
    const TimeSource& m_source;
    qint64 m_minute = -1;
    bool m_known = false;
    int m_offset = 0;
};

} // namespace qmbbd
