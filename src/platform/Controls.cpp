#include "platform/Controls.h"

#include "platform/Twips.h"

#include <QCheckBox>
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
    auto* box = make<QCheckBox>(parent, name, r);
    box->setText(text);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r)
{
    auto* button = make<QPushButton>(parent, name, r);
    button->setText(text);
    button->setAutoDefault(false);
    return button;
}

void setTextBoxUsable(QLineEdit* box, bool usable)
{
    box->setEnabled(usable);
    box->setReadOnly(!usable);
    setBackgroundColour(box, usable ? systemWindowBackground() : lightGrey);
}

void installFontSubstitutions()
{
    // Liberation Sans has Arial's metrics; the two other design fonts have no free twin on Linux.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

} // namespace qmbbd
