#pragma once

#include <QSet>
#include <memory>

namespace qmbbd {

// The desktop's alarm sound. Every ringing window is an owner; however many ring, there is one sound,
// looping until the last of them is answered.
class AlarmSound
{
  public:
    virtual ~AlarmSound() = default;
    // `owner` starts ringing; the sound starts with the first owner.
    void ring(const void* owner);
    // `owner` was answered or went away; the sound stops with the last owner. An owner that is not
    // ringing changes nothing.
    void answer(const void* owner);
    bool isRinging(const void* owner) const { return m_owners.contains(owner); }
    // Whether any owner rings.
    bool isSounding() const { return !m_owners.isEmpty(); }

  protected:
    // Starts the sound looping until silence(). A sound that cannot play says why on the failure line,
    // once a run, and never blocks.
    virtual void play() = 0;
    virtual void silence() = 0;

  private:
    QSet<const void*> m_owners;
};

// The backend of this platform. It loads nothing before the first ring.
std::unique_ptr<AlarmSound> makeAlarmSound();

} // namespace qmbbd
