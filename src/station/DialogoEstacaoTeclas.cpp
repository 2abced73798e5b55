// The operator dialogue of the station: the active field, function keys, codes read, the
// keyboard-type reader and the field handlers.
#include "station/DialogoEstacao.h"

#include "module/Clock.h"
#include "module/Formats.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/RegrasAtributos.h"

using Tela::Campo;
using Tela::Cor;
namespace A = Regras::Atalho;

namespace {
const QString MensagemSemBrinco = QStringLiteral("É necessário LER O BRINCO antes !");
const QString MensagemSemBrincoCracha = QStringLiteral("É necessário LER O BRINCO antes!");

// F1..F12 as the key codes of the dialogue (112..123); 0 for other keys.
int codigoTecla(int tecla) {
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F12) return 112 + (tecla - Qt::Key_F1);
    return 0;
}
bool ehEnter(int tecla) {
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}
} // namespace

void DialogoEstacao::limparCamposAnimal(bool brinco) {
    if (brinco) definirBrinco(QStringLiteral("?"));
    definirCracha(QStringLiteral("?"));
    tela.rfid = QStringLiteral("?");
    tela.sexo.clear();
    tela.idade.clear();
    tela.idadeMeses.clear();
    for (Tela::Lista* l : {&tela.raca, &tela.tipificacao, &tela.qualidade})
        l->atual = -1;
    DesmarcarMotivos();
}

void DialogoEstacao::recarregarMotivos() {
    tela.motivos.clear();
    tela.motivoAtual = -1;
    for (const QString& s : motivosDesclassificacao())
        tela.motivos.append({s, false});
}

void DialogoEstacao::AcionarAtalho() {
    acionarAtalho(true);
}

// What each active-field code does: whether it needs the ear tag read first (without it the
// operator is told so and the tag is asked for), and its handler. A handler returns false when
// the key does nothing at all (a panel not shown): colours and Confirm are then left as they are.
struct DialogoEstacao::AcaoAtalho {
    int atalho;
    enum Exige { Nada, Brinco, BrincoSemPedir } exige;
    bool (DialogoEstacao::*executar)(bool alternarSexo);
};

const DialogoEstacao::AcaoAtalho* DialogoEstacao::acaoDoAtalho(int atalho) {
    static const AcaoAtalho acoes[] = {
        {A::Inicio, AcaoAtalho::Nada, &DialogoEstacao::atalhoInicio},
        {A::ProximoAnimal, AcaoAtalho::Nada, &DialogoEstacao::atalhoProximoAnimal},
        {A::Tipificacao, AcaoAtalho::Nada, &DialogoEstacao::atalhoClassificacao},
        {A::Qualidade, AcaoAtalho::Nada, &DialogoEstacao::atalhoClassificacao},
        {A::Brinco, AcaoAtalho::Nada, &DialogoEstacao::atalhoBrinco},
        {A::Lote, AcaoAtalho::Nada, &DialogoEstacao::atalhoLote},
        {A::Cracha, AcaoAtalho::Nada, &DialogoEstacao::atalhoCracha},
        // F5 without a tag says so but leaves the active field.
        {A::Sexo, AcaoAtalho::BrincoSemPedir, &DialogoEstacao::atalhoSexo},
        {A::Idade, AcaoAtalho::Brinco, &DialogoEstacao::atalhoIdade},
        {A::Raca, AcaoAtalho::Brinco, &DialogoEstacao::atalhoRaca},
        {A::Desclassificacao, AcaoAtalho::Brinco, &DialogoEstacao::atalhoDesclassificacao},
        {A::Genero, AcaoAtalho::Nada, &DialogoEstacao::atalhoGenero},
        {A::Carimbo, AcaoAtalho::Nada, &DialogoEstacao::atalhoCarimbo},
    };
    for (const AcaoAtalho& a : acoes)
        if (a.atalho == atalho) return &a;
    return nullptr; // F12, Enter in a field and anything else: nothing here
}

void DialogoEstacao::semBrinco(bool pedir) {
    mensagem(MensagemSemBrinco, Cor::Branco);
    if (pedir) operacaoTela.atalhoAcionado = A::Brinco;
}

