// Frame time while scrolling the message list of a channel with 10,000 messages of mixed
// content, from the newest to the oldest, with the software renderer in an offscreen
// window. Each step moves the list by 120 px and renders one frame (polish, sync and
// render). Goal: under 16 ms per frame on average.
#include "client/api/rest_transport.h"
#include "client/chat/channel_message_list.h"
#include "client/chat/emoji_picker_model.h"
#include "client/chat/external_link_opener.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/link_open_request_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/workspace_store.h"
#include "client/views/view_objects.h"
#include "client/views/view_records.h"

#include "mixed_messages.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

// Same static views plugin import as the other view benchmarks, needed for "import Mirvane.Views"
// below.
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using namespace mirvane::bench;

namespace {

// No service: every call fails, so the seeded messages stay as they are.
class Offline final : public RestTransport {
public:
    // The coroutine completes at once with a 503 failure, so no request ever changes the message
    // store during the scroll.
    QCoro::Task<ApiReply> send(ApiRequest) override { co_return ApiReply::failure(ApiError::fromReply(503, "{}")); }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);

    SettingsStore settings{nullptr};
    // Registered globally here and set back to nullptr before main returns, while settings still
    // exists.
    i18n::useSettingsStore(&settings);
    i18n::LocalizationContext localization{&settings};
    Offline rest;
    ToastStore toasts;
    WorkspaceStore workspace;
    UnreadStore unread;
    ChannelMessageStore messages;
    ConversationStore conversations;
    LinkOpenRequestStore links;
    ViewRecords records{&workspace};
    ChannelMessageList list{ChannelMessageListDependencies{rest, messages, unread, workspace,
                                                           [] { return QStringLiteral("me"); }, {}, {}}};
    MessageActions actions{MessageActionsDependencies{rest, messages, toasts, nullptr, {}}};
    ReactionActions reactions{ReactionActionsDependencies{rest, messages, conversations, toasts}};
    ReactionDetails details{rest, reactions};
    EmojiPickerModel picker{rest};
    ExternalLinkOpener opener{ExternalLinkOpenerDependencies{links, toasts, nullptr, {}}};

    QList<QJsonObject> page;
    page.reserve(total);
    for (int n = 0; n < total; ++n)
        page.append(makeMessage(n));
    // The whole history (total messages from mixed_messages.h) is stored as one page before any
    // QML exists, so the scroll never waits on loading.
    messages.setMessages(channelId, page, false, idOf("00000000", 0));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/"));
    // These names are the ones the MessageList QML looks up; attach exposes them on this engine
    // only.
    ViewObjects::attach(engine, {{"Settings", &settings}, {"I18n", &localization}, {"Toasts", &toasts},
                                 {"Workspace", &workspace}, {"Unread", &unread}, {"ViewRecords", &records},
                                 {"ChatList", &list}, {"MessageActions", &actions}, {"Reactions", &reactions},
                                 {"ReactionDetails", &details}, {"EmojiPicker", &picker}, {"LinkRequests", &links},
                                 {"ExternalLinks", &opener}});
    QQmlComponent component(&engine);
    // The size is fixed in the inline QML to match the 900 × 700 window below.
    component.setData("import QtQuick\nimport Mirvane.Views\nMessageList { width: 900; height: 700 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *view = qobject_cast<QQuickItem *>(object.get());
    // This is null if the QML failed to compile or the root is not a QQuickItem; the component's
    // errors are printed and the program exits with 1.
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(900, 700);
    // Reparenting into the window's content item is what makes the list render in this window.
    view->setParentItem(window.contentItem());
    window.show();
    view->setProperty("channelId", channelId);
    // The view and the list model are both given the channel, so the QML side and the C++ list
    // refer to the same seeded messages.
    list.setChannelId(channelId);
    // grabWindow renders the offscreen window synchronously, giving a laid-out first frame before
    // positioning.
    window.grabWindow();

    auto *listView = view->findChild<QQuickItem *>(QStringLiteral("messageView"));
    if (!listView)
        return 1;
    // Starts at the newest messages so that lowering contentY walks back toward the oldest.
    QMetaObject::invokeMethod(listView, "positionViewAtEnd");
    window.grabWindow();

    constexpr int frames = 600;
    QList<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each step subtracts 120 px; 600 steps ask for 72,000 px of scroll in total.
        listView->setProperty("contentY", listView->property("contentY").toDouble() - 120);
        // Pending events run inside the timed span, so delegate creation and layout work they
        // trigger count toward the frame.
        QCoreApplication::processEvents();
        window.grabWindow();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // The sort is needed for the p95 and max lines; the mean does not depend on order.
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("chat_scroll_frame_mean: %.2f ms\n", sum / times.size());
    // 600 × 0.95 = 570, so the p95 is the 571st smallest time.
    std::printf("chat_scroll_frame_p95: %.2f ms\n", times.at(int(times.size() * 0.95)));
    std::printf("chat_scroll_frame_max: %.2f ms\n", times.last());
    i18n::useSettingsStore(nullptr);
    return 0;
}
