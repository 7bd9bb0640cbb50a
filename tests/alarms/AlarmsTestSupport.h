/*
 * Gives the alarm editor tests a real editor window over a fake store and clock, and finds its
 * controls by object name. A test fills the store through put(), then calls open(), and from there
 * works the controls that slot(), master() and ok() look up afresh at each call. The window reads
 * the store when it loads, so values put in later do not reach its boxes. Checks afterwards read
 * the same store and table the window worked on.
 */
#pragma once

#include "alarms/AlarmSettingsWindow.h"
#include "model/AlarmTable.h"
#include "platform/kit/Colour.h"
#include "support/Fakes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace qmbbd::test {

template <typename Control> Control* control(const QWidget* window, const QString& name)
{
    // In a slot's group or not, but never in a window this one owns.
    for (Control* found : window->findChildren<Control*>(name)) {
        if (found->window() == window)
            return found;
    }
    // qFatal() aborts the run, so a misspelt name stops here and callers need no null check; it
    // also never returns, which is why no value follows.
    qFatal("no control %s", qPrintable(name));
}

// Slot n's controls, found by their names.
struct SlotControls
{
    QCheckBox* tick;
    QLineEdit* name;
    QLineEdit* time;
    QCheckBox* display;
    QLineEdit* message;
    QCheckBox* autoClose;
    QLineEdit* badge;
    QCheckBox* run;
    QCheckBox* runHidden;
    QCheckBox* sound;
    QLineEdit* command;

    SlotControls(const QWidget* w, int n)
        : tick(control<QCheckBox>(w, QStringLiteral("ALARM_%1_TICKBOX").arg(n))),
          name(control<QLineEdit>(w, QStringLiteral("ALARM_%1_NAME_TEXTBOX").arg(n))),
          time(control<QLineEdit>(w, QStringLiteral("ALARM_%1_TIME_TEXTBOX").arg(n))),
          display(control<QCheckBox>(w, QStringLiteral("ALARM_%1_DISPLAY_MESSAGE_TICKBOX").arg(n))),
          message(control<QLineEdit>(w, QStringLiteral("ALARM_%1_MESSAGE_TEXTBOX").arg(n))),
          autoClose(control<QCheckBox>(w, QStringLiteral("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX").arg(n))),
          badge(control<QLineEdit>(w, QStringLiteral("ALARM_NUMBER_%1_TEXTBOX").arg(n))),
          run(control<QCheckBox>(w, QStringLiteral("ALARM_%1_RUN_COMMAND_TICKBOX").arg(n))),
          runHidden(control<QCheckBox>(w, QStringLiteral("RUN_HIDDEN_%1_TICKBOX").arg(n))),
          sound(control<QCheckBox>(w, QStringLiteral("ALARM_%1_SOUND_TICKBOX").arg(n))),
          command(control<QLineEdit>(w, QStringLiteral("ALARM_%1_RUN_COMMAND_TEXTBOX").arg(n)))
    {
    }
};

// A text box is either usable (enabled, unlocked, window colour) or greyed (disabled, locked, light grey).
inline bool isUsable(const QLineEdit* box)
{
    const bool usable =
        box->isEnabled() && !box->isReadOnly() && backgroundColour(box) == systemWindowBackground();
    const bool greyed = !box->isEnabled() && box->isReadOnly() && backgroundColour(box) == lightGrey;
    // The two states cannot both hold, since one needs the box enabled and the other disabled;
    // equal flags therefore mean neither holds, such as a disabled box still in the window colour.
    if (usable == greyed)
        qFatal("%s is neither usable nor greyed", qPrintable(box->objectName()));
    return usable;
}

// The clock's table and the fakes, with one editor opened over them.
struct Editor
{
    FakeServices fakes;
    AlarmTable table;
    QPointer<AlarmSettingsWindow> window;

    // The C locale makes times read like 00:00:00 on every machine; a test for another region sets
    // it after this.
    Editor() { QLocale::setDefault(QLocale::c()); }
    // OK or closing may have deleted the window already; the QPointer is then null and the delete
    // does nothing.
    ~Editor() { delete window.data(); }

    void open()
    {
        window = new AlarmSettingsWindow(fakes.services(), table, nullptr);
        window->load();
    }
    void put(const QString& key, const QString& value) { fakes.store.values.insert(key, value); }
    QString stored(const QString& key) const { return fakes.store.values.value(key); }
    QCheckBox* master() const { return control<QCheckBox>(window, QStringLiteral("ENABLE_ALARMS_TICKBOX")); }
    QPushButton* ok() const { return control<QPushButton>(window, QStringLiteral("OK_BUTTON")); }
    SlotControls slot(int n) const { return SlotControls(window, n); }
};

inline QString key(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

} // namespace qmbbd::test