void DialogoEstacao::acionarAtalho(bool alternarSexo) {
    TOperacao& op = operacaoTela;
    // 1
    FecharListas();
    DesabilitarCampos();
    // 2
    if (const AcaoAtalho* a = acaoDoAtalho(op.atalhoAcionado)) {
        if (a->exige != AcaoAtalho::Nada && !op.leuBrinco)
            semBrinco(a->exige == AcaoAtalho::Brinco);
        else if (!(this->*a->executar)(alternarSexo))
            return;
    }
    // 3
    AtualizarCoresDesclassificacao();
    HabilitarConfirma();
    // 4
    if (op.atalhoAcionado == A::Confirma) btnConfirmaClick();
}

bool DialogoEstacao::atalhoInicio(bool) {
    TOperacao& op = operacaoTela;
    op.leuCracha = false;
    LimparDadosAnimal();
    LimparLeituraRFID();
    op.atalhoAcionado = A::Lote;
    op.selecionouLoteAbate = false;
    tela.lote = tela.quantidade = tela.destino = QStringLiteral("?");
    if (!ultimoFoiMarcador()) limparCamposAnimal(true);
    return true;
}

bool DialogoEstacao::atalhoProximoAnimal(bool) {
    TOperacao& op = operacaoTela;
    op.leuCracha = false;
    limparMensagens();
    LimparDadosAnimal();
    definirBrinco(QStringLiteral("?"));
    tela.aguardandoBrinco = true;
    if (!ultimoFoiMarcador()) limparCamposAnimal(false);
    if (Parametros.loteDaEscala())
        SelecionarLoteEscala();
    else
        RecarregarLote();
    escreverLote();
    CalcularSequenciaAbate();
    if (loteEsgotado())
        mensagem(QStringLiteral("LOTE ENCERRADO!"), Cor::Vermelho);
    else if (op.selecionouLoteAbate)
        mensagem(QStringLiteral("Aguardando Leitura do BRINCO!"), Cor::Branco);
    op.leuCracha = false;
    op.atalhoAcionado = A::Brinco;
    return true;
}

// F1 (typification) and F11 (quality): their list, read afresh.
bool DialogoEstacao::atalhoClassificacao(bool) {
    if (!tela.classificacaoVisivel) return false;
    if (!operacaoTela.leuBrinco) {
        semBrinco(true);
        return true;
    }
    const bool tip = operacaoTela.atalhoAcionado == A::Tipificacao;
    QList<Tela::Lista::Item> itens;
    for (const Consultas::ItemLista& i : tip ? Consultas::Q_Tipificacao() : Consultas::Q_Qualidade())
        itens.append({i.id, i.descricao});
    (tip ? tela.tipificacao : tela.qualidade).recarregar(itens);
    tela.mensagemTecnica.texto.clear();
    focar(tip ? Campo::Tipificacao : Campo::Qualidade);
    if (tip)
        AplicarTipificacao();
    else
        AplicarQualidade();
    return true;
}

bool DialogoEstacao::atalhoBrinco(bool) {
    if (operacaoTela.selecionouLoteAbate) {
        tela.aguardandoBrinco = false;
        focar(Campo::Brinco);
    } else {
        operacaoTela.atalhoAcionado = A::Lote;
        mensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Branco);
    }
    return true;
}

bool DialogoEstacao::atalhoLote(bool) {
    TOperacao& op = operacaoTela;
    limparMensagens();
    if (!Parametros.loteDaEscala()) {
        SelecionarLoteManual();
    } else {
        SelecionarLoteEscala();
        mensagem(QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."),
                 Cor::Branco);
    }
    if (op.selecionouLoteAbate && !Parametros.brincoLogoAposLote()) {
        op.atalhoAcionado = A::Brinco;
        tela.aguardandoBrinco = true;
        CalcularSequenciaAbate();
        definirBrinco(QStringLiteral("?"));
        if (!ultimoFoiMarcador()) limparCamposAnimal(false);
    }
    escreverLote();
    if (RegistroAbate.idLoteAbate) CarregarCarimbos(RegistroAbate.idLoteAbate);
    RegistroAbate.id_recebimento_gado.reset();
    return true;
}

