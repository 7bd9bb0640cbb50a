#include "platform/kit/Controls.h"

#include "platform/kit/TickBox.h"
#include "platform/kit/Twips.h"

#include <QApplication>

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qmbbd {

void placeTwips(QWidget* control, const TwipsRect& r)
{
    control->setGeometry(twipsRect(r.left, r.top, r.width, r.height));
}

QFont designFont(const QString& family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

template <typename Control>
static Control* make(QWidget* parent, const QString& name, const TwipsRect& r)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    placeTwips(control, r);
    return control;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* label = make<QLabel>(parent, name, r);
    label->setText(text);
    return label;
}

QLabel* makeTitleLabel(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* label = makeLabel(parent, name, text, r);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    setColours(label, green, black);
    return label;
}

void makeTitleLabels(QWidget* parent, std::initializer_list<TitleLabelDesign> labels)
{
    for (const TitleLabelDesign& label : labels)
        makeTitleLabel(parent, QString::fromLatin1(label.name), QString::fromLatin1(label.text), label.place);
}

QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* box = make<QLineEdit>(parent, name, r);
    box->setText(text);
    box->setCursorPosition(0);
    return box;
}

QCheckBox* makeTickBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* box = make<TickBox>(parent, name, r);
    box->setText(text);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* button = make<QPushButton>(parent, name, r);
    button->setText(text);
    // Enter presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

void setWholeText(QLineEdit* box, const QString& text)
{
    if (text.size() > box->maxLength())
        box->setMaxLength(int(text.size()));
    box->setText(text);
}

void setTextBoxUsable(QLineEdit* box, bool usable)
{
    box->setEnabled(usable);
    box->setReadOnly(!usable);
    setBackgroundColour(box, usable ? systemWindowBackground() : lightGrey);
}

QFont systemDefaultFont()
{
    // The design's small dialog font at its 8.25 pt size; Tahoma keeps its metrics and is free (Wine's).
    return designFont(QStringLiteral("Tahoma"), 8.25, false);
}

void installDesignFonts()
{
    // Windows has every family of the design and gets none of this: only a family the system lacks is
    // stood in for. fonts-wine keeps Wine's own fonts out of a Linux system's font path; only its regular
    // Tahoma is taken: its bold one is drawn no heavier.
    // Looked up in the list of installed families: hasFamily() asks fontconfig's substitution rules once
    // per name, a start-up's worth of time for the same answer.
    const QStringList installed = QFontDatabase::families();
    const auto has = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    const QString tahoma = QStringLiteral("Tahoma");
    const QString wineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    const bool tahomaInstalled = has(tahoma) || QFontDatabase::addApplicationFont(wineTahoma) != -1;
    // Liberation Sans has Arial's metrics; Arial Black and the bold MS Sans Serif of titles and boxes have
    // no free twin that draws them bold.
    const QString liberation = QStringLiteral("Liberation Sans");
    for (const QString& family :
         {QStringLiteral("Arial"), QStringLiteral("Arial Black"), QStringLiteral("MS Sans Serif")}) {
        if (!has(family))
            QFont::insertSubstitution(family, liberation);
    }
    if (!tahomaInstalled)
        QFont::insertSubstitution(tahoma, liberation);
    QApplication::setFont(systemDefaultFont());
}

} // namespace qmbbd
