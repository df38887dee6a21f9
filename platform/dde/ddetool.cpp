// ddetool: talks to the DDE servers of the running programs from a shell.
//
//   ddetool list                              the live servers, one "application|topic" a line
//   ddetool request <app|topic> <item>        prints the item's value
//   ddetool poke <app|topic> <item> <value>   pokes value into the item
//   ddetool execute <app|topic> <command>     executes the command
//   -t <tenths>                               time-out (default 50 = 5 s), before the verb
//
// Exit status: 0 done, 1 the DDE operation failed (message on stderr), 2 wrong usage.

#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("użycie: ddetool [-t dziesiąte_sekundy] list\n"
               "       ddetool [-t dziesiąte_sekundy] request <program|temat> <pozycja>\n"
               "       ddetool [-t dziesiąte_sekundy] poke <program|temat> <pozycja> <wartość>\n"
               "       ddetool [-t dziesiąte_sekundy] execute <program|temat> <polecenie>\n",
               stderr);
    return 2;
}

int failed(const dde::Status& st)
{
    std::fprintf(stderr, "ddetool: błąd DDE %d: %s\n", st.number(), st.text.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int tenths = 50;
    if (args.size() >= 2 && args[0] == QLatin1String("-t")) {
        bool ok = false;
        tenths = args[1].toInt(&ok);
        if (!ok || (tenths < 1 && tenths != -1)) return usage();
        args = args.mid(2);
    }
    if (args.isEmpty()) return usage();
    const QString verb = args[0].toLower();
    if (verb == QLatin1String("list")) {
        if (args.size() != 1) return usage();
        for (const QString& name : dde::listServers(tenths * 100)) std::printf("%s\n", name.toUtf8().constData());
        return 0;
    }
    const int need = verb == QLatin1String("request") ? 3
        : verb == QLatin1String("poke")               ? 4
        : verb == QLatin1String("execute")            ? 3
                                                      : -1;
    if (need < 0 || args.size() != need) return usage();

    dde::ClientLink link;
    link.setLinkTopic(args[1]);
    link.setLinkTimeout(tenths);
    if (verb != QLatin1String("execute")) link.setLinkItem(args[2]);
    dde::Status st = link.setLinkMode(2);
    if (!st) return failed(st);
    if (verb == QLatin1String("request")) {
        st = link.linkRequest();
        if (!st) return failed(st);
        std::printf("%s\n", link.value().toUtf8().constData());
    } else if (verb == QLatin1String("poke")) {
        link.setValue(args[3]);
        st = link.linkPoke();
        if (!st) return failed(st);
    } else {
        st = link.linkExecute(args[2]);
        if (!st) return failed(st);
    }
    return 0;
}
