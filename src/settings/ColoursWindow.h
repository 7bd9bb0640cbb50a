#pragma once

#include "platform/Services.h"
#include "platform/kit/SavesOnClose.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qmbbd {

class ClockWindow;

// QM_BBD_COLORS_WINDOW: twenty preset buttons recolour the clock's time at once; OK keeps the colours.
class ColoursWindow final : public QDialog, public SavesOnClose
{
    Q_OBJECT
  public:
    // Builds the window with its design values and loads it from the store.
    ColoursWindow(const Services& services, ClockWindow& clock, QWidget* owner);

    // Closing by OK or by the close box: the window's position is written before it goes.
    void done(int result) override;
    // Its place.
    void saveAsOnClose() override;

  private:
    // The hidden manual way for one of the two colours: a tick, an entry with the colour as text, a preview.
    struct Manual
    {
        QCheckBox* tick = nullptr;
        QLineEdit* entry = nullptr;
        QLineEdit* preview = nullptr;
    };

    void buildControls();
    void buildPresets();
    Manual buildManual(bool text);
    void load();
    void onOk();
    void applyManual(const Manual& manual, bool text);

    Services services_;
    ClockWindow& clock_;
    QPushButton* okButton_ = nullptr;
    Manual manualText_;
    Manual manualBackground_;
};

// Opens the colours window modal over `owner`.
ColoursWindow* openColoursWindow(const Services& services, ClockWindow& clock, QWidget* owner);

} // namespace qmbbd
