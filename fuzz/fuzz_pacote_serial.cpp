// The serial packet cutter fed a reader's byte stream in arbitrary reads: start and stop texts,
// buffer limit, quiet gaps, and a handler that brings more bytes while it runs (a message box).
#include "Fuzz.h"
#include "shared/ComDataPacket.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::iniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider d(data, size);
    const QString inicio = Fuzz::latin1(d, 3), fim = Fuzz::latin1(d, 3);
    const int maximo = d.ConsumeIntegralInRange(1, 64);

    ComDataPacket p;
    p.setQuietInterval(0);
    p.setMaxBufferSize(maximo);
    p.setStartString(inicio);
    p.setStopString(fim);
    int reentradas = 0;
    QByteArray pendente; // bytes the handler delivers while it runs
    QStringList codigos;
    QObject::connect(&p, &ComDataPacket::packet, [&](const QString& codigo) {
        codigos << codigo;
        Fuzz::verificar(!codigo.isEmpty(), "no empty code");
        Fuzz::verificar(codigo.size() <= maximo, "no code over the limit", codigo);
        Fuzz::verificar(fim.isEmpty() || !codigo.contains(fim), "stop text not in a code", codigo);
        Fuzz::verificar(inicio.isEmpty() || !codigo.contains(inicio), "start text not in a code", codigo);
        if (!pendente.isEmpty() && reentradas < 3) {
            ++reentradas;
            const QByteArray b = pendente;
            pendente.clear();
            p.handleData(b);
        }
    });
    while (d.remaining_bytes() > 0) {
        switch (d.ConsumeIntegralInRange(0, 3)) {
        case 0: // a pause: the quiet timer may end a code
            QCoreApplication::processEvents();
            break;
        case 1:
            pendente = Fuzz::bytes(d, 16);
            break;
        default:
            p.handleData(Fuzz::bytes(d, 48));
        }
        const int limite = qMax(maximo, int(qMax(inicio.size(), fim.size())));
        Fuzz::verificar(p.pendingBytes() <= limite, "buffer bounded", QString::number(p.pendingBytes()));
    }
    QCoreApplication::processEvents();
    return 0;
}
