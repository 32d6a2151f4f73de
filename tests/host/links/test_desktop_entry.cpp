/*
 * Tests desktop entry generation and installation. desktopEntryText builds the entry for a program
 * path, with the path quoted on the Exec line and a %u argument. installDesktopEntry writes that
 * entry to applications/ under the given home directory and returns false when it cannot. The
 * cases check the quoting rules, that identical text leaves the file untouched, and that a new
 * program path rewrites the entry.
 */
#include "host/links/desktop_entry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

namespace {
// Returns an empty string when the file cannot be opened, so a missing file simply fails the
// contains checks.
QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/mirvane/mirvane" << R"(Exec="/opt/mirvane/mirvane" %u)";
        QTest::newRow("space") << "/home/a b/mirvane" << R"(Exec="/home/a b/mirvane" %u)";
        // A literal percent is doubled, because a single % starts a field code such as %u.
        QTest::newRow("percent") << "/x/100%/m" << R"(Exec="/x/100%%/m" %u)";
        // The dollar sign and the quotes inside the quoted path each get a backslash. That
        // backslash is itself escaped, so two precede each character.
        QTest::newRow("shell characters") << R"(/x/$HOME/"q"/m)" << R"(Exec="/x/\\$HOME/\\"q\\"/m" %u)";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QStringList lines = desktopEntryText(program).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(exec));
        QVERIFY(lines.contains(QStringLiteral("MimeType=x-scheme-handler/mirvane;")));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    }

    void installsOnceAndRewritesWhenProgramMoves()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("applications/mirvane.desktop"));
        QVERIFY(installDesktopEntry(QStringLiteral("/opt/a/mirvane"), home.path()));
        QVERIFY(read(path).contains(QStringLiteral("Exec=\"/opt/a/mirvane\" %u")));
        const QDateTime written = QFileInfo(path).lastModified();

        QVERIFY(installDesktopEntry(QStringLiteral("/opt/a/mirvane"), home.path()));
        QCOMPARE(QFileInfo(path).lastModified(), written); // unchanged text is not rewritten

        QVERIFY(installDesktopEntry(QStringLiteral("/opt/b/mirvane"), home.path()));
        QVERIFY(read(path).contains(QStringLiteral("Exec=\"/opt/b/mirvane\" %u")));
    }

    void unwritablePlaceDoesNotFail()
    {
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral("applications")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        // A plain file named applications blocks creating the folder, and installation reports
        // this by returning false.
        QVERIFY(!installDesktopEntry(QStringLiteral("/opt/a/mirvane"), home.path()));
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "test_desktop_entry.moc"
