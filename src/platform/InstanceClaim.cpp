#include "platform/InstanceClaim.h"

namespace qmbbd {

void InstanceClaim::onForwardRequest(QObject* context, std::function<void()> handler)
{
    m_context = context;
    m_handler = std::move(handler);
}

void InstanceClaim::forwardRequested()
{
    if (m_state == State::Held && m_context && m_handler)
        m_handler();
}

} // namespace qmbbd
