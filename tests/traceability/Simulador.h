#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The service simulator (tools/ecotrace-sim) as a child process on a free
// loopback port; failure rules and the requests it received go through its
// control port, which stays up while the service is down.
class Simulador {
public:
    // extraArgs go to the simulator's command line (e.g. --cert/--key).
    explicit Simulador(const QStringList& extraArgs = {}, const QString& caFile = QString());
    // The account of the demo plant's service row.
    static QStringList credenciaisDemo() {
        return {"--email",       "integracao@valedopantanal.com.br", "--password", "demo-ecotrace", "--cnpj",
                "12345678000195"};
    }
    ~Simulador();
    QString url() const { return base; }
    int porta() const { return port; }
    // Adds a failure rule (a JSON object or array, see the simulator's help).
    void regra(const QString& json);
    // Removes every rule: the service answers normally again.
    void limpaRegras();
    // Every request received (oldest first); control calls are not among them.
    QJsonArray requisicoes() const;
    // Only those to a path.
    QJsonArray requisicoes(const QString& path) const;
    // Operations it answered as accepted ({"path", "body"}), oldest first.
    QJsonArray aceitas() const;
    // Stops listening (connections refused) / listens again on the same port.
    void cai();
    void volta();

    // Certificates made with tools/ecotrace-sim/make-certs.sh in a temp folder.
    struct Certificados {
        QTemporaryDir dir;
        QString ca() const { return dir.filePath("ca.pem"); }
        QString outraCa() const { return dir.filePath("other-ca.pem"); }
        QString cert() const { return dir.filePath("server.pem"); }
        QString chave() const { return dir.filePath("server.key"); }
    };
    static std::unique_ptr<Certificados> geraCertificados();

private:
    QByteArray controle(const QString& metodo, const QString& rota, const QByteArray& corpo = {}) const;
    QProcess proc;
    QString base, ca, baseControle;
    int port = 0;
};
