// printer-sim: a ZPL label printer on loopback TCP, for the demo and by hand.
#include "SimuladorImpressora.h"

#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimuladorImpressora::Config c;
    int porta = 9100, segundos = 3600, esperados = 0;
    bool pty = false;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        const QString o = a[i];
        auto proximo = [&] { return i + 1 < a.size() ? a[++i] : QString(); };
        if (o == "--port")
            porta = proximo().toInt();
        else if (o == "--pty")
            pty = true;
        else if (o == "--paper-out")
            c.semPapel = true;
        else if (o == "--head-open")
            c.cabecaAberta = true;
        else if (o == "--pause")
            c.pausada = true;
        else if (o == "--no-status")
            c.respondeStatus = false;
        else if (o == "--fail-after")
            c.falharApos = proximo().toLongLong();
        else if (o == "--record")
            c.pastaRegistro = proximo();
        else if (o == "--jobs")
            esperados = proximo().toInt();
        else if (o == "--max-seconds")
            segundos = proximo().toInt();
        else {
            std::fprintf(
                stderr,
                "usage: printer-sim [--port N | --pty] [--paper-out] [--head-open] [--pause] [--no-status]\n"
                "                   [--fail-after BYTES] [--record DIR] [--jobs N] [--max-seconds S]\n");
            return 2;
        }
    }
    SimuladorImpressora sim;
    if (pty) {
        const QString dev = sim.iniciarPty(c);
        if (dev.isEmpty()) return 1;
        std::printf("%s\n", qPrintable(dev));
    } else {
        const int p = sim.iniciarTcp(c, porta);
        if (p < 0) {
            std::perror("printer-sim");
            return 1;
        }
        std::printf("LISTENING 127.0.0.1:%d\n", p);
    }
    std::fflush(stdout);
    // Ends after --jobs jobs or --max-seconds, whichever comes first.
    for (int t = 0; t < segundos * 10; ++t) {
        if (esperados > 0 && sim.trabalhos().size() >= esperados) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    sim.parar();
    std::printf("%lld jobs\n", static_cast<long long>(sim.trabalhos().size()));
    return 0;
}
