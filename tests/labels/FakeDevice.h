#pragma once
#include "labels/PortaImpressao.h"

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <memory>

// A printer device that accepts limite bytes, then refuses; it may also
// refuse to open or fail its close. What it accepted stays readable.
class DispositivoTeste : public QIODevice {
public:
    struct Estado {
        QByteArray recebido;
        int aberturas = 0;
        int fechamentos = 0;
    };
    DispositivoTeste(std::shared_ptr<Estado> e, qint64 limite, bool falhaAbrir = false,
                     bool falhaFechar = false)
        : estado(std::move(e)), lim(limite), recusaAbrir(falhaAbrir), recusaFechar(falhaFechar) {}

    bool open(OpenMode m) override {
        if (recusaAbrir) {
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
        if (recusaFechar) setErrorString(QStringLiteral("Falha ao fechar o dispositivo"));
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* d, qint64 n) override {
        const qint64 cabe = lim - estado->recebido.size();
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
    qint64 lim;
    bool recusaAbrir, recusaFechar;
};

// Installs a device factory for the test's lifetime: ports named in the map get
// a test device, other ports go to real files.
struct ConfigDispositivo {
    qint64 limite = 1 << 30;
    bool falhaAbrir = false;
    bool falhaFechar = false;
    bool falhaPreparar = false;
};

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
            return std::make_unique<DispositivoTeste>(e, c.limite, c.falhaAbrir, c.falhaFechar);
        });
    }
    ~FabricaTeste() { PortaImpressao::setFabricaDispositivo(nullptr); }
    void porta(const QString& nome, Config c = {}) { configs[nome] = c; }
    QByteArray recebido(const QString& nome) const {
        return estados.value(nome) ? estados.value(nome)->recebido : QByteArray();
    }
    int aberturas(const QString& nome) const {
        return estados.value(nome) ? estados.value(nome)->aberturas : 0;
    }
    int fechamentos(const QString& nome) const {
        return estados.value(nome) ? estados.value(nome)->fechamentos : 0;
    }
    QMap<QString, int> preparos;

private:
    QMap<QString, Config> configs;
    QMap<QString, std::shared_ptr<DispositivoTeste::Estado>> estados;
};
