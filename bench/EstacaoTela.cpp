// The benchmark's operator on the station screen (offscreen): reader packets, the lot dialog,
// the stamp list. Every handler is the screen's own; the time includes the repaint it asks for.
#include "Estacao.h"
#include "entry/Module.h"
#include "forms/Dialogs.h"
#include "module/Database.h"
#include "station/U_PontoControlePesquisaLote.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {

class EstacaoTela : public Estacao {
public:
    void abrir(const QByteArray& textoConexao, int empresa) override {
        Module::load();
        Module::DBSyncXE(textoConexao);
        Module::SetEmpresa(empresa);
        Dialogs::setAutoAnswer(true);
        Module::Ex_F_PontoControleRastreabilidade1(false);
        tela = Module::station();
        if (!tela) throw std::runtime_error("station screen not created");
        QApplication::setActiveWindow(tela);
        QApplication::processEvents();
    }
    void fechar() override {
        if (tela) {
            tela->close();
            QApplication::processEvents();
            // The modeless screen would go with the application object, after the session.
            delete tela;
        }
        tela = nullptr;
        Module::LibExit();
    }
    void prepararDia(const QDate& dataAbate, const QString& portaImpressora) override {
        tela->edtDataAbate->setDate(dataAbate);
        tela->Parametros.portaImpressora = portaImpressora;
        tela->Parametros.portaImpressoraCouro = portaImpressora;
    }
    Lista escolherLote(int linha) override {
        QElapsedTimer t;
        Lista l;
        const qint64 c0 = Database::statementsRun(), b0 = Database::statementNanoseconds();
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TF_PontoControlePesquisaLote*>(QApplication::activeModalWidget());
            if (!d) return;
            l.ms = double(t.nsecsElapsed()) / 1e6;
            l.comandos = double(Database::statementsRun() - c0);
            l.banco = double(Database::statementNanoseconds() - b0) / 1e6;
            d->irParaLinha(linha);
            d->B_OkClick();
        });
        t.start();
        tela->ProcessarCodigoLido(QStringLiteral("F3"));
        QApplication::processEvents();
        return l;
    }
    void lerCodigo(const QString& codigo) override {
        tela->ComDataPacketPacket(codigo);
        QApplication::processEvents();
    }
    void lerRFID(const QString& pacote) override {
        tela->ComDataPacketRFIDPacket(pacote);
        QApplication::processEvents();
    }
    void escolherCarimbo() override {
        if (tela->dblkCarimbo->count() == 0) return;
        tela->dblkCarimbo->setCurrentIndex(0);
        tela->GuardarCarimbo();
    }
    const TRegistroAbate& registro() const override { return tela->RegistroAbate; }
    const TOperacao& operacao() const override { return tela->operacaoTela; }
    QString mensagem() const override { return tela->lblMensagem->text(); }
    QString mensagemTecnica() const override { return tela->lblMensagemTecnica->text(); }

private:
    TF_PontoControleRastreabilidade1* tela = nullptr;
};

} // namespace

std::unique_ptr<Estacao> criarEstacaoTela() {
    return std::make_unique<EstacaoTela>();
}
