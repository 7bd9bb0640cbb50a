#pragma once

#include "platform/AlarmSound.h"
#include "platform/Launcher.h"
#include "platform/Services.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "store/SettingsStore.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

namespace qmbbd::test {

// A clock the test sets to any moment.
class FakeTimeSource final : public TimeSource
{
public:
    QDateTime current = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0));
    QDateTime now() const override { return current; }
    void set(const QTime& time) { current.setTime(time); }
    void advance(int seconds) { current = current.addSecs(seconds); }
};

// Records every start; `failure` makes starts fail with that reason.
class FakeLauncher final : public Launcher
{
public:
    struct Start
    {
        QString commandLine;
        bool hidden;
        bool operator==(const Start&) const = default;
    };
    QList<Start> starts;
    QString failure;
    // Splits at spaces and finds every program in /fake/bin, or none with `failure` as the problem.
    CommandCheck check(const QString& commandLine) const override
    {
        const QStringList words = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return {words, failure.isEmpty() ? QStringLiteral("/fake/bin/") + words.value(0) : QString(), failure, {}};
    }
    QString start(const QString& commandLine, bool hidden) override
    {
        starts.append({commandLine, hidden});
        return failure;
    }
};

// Counts the sound's starts and stops; sounding() is whether it plays now.
class FakeAlarmSound final : public AlarmSound
{
public:
    int plays = 0;
    int silences = 0;
    bool sounding() const { return plays > silences; }

protected:
    void play() override { ++plays; }
    void silence() override { ++silences; }
};

// A desktop with one foreground window and a record of z-order calls.
class FakeWindowManager final : public WindowManager
{
public:
    struct TopmostCall
    {
        WId window;
        bool topmost;
        bool operator==(const TopmostCall&) const = default;
    };
    WId foreground = 0;
    QList<TopmostCall> calls;
    QMargins frame;
    WId foregroundWindow() override { return foreground; }
    void setTopmost(WId window, bool topmost) override { calls.append({window, topmost}); }
    QMargins frameExtents(QWidget*) override { return frame; }
    void setSkipTaskbar(QWidget*) override {}
};

// A store in memory that keeps the order of reads and writes.
class MemoryStore final : public SettingsStore
{
public:
    QHash<QString, QString> values;
    QStringList reads;
    QList<QPair<QString, QString>> writes;
    QString read(const QString& key, const QString& defaultText) override
    {
        reads.append(key);
        return values.value(key, defaultText);
    }
    void write(const QString& key, const QString& text) override
    {
        writes.append({key, text});
        values.insert(key, text);
    }
    void flush() override {}
    // The keys written, in order.
    QStringList writtenKeys() const
    {
        QStringList keys;
        for (const auto& w : writes)
            keys.append(w.first);
        return keys;
    }
};

// The fakes bundled as the windows take them.
struct FakeServices
{
    MemoryStore store;
    FakeTimeSource time;
    FakeLauncher launcher;
    FakeWindowManager windows;
    FakeAlarmSound sound;
    Services services() { return {store, time, launcher, windows, sound}; }
};

} // namespace qmbbd::test
