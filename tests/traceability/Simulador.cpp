#include "Simulador.h"

#include "traceability/UHttpCliente.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
const QString pastaSim = QStringLiteral(PCR_SOURCE_DIR "/tools/ecotrace-sim");
}

Simulador::Simulador(const QStringList& extraArgs, const QString& caFile) : ca(caFile) {
    QStringList args{pastaSim + "/ecotrace_sim.py", "--port", "0", "--quiet"};
    args << extraArgs;
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start("python3", args);
    if (!proc.waitForStarted(5000)) throw std::runtime_error("simulator did not start");
    QElapsedTimer t;
    t.start();
    QByteArray linha;
    while (t.elapsed() < 10000) {
        if (proc.canReadLine()) {
            linha = proc.readLine().trimmed();
            break;
        }
        proc.waitForReadyRead(200);
        if (proc.state() == QProcess::NotRunning) break;
    }
    if (!linha.startsWith("ECOTRACE-SIM LISTENING "))
        throw std::runtime_error(("simulator failed: " + linha + proc.readAllStandardError()).toStdString());
    base = QString::fromLatin1(linha.mid(23));
    port = base.mid(base.lastIndexOf(':') + 1).toInt();
}

Simulador::~Simulador() {
    proc.kill();
    proc.waitForFinished(3000);
}

void Simulador::regra(const QString& json) {
    THttpCliente c;
    c.ArquivoCA = ca;
    c.ReadTimeout = 5000;
    c.AdicionaHeader("Content-Type", "application/json");
    c.Post(base + "/_sim/rules", json.toUtf8());
}

QJsonArray Simulador::requisicoes() const {
    THttpCliente c;
    c.ArquivoCA = ca;
    c.ReadTimeout = 5000;
    c.TamanhoMaximoResposta = 256 * 1024 * 1024;
    return QJsonDocument::fromJson(c.Get(base + "/_sim/requests").toUtf8()).array();
}

QJsonArray Simulador::requisicoes(const QString& path) const {
    QJsonArray r;
    for (const auto& v : requisicoes())
        if (v.toObject()["path"].toString() == path) r.append(v);
    return r;
}

std::unique_ptr<Simulador::Certificados> Simulador::geraCertificados() {
    auto c = std::make_unique<Certificados>();
    QProcess p;
    p.start("bash", {pastaSim + "/make-certs.sh", c->dir.path()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(("make-certs failed: " + p.readAllStandardError()).toStdString());
    return c;
}
