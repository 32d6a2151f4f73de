// The members panel of a server with 5,000 members, paged 120 at a time as the panel asks
// for them: from the first page being stored to the panel's first frame, the frame time
// while the list scrolls to the very end (rendering 80 more and fetching pages on the way),
// and the memory the process gained over it. Software renderer, offscreen. Prints
// "name: value unit" lines.
#include "client/views/view_fixture.h"
#include "quick_frames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using bench::cpuMs;
using bench::median;
using bench::untilFrame;

namespace {

constexpr int kMembers = 5000;
constexpr int kPage = 120;

QJsonArray makeMembers()
{
    static const char *statuses[] = {"online", "idle", "dnd", "offline", "offline"};
    QJsonArray members;
    for (int i = 0; i < kMembers; ++i) {
        QJsonArray roles;
        if (i % 50 == 0)
            roles.append(QStringLiteral("r-maint"));
        members.append(QJsonObject{{"userId", QStringLiteral("u-%1").arg(i)},
                                   {"displayName", QStringLiteral("Member %1").arg(i)},
                                   {"username", QStringLiteral("member%1").arg(i)},
                                   {"status", QLatin1String(statuses[i % 5])},
                                   {"isBot", i % 400 == 0},
                                   {"isMuted", i % 97 == 0},
                                   {"roleIds", roles}});
    }
    return members;
}

QJsonObject pageAt(const QJsonArray &all, int from)
{
    QJsonArray members;
    for (int i = from; i < std::min(from + kPage, int(all.size())); ++i)
        members.append(all[i]);
    const bool more = from + kPage < all.size();
    const QJsonObject page{{"members", members}, {"nextCursor", more ? QJsonValue(QString::number(from + kPage)) : QJsonValue()}};
    // Parsed afresh like a reply body, so the stored records are the process's own and not
    // shared with the array made before the memory was first read.
    return QJsonDocument::fromJson(QJsonDocument(page).toJson(QJsonDocument::Compact)).object();
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    test::ViewFixture fixture;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(":/"));
    fixture.expose(*view.engine());
    fixture.signInAs(QStringLiteral("Mira"));
    fixture.seedWorkspace(true);
    fixture.seedServerStructure(true);
    const QString server = QStringLiteral("s-1");
    fixture.workspace.setMemberDirectoryPage(server, QJsonObject{{"members", QJsonArray()}, {"nextCursor", QJsonValue()}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/Mirvane/Views/members/MembersPanelView.qml")));
    view.resize(300, 900);
    view.show();
    untilFrame(view, QElapsedTimer());

    const QJsonArray all = makeMembers();
    const double memoryBefore = residentMb();
    QElapsedTimer timer;
    timer.start();
    const double firstCpuStart = cpuMs();
    fixture.workspace.setMemberDirectoryPage(server, pageAt(all, 0));
    fixture.membersPanel.rebuildNow();
    const double firstFrame = untilFrame(view, timer);
    std::printf("members_5000_first_frame: %.1f ms\n", firstFrame);
    std::printf("members_5000_first_frame_cpu: %.1f ms\n", cpuMs() - firstCpuStart);

    // Scroll to the end, one step per frame; a page asked for arrives before the next step.
    auto *list = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("memberList"));
    int loaded = kPage;
    QList<double> frames;
    QList<double> framesCpu;
    for (int step = 0; step < 4000 && fixture.membersPanel.endButton() != QString(); ++step) {
        const qsizetype asked = fixture.rest.calls.count(QStringLiteral("load members s-1"));
        QElapsedTimer frame;
        frame.start();
        const double cpuStart = cpuMs();
        const double height = list->height();
        const double contentHeight = list->property("contentHeight").toDouble();
        const double y = std::min(list->property("contentY").toDouble() + 120, contentHeight - height);
        list->setProperty("contentY", y);
        fixture.membersPanel.scrolled(y, height, contentHeight);
        // The panel rebuilds when the store changes (a page arrived), as in the program.
        if (fixture.rest.calls.count(QStringLiteral("load members s-1")) > asked && loaded < kMembers) {
            fixture.workspace.appendMemberDirectoryPage(server, pageAt(all, loaded));
            loaded += kPage;
            fixture.membersPanel.rebuildNow();
        }
        frames << untilFrame(view, frame);
        framesCpu << cpuMs() - cpuStart;
    }
    const double memoryAfter = residentMb();
    std::printf("members_5000_rendered: %d rows\n", fixture.membersPanel.rows()->count());
    std::printf("members_5000_scroll_frames: %d\n", int(frames.size()));
    std::printf("members_5000_scroll_frame_median: %.2f ms\n", median(frames));
    std::sort(frames.begin(), frames.end());
    std::printf("members_5000_scroll_frame_p95: %.2f ms\n", frames.isEmpty() ? -1 : frames[int(frames.size() * 0.95)]);
    // CPU time: on a shared machine the wall time also holds the wait for a core.
    std::printf("members_5000_scroll_frame_cpu_median: %.2f ms\n", median(framesCpu));
    std::sort(framesCpu.begin(), framesCpu.end());
    std::printf("members_5000_scroll_frame_cpu_p95: %.2f ms\n", framesCpu.isEmpty() ? -1 : framesCpu[int(framesCpu.size() * 0.95)]);
    std::printf("members_5000_memory_growth: %.1f MB\n", memoryAfter - memoryBefore);
    return fixture.membersPanel.rows()->count() == kMembers ? 0 : 1;
}
