// What assistive technology gets from the design system's text button: its role and shown
// name, the disabled state while it is disabled or busy (Qt Quick alone reports neither), and
// a Press action that clicks it only when it would take a click.
#include "client/views/busy_button_accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links in the views' QML module, so the inline "import Mirvane.Views" below resolves.
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

class TestButtonAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the button's enabled and busy state, then the name and disabled flag
    // expected. Busy shows busyText as its name, and busy or disabled both report the button as
    // disabled.
    void busyOrDisabledIsReportedAndPressIsIgnored_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("ready") << true << false << "Save" << false;
        QTest::newRow("busy") << true << true << "Saving..." << true;
        QTest::newRow("disabled") << false << false << "Save" << true;
    }
    void busyOrDisabledIsReportedAndPressIsIgnored()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, busy);
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(":/"));
        // A bare button with a click counter; the counter is what shows whether the Press action
        // below went through.
        QQmlComponent component(&engine);
        component.setData("import Mirvane.Views\n"
                          "MvButton { property int clicks: 0; text: \"Save\"; busyText: \"Saving...\"; onClicked: clicks++ }",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Called before the button's accessible interface is first queried below.
        mirvane::installBusyButtonAccessibility();
        // Declared before the window, so the window is destroyed first; the button is only a
        // visual child of the content item, so it is deleted once, by this pointer.
        std::unique_ptr<QQuickItem> button(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY(button);
        QQuickWindow window;
        button->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Set after the window is shown, so the states are changes to a live item.
        button->setEnabled(enabled);
        button->setProperty("busy", busy);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button.get());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->state().disabled, disabled);
        QCOMPARE(iface->parent(), QAccessible::queryAccessibleInterface(&window));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Expected to add a click only in the "ready" row; busy or disabled, the press leaves the
        // counter at 0.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(button->property("clicks").toInt(), disabled ? 0 : 1);

        // Leaving the busy state gives it back.
        button->setEnabled(true);
        // Uses the same interface pointer, so state and name must follow the item's properties
        // rather than a value saved earlier.
        button->setProperty("busy", false);
        QVERIFY(!iface->state().disabled);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save"));
    }
};

QTEST_MAIN(TestButtonAccessibility)
#include "test_button_accessibility.moc"
