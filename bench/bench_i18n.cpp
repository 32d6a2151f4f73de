// Throughput of the localisation helpers the views call on every render.
#include "client/i18n/collation.h"
#include "client/i18n/formatting.h"
#include "client/i18n/translate.h"
#include "client/i18n/translation_tables.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using namespace mirvane;
using namespace mirvane::i18n;

namespace {

// Calls body in batches for about half a second and prints calls per second.
void measure(const char *name, const std::function<qsizetype()> &body)
{
    // Results are summed into sink so the work in body has an observable use.
    qsizetype sink = 0;
    qint64 calls = 0;
    QElapsedTimer timer;
    timer.start();
    // The clock is read only between batches, so a measurement can run past 500 ms by up to one
    // batch of 1000 calls.
    while (timer.elapsed() < 500) {
        for (int i = 0; i < 1000; ++i)
            sink += body();
        calls += 1000;
    }
    // The rate uses the actual elapsed nanoseconds: for example, 2,000,000 calls over 500,000,000
    // ns gives 4,000,000 calls/s.
    const double perSecond = double(calls) * 1e9 / double(timer.nsecsElapsed());
    std::printf("%s: %.0f calls/s\n", name, perSecond);
    // This comparison makes the sum observable, so the optimizer cannot drop the calls; it prints
    // only an empty line if it ever matches.
    if (sink == -1)
        std::puts("");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both tables come from the built-in resources; the entries inserted below give the
    // placeholder and formatter cases a known text in each language.
    QJsonObject en = TranslationTables::readTableFile(QStringLiteral(":/i18n/en.json"));
    QJsonObject tr = TranslationTables::readTableFile(QStringLiteral(":/i18n/tr.json"));
    // Typical entries of the full tables.
    en.insert(QStringLiteral("chat.deleteConfirm"), QStringLiteral("Delete the message from {author}?"));
    tr.insert(QStringLiteral("chat.deleteConfirm"), QStringLiteral("{author} kullanıcısının mesajı silinsin mi?"));
    en.insert(QStringLiteral("app.updater.installingTitle"), QStringLiteral("=Updating Mirvane{?version: · v{version}}"));
    tr.insert(QStringLiteral("app.updater.installingTitle"), QStringLiteral("=Mirvane güncelleniyor{?version: · v{version}}"));
    // The two tables are installed as one shared, read-only pair that every translate call below
    // reads.
    setActiveTables(std::make_shared<const TranslationTables>(en, tr));

    MemoryKeyValueStorage storage;
    SettingsStore settings(&storage);
    // The locale preference is set before the store is registered, so every lookup below goes to
    // the English table.
    settings.setLocalePreference(QStringLiteral("en"));
    useSettingsStore(&settings);

    const QString plainKey = QStringLiteral("errors.api.invites.not_found");
    const QString placeholderKey = QStringLiteral("chat.deleteConfirm");
    const QString formatterKey = QStringLiteral("app.updater.installingTitle");
    const QVariantMap author{{QStringLiteral("author"), QStringLiteral("Ada")}};
    const QVariantMap version{{QStringLiteral("version"), QStringLiteral("1.4.2")}};

    measure("translate plain", [&] { return translate(plainKey).size(); });
    measure("translate placeholders", [&] { return translate(placeholderKey, author).size(); });
    measure("translate formatter", [&] { return translate(formatterKey, version).size(); });
    // A key found in neither table, which measures the fallback path.
    measure("translate missing key", [&] { return translate(QStringLiteral("no.such.key")).size(); });

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The timestamps are 17 minutes and 30 days old, so the relative formatter takes its minutes
    // case and its short-date case.
    const QString recent = now.addSecs(-17 * 60).toString(Qt::ISODateWithMs);
    const QString old = now.addDays(-30).toString(Qt::ISODateWithMs);
    measure("formatRelativeTime minutes", [&] { return formatRelativeTime(recent).size(); });
    measure("formatRelativeTime short date", [&] { return formatRelativeTime(old).size(); });
    measure("formatDate", [&] { return formatDate(old).size(); });
    measure("formatNumber", [&] { return formatNumber(1234.5).size(); });

    const QString a = QStringLiteral("İstanbul sohbet 12");
    const QString b = QStringLiteral("istanbul Sohbet 2");
    // The int result is widened to qsizetype only so it fits the sink; the dotted capital İ is
    // there to exercise Turkish case rules.
    measure("compareText", [&] { return qsizetype(compareText(a, b, Language::Tr)); });
    return 0;
}
