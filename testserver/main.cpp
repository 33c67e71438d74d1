// The supplier test server: answers the client's remote calls on loopback from a database of its
// own with a demo catalogue, until it is stopped: by Ctrl+C or a termination signal, or, with
// --until-eof, when its standard input closes. Either way it closes its database and ends in order.

#include "platform/data/FbClient.h"
#include "platform/data/StopSignals.h"
#include "testserver/DemoSupplier.h"
#include "testserver/SupplierServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Ends the event loop when standard input reaches its end (what arrives before is ignored).
void quitAtEndOfInput(QCoreApplication& app) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    // Ctrl+C and a termination signal end the event loop, so that the server closes its database
    // and removes a temporary folder.
    data::routeStopSignals([] { QCoreApplication::quit(); });
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Testni strežnik dobavitelja."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Vrata na 127.0.0.1 (0: prosta)."),
                      QStringLiteral("vrata"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("articles"), QStringLiteral("Število artiklov v katalogu."),
                      QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption(
        {QStringLiteral("data"),
         QStringLiteral("Mapa za bazo strežnika; baza se ob zagonu naredi na novo (privzeto začasna mapa)."),
         QStringLiteral("mapa")});
    parser.addOption(
        {QStringLiteral("register"),
         QStringLiteral("Lokalna baza odjemalca, ki dobi dobavitelja za ta strežnik, če ga še nima."),
         QStringLiteral("baza")});
    parser.addOption({QStringLiteral("until-eof"), QStringLiteral("Konča se, ko se zapre standardni vhod.")});
    parser.process(app);

    bool portOk = false, articlesOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    const int articles = parser.value(QStringLiteral("articles")).toInt(&articlesOk);
    if (!portOk || port > 65535 || !articlesOk || articles < 0) {
        std::fputs("Vrata ali število artiklov niso pravilni.\n", stderr);
        return 2;
    }
    const QString library =
        data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    try {
        testserver::SupplierServer server(library, articles, parser.value(QStringLiteral("data")));
        if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
            std::fprintf(stderr, "Strežnik ne more poslušati na vratih %u: %s\n", port,
                         qPrintable(server.errorString()));
            return 1;
        }
        if (parser.isSet(QStringLiteral("register"))) {
            data::ConnectionParams client;
            client.libraryPath = library;
            client.database = parser.value(QStringLiteral("register"));
            const auto [sifra, added] = testserver::registerDemoSupplier(client, server.port());
            say(added ? QStringLiteral("Dobavitelj %1 dodan v %2.").arg(sifra).arg(client.database)
                      : QStringLiteral("Dobavitelj %1 v %2 že kaže na ta strežnik.")
                            .arg(sifra)
                            .arg(client.database));
        }
        if (parser.isSet(QStringLiteral("until-eof")))
            quitAtEndOfInput(app);
        say(QStringLiteral("Testni strežnik posluša na 127.0.0.1:%1 (%2 artiklov).")
                .arg(server.port())
                .arg(articles));
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
