// Confirmation and slaughter registration of the station screen, and its labels.
#include "station/U_PontoControleRastreabilidade1.h"

#include "forms/NumEdit.h"
#include "labels/EtiquetasEstacao.h"
#include "module/Errors.h"
#include "module/Formats.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/RegrasConfirmacao.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {
const QString PrefixoTecnico = QStringLiteral("Mensagem Técnica: ");

// What the label routines see of the screen.
class TelaEtiquetas : public TTelaEtiquetas {
public:
    // Holds a reference only, so the screen must outlive this object.
    explicit TelaEtiquetas(TF_PontoControleRastreabilidade1& t) : t(t) {}
    QDate dataAbate() const override { return t.dataAbate(); }
    QString textoDataAbate() const override { return t.edtDataAbate->text(); }
    double valorSequencia() const override { return t.edtSequenciaAbate->Value(); }
    // Goes through qint64 to get plain digits: 1234567 as a double would print in exponent form by
    // default. A fraction is cut, not rounded.
    QString textoSequencia() const override { return QString::number(qint64(t.edtSequenciaAbate->Value())); }
    void ocultarSequencia() override {
        t.edtSequenciaAbate->clear();
        t.PanelSequenciaAbate->hide();
    }
    // The panel is raised above its sibling controls, and the focus then goes to the number so the
    // operator can type at once.
    void mostrarSequencia() override {
        t.PanelSequenciaAbate->show();
        t.PanelSequenciaAbate->raise();
        TF_PontoControleRastreabilidade1::pintar(t.edtSequenciaAbate,
                                                 TF_PontoControleRastreabilidade1::corBranco,
                                                 TF_PontoControleRastreabilidade1::corAzul);
        t.edtSequenciaAbate->setFocus();
    }
    void mostrarFalha(const QString& mensagem, const QString& tecnica) override {
        t.mensagem(mensagem, TF_PontoControleRastreabilidade1::corVermelho);
        t.mensagemTecnica(tecnica, TF_PontoControleRastreabilidade1::corVermelho, 9);
    }
    QWidget* janela() const override { return &t; }

private:
    TF_PontoControleRastreabilidade1& t;
};
} // namespace

// The adapter comes first because the label routines are built on a reference to it.
void TF_PontoControleRastreabilidade1::criarEtiquetas() {
    telaEtiquetas = std::make_unique<TelaEtiquetas>(*this);
    etiquetas = std::make_unique<TEtiquetasEstacao>(*telaEtiquetas);
}

TParametrosEtiquetaEstacao TF_PontoControleRastreabilidade1::parametrosEtiqueta() const {
    const TParametros& p = Parametros;
    TParametrosEtiquetaEstacao e;
    e.defaultCompany = p.defaultCompany;
    e.metodoIdentificaAnimalAbate = p.metodoIdentificaAnimalAbate;
    e.idLayoutEtqIdentificaAbate = p.idLayoutEtqIdentificaAbate;
    e.layout_etiqueta_ativo = p.layout_etiqueta_ativo;
    e.novo_layout = p.novo_layout;
    e.portaImpressora = p.portaImpressora;
    // Here and in the other value_or lines an unset parameter becomes 0, as the label parameters
    // take plain values.
    e.imprimir_etiqueta_couro_p1 = p.imprimir_etiqueta_couro_p1.value_or(0);
    e.layout_etiqueta_couro = p.layout_etiqueta_couro;
    e.layout_etiqueta_couro_ativo = p.layout_etiqueta_couro_ativo.value_or(0);
    e.novo_layout_etiqueta_couro = p.novo_layout_etiqueta_couro.value_or(0);
    e.portaImpressoraCouro = p.portaImpressoraCouro;
    return e;
}

// A snapshot of the record at the moment of the call, so it has to be taken after the step that
// fills in the registration id and sequence.
TRegistroEtiqueta TF_PontoControleRastreabilidade1::registroEtiqueta() const {
    TRegistroEtiqueta r;
    r.idRegistroAbate = RegistroAbate.idRegistroAbate;
    r.numeroCracha = RegistroAbate.numeroCracha;
    r.sequenciaAbate = RegistroAbate.sequenciaAbate;
    r.ImprimirEtiquetaCouro = RegistroAbate.ImprimirEtiquetaCouro;
    return r;
}

