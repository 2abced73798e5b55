// The benchmark's operator on the station's dialogue model: the session opened as the host
// opens it, the model's own start-up, reader packets and keys as the screen forwards them, the
// lot list of the real lot statement, the labels through the model's own label routines (to the
// port the benchmark gives). No widgets: what is timed is the station's work, not painting.
#include "Estacao.h"
#include "entry/Module.h"
#include "module/Database.h"
#include "module/Formats.h"
#include "station/ConsultasLote.h"
#include "station/DialogoEstacao.h"

#include <QElapsedTimer>
#include <stdexcept>

namespace {

// The operator's answers: OK to notices, the date asked for, the lot of the row chosen (the list
// is the real lot statement's, as the lot dialog opens it).
class Dialogos : public DialogosEstacao {
public:
    QString resposta;
    int linhaLote = -1;
    Estacao::Lista lista;

    int aviso(const QString&, int, bool) override { return 1; }
    bool entrada(const QString&, const QString&, QString& valor) override {
        if (resposta.isNull()) return false;
        valor = resposta;
        resposta.clear();
        return true;
    }
    Nullable<Consultas::LinhaLote> pesquisarLote(double empresa, const QDate& dataAbate) override {
        const qint64 c0 = Database::statementsRun(), b0 = Database::statementNanoseconds();
        QElapsedTimer t;
        t.start();
        const QList<Consultas::LinhaLote> lotes = Consultas::Q_PesquisaLote(empresa, dataAbate);
        lista.ms = double(t.nsecsElapsed()) / 1e6;
        lista.comandos = double(Database::statementsRun() - c0);
        lista.banco = double(Database::statementNanoseconds() - b0) / 1e6;
        if (linhaLote < 0 || linhaLote >= lotes.size()) return std::nullopt;
        return lotes[linhaLote];
    }
    void pintarAgora() override {} // nothing to paint: the bench times the work, not the screen
    void informacao(const QString&) override {}
    void escolherEtiquetas(const QString&, bool&, bool&) override {} // the labels proposed
};

class EstacaoModelo : public Estacao {
public:
    void abrir(const QByteArray& textoConexao, int empresa) override {
        Module::load();
        Module::DBSyncXE(textoConexao);
        Module::SetEmpresa(empresa);
        d = std::make_unique<DialogoEstacao>(dialogos);
        d->FormShow();
    }
    void fechar() override {
        if (d) d->FormClose();
        d.reset();
        Module::LibExit();
    }
    void prepararDia(const QDate& dataAbate, const QString& portaImpressora) override {
        // Ctrl+Shift+D with the date typed into its box.
        dialogos.resposta = dataAbate.toString(ShortDateFormat);
        d->AlterarDataAbate();
        if (d->dataAbate() != dataAbate) throw std::runtime_error("slaughter date not taken");
        d->Parametros.portaImpressora = portaImpressora;
        d->Parametros.portaImpressoraCouro = portaImpressora;
    }
    Lista escolherLote(int linha) override {
        dialogos.linhaLote = linha;
        dialogos.lista = Lista{};
        d->ProcessarCodigoLido(QStringLiteral("F3"));
        return dialogos.lista;
    }
    void lerCodigo(const QString& codigo) override { d->ComDataPacketPacket(codigo); }
    void lerRFID(const QString& pacote) override { d->ComDataPacketRFIDPacket(pacote); }
    void escolherCarimbo() override {
        if (d->tela.carimbo.itens.isEmpty()) return;
        d->linhaEscolhida(Tela::Campo::Carimbo, 0);
        d->GuardarCarimbo();
    }
    const TRegistroAbate& registro() const override { return d->RegistroAbate; }
    const TOperacao& operacao() const override { return d->operacaoTela; }
    QString mensagem() const override { return d->tela.mensagem.texto; }
    QString mensagemTecnica() const override { return d->tela.mensagemTecnica.texto; }

private:
    Dialogos dialogos;
    std::unique_ptr<DialogoEstacao> d;
};

} // namespace

std::unique_ptr<Estacao> criarEstacaoModelo() {
    return std::make_unique<EstacaoModelo>();
}
