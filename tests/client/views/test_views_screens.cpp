// Shows the application root in each state the screenshots cover (sign-in in both modes,
// the agreements and a document, toasts, the connection banner, the workspace page with
// the demo-like seed and with the notification centre open, the voice stage and the user
// panel in each state, the server view at three widths with its menus, dialogs and a drag)
// in English and Turkish, and
// fails on QML warnings, on text that is a raw translation key, on elided text and on text
// that may be drawn as markup (everything shown is plain text). With
// MIRVANE_SHOTS_DIR set it saves <state>-<language>.png there.
#include "client/chat/message_text.h"
#include "client/host/host_protocol.h"
#include "support/in_memory_host_services.h"
#include "view_fixture.h"
#include "server_settings_seed.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "qml_warnings.h"

// Links in the statically built views module plugin, so the QML imports of the root document and
// of the inline component in the updates test resolve from the resources added at ":/".
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

namespace qmlWarnings = mirvane::test::qmlWarnings;

using mirvane::test::ViewFixture;

namespace {
// Visible texts that look like a translation key, or that are cut short.
void inspectTexts(QQuickItem *item, QStringList &problems)
{
    // Stops at a hidden or fully transparent item and skips its whole subtree, so pooled delegates
    // that lists keep hidden, and popups that are closed, are never reported.
    if (!item->isVisible() || item->opacity() == 0)
        return;
    // Matches a lowercase start, letters only up to the first dot, then one or more dot-led
    // segments: "app.invite.accepted" matches, while "Sign in" (space) and "Release notes.pdf"
    // (capital first letter and a space) do not. Built once, as a static, for every call of this
    // recursive function.
    static const QRegularExpression key(QStringLiteral("^[a-z][a-zA-Z]*(\\.[a-zA-Z0-9_]+)+$"));
    // Only Text items and the classes derived from it are checked; text inputs and text edits are
    // other classes and fall through to the walk over children.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        // A host name ("mirvane.app") has the shape of a key.
        if (key.match(text).hasMatch() && item->objectName() != QLatin1String("linkHost"))
            problems << QStringLiteral("raw key shown: ") + text;
        // The truncated property is true when the text was elided or cut by a line limit, so any
        // label too long for its space, in either language, fails the shot.
        if (item->property("truncated").toBool())
            problems << QStringLiteral("text cut short: ") + text;
        // Placeholders of text fields are the controls' own; they show our translations.
        const bool placeholder = QByteArray(item->metaObject()->className()).contains("PlaceholderText");
        // Message content is the one rich text: built by the client from escaped parts.
        const bool messageContent = item->objectName() == QLatin1String("messageContent");
        // Text defaults to AutoText, which may treat a string as markup, so every checked Text
        // except placeholders and message content must set PlainText explicitly; an empty text is
        // never reported whatever its format.
        if (!placeholder && !messageContent && !text.isEmpty() && item->property("textFormat").toInt() != 0 /* Text.PlainText */)
            problems << QStringLiteral("not plain text: ") + text;
    }
    // Recurses through visual children, not QObject children, so it sees what is drawn in the
    // window, including delegates of views.
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        inspectTexts(child, problems);
}
} // namespace

// One fixture and one window serve every test slot in turn, so state such as the signed-in user,
// the language and the window size carries from one slot to the next; each slot signs out at its
// start or its end to start the next one afresh.
class TestViewsScreens : public QObject {
    Q_OBJECT
private:
    ViewFixture m_fixture;
    // Created in initTestCase and deleted in cleanupTestCase; every helper below assumes it is set
    // and showing the root document.
    QQuickView *m_view = nullptr;

    // Looks up an item by object name, first among the QObject descendants of the root object,
    // then over the visual tree; returns null when neither search finds it.
    QQuickItem *find(const QString &name)
    {
        // findChild is recursive, so this finds any named item whose QObject parent chain leads to
        // the root.
        if (auto *item = m_view->rootObject()->findChild<QQuickItem *>(name))
            return item;
        // Delegates made by views are reached only through their visual parents, so a second,
        // visual walk from the content item is needed for row names such as "channelRow_c-1".
        return findVisual(m_view->contentItem(), name); // list delegates have no QObject parent
    }
    // Depth-first search of the visual tree; the first item with the name wins, parents before
    // children and children in stacking order.
    static QQuickItem *findVisual(QQuickItem *item, const QString &name)
    {
        // Unlike findShown, this matches hidden items too, so it can return a pooled delegate that
        // is not on screen.
        if (item->objectName() == name)
            return item;
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            if (QQuickItem *found = findVisual(child, name))
                return found;
        // Null only when no item anywhere below has the name.
        return nullptr;
    }

    // A shown item of that name, inside the window (lists keep hidden, pooled delegates).
    static QQuickItem *findShown(QQuickItem *item, const QString &name, const QRectF &window)
    {
        // A hidden item hides its subtree, so the walk does not enter it.
        if (!item->isVisible())
            return nullptr;
        // An item counts only when its centre, mapped to scene coordinates, lies inside the window
        // rectangle; a delegate scrolled out of view is skipped even when visible.
        if (item->objectName() == name
            && window.contains(item->mapToScene(QPointF(item->width() / 2, item->height() / 2))))
            return item;
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            if (QQuickItem *found = findShown(child, name, window))
                return found;
        return nullptr;
    }

    // Each state shot waits, checks every visible text and then grabs the window; the check runs
    // before the grab, so a bad text fails the state even when no directory is set for saving.
    void shoot(const QString &state)
    {
        // A fixed wait, not a condition: popups and pages animate in and images decode
        // asynchronously, and 450 ms covers them before the texts are read.
        QTest::qWait(450); // transitions and image decoding settle
        // The file name and the failure message carry the fixture's current locale, so a state
        // shot once per language gives two files, such as "workspace-en.png" and
        // "workspace-tr.png".
        const QString language = m_fixture.localization.locale();
        QStringList problems;
        inspectTexts(m_view->contentItem(), problems);
        // Reports every problem of the state at once, prefixed with the state and language, for
        // example "toasts tr: text cut short: ...".
        QVERIFY2(problems.isEmpty(), qPrintable(state + QLatin1Char(' ') + language + QLatin1String(": ") +
                                                problems.join(QLatin1String("; "))));
        const QImage shot = m_view->grabWindow();
        QVERIFY(!shot.isNull());
        // Without the variable the grab is still checked for a null image but nothing is written.
        const QString dir = qEnvironmentVariable("MIRVANE_SHOTS_DIR");
        if (!dir.isEmpty())
            QVERIFY(shot.save(QDir(dir).filePath(state + QLatin1Char('-') + language + QStringLiteral(".png"))));
    }

