/*
 * Turns the command line into an Options value. QCommandLineParser reads every flag with its
 * default, then each value is converted and range-checked in turn, and the first failure stops
 * parsing with a message. Help comes back through the same nullopt-and-message path as an error,
 * so the caller can tell them apart only by the text. Flags without a default, such as --data or
 * --livekit-url, come back empty when absent, and empty is how Options reads "not set".
 */
#include "core/options.h"

#include <QCommandLineParser>

namespace mirvane::devservice {

std::optional<Options> parseOptions(const QStringList &arguments, QString *message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Mirvane local development service"));
    parser.addHelpOption();
    // A default given here is what parser.value returns when the flag is absent, so the checks
    // below run on it too: port 5080, lifetime 900, storage 25 * 1024 * 1024 = 26214400 bytes.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 5080)."), QStringLiteral("PORT"), QStringLiteral("5080"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("State file (JSON); in memory without it."), QStringLiteral("FILE"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Initial content of a new state: demo or empty."), QStringLiteral("KIND"), QStringLiteral("empty"));
    const QCommandLineOption lifetime(QStringLiteral("token-lifetime"), QStringLiteral("Access token lifetime in seconds."), QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption storage(QStringLiteral("storage-limit"), QStringLiteral("Largest stored file in bytes."), QStringLiteral("BYTES"), QString::number(25 * 1024 * 1024));
    const QCommandLineOption secret(QStringLiteral("jwt-secret"), QStringLiteral("Token signing secret (default: generated and kept in the state)."), QStringLiteral("TEXT"));
    const QCommandLineOption updates(QStringLiteral("updates"), QStringLiteral("Directory of update packages."), QStringLiteral("DIR"));
    const QCommandLineOption livekitUrl(QStringLiteral("livekit-url"), QStringLiteral("Media server address."), QStringLiteral("URL"));
    const QCommandLineOption livekitKey(QStringLiteral("livekit-key"), QStringLiteral("Media server API key."), QStringLiteral("KEY"));
    const QCommandLineOption livekitSecret(QStringLiteral("livekit-secret"), QStringLiteral("Media server API secret."), QStringLiteral("SECRET"));
    const QCommandLineOption media(QStringLiteral("media"), QStringLiteral("Start the local media server on PORT (0: a free one) with a generated key and secret."), QStringLiteral("PORT"));
    const QCommandLineOption mediaAddress(QStringLiteral("media-address"), QStringLiteral("Non-loopback address the media server offers for media (default: the first interface's)."), QStringLiteral("ADDRESS"));
    const QCommandLineOption demoPassword(QStringLiteral("demo-password"), QStringLiteral("Password of the demo users (default mirvane-demo)."), QStringLiteral("TEXT"), QStringLiteral("mirvane-demo"));
    const QCommandLineOption generateKey(QStringLiteral("generate-update-key"), QStringLiteral("Write a new update signing key pair into DIR and exit."), QStringLiteral("DIR"));
    const QCommandLineOption signUpdate(QStringLiteral("sign-update"), QStringLiteral("Sign FILE with --update-key (writes FILE.minisig) and exit."), QStringLiteral("FILE"));
    const QCommandLineOption updateKey(QStringLiteral("update-key"), QStringLiteral("Secret key file for --sign-update."), QStringLiteral("FILE"));
    const QCommandLineOption adminToken(QStringLiteral("admin-token"), QStringLiteral("Enables the development-only tools under /dev/admin for callers sending this token (X-Admin-Token)."), QStringLiteral("TEXT"));
    const QCommandLineOption handoff(QStringLiteral("print-handoff"), QStringLiteral("Print a one-use sign-in link for USERNAME once listening (may be repeated)."), QStringLiteral("USERNAME"));
    // Every option declared above must be listed here, because parse treats a flag it does not
    // know as an error.
    parser.addOptions({port, data, seed, lifetime, storage, secret, updates, livekitUrl, livekitKey, livekitSecret, media, mediaAddress, demoPassword, adminToken, handoff, generateKey, signUpdate, updateKey});
    // parse, unlike process, does not print or exit. Unknown flags and missing values come back
    // here as errorText, and the caller decides what to do with them.
    if (!parser.parse(arguments)) {
        *message = parser.errorText();
        return std::nullopt;
    }
    // Help is checked only after a successful parse. Returning nullopt with the help text leaves
    // printing and the exit code to the caller.
    if (parser.isSet(QStringLiteral("help"))) {
        *message = parser.helpText();
        return std::nullopt;
    }

    Options options;
    bool ok = false;
    // ok is false for signs, letters or an empty value. 0 is accepted, while 65536 passes toUInt
    // but fails the range check.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        *message = QStringLiteral("--port needs a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = quint16(portValue);
    // Read as 64-bit, so a year of seconds (31536000) fits; zero and negative values are refused.
    options.tokenLifetimeSeconds = parser.value(lifetime).toLongLong(&ok);
    if (!ok || options.tokenLifetimeSeconds <= 0) {
        *message = QStringLiteral("--token-lifetime needs a positive number of seconds");
        return std::nullopt;
    }
    options.storageLimitBytes = parser.value(storage).toLongLong(&ok);
    if (!ok || options.storageLimitBytes <= 0) {
        *message = QStringLiteral("--storage-limit needs a positive number of bytes");
        return std::nullopt;
    }
    // Only the two exact lowercase spellings pass, so "Demo" is refused.
    options.seed = parser.value(seed);
    if (options.seed != QLatin1String("demo") && options.seed != QLatin1String("empty")) {
        *message = QStringLiteral("--seed is demo or empty");
        return std::nullopt;
    }
    options.dataFile = parser.value(data);
    options.jwtSecret = parser.value(secret);
    options.updatesDir = parser.value(updates);
    options.livekitUrl = parser.value(livekitUrl);
    options.livekitKey = parser.value(livekitKey);
    options.livekitSecret = parser.value(livekitSecret);
    // Checked only when the flag is given; otherwise mediaPort keeps the -1 default from Options,
    // meaning no local media server.
    if (parser.isSet(media)) {
        const uint mediaPort = parser.value(media).toUInt(&ok);
        if (!ok || mediaPort > 65535) {
            *message = QStringLiteral("--media needs a port from 0 to 65535");
            return std::nullopt;
        }
        // Any one of the three --livekit-* values, even on its own, conflicts with --media, whose
        // server comes with a generated key and secret.
        if (!options.livekitUrl.isEmpty() || !options.livekitKey.isEmpty() || !options.livekitSecret.isEmpty()) {
            *message = QStringLiteral("--media starts its own media server: leave out the --livekit-* settings");
            return std::nullopt;
        }
        // The int conversion cannot overflow, since the value is already at most 65535; 0 asks for
        // a free port.
        options.mediaPort = int(mediaPort);
    }
    options.mediaAddress = parser.value(mediaAddress);
    options.demoPassword = parser.value(demoPassword);
    // size counts UTF-16 code units, so a 7-character password fails and the default passes.
    if (options.demoPassword.size() < 8) {
        *message = QStringLiteral("--demo-password needs at least 8 characters");
        return std::nullopt;
    }
    options.adminToken = parser.value(adminToken);
    // An empty token leaves the admin tools off; a non-empty one shorter than 16 characters is
    // refused rather than accepted or ignored.
    if (!options.adminToken.isEmpty() && options.adminToken.size() < 16) {
        *message = QStringLiteral("--admin-token needs at least 16 characters");
        return std::nullopt;
    }
    // values collects every --print-handoff occurrence in command-line order, and is empty when
    // the flag is absent.
    options.printHandoffFor = parser.values(handoff);
    options.generateUpdateKeyDir = parser.value(generateKey);
    options.signUpdateFile = parser.value(signUpdate);
    options.updateKeyFile = parser.value(updateKey);
    // Only signing needs a companion flag. --update-key without --sign-update is accepted, and
    // --generate-update-key needs nothing more.
    if (!options.signUpdateFile.isEmpty() && options.updateKeyFile.isEmpty()) {
        *message = QStringLiteral("--sign-update needs --update-key");
        return std::nullopt;
    }
    return options;
}

} // namespace mirvane::devservice
