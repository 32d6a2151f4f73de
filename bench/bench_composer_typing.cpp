// Keystroke to paint in the composer holding a 4,000-character draft with 50 mention
// labels: each key goes through the input, the composer's edit (labels moved or dropped,
// suggestions, typing throttle) and the next frame. Keys are typed in the middle of the
// draft, so every label after the caret moves. Software renderer, offscreen. Prints
// "name: value unit" lines.
#include "client/views/view_fixture.h"
#include "quick_frames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using bench::cpuMs;
using bench::untilFrame;

namespace {

constexpr int kDraftLength = 4000;
constexpr int kLabels = 50;
constexpr int kKeys = 200;

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[std::min<qsizetype>(values.size() - 1, qsizetype(values.size() * p))];
}

// Stored content whose decoded draft has kDraftLength characters and kLabels labels,
// spread evenly, alternating the two members and the role of the fixture.
QString draftContent()
{
    const QStringList tokens{QStringLiteral("<@d1e2f3a4-0000-4000-8000-000000000001>"),
                             QStringLiteral("<@5e11a000-0000-4000-8000-000000000002>"),
                             QStringLiteral("<@&a0000000-0000-4000-8000-00000000d351>")};
    const QStringList labels{QStringLiteral("@Deniz"), QStringLiteral("@Selin"), QStringLiteral("@Design")};
    int labelChars = 0;
    for (int i = 0; i < kLabels; ++i)
        labelChars += int(labels.at(i % 3).size());
    const int fillerPerGap = (kDraftLength - labelChars) / kLabels;
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    QString content;
    int shown = 0;
    for (int i = 0; i < kLabels; ++i) {
        QString filler;
        while (filler.size() < fillerPerGap)
            filler += words;
        filler.truncate(fillerPerGap);
        content += filler + tokens.at(i % 3);
        shown += fillerPerGap + int(labels.at(i % 3).size());
    }
    while (shown++ < kDraftLength)
        content += u'x';
    return content;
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
    fixture.seedChannel();
    fixture.seedComposer();
    fixture.workspace.setActiveChannel(QStringLiteral("c-1"));
    fixture.workspace.setActiveTextChannel(QStringLiteral("c-1"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("channelId"), QStringLiteral("c-1")},
                               {QStringLiteral("channelName"), QStringLiteral("general")}});
    view.setSource(QUrl(QStringLiteral("qrc:/Mirvane/Views/composer/ChatComposer.qml")));
    if (!view.rootObject()) {
        std::fprintf(stderr, "bench_composer_typing: the composer did not load\n");
        return 1;
    }
    view.resize(900, 700);
    view.show();
    untilFrame(view, QElapsedTimer());

    fixture.composer.reset(draftContent());
    auto *input = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("composerInput"));
    input->forceActiveFocus();
    untilFrame(view, QElapsedTimer());
    if (fixture.composer.text().size() != kDraftLength || fixture.composer.spans().size() != kLabels) {
        std::fprintf(stderr, "bench_composer_typing: draft of %d characters and %d labels\n",
                     int(fixture.composer.text().size()), int(fixture.composer.spans().size()));
        return 1;
    }
    // The caret in the middle of the draft, between two labels.
    const int middle = int(fixture.composer.spans().at(kLabels / 2).start) - 2;
    input->setProperty("cursorPosition", middle);
    untilFrame(view, QElapsedTimer());

    QList<double> frames;
    QList<double> handled; // the key's own handling: input, composer edit, bindings
    QList<double> framesCpu;
    for (int key = 0; key < kKeys; ++key) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        QTest::keyClick(&view, char('a' + key % 26));
        handled << double(timer.nsecsElapsed()) / 1e6;
        frames << untilFrame(view, timer);
        framesCpu << cpuMs() - cpuStart;
    }
    const bool kept = fixture.composer.spans().size() == kLabels
                   && fixture.composer.text().size() == kDraftLength + kKeys;
    if (!kept) {
        std::fprintf(stderr, "bench_composer_typing: the keys did not all land (%d characters, %d labels)\n",
                     int(fixture.composer.text().size()), int(fixture.composer.spans().size()));
        return 1;
    }
    std::printf("composer_keystroke_to_frame_median: %.2f ms\n", percentile(frames, 0.5));
    std::printf("composer_keystroke_to_frame_p95: %.2f ms\n", percentile(frames, 0.95));
    std::printf("composer_keystroke_to_frame_max: %.2f ms\n", percentile(frames, 1.0));
    std::printf("composer_keystroke_handling_median: %.2f ms\n", percentile(handled, 0.5));
    // The process's own CPU time for the same span: on a shared machine the wall time also
    // holds the wait for a core.
    std::printf("composer_keystroke_to_frame_cpu_median: %.2f ms\n", percentile(framesCpu, 0.5));
    return 0;
}
