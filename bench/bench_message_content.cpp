// Cost of turning one message's content into what its row shows: mentions decoded to
// labels, links found, everything escaped into rich text.
#include "client/chat/message_content.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace mirvane;

namespace {

constexpr int rounds = 20000;
constexpr int runs = 5;

QString idOf(int n)
{
    return QStringLiteral("0a1b2c3d-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mentions::MentionDirectory directory;
    for (int n = 0; n < 200; ++n)
        directory.users.insert(idOf(n), {QStringLiteral("Member %1").arg(n), QStringLiteral("#e5484d")});
    directory.roles.insert(idOf(900), {QStringLiteral("Moderators"), QStringLiteral("#30a46c")});
    directory.userFallback = QStringLiteral("mention");
    directory.roleFallback = QStringLiteral("role");

    // A busy message: two user mentions, a role mention, two links (one with punctuation
    // to clean), markup-looking text and a line break.
    const QString content = QStringLiteral("Hey <@%1> and <@%2>, <@&%3> please look at https://example.org/a/b?c=1, "
                                           "and (https://en.wikipedia.org/wiki/Foo_(bar)).\n<b>not bold</b> & done!")
                                .arg(idOf(7), idOf(150), idOf(900));

    QList<double> perMessage;
    qsizetype size = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            size += content::toRichText(content::render(content, directory)).size();
        perMessage.append(double(timer.nsecsElapsed()) / rounds / 1000.0);
    }
    std::sort(perMessage.begin(), perMessage.end());
    if (size == 0)
        return 1;
    std::printf("message_content_render: %.2f us\n", perMessage.at(perMessage.size() / 2));
    return 0;
}