// Runs one label routine between two copies of the four reprint flags: screen to routines before,
// routines to screen after. A call to etiquetas that bypasses this would work on old flags, and
// its changes would be overwritten by the next call.
void TF_PontoControleRastreabilidade1::comEtiquetas(const std::function<void()>& f) {
    // The reprint flags are the screen's; the label routines work on their own copy.
    etiquetas->ultimaEtiqueta = ultimaEtiqueta;
    etiquetas->segundaVia = segundaVia;
    etiquetas->vReimprimirEtiquetaIdentificacao = vReimprimirEtiquetaIdentificacao;
    etiquetas->vReimprimirEtiquetaCouro = vReimprimirEtiquetaCouro;
    // Used on both ways out, so a flag changed before an exception still reaches the screen, and
    // the exception then goes on to the caller.
    auto devolver = [this] {
        ultimaEtiqueta = etiquetas->ultimaEtiqueta;
        segundaVia = etiquetas->segundaVia;
        vReimprimirEtiquetaIdentificacao = etiquetas->vReimprimirEtiquetaIdentificacao;
        vReimprimirEtiquetaCouro = etiquetas->vReimprimirEtiquetaCouro;
    };
    try {
        f();
    } catch (...) {
        devolver();
        throw;
    }
    devolver();
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick() {
    comEtiquetas([this] { etiquetas->B_UltimaEtiquetaClick(parametrosEtiqueta(), registroEtiqueta()); });
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick() {
    comEtiquetas([this] { etiquetas->B_SegundaViaClick(parametrosEtiqueta()); });
}

// Unlike B_SegundaViaClick, this step also hands over the current record.
void TF_PontoControleRastreabilidade1::ConfirmarSegundaVia() {
    comEtiquetas([this] { etiquetas->ConfirmarSegundaVia(parametrosEtiqueta(), registroEtiqueta()); });
}

// Confirms the animal in three stages: checks that can refuse it, the save together with the
// correlation, and the labels with the move to the next animal. A refusal returns before anything
// is saved, with the shortcut set to the field that needs attention.
void TF_PontoControleRastreabilidade1::btnConfirmaClick() {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    bool atualizarGrade = false;
    // Shared ending for a refusal, a failed check and a finished save. It captures by reference,
    // so it sees atualizarGrade as it stands when called: a refusal leaves the grid unread. With
    // reader type "L" it moves to the ear tag last, replacing the shortcut chosen before.
    auto ultimoPasso = [&] {
        if (atualizarGrade) AtualizarSequenciasGeradas();
        // 27
        if (Regras::Igual(Parametros.tipo_leitor, QStringLiteral("L"))) {
            op.atalhoAcionado = Regras::Atalho::Brinco;
            AcionarAtalho();
        }
    };
    try {
        // 1
        if (!reg.numeroBrinco || reg.numeroBrinco->isEmpty()) reg.numeroBrinco = edtBrinco->text();
        // The field's text is used only when the record has no tag number; the number settled on
        // is kept here before any check can refuse the animal.
        vDIAOld = reg.numeroBrinco.value_or(QString());
        // 2
        if (!VerificarRFIDLote()) {
            DestacarAtalhos();
            return ultimoPasso();
        }
        // 3 to 12
        Regras::VerificacoesConfirmacao consultas;
        // The queries are passed as functions, so VerificarConfirmacao decides if and when each
        // one runs.
        consultas.idadeCadastrada = [](const QString& codigo) { return Consultas::IdadeCadastrada(codigo); };
        consultas.existeClassificacaoPesagem = [this] {
            return Consultas::ExisteClassificacaoPesagem(
                int(empresa()), int(RegistroAbate.especie.idEspecieGado.value_or(0)));
        };
        consultas.sexoConfereComGenero = [this] {
            return Consultas::SexoConfereComGenero(RegistroAbate.especie.idEspecieGado,
                                                   RegistroAbate.sexo.value);
        };
        if (const Nullable<Regras::RecusaConfirmacao> recusa =
                Regras::VerificarConfirmacao(reg, Parametros, op, edtIdade->text(), consultas)) {
            // A refusal may carry no text; the message already on screen then stays and only the
            // shortcut changes.
            if (!recusa->mensagem.isEmpty())
                mensagem(recusa->mensagem, recusa->vermelho ? corVermelho : corBranco);
            op.atalhoAcionado = recusa->atalho;
            DestacarAtalhos();
            return ultimoPasso();
        }
        // 13
        op.leuBrinco = true;
        // From here the ending reloads the grid, even if the age step fails. leuBrinco is set just
        // above because ConferirIdade and BuscarFaixaIdade return at once without it. Automatic
        // mode applies the age rules; the other mode only looks up the range.
        atualizarGrade = true;
        // 14
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
    } catch (...) {
        // A failure before the transaction is the event's own error.
        ultimoPasso();
        throw;
    }

    // 15 to 23, in one transaction.
    const int sequenciaLote = lblDescricaoLote->text().toInt();
    // Handed to GravarConfirmacao to run as part of the save. The record's ids are read when it
    // runs, not here, so an id filled in during the save is the one sent; sequenciaLote is fixed
    // beforehand, and is 0 when the label holds no number.
    auto correlacionar = [this, sequenciaLote] {
        const TResultadoCorrelacionamento r = CorrelacionaRegistroEcotrace(
            DBXConnection(), int(empresa()), RegistroAbate.idLoteAbate.value_or(0),
            RegistroAbate.idRegistroAbate.value_or(0), sequenciaLote, LoteCorrelacionamentoEcoTrace);
        // The operator's message and the shortcut are set before the throw, which ends the
        // function and carries the technical text to the save.
        if (!r.sucesso) {
            mensagem(MensagemFalhaCorrelacionamento, corVermelho);
            operacaoTela.atalhoAcionado = Regras::Atalho::Confirma;
            DestacarAtalhos();
            throw AppError(r.mensagem);
        }
    };
    const Consultas::ResultadoConfirmacao r =
        Consultas::GravarConfirmacao(reg, Parametros, op, SiglaRastreabilidade, dataAbate(),
                                     dblkDesclassificacao->checkedItems(), correlacionar);
    switch (r.situacao) {
    case Consultas::ResultadoConfirmacao::Repetido:
        // The tag already has a registration: the message names its sequence and the shortcut
        // returns to the ear tag for another reading.
        mensagem(Regras::MensagemBrincoJaRegistrado(r.sequenciaRepetida), corBranco);
        op.atalhoAcionado = Regras::Atalho::Brinco;
        DestacarAtalhos();
        mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, corBranco, 11);
        break;
    case Consultas::ResultadoConfirmacao::Falha:
        // Writes only the technical line, so a main message and shortcut set by correlacionar
        // remain in view.
        mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, corBranco, 11);
        break;
    case Consultas::ResultadoConfirmacao::Gravado:
        // The animal is already saved at this point, so a label error is shown as technical text
        // and does not leave the method. It also skips the rest of the block: no move to the next
        // animal and no "CONFIRMADO!".
        try {
            // 24
            segundaVia = false;
            // Both flags are cleared before comEtiquetas copies them, or a reprint asked for
            // earlier would carry over to this animal's labels.
            ultimaEtiqueta = false;
            comEtiquetas(
                [this] { etiquetas->EmitirEtiquetasRegistro(parametrosEtiqueta(), registroEtiqueta()); });
            // 25
            op.atalhoAcionado = Regras::Atalho::ProximoAnimal;
            // Acts on the shortcut just stored in op, so the assignment has to come first.
            AcionarAtalho();
            LimparLeituraRFID();
            mensagem(QStringLiteral("CONFIRMADO!"));
        } catch (const AppError& e) {
            mensagemTecnica(PrefixoTecnico + e.message(), corBranco, 11);
        } catch (const std::exception& e) {
            mensagemTecnica(PrefixoTecnico + QString::fromUtf8(e.what()), corBranco, 11);
        }
        break;
    }
    ultimoPasso();
}
