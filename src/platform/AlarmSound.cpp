#include "platform/AlarmSound.h"

namespace qmbbd {

void AlarmSound::ring(const void* owner)
{
    const bool first = m_owners.isEmpty();
    m_owners.insert(owner);
    if (first)
        play();
}

void AlarmSound::answer(const void* owner)
{
    if (m_owners.remove(owner) && m_owners.isEmpty())
        silence();
}

} // namespace qmbbd