bool DialogoEstacao::atalhoCracha(bool) {
    TOperacao& op = operacaoTela;
    const bool leu = op.leuBrinco;
    const bool ponto1 = Parametros.crachaNestePonto();
    if (!ponto1 && !Parametros.identificaPorCracha()) {
        mensagem(QStringLiteral("A Etiqueta será impressa no 2º PONTO!"), Cor::Branco);
    } else if (!ponto1) {
        DialogoAberto aberto(*this);
        dialogos.aviso(QStringLiteral("O Crachá será lido no 2º Ponto de Controle!"), 15, false);
        if (leu) {
            op.atalhoAcionado = A::Sexo;
        } else {
            mensagem(MensagemSemBrincoCracha, Cor::Branco);
            op.atalhoAcionado = A::Brinco;
        }
    } else if (Parametros.identificaPorEtiqueta()) {
        mensagem(QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), Cor::Branco);
    } else if (Parametros.identificaPorCracha()) {
        if (leu) {
            focar(Campo::Cracha);
        } else {
            op.atalhoAcionado = A::Brinco;
            mensagem(MensagemSemBrincoCracha, Cor::Branco);
        }
    }
    return true;
}

bool DialogoEstacao::atalhoSexo(bool alternarSexo) {
    focar(Campo::Sexo);
    if (alternarSexo) {
        tela.sexo = Regras::Igual(RegistroAbate.sexo.value, QStringLiteral("F")) ? QStringLiteral("M")
                                                                                 : QStringLiteral("F");
        ConferirSexo();
    }
    return true;
}

bool DialogoEstacao::atalhoIdade(bool) {
    focar(Campo::Idade);
    ConferirIdade();
    return true;
}

bool DialogoEstacao::atalhoRaca(bool) {
    focar(Campo::Raca);
    ConferirRaca();
    return true;
}

bool DialogoEstacao::atalhoDesclassificacao(bool) {
    RegistroAbate.anomalias.desclassificadoCanaleta = false;
    recarregarMotivos();
    focar(Campo::Desclassificacao);
    tela.motivosAbertos = !tela.motivosAbertos;
    if (!tela.motivosAbertos) pesquisaMotivo.clear();
    DesmarcarMotivos();
    MarcarDesclassificacaoManual();
    return true;
}

// F9: the genders of the lot for the sex, once the age typed is a known one.
bool DialogoEstacao::atalhoGenero(bool) {
    if (!(tela.linhaGeneroCarimbo && tela.generoVisivel)) return false;
    const QString idade = tela.idade.trimmed();
    if (idade.isEmpty()) {
        operacaoTela.atalhoAcionado = A::Idade;
        mensagemTecnica(QStringLiteral("É necessário informar a Idade antes !"), Cor::Branco, 15);
    } else if (!Consultas::IdadeCadastrada(idade)) {
        operacaoTela.atalhoAcionado = A::Idade;
        mensagemTecnica(QStringLiteral("IDADE informada não cadastrada!!"), Cor::Branco, 15);
    } else if (operacaoTela.leuBrinco) {
        recarregarListaGeneros();
        tela.mensagemTecnica.texto.clear();
        focar(Campo::Genero);
        GuardarGenero();
    } else {
        semBrinco(true);
    }
    return true;
}

bool DialogoEstacao::atalhoCarimbo(bool) {
    if (!(tela.linhaGeneroCarimbo && tela.carimboVisivel)) return false;
    if (!operacaoTela.leuBrinco) {
        semBrinco(true);
        return true;
    }
    tela.habilitado[int(Campo::Carimbo)] = true;
    if (tela.carimbo.itens.size() == 1) {
        tela.carimbo.atual = 0;
        GuardarCarimbo();
        KeyPreview = true;
    }
    focar(Campo::Carimbo);
    GuardarCarimbo();
    return true;
}

void DialogoEstacao::guardarEscolhaDaLista() {
    // What Enter would store, then what leaving the list stores.
    switch (campoAtivo) {
    case Campo::Raca:
        if (modoAutomatico()) ConferirRaca();
        break;
    case Campo::Tipificacao:
        AplicarTipificacao();
        break;
    case Campo::Qualidade:
        AplicarQualidade();
        break;
    case Campo::Genero:
        GuardarGenero();
        break;
    case Campo::Carimbo:
        GuardarCarimbo();
        break;
    default:
        return;
    }
    sairCampo(campoAtivo);
    FecharListas();
}

