#include "Simulador.h"

#include "traceability/UHttpCliente.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
const QString pastaSim = QStringLiteral(PCR_SOURCE_DIR "/tools/ecotrace-sim");
}

Simulador::Simulador(const QStringList& extraArgs, const QString& caFile) : ca(caFile) {
    QStringList args{pastaSim + "/ecotrace_sim.py", "--port", "0", "--control-port", "0", "--quiet"};
    args << extraArgs;
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start("python3", args);
    if (!proc.waitForStarted(5000)) throw std::runtime_error("simulator did not start");
    QElapsedTimer t;
    t.start();
    QList<QByteArray> linhas;
    while (t.elapsed() < 10000 && linhas.size() < 2) {
        if (proc.canReadLine()) {
            linhas << proc.readLine().trimmed();
            continue;
        }
        proc.waitForReadyRead(200);
        if (proc.state() == QProcess::NotRunning) break;
    }
    if (linhas.size() < 2 || !linhas[0].startsWith("ECOTRACE-SIM LISTENING ") ||
        !linhas[1].startsWith("ECOTRACE-SIM CONTROL "))
        throw std::runtime_error(
            ("simulator failed: " + linhas.join(' ') + proc.readAllStandardError()).toStdString());
    base = QString::fromLatin1(linhas[0].mid(23));
    baseControle = QString::fromLatin1(linhas[1].mid(21));
    port = base.mid(base.lastIndexOf(':') + 1).toInt();
}

Simulador::~Simulador() {
    proc.kill();
    proc.waitForFinished(3000);
}

QByteArray Simulador::controle(const QString& metodo, const QString& rota, const QByteArray& corpo) const {
    THttpCliente c;
    c.ReadTimeout = 5000;
    c.TamanhoMaximoResposta = 256 * 1024 * 1024;
    c.AdicionaHeader("Content-Type", "application/json");
    const THttpResposta r = c.Executa(metodo, baseControle + rota, corpo);
    if (r.status != 200) throw std::runtime_error(("simulator control failed: " + r.corpo).toStdString());
    return r.corpo;
}

void Simulador::regra(const QString& json) {
    controle("POST", "/_sim/rules", json.toUtf8());
}

void Simulador::limpaRegras() {
    controle("DELETE", "/_sim/rules");
}

QJsonArray Simulador::requisicoes() const {
    return QJsonDocument::fromJson(controle("GET", "/_sim/requests")).array();
}

QJsonArray Simulador::requisicoes(const QString& path) const {
    QJsonArray r;
    for (const auto& v : requisicoes())
        if (v.toObject()["path"].toString() == path) r.append(v);
    return r;
}

QJsonArray Simulador::aceitas() const {
    return QJsonDocument::fromJson(controle("GET", "/_sim/accepted")).array();
}

void Simulador::cai() {
    controle("POST", "/_sim/down");
}

void Simulador::volta() {
    controle("POST", "/_sim/up");
}

std::unique_ptr<Simulador::Certificados> Simulador::geraCertificados() {
    auto c = std::make_unique<Certificados>();
    QProcess p;
    p.start("bash", {pastaSim + "/make-certs.sh", c->dir.path()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(("make-certs failed: " + p.readAllStandardError()).toStdString());
    return c;
}
