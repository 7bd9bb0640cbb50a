#include "platform/AlarmSound.h"
#include "platform/Report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace qmbbd {

namespace {

// libcanberra's C interface, as far as this file uses it (canberra.h of libcanberra 0.30). The library is
// opened at the first ring, so that a clock that never rings neither loads nor links it.
struct ca_context;
struct ca_proplist;
using ca_finish_callback_t = void (*)(ca_context*, std::uint32_t id, int error, void* userdata);
constexpr int caSuccess = 0;
constexpr int caErrorCanceled = -11;

struct Canberra
{
    int (*contextCreate)(ca_context**) = nullptr;
    int (*contextOpen)(ca_context*) = nullptr;
    int (*contextDestroy)(ca_context*) = nullptr;
    int (*contextPlayFull)(ca_context*, std::uint32_t, ca_proplist*, ca_finish_callback_t, void*) = nullptr;
    int (*contextCancel)(ca_context*, std::uint32_t) = nullptr;
    int (*contextChangePropsFull)(ca_context*, ca_proplist*) = nullptr;
    int (*proplistCreate)(ca_proplist**) = nullptr;
    int (*proplistDestroy)(ca_proplist*) = nullptr;
    int (*proplistSets)(ca_proplist*, const char*, const char*) = nullptr;
    const char* (*strerror)(int) = nullptr;

    template <typename F> bool resolve(QLibrary& library, F& function, const char* symbol)
    {
        function = reinterpret_cast<F>(library.resolve(symbol));
        return function != nullptr;
    }
    bool resolveAll(QLibrary& library)
    {
        return resolve(library, contextCreate, "ca_context_create") &&
               resolve(library, contextOpen, "ca_context_open") &&
               resolve(library, contextDestroy, "ca_context_destroy") &&
               resolve(library, contextPlayFull, "ca_context_play_full") &&
               resolve(library, contextCancel, "ca_context_cancel") &&
               resolve(library, contextChangePropsFull, "ca_context_change_props_full") &&
               resolve(library, proplistCreate, "ca_proplist_create") &&
               resolve(library, proplistDestroy, "ca_proplist_destroy") &&
               resolve(library, proplistSets, "ca_proplist_sets") &&
               resolve(library, strerror, "ca_strerror");
    }
};

// A play shorter than this is replayed only when it is this old, so that a backend that finishes at once
// cannot spin the loop.
constexpr int shortestLoopMs = 1000;

// The sound theme the user picked in Plasma; elsewhere libcanberra's own default, freedesktop. A theme
// that lacks the alarm falls back to freedesktop's in libcanberra.
QByteArray userSoundTheme()
{
    const QString kdeglobals =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (kdeglobals.isEmpty())
        return {};
    QSettings settings(kdeglobals, QSettings::IniFormat);
    return settings.value(QStringLiteral("Sounds/Theme")).toString().toUtf8();
}

// The sound theme's "alarm-clock-elapsed" through the desktop's sound server, with the role of an alarm so
// that the desktop's volume and mute for alarms apply. libcanberra plays a sound once and reports its end on
// a thread of its own; the end comes back to this thread, which plays it again until the sound is silenced.
class CanberraAlarmSound final : public QObject, public AlarmSound
{
  public:
    ~CanberraAlarmSound() override
    {
        // Destroying the context joins libcanberra's thread: no end report comes after this.
        if (m_context)
            m_api.contextDestroy(m_context);
    }

  protected:
    void play() override
    {
        m_wanted = true;
        if (open())
            playOnce();
    }

    void silence() override
    {
        m_wanted = false;
        m_replay.stop();
        if (m_context)
            m_api.contextCancel(m_context, m_playId);
    }

  private:
    bool open()
    {
        if (m_context)
            return true;
        if (m_failed)
            return false;
        m_library.setFileNameAndVersion(QStringLiteral("canberra"), 0);
        if (!m_library.load() || !m_api.resolveAll(m_library)) {
            // Not installed: no later ring can do better. A missing server may come back, so that is
            // tried again at the next ring.
            m_failed = true;
            return fail(QStringLiteral("cannot load libcanberra: ") + m_library.errorString());
        }
        ca_context* context = nullptr;
        int error = m_api.contextCreate(&context);
        if (error == caSuccess) {
            setContextProps(context);
            error = m_api.contextOpen(context);
        }
        if (error != caSuccess) {
            if (context)
                m_api.contextDestroy(context);
            return fail(QStringLiteral("no sound server or sound device: ") +
                        QString::fromUtf8(m_api.strerror(error)));
        }
        m_context = context;
        m_replay.setSingleShot(true);
        QObject::connect(&m_replay, &QTimer::timeout, this, [this] { playOnce(); });
        return true;
    }

    void setContextProps(ca_context* context)
    {
        ca_proplist* props = nullptr;
        if (m_api.proplistCreate(&props) != caSuccess)
            return;
        m_api.proplistSets(props, "application.name", "QM-BBD");
        m_api.proplistSets(props, "application.id", "com.quillowmarshen.QmBbd");
        const QByteArray theme = userSoundTheme();
        if (!theme.isEmpty())
            m_api.proplistSets(props, "canberra.xdg-theme.name", theme.constData());
        m_api.contextChangePropsFull(context, props);
        m_api.proplistDestroy(props);
    }

    void playOnce()
    {
        if (!m_wanted)
            return;
        ca_proplist* props = nullptr;
        if (m_api.proplistCreate(&props) != caSuccess)
            return;
        m_api.proplistSets(props, "event.id", "alarm-clock-elapsed");
        m_api.proplistSets(props, "event.description", "Alarm");
        m_api.proplistSets(props, "media.role", "alarm");
        // Played for minutes at a time: worth keeping in the server's sample cache.
        m_api.proplistSets(props, "canberra.cache-control", "volatile");
        ++m_playId;
        m_started.start();
        const int error = m_api.contextPlayFull(m_context, m_playId, props, &CanberraAlarmSound::ended, this);
        m_api.proplistDestroy(props);
        if (error != caSuccess)
            fail(QStringLiteral("cannot play the alarm sound: ") + QString::fromUtf8(m_api.strerror(error)));
    }

    // On libcanberra's thread: hand the end over, touching nothing here.
    static void ended(ca_context*, std::uint32_t id, int error, void* userdata)
    {
        auto* self = static_cast<CanberraAlarmSound*>(userdata);
        QMetaObject::invokeMethod(
            self, [self, id, error] { self->playEnded(id, error); }, Qt::QueuedConnection);
    }

    void playEnded(std::uint32_t id, int error)
    {
        // The end of a play that was cancelled, or replaced since.
        if (id != m_playId || !m_wanted || error == caErrorCanceled)
            return;
        if (error != caSuccess) {
            fail(QStringLiteral("cannot play the alarm sound: ") + QString::fromUtf8(m_api.strerror(error)));
            return;
        }
        m_replay.start(int(std::max<qint64>(0, shortestLoopMs - m_started.elapsed())));
    }

    bool fail(const QString& why)
    {
        if (!m_reported)
            reportFailure(QStringLiteral("alarm sound: ") + why);
        m_reported = true;
        return false;
    }

    QLibrary m_library;
    Canberra m_api;
    ca_context* m_context = nullptr;
    std::uint32_t m_playId = 0;
    QElapsedTimer m_started;
    QTimer m_replay;
    bool m_wanted = false;
    bool m_failed = false;
    bool m_reported = false;
};

} // namespace

std::unique_ptr<AlarmSound> makeAlarmSound()
{
    return std::make_unique<CanberraAlarmSound>();
}

} // namespace qmbbd