void DialogoEstacao::ProcessarCodigoLido(const QString& codigoLido) {
    // A scan while a list is open: the choice it shows is what the operator sees on screen, so
    // it is stored as Enter would store it before the code is handled (else F12 would refuse it).
    guardarEscolhaDaLista();
    // 1
    limparMensagens();
    const QString codigo = codigoLido.trimmed();
    // 2
    const Regras::ComandoLido cmd = Regras::InterpretarCodigoLido(codigo);
    switch (cmd.tipo) {
    case Regras::ComandoLido::Confirmar:
    case Regras::ComandoLido::TeclaFuncao:
        acionar(cmd.atalho);
        break;
    case Regras::ComandoLido::Sexo:
    case Regras::ComandoLido::Idade:
    case Regras::ComandoLido::Raca:
    case Regras::ComandoLido::Tipificacao:
    case Regras::ComandoLido::Qualidade:
    case Regras::ComandoLido::Genero:
        aplicarAtributoLido(cmd);
        break;
    case Regras::ComandoLido::DesclassificacaoManual:
        aplicarDesclassificacaoLida(cmd.texto);
        break;
    case Regras::ComandoLido::BrincoPorComando:
        acionar(A::Brinco);
        aplicarBrincoLido(cmd.texto);
        break;
    case Regras::ComandoLido::Codigo:
        // 3
        if (!aplicarCodigoLido(codigo)) return; // ambiguous short number: the whole reading is dropped
        break;
    }
    // 4: the reading's message keeps its colour (a red refusal must not turn white here).
    const Cor cor = tela.mensagem.cor;
    DesabilitarCampos();
    tela.mensagem.cor = cor;
    AtualizarCoresDesclassificacao();
    HabilitarConfirma();
}

void DialogoEstacao::acionar(int atalho) {
    operacaoTela.atalhoAcionado = atalho;
    AcionarAtalho();
}

// A command that names an attribute: its field, as its key opens it, takes the value and the
// field's check runs once.
void DialogoEstacao::aplicarAtributoLido(const Regras::ComandoLido& cmd) {
    switch (cmd.tipo) {
    case Regras::ComandoLido::Sexo:
        // The field as F5 opens it, without F5's switch: the code names the sex (1 "M", 2 "F",
        // anything else leaves it).
        operacaoTela.atalhoAcionado = A::Sexo;
        acionarAtalho(false);
        if (const Nullable<QString> s = Regras::SexoDoComando(cmd.numero)) definirSexo(*s);
        ConferirSexo();
        break;
    case Regras::ComandoLido::Idade:
        acionar(A::Idade);
        if (cmd.numero) definirIdade(QString::number(*cmd.numero));
        ConferirIdade();
        break;
    case Regras::ComandoLido::Raca:
        acionar(A::Raca);
        if (cmd.numero) {
            for (auto it = codigoRaca.cbegin(); it != codigoRaca.cend(); ++it)
                if (it.value() == double(*cmd.numero)) {
                    tela.raca.selecionarChave(it.key());
                    break;
                }
        }
        ConferirRaca();
        break;
    case Regras::ComandoLido::Tipificacao:
        acionar(A::Tipificacao);
        if (cmd.numero) tela.tipificacao.selecionarChave(double(*cmd.numero));
        AplicarTipificacao();
        break;
    case Regras::ComandoLido::Qualidade:
        acionar(A::Qualidade);
        if (cmd.numero) tela.qualidade.selecionarChave(double(*cmd.numero));
        AplicarQualidade();
        break;
    case Regras::ComandoLido::Genero:
        CarregarGeneros();
        acionar(A::Genero);
        if (cmd.numero) tela.genero.selecionarChave(double(*cmd.numero));
        GuardarGenero();
        break;
    default:
        break;
    }
}

// A "DM" command: the motive it names is added and the whole list ticked.
void DialogoEstacao::aplicarDesclassificacaoLida(const QString& sigla) {
    acionar(A::Desclassificacao);
    if (tela.motivos.size() > 8) {
        // Emptied while hidden: its drop-down closes and it loses the focus.
        fecharMotivos();
        sairCampo(Campo::Desclassificacao);
        tela.motivos.clear();
        tela.motivoAtual = -1;
    }
    if (siglasMotivo.contains(sigla)) {
        tela.motivos.append({sigla, false});
        for (Tela::Motivo& m : tela.motivos)
            m.marcado = true;
    }
    MarcarDesclassificacaoManual();
}

