/*
 * Builds the dialogue with its two readers and its labels, and supplies the small state changes
 * its steps share: list selection, messages, field texts, focus and highlighted keys. The changes
 * land in `tela`, which describes the screen without painting it. Writing a different tag or badge
 * also withdraws the matching read flag in operacaoTela, so a flag never vouches for another text.
 * Red and amber messages go to the station's log as well.
 */
#include "station/DialogoEstacao.h"

#include "module/LogLocal.h"
#include "shared/ComDataPacket.h"
#include "shared/ComPort.h"
#include "station/DialogoEstacaoEtiquetas.h"
#include "station/RegrasLote.h"

using Tela::Campo;
using Tela::Cor;

const QString MensagemRFIDJaLido = QStringLiteral("O Identificador RFID já foi lido neste lote!");
const QString MensagemLeituraIgnorada = QStringLiteral("Leitura ignorada! Confirme com F12 ou tecle F2.");

// ---- lists -------------------------------------------------------------------------------------

Nullable<double> Tela::Lista::chave() const {
    // -1 means no current row; the upper bound also covers an index left beyond a shorter list.
    if (atual < 0 || atual >= itens.size()) return std::nullopt;
    return itens[atual].id;
}

Nullable<QString> Tela::Lista::texto() const {
    if (atual < 0 || atual >= itens.size()) return std::nullopt;
    return itens[atual].texto;
}

QStringList Tela::Lista::textos() const {
    QStringList out;
    for (const Item& i : itens)
        out << i.texto;
    return out;
}

// Keys are compared exactly as doubles, and with duplicates the first row wins.
bool Tela::Lista::selecionarChave(double c) {
    for (int i = 0; i < itens.size(); ++i) {
        if (itens[i].id == c) {
            atual = i;
            return true;
        }
    }
    return false;
}

// The key must be taken before the rows are replaced, because chave() reads it from them. With
// keys 5, 7, 9 and row 1 current, new rows 7, 9 select row 0; without a 7 the list ends at -1.
void Tela::Lista::recarregar(const QList<Item>& novos) {
    const Nullable<double> antes = chave();
    itens = novos;
    atual = -1;
    if (antes) selecionarChave(*antes);
}

// ---- the dialogue ------------------------------------------------------------------------------

DialogoEstacao::DialogoEstacao(DialogosEstacao& d)
    : DialogoEstacao(d, nullptr, std::make_unique<EtiquetasDoDialogo>(*this, d)) {}

DialogoEstacao::DialogoEstacao(DialogosEstacao& d, EtiquetasDialogo& e) : DialogoEstacao(d, &e, nullptr) {}

