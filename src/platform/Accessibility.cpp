#include "platform/Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QWidget>

namespace qmbbd {

namespace {

// The widgets given a role, until they start being destroyed: a dying widget may still be asked for (its
// leave events), and then only Qt's own interface knows not to keep it.
QHash<const QObject*, QAccessible::Role>& roles()
{
    static QHash<const QObject*, QAccessible::Role> byWidget;
    return byWidget;
}

// A window or group as Qt presents it, with the role given and without the children the design hides:
// a control that can never be seen is no control to a screen reader either.
class ShownChildren final : public QAccessibleWidget
{
  public:
    ShownChildren(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(shown().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shown();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    QList<QWidget*> shown() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->isHidden())
                children.append(child);
        }
        return children;
    }
};

// A label's text as a read-only text, so that it can be read though the label has a name of its own.
class LabelValue final : public QAccessibleWidget, public QAccessibleTextInterface
{
  public:
    explicit LabelValue(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? value() : QAccessibleWidget::text(kind);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

  private:
    QString value() const { return static_cast<const QLabel*>(object())->text(); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Asked once per class up the object's hierarchy: answering for the object's own class comes before
    // Qt's interface for QWidget or QDialog.
    const auto role = roles().constFind(object);
    if (role == roles().cend() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (*role == QAccessible::StaticText)
        return new LabelValue(static_cast<QLabel*>(object));
    return new ShownChildren(static_cast<QWidget*>(object), *role);
}

void installFactory()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(accessibleFactory);
    installed = true;
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installFactory();
    if (!roles().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [](QObject* dying) { roles().remove(dying); });
    roles().insert(widget, role);
}

void makeAccessibleGroup(QWidget* group, const QString& name)
{
    setAccessibleRole(group, QAccessible::Grouping);
    group->setAccessibleName(name);
}

void makeAccessibleValue(QLabel* label, const QString& name)
{
    // The role first: naming the label already hands its interface to a screen reader. Named, the label no
    // longer reports a new text as a change of its name.
    setAccessibleRole(label, QAccessible::StaticText);
    label->setAccessibleName(name);
}

void setHint(QWidget* control, const QString& hint)
{
    control->setToolTip(hint);
    // Each new description is announced to a screen reader; an unchanged one is not new.
    if (control->accessibleDescription() != hint)
        control->setAccessibleDescription(hint);
}

void closeOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace qmbbd