// The ear tag read is validated; once accepted the key moves to the next step.
void DialogoEstacao::aplicarBrincoLido(const QString& brinco) {
    TOperacao& op = operacaoTela;
    op.brincoManual = codigoDigitado ? 1 : 0;
    definirBrinco(brinco);
    ValidarBrinco(brinco);
    if (!op.leuBrinco) return;
    if (const Nullable<int> proximo = Regras::AtalhoAposBrinco(Parametros, op.leuCracha))
        op.atalhoAcionado = *proximo;
}

// A plain code goes to the ear tag or the badge, whichever the active key waits for. False when
// the reading is abandoned (ambiguous short number).
bool DialogoEstacao::aplicarCodigoLido(const QString& codigo) {
    TOperacao& op = operacaoTela;
    const Nullable<QString> n = NormalizarCodigoLido(codigo);
    if (!n) return false;
    if (n->trimmed().isEmpty()) return true;
    // F12 still active means the confirmation failed: the animal was not written, and the
    // tag read now is the next animal on the line, so it replaces the one on screen.
    if (op.atalhoAcionado == A::Brinco || op.atalhoAcionado == A::Confirma) {
        aplicarBrincoLido(*n);
    } else if (op.atalhoAcionado == A::Cracha) {
        definirCracha(*n);
        ValidarCracha(*n);
        if (op.leuCracha) op.atalhoAcionado = A::Sexo;
    } else {
        // Dropped, as before, but never silently: the operator would take the reader's beep
        // for a new animal while F12 registers the one still on screen.
        // A list active with nothing chosen in it: "Confirme com F12" would send the operator
        // to a refusal; what is missing is the choice.
        const Tela::Lista* lista = listaDoAtalho(op.atalhoAcionado);
        mensagem(!op.selecionouLoteAbate     ? QStringLiteral("Selecione o Lote para informar o Brinco!")
                 : lista && lista->atual < 0 ? MensagemLeituraListaSemEscolha(op.atalhoAcionado)
                                             : MensagemLeituraIgnorada,
                 Cor::Vermelho);
    }
    return true;
}

const Tela::Lista* DialogoEstacao::listaDoAtalho(int atalho) const {
    switch (atalho) {
    case A::Tipificacao:
        return &tela.tipificacao;
    case A::Raca:
        return &tela.raca;
    case A::Genero:
        return &tela.genero;
    case A::Carimbo:
        return &tela.carimbo;
    case A::Qualidade:
        return &tela.qualidade;
    default:
        return nullptr;
    }
}

QString MensagemLeituraListaSemEscolha(int atalho) {
    QString falta;
    switch (atalho) {
    case A::Tipificacao:
        falta = QStringLiteral("a TIPIFICAÇÃO");
        break;
    case A::Raca:
        falta = QStringLiteral("a RAÇA");
        break;
    case A::Genero:
        falta = QStringLiteral("o GÊNERO");
        break;
    case A::Carimbo:
        falta = QStringLiteral("o CARIMBO");
        break;
    case A::Qualidade:
        falta = QStringLiteral("a QUALIDADE");
        break;
    default:
        return MensagemLeituraIgnorada;
    }
    return QStringLiteral("Leitura ignorada! Falta escolher %1: escolha na lista e tecle Enter.").arg(falta);
}

// --- form-level keys ---

bool DialogoEstacao::FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores) {
    const bool r = formKeyDown(tecla, modificadores);
    ProcessarLeiturasAdiadas(); // F3, F4, Ctrl+Shift+B and D may have shown a dialog
    return r;
}

bool DialogoEstacao::formKeyDown(int tecla, Qt::KeyboardModifiers modificadores) {
    if (!KeyPreview) return false;
    const Qt::KeyboardModifiers m =
        modificadores & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (const int codigo = codigoTecla(tecla); codigo && !(m & (Qt::ControlModifier | Qt::AltModifier))) {
        operacaoTela.atalhoAcionado = codigo;
        AcionarAtalho();
        return true;
    }
    if (m == ctrlShift && tecla == Qt::Key_B) {
        CodigoBarrasManual();
        return true;
    }
    if (m == ctrlShift && tecla == Qt::Key_D) {
        AlterarDataAbate();
        return true;
    }
    // The reprint of a given sequence; the key still reaches the key-press step.
    if (ehEnter(tecla)) ConfirmarSegundaVia();
    return false;
}

