/*
 * Supplies a factory that has no DirectPut to give: callers get null.
 */
#include "platform/DirectPut.h"

namespace qmbbd {

std::unique_ptr<DirectPut> makeDirectPut()
{
    return nullptr;
}

} // namespace qmbbd
