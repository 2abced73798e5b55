#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A ZPL label printer for tests and by hand: on loopback TCP (like port 9100)
// or on a pseudo-terminal (a serial or USB-like device). It answers "~HS" with
// the status it is given, records every job (the bytes between connect and
// close, or between two silences on a terminal, "~HS" queries left out) and
// can fail mid-job: after N bytes it drops the connection.
class SimuladorImpressora {
public:
    struct Config {
        bool semPapel = false;
        bool cabecaAberta = false;
        bool pausada = false;
        bool respondeStatus = true; // false: a printer that never answers
        qint64 falharApos = -1;     // drop the connection after this many job bytes
        QString pastaRegistro;      // when set, each job is also written there (job-NNNN.prn)
    };

    SimuladorImpressora() = default;
    ~SimuladorImpressora();
    SimuladorImpressora(const SimuladorImpressora&) = delete;
    SimuladorImpressora& operator=(const SimuladorImpressora&) = delete;

    // Listens on 127.0.0.1 (porta 0: any free port); returns the port.
    int iniciarTcp(const Config& c, int porta = 0);
    // Opens a pseudo-terminal in raw mode; returns the device path to print to.
    QString iniciarPty(const Config& c);
    void parar();

    void configurar(const Config& c);
    // Jobs received so far (whole ones).
    QList<QByteArray> trabalhos() const;
    // Waits until at least n whole jobs arrived or ms passed.
    bool aguardarTrabalhos(int n, int ms) const;
    int consultasStatus() const { return consultas.load(); }
    int conexoesDerrubadas() const { return derrubadas.load(); }

private:
    void loopTcp();
    void loopPty();
    // Takes the bytes of a stream; answers "~HS"; returns false to drop the connection.
    bool receber(int fd, const char* dados, qint64 n, QByteArray& trabalho, QByteArray& pendente,
                 bool socket);
    void concluir(QByteArray& trabalho);

    mutable std::mutex mx;
    mutable std::condition_variable cv;
    Config cfg;
    QList<QByteArray> jobs;
    std::thread thr;
    std::atomic<bool> ativo{false};
    std::atomic<int> consultas{0};
    std::atomic<int> derrubadas{0};
    int escuta = -1;
    int mestre = -1;
};