bool DialogoEstacao::FormKeyPress(QChar c, Qt::KeyboardModifiers modificadores) {
    if (!KeyPreview) return false;
    if (modificadores & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (alimentarLeitorTeclado(c, Clock::now().toMSecsSinceEpoch()) !=
        Regras::LeitorTecladoUSB::Resultado::NaoConsumida)
        return true;
    vCodigoBarraUSB = leitorUSB.buffer();
    return false;
}

Regras::LeitorTecladoUSB::Resultado DialogoEstacao::alimentarLeitorTeclado(QChar c, qint64 instanteMs,
                                                                           bool soRajada) {
    using R = Regras::LeitorTecladoUSB::Resultado;
    const R r = leitorUSB.alimentar(c, instanteMs);
    if (r == R::Consumida) vCodigoBarraUSB = leitorUSB.buffer();
    if (r != R::CodigoLido) return r;
    if (soRajada && !leitorUSB.rajada()) return R::NaoConsumida;
    const QString codigo = leitorUSB.codigo();
    registrarLog(QStringLiteral("leitura do leitor de teclado: ") + codigo);
    if (soRajada) restaurarPesquisa();
    KeyPreview = true;
    ProcessarCodigoLido(codigo);
    ProcessarLeiturasAdiadas();
    return r;
}

void DialogoEstacao::CodigoBarrasManual() {
    QString v;
    {
        DialogoAberto aberto(*this);
        if (!dialogos.entrada(QStringLiteral("Código de Barras - MANUAL"),
                              QStringLiteral("Código de Barras:"), v))
            return;
    }
    v = v.trimmed();
    if (v.isEmpty()) return;
    // Handled as a reader's packet, but it was typed: MANUAL 1, and the log says so.
    registrarLog(QStringLiteral("código digitado (Código de Barras - MANUAL): ") + v.toUpper());
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) operacaoTela.brincoManual = 1;
    codigoDigitado = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{codigoDigitado};
    ProcessarCodigoLido(v.toUpper());
}

void DialogoEstacao::AlterarDataAbate() {
    QString v;
    {
        DialogoAberto aberto(*this);
        if (!dialogos.entrada(QStringLiteral("Alteração Data Abate"), QStringLiteral("Data Abate:"), v))
            return;
    }
    v = v.trimmed();
    if (v.isEmpty()) return;
    const QDate d = QDate::fromString(v, ShortDateFormat);
    tela.dataAbate = d.isValid() ? d : DataHoraServidor().date();
}

// --- field handlers ---

void DialogoEstacao::entrarCampo(Campo campo) {
    if (campo == Campo::Nenhum || campo == Campo::SequenciaAbate) return;
    if (campoAtivo == campo) return;
    if (campoAtivo != Campo::Nenhum) sairCampo(campoAtivo);
    campoAtivo = campo;
    tela.foco = campo;
    KeyPreview = false;
    if (QString* p = pesquisaDe(campo)) p->clear();
    if (campo == Campo::Brinco) {
        if (!operacaoTela.leuBrinco) definirBrinco(QString());
    } else if (campo == Campo::Cracha) {
        definirCracha(QString());
        operacaoTela.atalhoAcionado = A::Cracha;
        DestacarAtalhos();
    }
}

void DialogoEstacao::sairCampo(Campo campo) {
    if (campo == Campo::Nenhum || campoAtivo != campo) return;
    campoAtivo = Campo::Nenhum;
    if (tela.foco == campo) tela.foco = Campo::Nenhum;
    KeyPreview = true;
    switch (campo) {
    case Campo::Sexo:
        if (modoAutomatico()) ConferirSexo();
        break;
    case Campo::Idade:
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
        break;
    case Campo::Raca:
        GuardarRaca();
        break;
    case Campo::Tipificacao:
        GuardarTipificacao();
        break;
    case Campo::Qualidade:
        GuardarQualidade();
        break;
    case Campo::Genero: {
        // A gender that does not admit the age band asks for the age again.
        const QList<double> admitidos = Consultas::Q_ValidaIdadeGenero(
            tela.genero.chave().value_or(0), RegistroAbate.idade.idFaixa.value_or(0));
        if (admitidos.isEmpty()) {
            tela.idade.clear();
            tela.idadeMeses.clear();
            RegistroAbate.idade.codigoFaixa.reset();
            RegistroAbate.idade.idFaixa.reset();
        }
        break;
    }
    case Campo::Desclassificacao: {
        bool algum = false;
        for (const Tela::Motivo& m : tela.motivos)
            algum = algum || m.marcado;
        RegistroAbate.anomalias.desclassificadoCanaleta = algum;
        break;
    }
    default:
        break;
    }
}