    // Sidebar popups are QObjects, not items, and are found as children of the channel sidebar;
    // the sidebar itself must exist or the result is dereferenced as null.
    QObject *sidebarPopup(const QString &name)
    {
        return find(QStringLiteral("channelSidebar"))->findChild<QObject *>(name);
    }
    // The scene-space centre of a named item, as mouse clicks need; an item that is not found
    // gives the origin point (0, 0).
    QPoint centreOf(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }
    // Signed in afresh in `language` with the demo server open.
    void openServerView(const QString &language)
    {
        // The language is set first so that everything built after sign-in is in that language.
        m_fixture.setLanguage(language);
        // Signing out only when signed in; the wait below then covers both cases, since the logout
        // may finish asynchronously.
        if (m_fixture.auth.isAuthenticated())
            m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
        // The stores are seeded before signing in so the workspace page has its servers, a clean
        // notification count and a connected hub when it appears.
        m_fixture.seedWorkspace(true);
        m_fixture.seedNotifications(0, 0, 0);
        m_fixture.hubStatus.setStatus(QStringLiteral("connected"));
        m_fixture.signInAs(QStringLiteral("Mira Kaya"));
        // Switches from the social home to the server view; the server structure is seeded last,
        // once that view is active.
        m_fixture.navigation.setActiveWorkspace(QStringLiteral("server"));
        m_fixture.seedServerStructure(true);
    }

    // Closes every sidebar menu through the sidebar's own function, then gives the close
    // transition 200 ms so the next click lands on the sidebar, not on a closing popup.
    void closeSidebarMenus()
    {
        QMetaObject::invokeMethod(find(QStringLiteral("channelSidebar")), "closeMenus");
        QTest::qWait(200);
    }

