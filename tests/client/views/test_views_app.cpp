// Runs the QML test cases in app/ against the application root and its views, with the
// real stores (seeded through "Fixture") and stand-ins for the page controller and the hub.
#include "view_fixture.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/"));
        m_fixtures.push_back(std::make_unique<mirvane::test::ViewFixture>());
        m_fixtures.back()->expose(*engine);
    }

private:
    std::vector<std::unique_ptr<mirvane::test::ViewFixture>> m_fixtures;
};

QUICK_TEST_MAIN_WITH_SETUP(views_app, Setup)

#include "test_views_app.moc"