bool DialogoEstacao::TeclaEmDialogo(int tecla, const QString& texto) {
    QChar c;
    if (ehEnter(tecla))
        c = QLatin1Char('\r');
    else if (texto.size() == 1 && texto.at(0).isPrint())
        c = texto.at(0);
    else
        return false;
    using R = Regras::LeitorTecladoUSB::Resultado;
    const R r = leitorUSB.alimentar(c, Clock::now().toMSecsSinceEpoch());
    if (r == R::Consumida) {
        vCodigoBarraUSB = leitorUSB.buffer();
        return true;
    }
    // Typed at a person's speed: the Enter is the operator's, for the dialog.
    if (r != R::CodigoLido || !leitorUSB.rajada()) return false;
    const QString codigo = leitorUSB.codigo();
    registrarLog(QStringLiteral("leitura do leitor de teclado adiada (diálogo aberto): ") + codigo);
    leiturasAdiadas.append({false, codigo});
    return true;
}

bool DialogoEstacao::leituraNoCampo(Campo campo, int tecla, const QString& texto) {
    QChar c;
    if (ehEnter(tecla))
        c = QLatin1Char('\r');
    else if (texto.size() == 1 && texto.at(0).isPrint())
        c = texto.at(0);
    else
        return false;
    using R = Regras::LeitorTecladoUSB::Resultado;
    const qint64 instante = Clock::now().toMSecsSinceEpoch();
    if (!pesquisaDe(campo)) return alimentarLeitorTeclado(c, instante) != R::NaoConsumida;
    // In a list an "X" may as well start the operator's search: the keys still search, and only a
    // burst at a reader's speed ended by Enter is a scan, which puts the search and the row back
    // where its "X" found them.
    if (leitorUSB.comecaCodigo(c, instante)) {
        Tela::Lista* l = lista(campo);
        antesDaLeitura = {campo, *pesquisaDe(campo), l ? l->atual : tela.motivoAtual};
    }
    return alimentarLeitorTeclado(c, instante, true) == R::CodigoLido;
}

void DialogoEstacao::restaurarPesquisa() {
    const PesquisaAntesDaLeitura antes = std::exchange(antesDaLeitura, {});
    if (antes.campo == Campo::Nenhum) return;
    *pesquisaDe(antes.campo) = antes.pesquisa;
    if (Tela::Lista* l = lista(antes.campo))
        l->atual = antes.linha;
    else
        tela.motivoAtual = antes.linha;
}

bool DialogoEstacao::teclaCampo(Campo campo, int tecla, const QString& texto) {
    // A keyboard-type reader's scan ("X" + code + Enter) is a scan whatever field has the focus:
    // the field never sees it.
    if (leituraNoCampo(campo, tecla, texto)) return true;
    const int f = codigoTecla(tecla);
    if (f || ehEnter(tecla)) {
        teclaDeAtalhoNoCampo(campo, f ? f : A::Enter);
        return true;
    }
    return teclaDeTextoNoCampo(campo, tecla, texto);
}

// A function key or Enter in a field: the field's value is taken, then the key acts.
void DialogoEstacao::teclaDeAtalhoNoCampo(Campo campo, int codigo) {
    if (campo == Campo::Brinco || campo == Campo::Cracha) {
        const bool brinco = campo == Campo::Brinco;
        if (!(brinco ? operacaoTela.leuBrinco : operacaoTela.leuCracha)) ValidarDigitacao();
        KeyPreview = true;
        if (codigo != A::Enter && codigo != (brinco ? A::Brinco : A::Cracha)) acionar(codigo);
        return;
    }
    switch (campo) {
    case Campo::Sexo:
        KeyPreview = true;
        if (modoAutomatico()) ConferirSexo();
        break;
    case Campo::Idade:
        KeyPreview = true;
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
        break;
    case Campo::RFID:
        KeyPreview = true;
        break;
    case Campo::Raca:
        if (modoAutomatico()) ConferirRaca();
        KeyPreview = true;
        break;
    case Campo::Tipificacao:
        AplicarTipificacao();
        KeyPreview = true;
        break;
    case Campo::Qualidade:
        AplicarQualidade();
        KeyPreview = true;
        break;
    case Campo::Genero:
        GuardarGenero();
        KeyPreview = true;
        break;
    case Campo::Carimbo:
        GuardarCarimbo();
        KeyPreview = true;
        break;
    case Campo::Desclassificacao:
        MarcarDesclassificacaoManual();
        KeyPreview = true;
        break;
    default:
        break;
    }
    acionar(codigo);
}

