#pragma once
// What the benchmark does with the station: the operator's actions, each one a call into the
// station's real code (its dialogue model and its statements on the real database layer).
#include "station/Registros.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class Estacao {
public:
    virtual ~Estacao() = default;
    // Start-up as the host does it (connection, session company, the screen shown).
    virtual void abrir(const QByteArray& textoConexao, int empresa) = 0;
    virtual void fechar() = 0;
    // The slaughter date (Ctrl+Shift+D) and the label ports (the printer is not measured).
    virtual void prepararDia(const QDate& dataAbate, const QString& portaImpressora) = 0;
    // F3 and the lot of the given row of the list. From F3 to the list shown: ms, statements
    // run, ms inside them.
    struct Lista {
        double ms = -1, comandos = 0, banco = 0;
    };
    virtual Lista escolherLote(int linha) = 0;
    // A code of the barcode reader (ear tag, badge, command) and a packet of the RFID reader.
    virtual void lerCodigo(const QString& codigo) = 0;
    virtual void lerRFID(const QString& pacote) = 0;
    // The first reception stamp of the lot's list, as the operator picks it.
    virtual void escolherCarimbo() = 0;
    virtual const TRegistroAbate& registro() const = 0;
    virtual const TOperacao& operacao() const = 0;
    virtual QString mensagem() const = 0;
    virtual QString mensagemTecnica() const = 0;
};

// The station's dialogue model, as the screen drives it.
std::unique_ptr<Estacao> criarEstacaoModelo();
