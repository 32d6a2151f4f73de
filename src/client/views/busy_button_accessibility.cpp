/*
 * Gives Qt Quick buttons that have a busy property their own accessibility interface, created by a
 * factory registered with QAccessible. The interface reads role, name and description from the
 * item's Accessible attached object and computes its screen rectangle and state from the item. It
 * reports the button as disabled while it is disabled or busy. It offers press and set-focus
 * actions; press is passed on to the attached object's pressAction. The factory is removed and
 * installed again, so it is asked before the factories installed earlier.
 */
#include "client/views/busy_button_accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace mirvane {

namespace {

// The item's Accessible attached object (role, name, description, the press signal); QML
// parents it to the item.
QObject *attachedOf(const QQuickItem *item)
{
    // This is a linear scan of direct children by class name. The first match wins, and the result
    // is null when QML made no attached object.
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

class BusyButtonAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    // The item is stored as the QAccessibleObject's object, which item() casts back.
    explicit BusyButtonAccessible(QQuickItem *item) : QAccessibleObject(item) {}

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    // The nearest ancestor that assistive technology sees; the window above the root item.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        // Ancestors without an interface of their own are skipped. Reaching the window's content
        // item ends the walk at the window.
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
                return iface;
        }
        // Null when no ancestor has an interface, as for an item outside any window's tree.
        return nullptr;
    }
    // A button is one leaf, as Qt Quick shows it.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // Only Name and Description come from the attached object. Every other text type, and any item
    // without an attached object, yields an empty string.
    QString text(QAccessible::Text type) const override
    {
        const QObject *attached = attachedOf(item());
        if (!attached)
            return {};
        if (type == QAccessible::Name)
            return attached->property("name").toString();
        if (type == QAccessible::Description)
            return attached->property("description").toString();
        return {};
    }

    QRect rect() const override
    {
        const QQuickItem *it = item();
        // The rectangle is empty for an item outside a window, a hidden item or a fully
        // transparent one.
        if (!it->window() || !it->isVisible() || qFuzzyIsNull(it->opacity()))
            return {};
        const QPointF topLeft = it->mapToScene(QPointF(0, 0));
        // The size is the item's own width and height truncated to whole pixels: 120.7 by 32.4
        // gives 120 by 32.
        return QRect(it->window()->mapToGlobal(topLeft.toPoint()), QSize(int(it->width()), int(it->height())));
    }

    QAccessible::Role role() const override
    {
        const QObject *attached = attachedOf(item());
        bool ok = false;
        // A role of zero, a non-numeric role or a missing attached object falls back to Button.
        const int role = attached ? attached->property("role").toInt(&ok) : 0;
        return ok && role ? QAccessible::Role(role) : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        const QQuickItem *it = item();
        QAccessible::State state;
        // The button is also invisible when its window is hidden.
        if (!it->window() || !it->window()->isVisible() || !it->isVisible() || qFuzzyIsNull(it->opacity()))
            state.invisible = true;
        state.focusable = it->activeFocusOnTab();
        state.focused = it->hasActiveFocus();
        state.pressed = it->property("down").toBool();
        // The busy flag adds to disabled: an enabled button with busy true reports disabled.
        state.disabled = !it->isEnabled() || it->property("busy").toBool();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is added here; every other interface type goes to the base
        // class.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // Both actions are offered even while the button is disabled; what happens is left to doAction
    // and the press handler.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    // Press runs the item's own press handler, which ignores a disabled or busy button.
    void doAction(const QString &actionName) override
    {
        // Set focus is handled here directly, and an unknown action name does nothing.
        if (actionName == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
        else if (actionName == pressAction())
            if (QObject *attached = attachedOf(item()))
                QMetaObject::invokeMethod(attached, "pressAction");
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *busyButtonFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Only Qt Quick buttons with a busy property get this interface. Returning null lets the next
    // factory handle every other object.
    if (!item || !item->inherits("QQuickAbstractButton") || item->metaObject()->indexOfProperty("busy") < 0)
        return nullptr;
    return new BusyButtonAccessible(item);
}

} // namespace

void installBusyButtonAccessibility()
{
    // The last factory installed is asked first: ours must come after Qt Quick's.
    QAccessible::removeFactory(busyButtonFactory);
    // Removing the factory first keeps a second call from adding a duplicate entry.
    QAccessible::installFactory(busyButtonFactory);
}

} // namespace mirvane