// Characters and the other keys: true when the field's handler took the key.
bool DialogoEstacao::teclaDeTextoNoCampo(Campo campo, int tecla, const QString& texto) {
    if (campo == Campo::Brinco) {
        operacaoTela.brincoManual = 1;
        return false;
    }
    if (campo == Campo::Sexo) {
        if (tecla == Qt::Key_Backspace || texto.isEmpty()) return false;
        const QString s = texto.toUpper();
        if (s == QLatin1String("M") || s == QLatin1String("F")) {
            tela.sexo = s;
            RegistroAbate.sexo.value = s;
        }
        return true;
    }
    if (campo == Campo::Idade) {
        if (texto.isEmpty()) return false;
        const QChar c = texto.at(0);
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    return pesquisaNoCampo(campo, tecla, texto);
}

// Type-ahead in a list field; arrows move the list themselves.
bool DialogoEstacao::pesquisaNoCampo(Campo campo, int tecla, const QString& texto) {
    QString* pesquisa = pesquisaDe(campo);
    if (!pesquisa) return false;
    const bool seta = tecla >= Qt::Key_Left && tecla <= Qt::Key_Down;
    const bool motivos = campo == Campo::Desclassificacao;
    // Space ticks the current motive; the search runs over the motives' descriptions.
    if (motivos && tecla == Qt::Key_Space) return false;
    if (!seta && texto.isEmpty()) return false;
    QStringList textos;
    int* atual = nullptr;
    if (motivos) {
        for (const Tela::Motivo& m : tela.motivos)
            textos << descricaoMotivo.value(m.sigla);
        atual = &tela.motivoAtual;
    } else {
        Tela::Lista* l = lista(campo);
        textos = l->textos();
        atual = &l->atual;
    }
    const int linha = Regras::PesquisarLista(*pesquisa, tecla, textos);
    if (seta) return false;
    if (linha >= 0) *atual = linha;
    return true;
}

void DialogoEstacao::textoEditado(Campo campo, const QString& texto) {
    switch (campo) {
    case Campo::Brinco:
        definirBrinco(texto);
        break;
    case Campo::Cracha:
        definirCracha(texto);
        break;
    case Campo::Sexo:
        definirSexo(texto);
        break;
    case Campo::Idade:
        definirIdade(texto);
        break;
    case Campo::RFID:
        tela.rfid = texto.left(Tela::TamanhoRFID);
        break;
    default:
        break;
    }
}

void DialogoEstacao::linhaEscolhida(Campo campo, int linha) {
    if (Tela::Lista* l = lista(campo)) l->atual = (linha >= 0 && linha < l->itens.size()) ? linha : -1;
}

void DialogoEstacao::motivoMarcado(int linha, bool marcado) {
    if (linha >= 0 && linha < tela.motivos.size()) tela.motivos[linha].marcado = marcado;
}

void DialogoEstacao::motivoAtualEscolhido(int linha) {
    tela.motivoAtual = (linha >= 0 && linha < tela.motivos.size()) ? linha : -1;
}

void DialogoEstacao::motivosAbertos(bool abertos) {
    if (abertos)
        tela.motivosAbertos = true;
    else
        fecharMotivos();
}

void DialogoEstacao::listaFechada(Campo campo) {
    if (QString* p = pesquisaDe(campo)) p->clear();
    if (campo == Campo::Desclassificacao) tela.motivosAbertos = false;
}

void DialogoEstacao::sequenciaSegundaViaEditada(double valor) {
    tela.valorSequenciaSegundaVia = valor;
}
