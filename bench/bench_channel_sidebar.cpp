// Opening a large server in the channel sidebar (500 channels in 50 categories, 20 voice
// channels with people in them): from the structure being stored to the sidebar's first
// frame, and the frame time while a channel is dragged across the tree. Software renderer,
// offscreen. Prints "name: value unit" lines.
#include "client/views/view_fixture.h"
#include "quick_frames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>

// Q_IMPORT_QML_PLUGIN pulls in the statically linked views plugin, so the qrc:/Mirvane/Views
// sources resolve once ":/" is added as an import path.
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using bench::median;
using bench::cpuMs;
using bench::untilFrame;

namespace {

// 50 categories of 10 channels each give the 500 channels.
constexpr int kCategories = 50;
constexpr int kPerCategory = 10;
// This is a cap on how many voice channels get participants, not the number of voice channels,
// which is 100.
constexpr int kOccupied = 20;

struct Structure {
    RecordList categories;
    RecordList channels;
    RecordListMap occupants;
};

Structure makeStructure()
{
    Structure s;
    int voiceSeen = 0;
    for (int c = 0; c < kCategories; ++c) {
        const QString categoryId = QStringLiteral("k-%1").arg(c);
        s.categories << QJsonObject{{"id", categoryId}, {"name", QStringLiteral("Category %1").arg(c)}, {"position", c}};
        for (int i = 0; i < kPerCategory; ++i) {
            // Positions 8 and 9 of each category are voice, so each category holds 8 text and 2
            // voice channels.
            const bool voice = i >= 8;
            const QString id = QStringLiteral("c-%1-%2").arg(c).arg(i);
            s.channels << QJsonObject{{"id", id}, {"serverId", "s-1"}, {"name", QStringLiteral("channel-%1-%2").arg(c).arg(i)},
                                      {"type", voice ? "voice" : "text"}, {"categoryId", categoryId}, {"position", i}};
            // The && short-circuits, so voiceSeen counts only voice channels; the post-increment
            // compares the old value, so the first 20 voice channels (voiceSeen 0 to 19) are
            // occupied and later ones are not.
            if (voice && voiceSeen++ < kOccupied) {
                RecordList people;
                // Four people per occupied channel, with person 1 speaking and person 2 muted,
                // gives 80 participant rows; user ids use the already incremented voiceSeen (1 to
                // 20), so they differ between channels.
                for (int p = 0; p < 4; ++p)
                    people << QJsonObject{{"userId", QStringLiteral("u-%1-%2").arg(voiceSeen).arg(p)},
                                          {"displayName", QStringLiteral("Person %1").arg(p)},
                                          {"isSpeaking", p == 1}, {"isMuted", p == 2}};
                // Keyed by channel id; the keys are handed over later as the list of channels the
                // snapshot covers.
                s.occupants.insert(id, people);
            }
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // Both variables are set before QGuiApplication is constructed, because the platform and the
    // Quick backend are chosen when the application and the first window start.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    test::ViewFixture fixture;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(":/"));
    fixture.expose(*view.engine());
    fixture.signInAs(QStringLiteral("Mira"));
    fixture.seedWorkspace(true);
    fixture.seedServerStructure(true); // the user owns s-1, so rows can be dragged
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/Mirvane/Views/ChannelSidebarView.qml")));
    view.resize(320, 900);
    view.show();
    // The returned time is discarded; this call only brings the view to its first frame before any
    // run is timed.
    untilFrame(view, QElapsedTimer());

    const Structure structure = makeStructure();
    QList<double> firstFrame;
    QList<double> rowsBuilt;
    QList<double> firstFrameCpu;
    QList<double> rowsBuiltCpu;
    for (int run = 0; run < 5; ++run) {
        // Each run first empties the server and rebuilds, so the timed part builds every row from
        // an empty sidebar instead of updating the rows left by the previous run.
        fixture.workspace.setChannels(QStringLiteral("s-1"), {});
        fixture.workspace.setCategories(QStringLiteral("s-1"), {});
        fixture.sidebar.rebuildNow();
        untilFrame(view, QElapsedTimer());
        QElapsedTimer timer;
        timer.start();
        // CPU time is sampled alongside the wall timer so both figures cover the same span.
        const double cpuStart = cpuMs();
        fixture.workspace.setCategories(QStringLiteral("s-1"), structure.categories);
        fixture.workspace.setChannels(QStringLiteral("s-1"), structure.channels);
        fixture.voice.setChannelParticipantsSnapshot(structure.occupants.keys(), structure.occupants);
        fixture.sidebar.rebuildNow();
        // rowsBuilt stops right after rebuildNow, before any frame is drawn; firstFrame keeps
        // using the same timer, so it always includes rowsBuilt.
        rowsBuilt << double(timer.nsecsElapsed()) / 1e6;
        rowsBuiltCpu << cpuMs() - cpuStart;
        firstFrame << untilFrame(view, timer);
        firstFrameCpu << cpuMs() - cpuStart;
    }
    std::printf("sidebar_500_channels_rows_built: %.1f ms\n", median(rowsBuilt));
    std::printf("sidebar_500_channels_rows_built_cpu: %.1f ms\n", median(rowsBuiltCpu));
    std::printf("sidebar_500_channels_first_frame: %.1f ms\n", median(firstFrame));
    // The process's own CPU time for the same span: on a shared machine the wall time also
    // holds the wait for a core.
    std::printf("sidebar_500_channels_first_frame_cpu: %.1f ms\n", median(firstFrameCpu));

    // A drag from the second row down the tree, one pointer move per frame.
    auto *tree = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("channelTree"));
    // Tree coordinates are mapped to the scene because QTest sends mouse events to the window in
    // window coordinates.
    const QPoint start = tree->mapToScene(QPointF(60, 40)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start);
    QList<double> frames;
    // 120 moves of 4 px each reach 480 px below the press point, the same offset used for the
    // release.
    for (int step = 1; step <= 120; ++step) {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseMove(&view, start + QPoint(0, 4 * step));
        frames << untilFrame(view, timer);
    }
    // This is checked after the loop: without a drag, the frame times would measure plain pointer
    // moves, so the program exits with 1 and prints no drag figures.
    if (!tree->property("dragging").toBool()) {
        std::fprintf(stderr, "bench_channel_sidebar: the pointer moves did not start a drag\n");
        return 1;
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 480));
    std::printf("sidebar_drag_frame_median: %.2f ms\n", median(frames));
    std::sort(frames.begin(), frames.end());
    // After the sort, 120 × 0.95 = 114, so the p95 is the 115th smallest of the 120 frame times.
    std::printf("sidebar_drag_frame_p95: %.2f ms\n", frames[int(frames.size() * 0.95)]);
    return 0;
}
