#pragma once
#include "labels/PortaImpressao.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

// How a test device behaves.
struct ConfigDispositivo {
    qint64 limite = 1 << 30; // bytes accepted per open before writes are refused
    bool falhaAbrir = false;
    bool falhaFechar = false;
    bool falhaPreparar = false;
    int maxAberturas = -1;     // opens that succeed before the device refuses them
    int falhaNaTentativa = -1; // the one open attempt (counted from 1) that is refused
};

// A printer device that accepts limite bytes, then refuses; it may also refuse
// to open or fail its close. What each open-close cycle received stays readable.
class DispositivoTeste : public QIODevice {
public:
    struct Estado {
        QByteArray recebido;
        QList<QByteArray> saidas;
        int tentativas = 0;
        int aberturas = 0;
        int fechamentos = 0;
    };
    DispositivoTeste(std::shared_ptr<Estado> e, ConfigDispositivo c) : estado(std::move(e)), cfg(c) {}

    bool open(OpenMode m) override {
        ++estado->tentativas;
        if (cfg.falhaAbrir || (cfg.maxAberturas >= 0 && estado->aberturas >= cfg.maxAberturas) ||
            estado->tentativas == cfg.falhaNaTentativa) {
            setErrorString(QStringLiteral("Acesso negado"));
            return false;
        }
        ++estado->aberturas;
        estado->recebido.clear();
        return QIODevice::open(m);
    }
    void close() override {
        if (!isOpen()) return;
        ++estado->fechamentos;
        estado->saidas << estado->recebido;
        if (cfg.falhaFechar) setErrorString(QStringLiteral("Falha ao fechar o dispositivo"));
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* d, qint64 n) override {
        const qint64 cabe = cfg.limite - estado->recebido.size();
        if (cabe <= 0) {
            setErrorString(QStringLiteral("Dispositivo recusou os dados"));
            return -1;
        }
        const qint64 aceito = qMin(cabe, n);
        estado->recebido.append(d, aceito);
        return aceito;
    }

private:
    std::shared_ptr<Estado> estado;
    ConfigDispositivo cfg;
};

// Installs a device factory for the test's lifetime: ports named with porta()
// get a test device, other ports go to real files.
class FabricaTeste {
public:
    using Config = ConfigDispositivo;
    FabricaTeste() {
        PortaImpressao::setFabricaDispositivo([this](const QString& porta) -> std::unique_ptr<QIODevice> {
            ++preparos[porta];
            if (!configs.contains(porta)) return nullptr;
            const Config c = configs.value(porta);
            if (c.falhaPreparar) throw std::runtime_error("dispositivo inexistente");
            auto& e = estados[porta];
            if (!e) e = std::make_shared<DispositivoTeste::Estado>();
            return std::make_unique<DispositivoTeste>(e, c);
        });
    }
    ~FabricaTeste() { PortaImpressao::setFabricaDispositivo(nullptr); }
    FabricaTeste(const FabricaTeste&) = delete;
    FabricaTeste& operator=(const FabricaTeste&) = delete;

    void porta(const QString& nome, Config c = {}) { configs[nome] = c; }
    QByteArray recebido(const QString& nome) const { return estado(nome).recebido; }
    QList<QByteArray> saidas(const QString& nome) const { return estado(nome).saidas; }
    int aberturas(const QString& nome) const { return estado(nome).aberturas; }
    int fechamentos(const QString& nome) const { return estado(nome).fechamentos; }
    QMap<QString, int> preparos;

private:
    DispositivoTeste::Estado estado(const QString& nome) const {
        return estados.value(nome) ? *estados.value(nome) : DispositivoTeste::Estado{};
    }
    QMap<QString, Config> configs;
    QMap<QString, std::shared_ptr<DispositivoTeste::Estado>> estados;
};
