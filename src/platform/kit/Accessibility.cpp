#include "platform/kit/Accessibility.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLoggingCategory>
#include <QShortcut>
#include <QStyle>
#include <QWidget>
#include <QWindow>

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

// A label's text as a read-only text, so that it can be read though the label has a name of its own: read
// from the label each time it is asked for, never cached, never announced.
class LabelValue final : public QAccessibleWidget, public QAccessibleTextInterface
{
  public:
    explicit LabelValue(QLabel* label) : QAccessibleWidget(label, QAccessible::EditableText) {}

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
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    QString text(int startOffset, int endOffset) const override
    {
        return value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    // One line: Qt's own answer for a line leaves its last character out, and the time would be read
    // one digit short.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary &&
            boundary != QAccessible::NoBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        const QString shown = value();
        *startOffset = 0;
        *endOffset = int(shown.size());
        return shown;
    }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // On screen, where the label draws it: a review of the window reads only the text it finds there.
    QRect characterRect(int offset) const override
    {
        const QString shown = value();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QLabel* label = this->label();
        const QFontMetrics metrics(label->font());
        const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               QSize(metrics.horizontalAdvance(shown), metrics.height()),
                                               label->contentsRect());
        const QRect character(line.left() + metrics.horizontalAdvance(shown.left(offset)), line.top(),
                              metrics.horizontalAdvance(shown.at(offset)), line.height());
        return {label->mapToGlobal(character.topLeft()), character.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    // One run of plain text: a screen reader speaks the text run by run, and runs of no length lose the
    // last character.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    const QLabel* label() const { return static_cast<const QLabel*>(object()); }
    QString value() const { return label()->text(); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Asked once per class up the object's hierarchy: answering for the object's own class comes before
    // Qt's interface for QWidget or QDialog.
    const auto role = roles().constFind(object);
    if (role == roles().cend() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // An object being destroyed is asked too, as each class of it ends: it is then no longer what it was
    // registered as, and gets Qt's own interface.
    if (*role == QAccessible::EditableText) {
        auto* label = qobject_cast<QLabel*>(object);
        return label ? new LabelValue(label) : nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new ShownChildren(widget, *role) : nullptr;
}

bool changesText(QAccessible::Event type)
{
    return (type >= QAccessible::TextAttributeChanged && type <= QAccessible::TextSelectionChanged) ||
           type == QAccessible::ValueChanged || type == QAccessible::NameChanged;
}

QAccessible::UpdateHandler& handlerBefore()
{
    static QAccessible::UpdateHandler before = nullptr;
    return before;
}

// What Qt tells a screen reader, less two kinds of news that only keep it busy:
// - a value's new text: the time is read when asked, and QLabel tells of each text it is given (several a
//   second as the time label draws its faces);
// - a control of a window that is not on screen: a window is built and loaded before it is shown, for the
//   alarm editor some 900 events (each text set, name given, control enabled or shown) that the screen
//   reader takes one by one, asking back about many, before it reads the window out. It reads the
//   controls from the window when it shows, and the program loads every window afresh, so none is shown
//   again with older news.
// A window's own events, and those of a control in a window on screen, are told as before.
void tellScreenReader(QAccessibleEvent* event)
{
    const QObject* object = event->object();
    if (changesText(event->type()) && roles().value(object) == QAccessible::EditableText)
        return;
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget && !widget->isWindow()) {
        const QWindow* window = widget->window()->windowHandle();
        if (!window || !window->isVisible())
            return;
    }
    // On to the handler installed before, or to Qt's own delivery, which runs when none is.
    if (QAccessible::UpdateHandler before = handlerBefore()) {
        before(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(tellScreenReader);
}

void installFactory()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        // Qt 6.8 makes an interface for each widget as it is made, before its role is given; the one
        // replaced below may already be known to the screen reader, and Qt's bridge then writes a line for
        // each question about it. Those lines are the bridge's chatter, not a failure of the program's:
        // the screen reader asks again and gets the new one. QT_LOGGING_RULES still shows them.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
        handlerBefore() = QAccessible::installUpdateHandler(tellScreenReader);
    }
    installed = true;
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installFactory();
    if (!roles().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [](QObject* dying) { roles().remove(dying); });
    roles().insert(widget, role);
    // A screen reader may have been handed Qt's own interface already (a label tells it of each new
    // text; Qt 6.8 makes one as a widget is made): that one goes, and the next one asked for is made
    // with the role. Told apart by its kind, not its role: Qt's own may have the same role and still
    // list the hidden children.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    const bool ours = dynamic_cast<ShownChildren*>(made) || dynamic_cast<LabelValue*>(made);
    if (made && (!ours || made->role() != role))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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
    setAccessibleRole(label, QAccessible::EditableText);
    label->setAccessibleName(name);
    // Tab only: a click on the label keeps the focus where it was.
    label->setFocusPolicy(Qt::TabFocus);
}

void makeDecorative(QLabel* label)
{
    // Not a label to a screen reader, so not among the texts it reads out when the window opens.
    setAccessibleRole(label, QAccessible::Graphic);
    label->setAccessibleName(label->text());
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
