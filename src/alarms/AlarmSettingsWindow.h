#pragma once

#include "alarms/SlotGroup.h"
#include "platform/Services.h"
#include "platform/kit/SavesOnClose.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QPushButton;

namespace qmbbd {

struct AlarmTable;

// QM_BBD_ALARM_SETTINGS: the editor for the ten alarm slots and the master switch. The controls are
// the edit buffer; only the master switch reaches the store and the clock before OK.
class AlarmSettingsWindow final : public QWidget, public SavesOnClose
{
    Q_OBJECT
public:
    AlarmSettingsWindow(const Services& services, AlarmTable& table, QWidget* owner);
    ~AlarmSettingsWindow() override;

    // Placement, then the stored values in the editor's order. It only sets values: every stored 1
    // raises its tick box's rule, which does all the enabling.
    void load();

    // OK: every alarm setting to the store, every slot to the clock's table, re-arming, closing.
    void commit();

    // Its place.
    void saveAsOnClose() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectRules();
    void masterRule(bool ticked);
    void slotRule(SlotGroup& group, bool ticked);
    static void displayRule(SlotGroup& group, bool ticked);
    static void runRule(SlotGroup& group, bool ticked);
    void updateFiringHint(SlotGroup& group);
    void openTestWindow();

    Services m_services;
    AlarmTable& m_table;

    QPushButton* m_ok = nullptr;
    QPushButton* m_test = nullptr;
    QCheckBox* m_master = nullptr;
    std::array<SlotGroup, 10> m_slots{};
};

// Creates, loads and shows the editor application-modal over `owner` without waiting for it; the
// window deletes itself when it closes.
AlarmSettingsWindow* openAlarmSettingsWindow(const Services& services, AlarmTable& table, QWidget* owner);

} // namespace qmbbd
