// The push-to-talk block as users meet it: shown only in push-to-talk mode, the shortcut
// button captures the next combination from the keyboard, Escape cancels, and the lines
// under it; screenshots idle and capturing in English and Turkish.
#include "client/i18n/localization_context.h"
#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/views/view_objects.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked views plugin, so "import Mirvane.Views" resolves in the harness.
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;

namespace {

// The harness places the PushToTalkSettings block on a Theme-coloured background with an xl margin
// on each side. Its objectName "block" lets tests find it.
const char *harness = R"(
import QtQuick
import Mirvane.Views

Rectangle {
    color: Theme.surface
    PushToTalkSettings {
        objectName: "block"
        x: Theme.spacing.xl
        y: Theme.spacing.xl
        width: parent.width - 2 * Theme.spacing.xl
    }
}
)";

} // namespace

// Members are built in declaration order: storage, settings, localization, then capture, each
// after what it refers to. The "debian" platform makes the display use Ctrl.
class TestPushToTalkView : public QObject {
    Q_OBJECT
    MemoryKeyValueStorage m_storage;
    SettingsStore m_settings{&m_storage};
    i18n::LocalizationContext m_localization{&m_settings};
    PushToTalkCapture m_capture{m_settings, QStringLiteral("debian")};
    QQuickView *m_view = nullptr;
    QQmlComponent *m_component = nullptr;

    // Searches the root object's descendants by objectName.
    QQuickItem *find(const char *name) { return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name)); }
    QString buttonText() { return find("pushToTalkCaptureButton")->property("text").toString(); }

    // Waits 200 ms for the scene to settle, then grabs the window. The file is saved only when
    // MIRVANE_SHOTS_DIR is set, named push-to-talk-<state>-<locale>.png, for example
    // push-to-talk-idle-en.png.
    void shoot(const QString &state)
    {
        QTest::qWait(200);
        const QImage shot = m_view->grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("MIRVANE_SHOTS_DIR");
        if (!dir.isEmpty())
            QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("push-to-talk-") + state + u'-' +
                                                 m_localization.locale() + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        m_settings.setLocalePreference(QStringLiteral("en"));
        m_view = new QQuickView;
        // Adds the resource root as an import path for QML modules.
        m_view->engine()->addImportPath(QStringLiteral(":/"));
        // Exposes the settings, localization and capture objects to QML under the names Settings,
        // I18n and PushToTalk.
        ViewObjects::attach(*m_view->engine(), {{"Settings", &m_settings}, {"I18n", &m_localization},
                                                {"PushToTalk", &m_capture}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(520, 220);
        // The view owns neither; both live as long as the test.
        m_component = new QQmlComponent(m_view->engine(), m_view);
        m_component->setData(QByteArray(harness), QUrl(QStringLiteral("qrc:/harness.qml")));
        QObject *root = m_component->create();
        QVERIFY2(root, qPrintable(m_component->errorString()));
        // Hands the already created root and its component to the view.
        m_view->setContent(m_component->url(), m_component, root);
        QVERIFY(m_view->rootObject());
        m_view->show();
        // Waits for activation so that key clicks reach the focused item.
        QVERIFY(QTest::qWaitForWindowActive(m_view));
    }
    // Deleting the view also deletes the component, its QObject child.
    void cleanupTestCase() { delete m_view; }

    void shownOnlyInPushToTalkMode()
    {
        m_settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        QVERIFY(!find("block")->isVisible());
        m_settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        QVERIFY(find("block")->isVisible());
    }

    void capturesFromTheKeyboard()
    {
        QQuickItem *button = find("pushToTalkCaptureButton");
        QCOMPARE(buttonText(), QStringLiteral("Alt + Shift + V"));
        m_settings.setPushToTalkRegistrationState(QStringLiteral("registered"));
        // Shoots in both languages, then English is restored because later checks compare English
        // text.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            m_settings.setLocalePreference(language);
            shoot(QStringLiteral("idle"));
        }
        m_settings.setLocalePreference(QStringLiteral("en"));

        // Keyboard only: focus the button, Space starts capture.
        button->forceActiveFocus(Qt::TabFocusReason);
        // Space on the focused button starts capture.
        QTest::keyClick(m_view, Qt::Key_Space);
        QVERIFY(m_capture.capturing());
        QCOMPARE(buttonText(), QStringLiteral("Press the key combination now..."));
        QTest::keyClick(m_view, Qt::Key_Alt, Qt::AltModifier); // a modifier alone: goes on
        QVERIFY(m_capture.capturing());
        QCOMPARE(find("pushToTalkStatus")->property("text").toString(),
                 QStringLiteral("You need to add a primary key too."));
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            m_settings.setLocalePreference(language);
            shoot(QStringLiteral("capturing"));
        }
        m_settings.setLocalePreference(QStringLiteral("en"));
        // A full combination ends capture. Focus goes back to the button, so the following Space
        // starts capture again.
        QTest::keyClick(m_view, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!m_capture.capturing());
        QCOMPARE(m_settings.pushToTalkShortcut(), QStringLiteral("CommandOrControl+Shift+F12"));
        QCOMPARE(buttonText(), QStringLiteral("Ctrl + Shift + F12"));
        QVERIFY(button->hasActiveFocus()); // back on the button

        // Escape cancels and says so.
        QTest::keyClick(m_view, Qt::Key_Space);
        QVERIFY(m_capture.capturing());
        QTest::keyClick(m_view, Qt::Key_Escape);
        QVERIFY(!m_capture.capturing());
        QCOMPARE(find("pushToTalkStatus")->property("text").toString(), QStringLiteral("Shortcut capture cancelled."));
        QCOMPARE(m_settings.pushToTalkShortcut(), QStringLiteral("CommandOrControl+Shift+F12"));

        // The button's own keys and the focus keys are combinations like any other.
        for (const auto &[key, text] : {std::pair{Qt::Key_Return, "Enter"}, std::pair{Qt::Key_Tab, "Tab"}}) {
            QTest::keyClick(m_view, Qt::Key_Space);
            QTest::keyClick(m_view, key);
            QVERIFY(!m_capture.capturing());
            QCOMPARE(m_settings.pushToTalkShortcut(), QString::fromLatin1(text));
        }

        // Focus leaving ends capture.
        QTest::keyClick(m_view, Qt::Key_Space);
        QVERIFY(m_capture.capturing());
        // (The window's root is a focus scope: focusing it would hand the focus straight back.)
        find("pushToTalkResetButton")->forceActiveFocus();
        QVERIFY(!m_capture.capturing());

        // Reset through its accessibility press action.
        QQuickItem *reset = find("pushToTalkResetButton");
        // Invokes the reset button's clicked signal directly, without a mouse or key event.
        QVERIFY(QMetaObject::invokeMethod(reset, "clicked"));
        QCOMPARE(m_settings.pushToTalkShortcut(), QStringLiteral("Alt+Shift+V"));
    }
};

QTEST_MAIN(TestPushToTalkView)
#include "test_push_to_talk_view.moc"
