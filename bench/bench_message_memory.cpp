// Memory that 10,000 loaded messages of mixed content add to the channel message store
// and the list model, with every row read once as a list view would (rendered content
// cached). The messages arrive as JSON text, as from the service. Goal: under 30 MB.
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"

#include "mixed_messages.h"

#include <QCoreApplication>
#include <cstdio>

using namespace mirvane;
using namespace mirvane::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ChannelMessageStore store;
    MessageListModel model(&store);
    model.setKey(channelId);
    const QHash<int, QByteArray> roles = model.roleNames();

    const long before = residentKb();
    store.setMessages(channelId, receivedMessages(), false, idOf("00000000", 0));
    const long loaded = residentKb();
    qsizetype touched = 0;
    long firstRows = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        for (auto it = roles.begin(); it != roles.end(); ++it)
            touched += index.data(it.key()).isValid() ? 1 : 0;
        // What reading a screenful costs once (formatters, locale data), apart from the rows.
        if (row == 99)
            firstRows = residentKb();
    }
    const long after = residentKb();
    if (touched == 0 || model.rowCount() != total)
        return 1;
    std::printf("message_memory_10000_loaded: %.1f MB\n", double(loaded - before) / 1024.0);
    std::printf("message_memory_10000_first_100_read: %.1f MB\n", double(firstRows - before) / 1024.0);
    std::printf("message_memory_10000: %.1f MB\n", double(after - before) / 1024.0);
    return 0;
}