    // The server menu, a category's item menu and a voice occupant's menu, each at the pointer.
    void shootSidebarMenus()
    {
        // A left click on the server header opens the server menu at the pointer.
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("serverHeader")));
        QTRY_VERIFY(sidebarPopup(QStringLiteral("serverMenu"))->property("opened").toBool());
        shoot(QStringLiteral("server-menu"));
        closeSidebarMenus();
        // A right click on the first category's header opens the item menu for that category.
        QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centreOf(QStringLiteral("categoryHeader_k-1")));
        QTRY_VERIFY(sidebarPopup(QStringLiteral("channelItemMenu"))->property("opened").toBool());
        shoot(QStringLiteral("server-item-menu"));
        closeSidebarMenus();
        // The occupant line's name is built from the demo member's id, so it exists only once the
        // voice channel's occupants are seeded.
        QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centreOf(QStringLiteral("occupantLine_") + mirvane::test::demoIds::deniz));
        QTRY_VERIFY(sidebarPopup(QStringLiteral("occupantMenu"))->property("opened").toBool());
        shoot(QStringLiteral("server-occupant-menu"));
        closeSidebarMenus();
    }

    // The member popout from a member row, the author menu from a message in the chat, the
    // rail's menu on a server, and the create and join dialog.
    void shootPopoutAndServerMenus()
    {
        const QString deniz = mirvane::test::demoIds::deniz;
        m_fixture.rest.answers.insert(QStringLiteral("GET /users/") + deniz + QStringLiteral("/note"),
                                      QJsonObject{{QStringLiteral("content"), QStringLiteral("Runs the release train; ask about the changelog.")}});
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("memberRow_") + deniz));
        // Waits for the popout to open and then for its note to finish loading, so the shot shows
        // the note text rather than a loading state.
        QTRY_VERIFY(m_fixture.memberPopout.isOpen());
        QTRY_VERIFY(!m_fixture.memberPopout.note()->loading());
        shoot(QStringLiteral("members-popout"));
        m_fixture.memberPopout.closePopout();
        QTRY_VERIFY(!m_fixture.memberPopout.isOpen());

        // Seeding the channel fills the chat with messages so an author name is on screen to
        // right-click.
        m_fixture.seedChannel();
        const QRectF window(QPointF(0, 0), QSizeF(m_view->size()));
        QQuickItem *author = nullptr;
        // The assignment sits inside the retry so the search repeats until a shown author label
        // exists; findShown is used because the list keeps hidden pooled delegates that carry the
        // same name.
        QTRY_VERIFY((author = findShown(m_view->contentItem(), QStringLiteral("authorName"), window)));
        QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier,
                          author->mapToScene(QPointF(author->width() / 2, author->height() / 2)).toPoint());
        // The members panel store records which surface opened its menu; "author" shows the click
        // on the chat reached the right handler.
        QTRY_COMPARE(m_fixture.membersPanel.menuSurface(), QStringLiteral("author"));
        shoot(QStringLiteral("chat-author-menu"));
        m_fixture.membersPanel.closeMenu();
        // Gives the menu 200 ms to close so it does not catch the next right-click.
        QTest::qWait(200);

        // The rail menu and the create dialog are children of the server rail, not of the sidebar.
        QObject *rail = find(QStringLiteral("serverRail"));
        // A right click on the first server's button opens the rail's menu for that server.
        QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centreOf(QStringLiteral("serverButton_s-1")));
        QObject *railMenu = rail->findChild<QObject *>(QStringLiteral("serverRailMenu"));
        QVERIFY(railMenu);
        QTRY_VERIFY(railMenu->property("opened").toBool());
        shoot(QStringLiteral("rail-menu"));
        QMetaObject::invokeMethod(railMenu, "close");
        QTRY_VERIFY(!railMenu->property("visible").toBool());

        QObject *create = rail->findChild<QObject *>(QStringLiteral("createServerDialog"));
        QVERIFY(create);
        // The same dialog opens once per tab, giving the states "server-create-dialog" and
        // "server-join-dialog"; each pass waits until it is fully closed before opening it again.
        for (const QString tab : {QStringLiteral("create"), QStringLiteral("join")}) {
            QMetaObject::invokeMethod(create, "openDialog", Q_ARG(QVariant, tab));
            QTRY_VERIFY(create->property("opened").toBool());
            shoot(QStringLiteral("server-") + tab + QStringLiteral("-dialog"));
            QMetaObject::invokeMethod(create, "close");
            QTRY_VERIFY(!create->property("visible").toBool());
        }
    }

    // Each management dialog as its menu opens it.
    void shootSidebarDialogs()
    {
        // Shared steps for each sidebar dialog: find it by name, open it with the given call, wait
        // until it is open, shoot, close and wait until it is gone; the open step is a generic
        // callable so each dialog can use its own function and arguments.
        const auto showDialog = [&](const QString &name, const QString &state, auto open) {
            QObject *dialog = sidebarPopup(name);
            QVERIFY(dialog);
            open(dialog);
            QTRY_VERIFY(dialog->property("opened").toBool());
            shoot(state);
            QMetaObject::invokeMethod(dialog, "close");
            // Closed once the backdrop is gone too: it would take the next press.
            QTRY_VERIFY(!dialog->property("visible").toBool());
        };
        // Opens the channel form in create mode for a channel inside the first category, passing
        // that category's id and name and a number as the fourth argument.
        showDialog(QStringLiteral("channelFormDialog"), QStringLiteral("server-create-channel"), [](QObject *d) {
            QMetaObject::invokeMethod(d, "openCreate", Q_ARG(QVariant, QStringLiteral("channel")),
                                      Q_ARG(QVariant, QStringLiteral("k-1")), Q_ARG(QVariant, QStringLiteral("Studio")),
                                      Q_ARG(QVariant, 2));
        });
        // The category form has no parent category, so the id and name are empty and the number is
        // zero.
        showDialog(QStringLiteral("channelFormDialog"), QStringLiteral("server-create-category"), [](QObject *d) {
            QMetaObject::invokeMethod(d, "openCreate", Q_ARG(QVariant, QStringLiteral("category")), Q_ARG(QVariant, QString()),
                                      Q_ARG(QVariant, QString()), Q_ARG(QVariant, 0));
        });
        // The edit form is filled from the sidebar store's own record of the first channel, as a
        // menu would pass it.
        const QJsonObject general = m_fixture.sidebar.itemRecord(QStringLiteral("channel"), QStringLiteral("c-1"));
        showDialog(QStringLiteral("channelFormDialog"), QStringLiteral("server-edit-channel"), [&](QObject *d) {
            QMetaObject::invokeMethod(d, "openEdit", Q_ARG(QVariant, QStringLiteral("channel")),
                                      Q_ARG(QVariant, general.toVariantMap()));
        });
        // The delete dialog needs only the id and name of what it deletes.
        showDialog(QStringLiteral("channelDeleteDialog"), QStringLiteral("server-delete-category"), [](QObject *d) {
            const QVariantMap record{{QStringLiteral("id"), QStringLiteral("k-1")}, {QStringLiteral("name"), QStringLiteral("Studio")}};
            QMetaObject::invokeMethod(d, "openFor", Q_ARG(QVariant, QStringLiteral("category")), Q_ARG(QVariant, record));
        });
        // The rules dialog loads the channel's rules; the open step waits for that load so the
        // shot shows them and not a loading state.
        showDialog(QStringLiteral("channelRulesDialog"), QStringLiteral("server-channel-rules"), [&](QObject *d) {
            QMetaObject::invokeMethod(d, "openFor", Q_ARG(QVariant, QStringLiteral("channel")),
                                      Q_ARG(QVariant, QStringLiteral("c-1")), Q_ARG(QVariant, QStringLiteral("general")));
            QTRY_VERIFY(!m_fixture.channelRules.loading());
        });
        // The leave dialog is the same popup for leaving and for deleting a server; the state name
        // here is "server-delete".
        showDialog(QStringLiteral("serverLeaveDialog"), QStringLiteral("server-delete"), [](QObject *d) {
            QMetaObject::invokeMethod(d, "openDialog");
        });
    }

    // The members panel's menu on a member and each moderation dialog.
    void shootMemberMenuAndDialogs()
    {
        // The member menu and its roles submenu are children of the members panel.
        QObject *panel = find(QStringLiteral("membersPanel"));
        QVERIFY(panel);
        // Waits for the demo member's row to appear before computing its centre, since a missing
        // row would put the click at (0, 0).
        QTRY_VERIFY(find(QStringLiteral("memberRow_") + mirvane::test::demoIds::deniz));
        QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centreOf(QStringLiteral("memberRow_") + mirvane::test::demoIds::deniz));
        QObject *menu = panel->findChild<QObject *>(QStringLiteral("memberMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        shoot(QStringLiteral("members-menu"));
        QObject *roles = menu->findChild<QObject *>(QStringLiteral("memberRolesMenu"));
        // The roles submenu is opened directly rather than by hovering its entry in the menu.
        QMetaObject::invokeMethod(roles, "open");
        QTRY_VERIFY(roles->property("opened").toBool());
        shoot(QStringLiteral("members-menu-roles"));
        // Closing through the store closes the submenu along with its parent menu.
        m_fixture.membersPanel.closeMenu();
        QTRY_VERIFY(!menu->property("visible").toBool());
        // One moderation dialog, owned by the root, serves every kind of action.
        QObject *dialog = m_view->rootObject()->findChild<QObject *>(QStringLiteral("moderationDialog"));
        QVERIFY(dialog);
        for (const QString kind : {QStringLiteral("timeout"), QStringLiteral("ban"), QStringLiteral("kick")}) {
            // Each kind needs the menu open on the member first, since the dialog acts on the
            // member the menu was opened for; the returned flag shows the menu opened.
            QVERIFY(m_fixture.membersPanel.openMenu(mirvane::test::demoIds::deniz));
            m_fixture.membersPanel.openDialog(kind);
            // The custom preset is chosen for a timeout so the shot also shows the custom duration
            // fields.
            if (kind == u"timeout")
                m_fixture.membersPanel.setTimeoutPreset(QStringLiteral("custom"));
            QTRY_VERIFY(dialog->property("opened").toBool());
            shoot(QStringLiteral("members-") + kind);
            // Cancelling through the store closes the dialog; the wait keeps the next kind from
            // opening over a closing dialog.
            m_fixture.membersPanel.cancelDialog();
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
    }

    // The server settings dialog on each of its tabs.
    void shootServerSettings()
    {
        // Fills the workspace with the settings data and queues the REST answers that the settings
        // tabs request.
        mirvane::test::seedServerSettings(m_fixture.workspace, m_fixture.rest.answers);
        QObject *dialog = sidebarPopup(QStringLiteral("serverSettingsDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "openSettings");
        QTRY_VERIFY(dialog->property("opened").toBool());
        const QStringList tabs = m_fixture.serverSettings.tabs();
        // The loop must visit exactly seven tabs; a new or removed tab changes this count and the
        // screenshot set with it.
        QCOMPARE(tabs.size(), 7);
        for (const QString &tab : tabs) {
            m_fixture.serverSettings.setCurrentTab(tab);
            // The roles tab shows one selected role so the editor side is not empty.
            if (tab == u"roles")
                m_fixture.roleEditor.select(QStringLiteral("r-maint"));
            // The permissions tab loads its rules, so its shot waits for the editor to finish.
            if (tab == u"permissions")
                QTRY_VERIFY(!m_fixture.ruleEditor.loading());
            shoot(QStringLiteral("server-settings-") + tab);
        }
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // A channel dragged over the second category, the preview at the pointer.
    void shootSidebarDrag()
    {
        // Drags the second channel row to the fifth one; both centres are read before the press,
        // since the drag moves items.
        const QPoint from = centreOf(QStringLiteral("channelRow_c-2"));
        const QPoint to = centreOf(QStringLiteral("channelRow_c-5"));
        QObject *tree = find(QStringLiteral("channelTree"));
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, from);
        // Eight moves, 20 ms apart, rather than one jump, so the tree sees a drag past its
        // threshold; move 4 lands at the midpoint and move 8 exactly on the target.
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(m_view, from + (to - from) * step / 8, 20);
            QTest::qWait(20);
        }
        // The tree's own flag confirms the drag started before the shot shows the preview.
        QTRY_VERIFY(tree->property("dragging").toBool());
        shoot(QStringLiteral("server-drag"));
        // The drag is cancelled through the tree's controller before the button is released, and
        // the test then waits for the dragging flag to clear.
        QMetaObject::invokeMethod(tree->property("controller").value<QObject *>(), "cancel");
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, to);
        QTRY_VERIFY(!tree->property("dragging").toBool());
    }

    // The sign-in view is a loader; its item property is the loaded form, which is null while
    // another screen is shown.
    QObject *signInView() { return find(QStringLiteral("signInView"))->property("item").value<QObject *>(); }

private slots:
    void initTestCase()
    {
        // Warning capture starts before the window exists so warnings raised while loading the
        // root count too.
        qmlWarnings::install();
        m_view = new QQuickView;
        m_view->engine()->addImportPath(QStringLiteral(":/"));
        // The fixture is exposed on the engine before the source is set, since the root binds to
        // the stores as soon as it loads.
        m_fixture.expose(*m_view->engine());
        // The root follows the window size, so each later resize reflows the whole page at that
        // width.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Mirvane/Views/Root.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    // The window is deleted before capture stops so warnings raised while tearing down bindings
    // are also collected; any collected warning fails here, listed one per line.
    void cleanupTestCase()
    {
        delete m_view;
        qmlWarnings::uninstall();
        QVERIFY2(qmlWarnings::collected.isEmpty(), qPrintable(qmlWarnings::collected.join(QLatin1Char('\n'))));
    }

    // Two rows, English and Turkish; the other data functions reuse this one so every state is
    // shot in both.
    void everyState_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void everyState()
    {
        QFETCH(QString, language);
        m_fixture.setLanguage(language);
        // Toasts stay for 60 s so the three shown below are still on screen when the shot is
        // taken.
        m_fixture.toasts.setLifetimeMs(60000);
        if (m_fixture.auth.isAuthenticated())
            m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
        // The login form is reset to empty fields, whatever an earlier row left in it.
        m_fixture.signIn.setMode(QStringLiteral("login"));
        m_fixture.signIn.setIdentifier(QString());
        m_fixture.signIn.setPassword(QString());
        shoot(QStringLiteral("signin-login"));

        // The edit menu of a field with its text selected.
        m_fixture.signIn.setIdentifier(QStringLiteral("mira@example.com"));
        // The field's inner input and its edit menu are reached through properties of the field,
        // since they are not named children.
        QObject *identifier = signInView()->findChild<QObject *>(QStringLiteral("identifierField"));
        QQuickItem *input = identifier->property("input").value<QQuickItem *>();
        // Focus and a full selection come first, so the edit menu shows the actions that apply to
        // selected text.
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        QMetaObject::invokeMethod(identifier, "openEditMenu", Q_ARG(QVariant, 40), Q_ARG(QVariant, input->height()));
        QObject *menu = identifier->property("editMenu").value<QObject *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        shoot(QStringLiteral("signin-edit-menu"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
        // The identifier is cleared again so the register shot does not inherit it.
        m_fixture.signIn.setIdentifier(QString());

        m_fixture.signIn.setMode(QStringLiteral("register"));
        m_fixture.signIn.setUsername(QStringLiteral("mira.k"));
        m_fixture.signIn.setDisplayName(QStringLiteral("Mira Kaya"));
        m_fixture.signIn.setEmail(QStringLiteral("mira@example.com"));
        m_fixture.signIn.setPassword(QStringLiteral("a long password"));
        // The register form lists documents to accept; the wait until two are loaded keeps the
        // shot from showing them still loading.
        QTRY_COMPARE(m_fixture.signIn.requiredDocuments().size(), 2);
        // Only the terms are accepted, so one document is shown checked and one unchecked.
        m_fixture.signIn.setAccepted(QStringLiteral("terms"), true);
        shoot(QStringLiteral("signin-register"));

        // The smallest window: the form scrolls, and the focused field comes into view.
        m_view->resize(900, 600);
        QObject *password = signInView()->findChild<QObject *>(QStringLiteral("passwordField"));
        password->property("input").value<QQuickItem *>()->forceActiveFocus();
        shoot(QStringLiteral("signin-minimum"));
        m_view->resize(1280, 800);

        // Shows the terms document over the form; closing it returns to the register form.
        m_fixture.signIn.showDocument(QStringLiteral("terms"));
        shoot(QStringLiteral("signin-document"));
        m_fixture.signIn.closeDocument();

        // The toasts carry translated texts, so the text check also covers their translations in
        // both languages.
        m_fixture.toasts.success(mirvane::i18n::translate(QStringLiteral("app.invite.accepted")));
        m_fixture.toasts.error(mirvane::i18n::translate(QStringLiteral("app.handoff.failed")));
        m_fixture.toasts.info(mirvane::i18n::translate(QStringLiteral("app.invite.alreadyOpened")));
        shoot(QStringLiteral("toasts"));
        // Each toast is removed by its id so none carries into later states.
        for (const QVariant &toast : m_fixture.toasts.toasts())
            m_fixture.toasts.remove(toast.toMap().value(QStringLiteral("id")).toString());

        m_fixture.seedWorkspace(true);
        m_fixture.seedNotifications(6, 3, 12);
        m_fixture.hubStatus.setStatus(QStringLiteral("connected"));
        m_fixture.signInAs(QStringLiteral("Mira Kaya"));
        m_fixture.page.homeUnreadCount = 4;
        emit m_fixture.page.changed();
        shoot(QStringLiteral("workspace"));

        // A channel is made active first so the disconnected banner shows above a channel.
        m_fixture.workspace.setActiveChannel(QStringLiteral("c-1"));
        m_fixture.workspace.setActiveTextChannel(QStringLiteral("c-1"));
        m_fixture.hubStatus.setStatus(QStringLiteral("disconnected"));
        shoot(QStringLiteral("connection-banner"));
        // The hub is set back to connected so the banner does not appear in later shots.
        m_fixture.hubStatus.setStatus(QStringLiteral("connected"));

        m_fixture.page.notificationCentreOpen = true;
        emit m_fixture.page.notificationCentreOpenChanged();
        shoot(QStringLiteral("notifications"));
        m_fixture.page.notificationCentreOpen = false;
        emit m_fixture.page.notificationCentreOpenChanged();

        // The voice stage: waiting to be joined, then full of people with oneself muted and
        // deafened, then connecting and with the media connection lost.
        m_fixture.setLatency(64);
        // The third channel is a voice channel; making it active with no one in it shows the stage
        // waiting to be joined.
        m_fixture.workspace.setActiveChannel(QStringLiteral("c-3"));
        shoot(QStringLiteral("voice-stage-idle"));
        m_fixture.seedVoiceStage(QStringLiteral("good"));
        shoot(QStringLiteral("voice-stage"));
        // A higher latency together with a lost connection drives the stage's warning state.
        m_fixture.hubStatus.setLatency(180);
        m_fixture.voice.setConnectionQuality(QStringLiteral("lost"));
        shoot(QStringLiteral("voice-stage-lost"));
        // Streams: Ann's with a picture, Ann's still on its way, one's own, and the stream
        // settings dialog while live.
        m_fixture.voice.setConnectionQuality(QStringLiteral("good"));
        // The boolean flags passed to seedScreenShare select which share is shown; the wait
        // ensures the video item exists before a frame is pushed to it.
        m_fixture.seedScreenShare(false, true, true);
        QTRY_VERIFY(find(QStringLiteral("shareVideo")));
        // A synthetic 1600 by 900 frame, a solid fill with one lighter rectangle, stands in for a
        // shared picture.
        QImage frame(1600, 900, QImage::Format_RGB32);
        frame.fill(QColor(0x2d, 0x6c, 0xdf));
        QPainter(&frame).fillRect(QRect(200, 150, 900, 500), QColor(0xf2, 0xf4, 0xf8));
        QMetaObject::invokeMethod(find(QStringLiteral("shareVideo")), "showFrame", Q_ARG(QImage, frame));
        shoot(QStringLiteral("screen-share-remote"));
        // Focus mode: a double click on the picture gives the stream the whole page.
        QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("shareStage")));
        QTRY_VERIFY(find(QStringLiteral("screenShareView"))->property("focused").toBool());
        shoot(QStringLiteral("screen-share-focus"));
        QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("shareStage")));
        QTRY_VERIFY(!find(QStringLiteral("screenShareView"))->property("focused").toBool());
        m_fixture.seedScreenShare(false, false, false);
        shoot(QStringLiteral("screen-share-waiting"));
        // Switching to one's own share drops the remote picture; the frame is sent again once the
        // item holds one's own user id.
        m_fixture.seedScreenShare(true, true, false);
        // The picture is dropped whenever the item changes user: wait until it is one's own.
        QTRY_COMPARE(find(QStringLiteral("shareVideo"))->property("userId").toString(), QStringLiteral("u-mira"));
        QMetaObject::invokeMethod(find(QStringLiteral("shareVideo")), "showFrame", Q_ARG(QImage, frame));
        shoot(QStringLiteral("screen-share-own"));
        // The workspace's dialogs are popups: QObject children of the page.
        const auto pagePopup = [this](const char *name) {
            // Page popups are QObject children of the page layout's visual parent, not of the
            // layout itself.
            return find(QStringLiteral("pageLayout"))->parentItem()->findChild<QObject *>(QString::fromLatin1(name));
        };
        QVERIFY(pagePopup("screenShareDialog") && pagePopup("sourcePicker"));
        m_fixture.voiceSession.openScreenShareSettings();
        QTRY_VERIFY(pagePopup("screenShareDialog")->property("opened").toBool());
        shoot(QStringLiteral("screen-share-settings"));
        QMetaObject::invokeMethod(pagePopup("screenShareDialog"), "close");
        QTRY_VERIFY(!pagePopup("screenShareDialog")->property("visible").toBool());
        {
            // The value returned by pick is held until the end of the block, while the picker is
            // open, shot and cancelled.
            auto picking = m_fixture.sourcePicker.pick();
            QTRY_VERIFY(pagePopup("sourcePicker")->property("opened").toBool());
            shoot(QStringLiteral("screen-share-picker"));
            m_fixture.sourcePicker.cancel();
            QTRY_VERIFY(!pagePopup("sourcePicker")->property("visible").toBool());
        }
        m_fixture.voice.setScreenShares({});
        m_fixture.voice.setConnectionQuality(QStringLiteral("lost"));
        m_fixture.voice.setConnecting(true);
        m_fixture.voice.setParticipants({});
        shoot(QStringLiteral("voice-connecting"));
        m_fixture.resetVoice();
        // While presence is held, the choice of do-not-disturb stays pending, so the panel shows
        // its saving state; releasing the hold lets the save finish.
        m_fixture.holdPresence = true;
        m_fixture.userPanel.choosePresence(QStringLiteral("dnd"));
        shoot(QStringLiteral("user-panel-saving"));
        m_fixture.releasePresence();
        m_fixture.holdPresence = false;
        QTRY_VERIFY(!m_fixture.userPanel.presenceSaving());
        shoot(QStringLiteral("user-panel-dnd"));
        // Presence is set back to online and the first channel made active before the chat states.
        m_fixture.presence.setPreference(QStringLiteral("online"));
        m_fixture.workspace.setActiveChannel(QStringLiteral("c-1"));

        // Seeding with true and making the first channel the active text channel fills the chat
        // for the following dialogs.
        m_fixture.seedChannel(true);
        m_fixture.workspace.setActiveChannel(QStringLiteral("c-1"));
        m_fixture.workspace.setActiveTextChannel(QStringLiteral("c-1"));
        shoot(QStringLiteral("chat"));
        QObject *dialogs = find(QStringLiteral("messageDialogs"));
        QVERIFY(dialogs);
        // Opens the report dialog for the second message; each dialog here is closed by name after
        // its shot.
        QMetaObject::invokeMethod(dialogs, "openReport", Q_ARG(QVariant, QStringLiteral("c-1")),
                                  Q_ARG(QVariant, QStringLiteral("m-2")));
        shoot(QStringLiteral("chat-report"));
        QMetaObject::invokeMethod(dialogs->findChild<QObject *>(QStringLiteral("reportDialog")), "close");
        // The emoji picker is anchored to the chat header item, which is passed as a QObject
        // inside a QVariant.
        QMetaObject::invokeMethod(dialogs, "openPicker", Q_ARG(QVariant, QStringLiteral("c-1")),
                                  Q_ARG(QVariant, QStringLiteral("m-1")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(find(QStringLiteral("chatHeader")))));
        shoot(QStringLiteral("chat-picker"));
        QMetaObject::invokeMethod(dialogs->findChild<QObject *>(QStringLiteral("emojiPicker")), "close");
        // A link request makes the page ask before opening the link; clearing the pending link
        // dismisses that prompt.
        m_fixture.linkRequests.requestLinkOpen(QStringLiteral("https://mirvane.app/blog/release-0-2"),
                                               QStringLiteral("Mirvane 0.2: voice that just works"));
        shoot(QStringLiteral("chat-link"));
        m_fixture.linkRequests.clearPendingLink();

        // An image attachment opened in the viewer, and who reacted with 🎉.
        const QVariantMap picture{{QStringLiteral("id"), QStringLiteral("a-2")},
                                  {QStringLiteral("fileName"), QStringLiteral("lounge-mockup.png")},
                                  {QStringLiteral("sizeText"), mirvane::formatFileSize(284672)},
                                  {QStringLiteral("isImage"), true},
                                  {QStringLiteral("url"), m_fixture.samplePictureUrl()}};
        // The viewer gets the same record shape a message attachment has, with an image flag and a
        // sample picture URL from the fixture.
        QMetaObject::invokeMethod(dialogs, "openImage", Q_ARG(QVariant, QStringLiteral("c-1")),
                                  Q_ARG(QVariant, QStringLiteral("m-5")), Q_ARG(QVariant, picture));
        shoot(QStringLiteral("chat-viewer"));
        QMetaObject::invokeMethod(dialogs->findChild<QObject *>(QStringLiteral("attachmentViewer")), "close");
        mirvane::MessageListModel *listModel = m_fixture.chatList.model();
        // Takes the first reaction of the first message row; the details dialog must then list
        // three reactors before the shot.
        const QVariant party = listModel->data(listModel->index(0), mirvane::MessageListModel::ReactionsRole).toList().first();
        QMetaObject::invokeMethod(dialogs, "openReactionDetails", Q_ARG(QVariant, QStringLiteral("c-1")),
                                  Q_ARG(QVariant, QStringLiteral("m-1")), Q_ARG(QVariant, party));
        QTRY_COMPARE(m_fixture.reactionDetails.rowCount(), 3);
        shoot(QStringLiteral("chat-reaction-details"));
        QMetaObject::invokeMethod(dialogs->findChild<QObject *>(QStringLiteral("reactionDetailsDialog")), "close");
        // The composer: reply bar, pending attachments, the typing line and both suggestion lists.
        m_fixture.seedComposer();
        // The reply target is set from the stored second message, whose lookup is assumed to
        // succeed.
        m_fixture.channelMessages.setReplyTarget(QStringLiteral("c-1"),
                                                 *m_fixture.channelMessages.findMessage(QStringLiteral("c-1"), QStringLiteral("m-2")));
        // The temporary directory keeps the two attachment files until the end of this test
        // function, while the composer may still read them.
        QTemporaryDir files;
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(files.filePath(QStringLiteral("Mockup.png"))));
        QFile notes(files.filePath(QStringLiteral("Release notes.pdf")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // A 2048-byte file of filler stands in for a document attachment.
        notes.write(QByteArray(2048, 'x'));
        notes.close();
        m_fixture.composer.addFiles({QUrl::fromLocalFile(files.filePath(QStringLiteral("Mockup.png"))),
                                     QUrl::fromLocalFile(notes.fileName())});
        // A typing event from the demo member fills the typing line below the composer.
        m_fixture.hubStatus.setTyping(QStringLiteral("c-1"), QJsonObject{{QStringLiteral("userId"), mirvane::test::demoIds::deniz},
                                                                         {QStringLiteral("displayName"), QStringLiteral("Deniz")}});
        // Text ending in a partial mention opens the mention suggestions; text starting with a
        // slash opens the command suggestions.
        m_fixture.composer.reset(QStringLiteral("thanks @se"));
        shoot(QStringLiteral("composer-mentions"));
        m_fixture.channelMessages.clearReplyTarget(QStringLiteral("c-1"));
        m_fixture.composer.reset(QStringLiteral("/po"));
        shoot(QStringLiteral("composer-commands"));
        m_fixture.composer.reset(QString());
        m_fixture.hubStatus.reset();

        // The header's search with its results, then the pins panel (connected, so the
        // header shows).
        const QString hubWas = m_fixture.hubStatus.status();
        m_fixture.hubStatus.setStatus(QStringLiteral("connected"));
        m_fixture.seedSearch();
        m_fixture.messageSearch.setText(QStringLiteral("release"));
        // Search results arrive asynchronously; three matches are expected for the query.
        QTRY_COMPARE(m_fixture.messageSearch.results()->count(), 3);
        shoot(QStringLiteral("chat-search"));
        m_fixture.messageSearch.close();
        m_fixture.pins.setOpen(true);
        QTRY_COMPARE(m_fixture.pins.pins()->count(), 2);
        shoot(QStringLiteral("chat-pins"));
        m_fixture.pins.close();
        m_fixture.hubStatus.setStatus(hubWas);

        // Seeding with false empties the workspace for the last state.
        m_fixture.seedWorkspace(false);
        shoot(QStringLiteral("workspace-empty"));
    }

    // The server view with the demo-like structure at the three widths.
    void serverView_data() { everyState_data(); }
    // Shoots the server view at 1400, 1100 and 900 pixels wide, then, at the widest, each menu,
    // dialog and the drag in a fixed order, and finally signs out.
    void serverView()
    {
        QFETCH(QString, language);
        openServerView(language);
        const QList<std::pair<QString, QSize>> widths{{QStringLiteral("server-wide"), {1400, 860}},
                                                      {QStringLiteral("server-medium"), {1100, 860}},
                                                      {QStringLiteral("server-narrow"), {900, 860}}};
        for (const auto &[state, size] : widths) {
            m_view->resize(size);
            // Waits for the first channel row after each resize, since the sidebar rebuilds at
            // each width.
            QTRY_VERIFY(find(QStringLiteral("channelRow_c-1")));
            shoot(state);
        }
        // The sub-shots run at the first, widest size, after a 300 ms pause for the layout to
        // settle.
        m_view->resize(widths.first().second);
        QTest::qWait(300);
        shootSidebarMenus();
        shootSidebarDialogs();
        shootSidebarDrag();
        shootMemberMenuAndDialogs();
        shootPopoutAndServerMenus();
        shootServerSettings();
        m_view->resize(1280, 800);
        // Signing out leaves the next test to start from the sign-in screen.
        m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
    }

    // The control centre: every tab, with a blocked user, devices (one without a label)
    // and the microphone test on.
    void controlCentre_data() { everyState_data(); }
    // Shoots the four tabs of the control centre, then the audio tab with push-to-talk, its meter
    // and the shortcut capture, and undoes each setting before signing out.
    void controlCentre()
    {
        QFETCH(QString, language);
        openServerView(language);
        // One blocked user is applied to the friends store so the profile and privacy parts of the
        // control centre have a blocked entry to show.
        m_fixture.friends.applyOverview(QJsonObject{
            {QStringLiteral("blockedUsers"),
             QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-troll")},
                                    {QStringLiteral("username"), QStringLiteral("troll42")},
                                    {QStringLiteral("displayName"), QStringLiteral("Loud Neighbour")},
                                    {QStringLiteral("avatarUrl"), QJsonValue::Null},
                                    {QStringLiteral("blockedAt"), QStringLiteral("2026-03-14T09:30:00Z")}}}}});
        const QList<std::pair<QString, QString>> tabs{{QStringLiteral("profile"), QStringLiteral("settings-profile")},
                                                      {QStringLiteral("server"), QStringLiteral("settings-server")},
                                                      {QStringLiteral("audio"), QStringLiteral("settings-audio")},
                                                      {QStringLiteral("app"), QStringLiteral("settings-app")}};
        for (const auto &[tab, state] : tabs) {
            m_fixture.controlCentre.openAt(tab);
            // Waits both for the store to report the tab and for the tab's title to exist before
            // the shot.
            QTRY_COMPARE(m_fixture.controlCentre.tab(), tab);
            QTRY_VERIFY(find(QStringLiteral("tabTitle")));
            shoot(state);
        }
        m_fixture.controlCentre.showTab(QStringLiteral("audio"));
        // Push-to-talk mode brings in the microphone meter and the shortcut capture button.
        m_fixture.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        QTRY_VERIFY(find(QStringLiteral("micMeter")));
        // The meter level is set directly on the item so the shot shows a partly filled meter
        // without a microphone.
        find(QStringLiteral("micMeter"))->setProperty("level", 62);
        shoot(QStringLiteral("settings-audio-meter"));
        // The shortcut button waiting for the next key combination.
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(QStringLiteral("pushToTalkCaptureButton")));
        // Clicking the capture button starts capturing, confirmed through the push-to-talk store.
        QTRY_VERIFY(m_fixture.pushToTalk.capturing());
        shoot(QStringLiteral("settings-audio-capture"));
        m_fixture.pushToTalk.endCapture();
        m_fixture.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        m_fixture.controlCentre.close();
        // Closed when the tab title is either gone or hidden, whichever the window does.
        QTRY_VERIFY(!find(QStringLiteral("tabTitle")) || !find(QStringLiteral("tabTitle"))->isVisible());
        m_fixture.friends.reset();
        m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
    }

    // The social home: a busy inbox with the group open (invite cards in every state), a
    // direct conversation, the pending entry, the add-people and rename dialogs.
    // The start-up update screen in each phase; it fills the stage over everything else.
    void startupUpdate_data() { everyState_data(); }
    // Drives the start-up update screen through its phases by setting its state directly, checking
    // each time that it replaced both the sign-in and the workspace screens.
    void startupUpdate()
    {
        QFETCH(QString, language);
        m_fixture.setLanguage(language);
        using mirvane::StartupUpdateState;
        // Shared steps for each phase: set the state, wait for the title, check that neither
        // loader holds an item, then shoot.
        const auto show = [this](const StartupUpdateState &state, const QString &name) {
            m_fixture.startupUpdate.setState(state);
            QTRY_VERIFY(find(QStringLiteral("updateTitle")));
            QVERIFY(!find(QStringLiteral("signInView"))->property("item").value<QObject *>());
            QVERIFY(!find(QStringLiteral("workspacePage"))->property("item").value<QObject *>());
            shoot(name);
        };
        // Builds a progress event with the given total, a fixed chunk length and the downloaded
        // count, and applies it to a state through the client's own update function.
        const auto progress = [](StartupUpdateState state, QJsonValue total, qint64 downloaded) {
            const QJsonObject event{{QStringLiteral("kind"), QStringLiteral("progress")},
                                    {QStringLiteral("version"), QJsonValue::Null},
                                    {QStringLiteral("contentLength"), total},
                                    {QStringLiteral("chunkLength"), 1024},
                                    {QStringLiteral("downloadedBytes"), double(downloaded)}};
            return mirvane::applyUpdateProgress(state, event);
        };
        show(StartupUpdateState::checking(), QStringLiteral("update-checking"));
        const StartupUpdateState found = StartupUpdateState::installing(QStringLiteral("0.1.5"), QString());
        show(found, QStringLiteral("update-found"));
        // A known total: 31 MiB downloaded of 48 MiB.
        show(progress(found, 48.0 * 1024 * 1024, 31 * 1024 * 1024), QStringLiteral("update-downloading"));
        // A null content length gives a download of unknown size, with only the 7 MiB downloaded
        // known.
        show(progress(found, QJsonValue::Null, 7 * 1024 * 1024), QStringLiteral("update-downloading-unknown-size"));
        const QJsonObject finished{{QStringLiteral("kind"), QStringLiteral("finished")}, {QStringLiteral("version"), QStringLiteral("0.1.5")},
                                   {QStringLiteral("contentLength"), QJsonValue::Null}, {QStringLiteral("chunkLength"), QJsonValue::Null},
                                   {QStringLiteral("downloadedBytes"), QJsonValue::Null}};
        // A complete download, 1000 of 1000 bytes, followed by the finished event gives the
        // finishing phase.
        show(mirvane::applyUpdateProgress(progress(found, 1000, 1000), finished), QStringLiteral("update-finishing"));
        // A failure after 400 of 1000 bytes shows both the retry and skip buttons.
        const StartupUpdateState failed = StartupUpdateState::failed(progress(found, 1000, 400));
        show(failed, QStringLiteral("update-error"));
        QVERIFY(find(QStringLiteral("updateRetry"))->isVisible());
        QVERIFY(find(QStringLiteral("updateSkip"))->isVisible());
        // Skip is triggered through its clicked signal, which must set the phase to idle and
        // remove the screen.
        QMetaObject::invokeMethod(find(QStringLiteral("updateSkip")), "clicked");
        QCOMPARE(m_fixture.startupUpdate.phase(), QStringLiteral("idle"));
        QTRY_VERIFY(!find(QStringLiteral("updateTitle")));
    }

    // The settings' updates section on its own (the settings dialog places it in its app tab):
    // without the desktop host, and inside it with a newer version found.
    void updatesSection_data() { everyState_data(); }
    // Shows the updates section alone in its own window twice: bound to the fixture's section, and
    // bound to a section on an in-memory host whose update check reports a newer version.
    void updatesSection()
    {
        QFETCH(QString, language);
        m_fixture.setLanguage(language);
        mirvane::testing::InMemoryHostServices host;
        // The host's command bridge answers the update check with a newer version than the current
        // one, so the inner section finds an update.
        host.commandBridge.setTaskHandler(QString(mirvane::hostproto::checkForAppUpdate), [](QJsonObject) -> QCoro::Task<mirvane::CommandResult> {
            co_return mirvane::CommandResult::success(QJsonObject{
                {QStringLiteral("version"), QStringLiteral("0.1.5")}, {QStringLiteral("currentVersion"), QStringLiteral("0.1.4")},
                {QStringLiteral("notes"), QStringLiteral("Faster start-up and clearer voice.")},
                {QStringLiteral("pubDate"), QStringLiteral("2026-12-01T10:00:00Z")}});
        });
        mirvane::UpdateSettings inside(&host, m_fixture.toasts);
        // Each pass builds its own engine, so the section attached as AppUpdates differs between
        // the two passes.
        for (mirvane::UpdateSettings *section : {&m_fixture.updateSettings, &inside}) {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral(":/"));
            m_fixture.expose(engine);
            // Attaches the chosen section under the name the QML reads, on top of the fixture's
            // own objects.
            mirvane::ViewObjects::attach(engine, {{"AppUpdates", section}});
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport Mirvane.Views\nRectangle { color: Theme.background\n"
                              " UpdateSettingsSection { x: 24; y: 24; width: parent.width - 48 } }",
                              QUrl());
            // The created root is owned here and given the window's content item as its visual
            // parent only.
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
            QVERIFY2(root, qPrintable(component.errorString()));
            QQuickWindow view;
            view.resize(640, 300);
            root->setParentItem(view.contentItem());
            root->setSize(QSizeF(640, 300));
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Only the hosted section runs a check; the test waits until it reports an update.
            if (section == &inside) {
                section->check();
                QTRY_VERIFY(section->hasUpdate());
            }
            QTest::qWait(300);
            QStringList problems;
            inspectTexts(view.contentItem(), problems);
            // The same text check as shoot, with no state prefix in the message.
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
            const QString dir = qEnvironmentVariable("MIRVANE_SHOTS_DIR");
            const QString name = section == &inside ? QStringLiteral("settings-updates-available") : QStringLiteral("settings-updates-browser");
            if (!dir.isEmpty())
                QVERIFY(view.grabWindow().save(QDir(dir).filePath(name + QLatin1Char('-') + language + QStringLiteral(".png"))));
        }
        // Any toasts left over are removed by id so they do not show in later tests.
        for (const QVariant &toast : m_fixture.toasts.toasts())
            m_fixture.toasts.remove(toast.toMap().value(QStringLiteral("id")).toString());
    }

    void socialHome_data() { everyState_data(); }
    // Shoots the social home: a group conversation, a direct one, a pending contact, two group
    // dialogs, the friends search and a profile on two tabs, then returns to the server view and
    // signs out.
    void socialHome()
    {
        QFETCH(QString, language);
        m_fixture.setLanguage(language);
        if (m_fixture.auth.isAuthenticated())
            m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
        m_fixture.seedWorkspace(true);
        m_fixture.seedNotifications(0, 0, 0);
        m_fixture.hubStatus.setStatus(QStringLiteral("connected"));
        m_fixture.signInAs(QStringLiteral("Mira Kaya"));
        // A wider 1400 by 900 window for the social home, restored to 1280 by 800 at the end.
        m_view->resize(1400, 900);
        m_fixture.seedSocialHome();
        QTRY_VERIFY(find(QStringLiteral("inboxEntry_cv-crew")));
        // Waits for the group's nine messages and the five invite cards, so the first shot shows
        // the full seed.
        QTRY_COMPARE(m_fixture.conversations.messagesOf(QStringLiteral("cv-crew")).size(), 9);
        QTRY_COMPARE(m_fixture.inviteCards.cards().size(), 5);
        shoot(QStringLiteral("social-group"));

        m_fixture.navigation.selectConversation(QStringLiteral("cv-deniz"));
        QTRY_COMPARE(m_fixture.conversationCentre.conversationId(), QStringLiteral("cv-deniz"));
        shoot(QStringLiteral("social-direct"));

        // The second friend contact is passed as a direct contact with no conversation yet, which
        // shows the pending entry in the inbox.
        QVariantMap kaan = m_fixture.page.friendContacts().at(1).toVariantMap();
        m_fixture.navigation.selectDirectContact(QJsonObject::fromVariantMap(kaan));
        QTRY_VERIFY(find(QStringLiteral("inboxPendingEntry"))->isVisible());
        shoot(QStringLiteral("social-pending"));

        // The group is selected again, since both dialogs below act on a group conversation.
        m_fixture.navigation.selectConversation(QStringLiteral("cv-crew"));
        QTRY_COMPARE(m_fixture.conversationCentre.conversationId(), QStringLiteral("cv-crew"));
        // Popups are objects, not items: found by their owner's children.
        QObject *picker = find(QStringLiteral("conversationPanel"))->findChild<QObject *>(QStringLiteral("addPeopleDialog"));
        QVERIFY(picker);
        QMetaObject::invokeMethod(picker, "openForAdding");
        QTRY_VERIFY(picker->property("opened").toBool());
        shoot(QStringLiteral("social-add-people"));
        QMetaObject::invokeMethod(picker, "close");
        QTRY_VERIFY(!picker->property("visible").toBool());
        QObject *rename = find(QStringLiteral("conversationPanel"))->findChild<QObject *>(QStringLiteral("renameGroupDialog"));
        QMetaObject::invokeMethod(rename, "open");
        QTRY_VERIFY(rename->property("opened").toBool());
        shoot(QStringLiteral("social-rename"));
        QMetaObject::invokeMethod(rename, "close");
        QTRY_VERIFY(!rename->property("visible").toBool());

        // The friends panel with a search of every relationship, and Deniz's profile.
        m_fixture.friendsPanel.setQuery(QStringLiteral("de"));
        // The panel's search state becomes "results" once the search for the query returns.
        QTRY_COMPARE(m_fixture.friendsPanel.searchState(), QStringLiteral("results"));
        shoot(QStringLiteral("social-friends-search"));
        m_fixture.friendsPanel.setQuery(QString());
        m_fixture.userProfile.openProfile(QStringLiteral("u-deniz"), QStringLiteral("s-1"));
        // The profile loads the profile and its note separately, so both loads are awaited before
        // the shot.
        QTRY_VERIFY(!m_fixture.userProfile.loading() && !m_fixture.userProfile.note()->loading());
        shoot(QStringLiteral("social-profile"));
        m_fixture.userProfile.setTab(QStringLiteral("servers"));
        shoot(QStringLiteral("social-profile-servers"));
        m_fixture.userProfile.close();
        QTRY_VERIFY(!m_fixture.userProfile.isOpen());

        // The server workspace is made active again, as the other tests expect.
        m_fixture.navigation.setActiveWorkspace(QStringLiteral("server"));
        m_view->resize(1280, 800);
        m_fixture.auth.requestLogout();
        QTRY_VERIFY(!m_fixture.auth.isAuthenticated());
    }
};

// Creates the application and runs the private slots in order, each data-driven slot once per
// language row, between initTestCase and cleanupTestCase.
QTEST_MAIN(TestViewsScreens)
#include "test_views_screens.moc"
