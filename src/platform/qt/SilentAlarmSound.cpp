#include "platform/AlarmSound.h"

#include <QApplication>

namespace qmbbd {

namespace {

// Where the platform offers no sound service: the toolkit's bell once, no loop.
class BellAlarmSound final : public AlarmSound
{
  protected:
    void play() override { QApplication::beep(); }
    void silence() override {}
};

} // namespace

std::unique_ptr<AlarmSound> makeAlarmSound()
{
    return std::make_unique<BellAlarmSound>();
}

} // namespace qmbbd
