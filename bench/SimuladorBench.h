#pragma once
// The service simulator as the benchmarks start it: on free ports, quiet; its control port takes
// the faults a run asks for.
#include "traceability/UHttpCliente.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtGlobal>

struct Simulador {
    QProcess proc;
    QString base, controle;
    explicit Simulador(const QString& script) {
        proc.start("python3", {script, "--port", "0", "--control-port", "0", "--quiet"});
        proc.waitForStarted(5000);
        QList<QByteArray> linhas;
        QElapsedTimer t;
        t.start();
        while (linhas.size() < 2 && t.elapsed() < 10000) {
            if (proc.canReadLine())
                linhas << proc.readLine().trimmed();
            else
                proc.waitForReadyRead(200);
        }
        if (linhas.size() < 2) qFatal("the simulator did not start");
        base = QString::fromLatin1(linhas[0].mid(23));
        controle = QString::fromLatin1(linhas[1].mid(21));
    }
    ~Simulador() {
        proc.kill();
        proc.waitForFinished(3000);
    }
    void post(const QString& rota, const QByteArray& corpo = "{}") {
        THttpCliente c;
        c.ReadTimeout = 5000;
        c.Executa("POST", controle + rota, corpo);
    }
};
