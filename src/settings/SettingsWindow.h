#pragma once

#include "platform/Services.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qmbbd {

class ClockWindow;

// QM_BBD_SETTINGS: the always-on-top switch and the doors to the colours and alarm settings windows.
class SettingsWindow final : public QDialog
{
    Q_OBJECT
  public:
    // Builds the window with its design values and loads it: placement, then the Always On Top tick.
    SettingsWindow(const Services& services, ClockWindow& clock);

    // The contact address the credit label shows once clicked.
    static QString contactAddress();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void load();
    void onAlwaysOnTopChanged(bool ticked);
    void onOk();
    void openColours();
    void openAlarmSettings();

    Services services_;
    ClockWindow& clock_;
    QLabel* creator_ = nullptr;
    QPushButton* coloursButton_ = nullptr;
    QCheckBox* alwaysOnTop_ = nullptr;
    QPushButton* alarmSettingsButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

// Opens the settings window over the clock, or leaves the one already open as it is.
SettingsWindow* openSettingsWindow(const Services& services, ClockWindow& clock);

} // namespace qmbbd