// One of `dadas` and `proprias` must be set. `etiquetas` is declared before etiquetasProprias, so
// it binds while `proprias` still owns the object; the move then passes on ownership and leaves
// the address unchanged.
DialogoEstacao::DialogoEstacao(DialogosEstacao& d, EtiquetasDialogo* dadas,
                               std::unique_ptr<EtiquetasDoDialogo>&& proprias)
    : dialogos(d), etiquetas(proprias ? static_cast<EtiquetasDialogo&>(*proprias) : *dadas),
      etiquetasProprias(std::move(proprias)) {
    porta1 = std::make_unique<ComPort>(QStringLiteral("ComPort"));
    porta2 = std::make_unique<ComPort>(QStringLiteral("ComPortRFID"));
    pacote1 = std::make_unique<ComDataPacket>(QStringLiteral("ComDataPacket"));
    pacote2 = std::make_unique<ComDataPacket>(QStringLiteral("ComDataPacketRFID"));
    // The packets are declared after the ports, so they are destroyed first and never outlive the
    // port they were given.
    pacote1->setComPort(porta1.get());
    pacote2->setComPort(porta2.get());
    // Creation step.
    vDIAOld.clear();
    LoteCorrelacionamentoEcoTrace = 0;
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
DialogoEstacao::~DialogoEstacao() = default;

const TEtiquetasEstacao* DialogoEstacao::estadoEtiquetas() const {
    return etiquetasProprias ? &etiquetasProprias->estado() : nullptr;
}

bool DialogoEstacao::modoAutomatico() const {
    return Regras::ModoAutomatico(Parametros);
}

bool DialogoEstacao::ultimoFoiMarcador() const {
    return Regras::EhMarcador(vDIAOld, SiglaRastreabilidade);
}

// A lot without heads left (null counts read as 0, as the rules read them).
bool DialogoEstacao::loteEsgotado() const {
    return Regras::LoteEsgotado(RegistroAbate);
}

Tela::Lista* DialogoEstacao::lista(Campo campo) {
    switch (campo) {
    case Campo::Raca:
        return &tela.raca;
    case Campo::Genero:
        return &tela.genero;
    case Campo::Carimbo:
        return &tela.carimbo;
    case Campo::Tipificacao:
        return &tela.tipificacao;
    case Campo::Qualidade:
        return &tela.qualidade;
    default:
        return nullptr;
    }
}

// Desclassificacao has a search text here but no list in lista(), so a field may yield one and
// null for the other.
QString* DialogoEstacao::pesquisaDe(Campo campo) {
    switch (campo) {
    case Campo::Raca:
        return &pesquisaRaca;
    case Campo::Genero:
        return &pesquisaGenero;
    case Campo::Carimbo:
        return &pesquisaCarimbo;
    case Campo::Tipificacao:
        return &pesquisaTipificacao;
    case Campo::Qualidade:
        return &pesquisaQualidade;
    case Campo::Desclassificacao:
        return &pesquisaMotivo;
    default:
        return nullptr;
    }
}

// An empty text still sets the colour but logs nothing.
void DialogoEstacao::mensagem(const QString& texto, Cor cor) {
    tela.mensagem.texto = texto;
    tela.mensagem.cor = cor;
    // Red is a refusal or a disqualifying situation: IT finds it later in the station's log.
    if (cor == Cor::Vermelho && !texto.isEmpty()) registrarLog(QStringLiteral("alerta: ") + texto);
    if (cor == Cor::Ambar && !texto.isEmpty()) registrarLog(QStringLiteral("atenção: ") + texto);
}

bool DialogoEstacao::animalEmAndamento() const {
    return operacaoTela.selecionouLoteAbate && operacaoTela.leuBrinco;
}

QString DialogoEstacao::perguntaSairComAnimal() const {
    return QStringLiteral("O animal do brinco %1 não foi confirmado (F12).\nSair assim mesmo?")
        .arg(RegistroAbate.numeroBrinco.value_or(tela.brinco));
}

void DialogoEstacao::registrarLog(const QString& texto) {
    LogLocal::escreve(CanalLog, texto);
}

// Logs nothing, even when the colour kept from before is red.
void DialogoEstacao::mensagem(const QString& texto) {
    tela.mensagem.texto = texto;
}

void DialogoEstacao::mensagemTecnica(const QString& texto, Cor cor, int tamanho) {
    tela.mensagemTecnica = {texto, cor, qMax(tamanho, Tela::TamanhoMinimoTecnica)};
}

// Only the texts go; colours and sizes stay for the next message.
void DialogoEstacao::limparMensagens() {
    tela.mensagem.texto.clear();
    tela.mensagemTecnica.texto.clear();
}

// Rewriting the same tag keeps leuBrinco. A step that accepts a new tag has to set the flag after
// this call, which would otherwise clear it.
void DialogoEstacao::definirBrinco(const QString& texto) {
    // The field's edit-change step: a changed tag is no longer the one read.
    if (texto == tela.brinco) return;
    tela.brinco = texto;
    operacaoTela.leuBrinco = false;
}

// The cut comes before the comparison, so a longer text with the same first 30 characters counts
// as unchanged.
void DialogoEstacao::definirCracha(const QString& texto) {
    const QString t = texto.left(Tela::TamanhoCracha);
    if (t == tela.cracha) return;
    tela.cracha = t;
    operacaoTela.leuCracha = false;
}

void DialogoEstacao::definirSexo(const QString& texto) {
    tela.sexo = texto.left(Tela::TamanhoSexo);
}

void DialogoEstacao::definirIdade(const QString& texto) {
    tela.idade = texto.left(Tela::TamanhoIdade);
}

// The field is enabled and focused before its entry step, so that step sees the new state.
void DialogoEstacao::focar(Campo campo) {
    tela.habilitado[int(campo)] = true;
    if (campo == Campo::Cracha) tela.crachaHabilitado = true;
    tela.foco = campo;
    // The entry step runs now, whether or not the screen's window is active.
    entrarCampo(campo);
}

// Codes must be 112 to 123, as k - 112 is used directly as index: 115 clears index 3, F4.
void DialogoEstacao::pintarAtalhosOciosos(std::initializer_list<int> codigos) {
    for (int k : codigos)
        tela.destacado[k - 112] = false;
}

// Codes outside F1 to F12, such as 0 for no key, are ignored.
void DialogoEstacao::destacar(int codigo) {
    if (codigo >= 112 && codigo <= 123) tela.destacado[codigo - 112] = true;
}
