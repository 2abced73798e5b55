// The operator dialogue of the station screen: the active field, function keys,
// codes read, the keyboard-type reader and the field handlers.
#include "station/U_PontoControleRastreabilidade1.h"

#include "forms/Dialogs.h"
#include "forms/NumEdit.h"
#include "forms/U_Aviso.h"
#include "module/Formats.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/RegrasAtributos.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace A = Regras::Atalho;

namespace {
const QString MensagemSemBrinco = QStringLiteral("É necessário LER O BRINCO antes !");
const QString MensagemSemBrincoCracha = QStringLiteral("É necessário LER O BRINCO antes!");

// F1..F12 as the key codes of the dialogue (112..123); 0 for other keys.
int codigoTecla(const QKeyEvent* e) {
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) return 112 + (e->key() - Qt::Key_F1);
    return 0;
}
bool ehEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

QStringList textos(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

void TF_PontoControleRastreabilidade1::limparCamposAnimal(bool brinco) {
    if (brinco) edtBrinco->setText(QStringLiteral("?"));
    edtCracha->setText(QStringLiteral("?"));
    edtIdentificadorRFID->setText(QStringLiteral("?"));
    edtSexo->clear();
    edtIdade->clear();
    lblDescricaoIdadeMeses->clear();
    for (QComboBox* c : {dblkRaca, DBLkTipificacao, DBLkQualidade})
        c->setCurrentIndex(-1);
    DesmarcarMotivos();
}

void TF_PontoControleRastreabilidade1::AcionarAtalho() {
    TOperacao& op = operacaoTela;
    // 1
    FecharListas();
    DesabilitarCampos();
    const bool leu = op.leuBrinco;
    auto semBrinco = [&] {
        mensagem(MensagemSemBrinco, corBranco);
        op.atalhoAcionado = A::Brinco;
    };
    // 2
    switch (op.atalhoAcionado) {
    case A::Inicio:
        op.leuCracha = false;
        LimparDadosAnimal();
        LimparLeituraRFID();
        op.atalhoAcionado = A::Lote;
        op.selecionouLoteAbate = false;
        for (QLabel* l : {lblDescricaoLote, lblDescricaoQtd, lblDescricaoDestino})
            l->setText(QStringLiteral("?"));
        if (!ultimoFoiMarcador()) limparCamposAnimal(true);
        break;
    case A::ProximoAnimal:
        op.leuCracha = false;
        lblMensagem->clear();
        lblMensagemTecnica->clear();
        LimparDadosAnimal();
        edtBrinco->setText(QStringLiteral("?"));
        pnlAguardandoBrinco->show();
        pnlAguardandoBrinco->raise();
        if (!ultimoFoiMarcador()) limparCamposAnimal(false);
        if (Regras::Igual(Parametros.utilizaSeqLoteAutomatica, 1))
            SelecionarLoteEscala();
        else
            RecarregarLote();
        escreverLote();
        CalcularSequenciaAbate();
        if (loteEsgotado())
            mensagem(QStringLiteral("LOTE ENCERRADO!"), corVermelho);
        else if (op.selecionouLoteAbate)
            mensagem(QStringLiteral("Aguardando Leitura do BRINCO!"), corBranco);
        op.leuCracha = false;
        op.atalhoAcionado = A::Brinco;
        break;
    case A::Tipificacao:
    case A::Qualidade: {
        if (!pnlTipificacaoQualidade->isVisibleTo(this)) return;
        if (!leu) {
            semBrinco();
            break;
        }
        const bool tip = op.atalhoAcionado == A::Tipificacao;
        QList<std::pair<double, QString>> itens;
        for (const Consultas::ItemLista& i : tip ? Consultas::Q_Tipificacao() : Consultas::Q_Qualidade())
            itens.append({i.id, i.descricao});
        recarregarLista(tip ? DBLkTipificacao : DBLkQualidade, itens);
        lblMensagemTecnica->clear();
        focar(tip ? DBLkTipificacao : DBLkQualidade);
        if (tip)
            AplicarTipificacao();
        else
            AplicarQualidade();
        break;
    }
    case A::Brinco:
        if (op.selecionouLoteAbate) {
            pnlAguardandoBrinco->hide();
            focar(edtBrinco);
            edtBrinco->selectAll();
        } else {
            op.atalhoAcionado = A::Lote;
            mensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), corBranco);
        }
        break;
    case A::Lote:
        lblMensagem->clear();
        lblMensagemTecnica->clear();
        if (!Regras::Igual(Parametros.utilizaSeqLoteAutomatica, 1)) {
            SelecionarLoteManual();
        } else {
            SelecionarLoteEscala();
            mensagem(QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."),
                     corBranco);
        }
        if (op.selecionouLoteAbate && !Regras::Igual(Parametros.tipo_leitor, QStringLiteral("L"))) {
            op.atalhoAcionado = A::Brinco;
            pnlAguardandoBrinco->show();
            pnlAguardandoBrinco->raise();
            CalcularSequenciaAbate();
            edtBrinco->setText(QStringLiteral("?"));
            if (!ultimoFoiMarcador()) limparCamposAnimal(false);
        }
        escreverLote();
        if (RegistroAbate.idLoteAbate) CarregarCarimbos(RegistroAbate.idLoteAbate);
        RegistroAbate.id_recebimento_gado.reset();
        break;
    case A::Cracha: {
        const bool ponto1 = Regras::Igual(Parametros.pontoLeituraCracha, 1);
        const QString metodo = Parametros.metodoIdentificaAnimalAbate.value_or(QString());
        if (!ponto1 && metodo != QLatin1String("C")) {
            mensagem(QStringLiteral("A Etiqueta será impressa no 2º PONTO!"), corBranco);
        } else if (!ponto1) {
            MostraAviso(QStringLiteral("O Crachá será lido no 2º Ponto de Controle!"), 15, false);
            if (leu) {
                op.atalhoAcionado = A::Sexo;
            } else {
                mensagem(MensagemSemBrincoCracha, corBranco);
                op.atalhoAcionado = A::Brinco;
            }
        } else if (metodo == QLatin1String("E")) {
            mensagem(QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), corBranco);
        } else if (metodo == QLatin1String("C")) {
            if (leu) {
                focar(edtCracha);
                edtCracha->selectAll();
            } else {
                op.atalhoAcionado = A::Brinco;
                mensagem(MensagemSemBrincoCracha, corBranco);
            }
        }
        break;
    }
    case A::Sexo:
        if (leu) {
            focar(edtSexo);
            const QString novo = Regras::Igual(RegistroAbate.sexo.value, QStringLiteral("F"))
                                     ? QStringLiteral("M")
                                     : QStringLiteral("F");
            edtSexo->setText(novo);
            ConferirSexo();
        } else {
            mensagem(MensagemSemBrinco, corBranco);
        }
        break;
    case A::Idade:
        if (leu) {
            focar(edtIdade);
            edtIdade->selectAll();
            ConferirIdade();
        } else {
            semBrinco();
        }
        break;
    case A::Raca:
        if (leu) {
            focar(dblkRaca);
            ConferirRaca();
        } else {
            semBrinco();
        }
        break;
    case A::Desclassificacao:
        if (leu) {
            RegistroAbate.anomalias.desclassificadoCanaleta = false;
            dblkDesclassificacao->clear();
            for (const QString& s : motivosDesclassificacao())
                dblkDesclassificacao->addItem(s);
            focar(dblkDesclassificacao);
            dblkDesclassificacao->setDroppedDown(!dblkDesclassificacao->droppedDown());
            DesmarcarMotivos();
            MarcarDesclassificacaoManual();
        } else {
            semBrinco();
        }
        break;
    case A::Genero: {
        if (!pnlGeneroContainer->isVisibleTo(this)) return;
        const QString idade = edtIdade->text().trimmed();
        if (idade.isEmpty()) {
            op.atalhoAcionado = A::Idade;
            mensagemTecnica(QStringLiteral("É necessário informar a Idade antes !"), corBranco, 15);
        } else if (!Consultas::IdadeCadastrada(idade)) {
            op.atalhoAcionado = A::Idade;
            mensagemTecnica(QStringLiteral("IDADE informada não cadastrada!!"), corBranco, 15);
        } else if (leu) {
            DBLkGenero->hidePopup();
            const QString sexo = edtSexo->text().trimmed();
            QList<std::pair<double, QString>> itens;
            for (const Consultas::ItemLista& i :
                 Consultas::Q_Genero(RegistroAbate.idLoteAbate, sexo.isEmpty() ? QStringLiteral("X") : sexo))
                itens.append({i.id, i.descricao});
            recarregarLista(DBLkGenero, itens);
            lblMensagemTecnica->clear();
            focar(DBLkGenero);
            GuardarGenero();
        } else {
            semBrinco();
        }
        break;
    }
    case A::Carimbo:
        if (!pnlCarimboContainer->isVisibleTo(this)) return;
        if (leu) {
            pnlEdtCarimbo->setEnabled(true);
            if (dblkCarimbo->count() == 1) {
                dblkCarimbo->setCurrentIndex(0);
                GuardarCarimbo();
                KeyPreview = true;
            }
            focar(dblkCarimbo);
            GuardarCarimbo();
        } else {
            semBrinco();
        }
        break;
    default: // F12, Enter in a field and anything else: nothing here
        break;
    }
    // 3
    AtualizarCoresDesclassificacao();
    HabilitarConfirma();
    // 4
    if (op.atalhoAcionado == A::Confirma) btnConfirmaClick();
    update();
}

void TF_PontoControleRastreabilidade1::ProcessarCodigoLido(const QString& codigoLido) {
    TOperacao& op = operacaoTela;
    // 1
    lblMensagem->clear();
    lblMensagemTecnica->clear();
    const QString codigo = codigoLido.trimmed();
    // 2
    const Regras::ComandoLido cmd = Regras::InterpretarCodigoLido(codigo);
    auto acionar = [&](int atalho) {
        op.atalhoAcionado = atalho;
        AcionarAtalho();
    };
    auto depoisDoBrinco = [&] {
        if (!op.leuBrinco) return;
        if (const Nullable<int> proximo = Regras::AtalhoAposBrinco(Parametros, op.leuCracha))
            op.atalhoAcionado = *proximo;
    };
    switch (cmd.tipo) {
    case Regras::ComandoLido::Confirmar:
    case Regras::ComandoLido::TeclaFuncao:
        acionar(cmd.atalho);
        break;
    case Regras::ComandoLido::Sexo:
        acionar(A::Sexo);
        if (const Nullable<QString> s = Regras::SexoDoComando(cmd.numero)) edtSexo->setText(*s);
        ConferirSexo();
        break;
    case Regras::ComandoLido::Idade:
        acionar(A::Idade);
        if (cmd.numero) edtIdade->setText(QString::number(*cmd.numero));
        ConferirIdade();
        break;
    case Regras::ComandoLido::Raca:
        acionar(A::Raca);
        if (cmd.numero) {
            for (auto it = codigoRaca.cbegin(); it != codigoRaca.cend(); ++it)
                if (it.value() == double(*cmd.numero)) {
                    Lista::selecionarChave(dblkRaca, it.key());
                    break;
                }
        }
        ConferirRaca();
        break;
    case Regras::ComandoLido::Tipificacao:
        acionar(A::Tipificacao);
        if (cmd.numero) Lista::selecionarChave(DBLkTipificacao, double(*cmd.numero));
        AplicarTipificacao();
        break;
    case Regras::ComandoLido::Qualidade:
        acionar(A::Qualidade);
        if (cmd.numero) Lista::selecionarChave(DBLkQualidade, double(*cmd.numero));
        AplicarQualidade();
        break;
    case Regras::ComandoLido::Genero:
        CarregarGeneros();
        acionar(A::Genero);
        if (cmd.numero) Lista::selecionarChave(DBLkGenero, double(*cmd.numero));
        GuardarGenero();
        break;
    case Regras::ComandoLido::DesclassificacaoManual:
        acionar(A::Desclassificacao);
        if (dblkDesclassificacao->count() > 8) {
            dblkDesclassificacao->hide();
            dblkDesclassificacao->clear();
            dblkDesclassificacao->show();
        }
        if (siglasMotivo.contains(cmd.texto)) {
            dblkDesclassificacao->addItem(cmd.texto);
            dblkDesclassificacao->setAllChecked(true);
        }
        MarcarDesclassificacaoManual();
        break;
    case Regras::ComandoLido::BrincoPorComando:
        acionar(A::Brinco);
        edtBrinco->setText(cmd.texto);
        ValidarBrinco(cmd.texto);
        depoisDoBrinco();
        break;
    case Regras::ComandoLido::Codigo: {
        // 3
        const Nullable<QString> n = NormalizarCodigoLido(codigo);
        if (!n) return; // ambiguous short number: the whole reading is dropped
        const QString r = n->trimmed();
        if (r.isEmpty()) break;
        if (op.atalhoAcionado == A::Brinco) {
            edtBrinco->setText(*n);
            ValidarBrinco(*n);
            depoisDoBrinco();
        } else if (op.atalhoAcionado == A::Cracha) {
            edtCracha->setText(*n);
            ValidarCracha(*n);
            if (op.leuCracha) op.atalhoAcionado = A::Sexo;
        }
        break;
    }
    }
    // 4: the reading's message keeps its colour (a red refusal must not turn white here).
    const QColor cor = corTexto(lblMensagem);
    DesabilitarCampos();
    mensagem(lblMensagem->text(), cor);
    AtualizarCoresDesclassificacao();
    HabilitarConfirma();
}

// --- form-level keys ---

bool TF_PontoControleRastreabilidade1::FormKeyDown(QKeyEvent* e) {
    if (!KeyPreview) return false;
    bool tratada = false;
    protegido([&] {
        const Qt::KeyboardModifiers m =
            e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (const int codigo = codigoTecla(e); codigo && !(m & (Qt::ControlModifier | Qt::AltModifier))) {
            operacaoTela.atalhoAcionado = codigo;
            AcionarAtalho();
            tratada = true;
        } else if (m == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_B) {
            CodigoBarrasManual();
            tratada = true;
        } else if (m == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_D) {
            AlterarDataAbate();
            tratada = true;
        } else if (ehEnter(e)) {
            // The reprint of a given sequence; the key still reaches the key-press step.
            ConfirmarSegundaVia();
        } else {
            tratada = TCF_Single_Form7::FormKeyDown(e);
        }
    });
    return tratada;
}

bool TF_PontoControleRastreabilidade1::FormKeyPress(QKeyEvent* e) {
    if (!KeyPreview) return false;
    bool tratada = TCF_Single_Form7::FormKeyPress(e);
    // A key the inherited step swallowed arrives as a null key.
    QChar c;
    if (tratada)
        c = QChar(0);
    else if (!e->text().isEmpty())
        c = e->text().at(0);
    else
        return tratada;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return tratada;
    switch (leitorUSB.alimentar(c)) {
    case Regras::LeitorTecladoUSB::Resultado::CodigoLido: {
        const QString codigo = leitorUSB.codigo();
        protegido([&] { ProcessarCodigoLido(codigo); });
        return true;
    }
    case Regras::LeitorTecladoUSB::Resultado::Consumida:
        vCodigoBarraUSB = leitorUSB.buffer();
        return true;
    case Regras::LeitorTecladoUSB::Resultado::NaoConsumida:
        break;
    }
    vCodigoBarraUSB = leitorUSB.buffer();
    return tratada;
}

void TF_PontoControleRastreabilidade1::CodigoBarrasManual() {
    QString v;
    if (!Dialogs::inputText(QStringLiteral("Código de Barras - MANUAL"), QStringLiteral("Código de Barras:"),
                            v))
        return;
    v = v.trimmed();
    if (v.isEmpty()) return;
    ComDataPacketPacket(v.toUpper());
}

void TF_PontoControleRastreabilidade1::AlterarDataAbate() {
    QString v;
    if (!Dialogs::inputText(QStringLiteral("Alteração Data Abate"), QStringLiteral("Data Abate:"), v)) return;
    v = v.trimmed();
    if (v.isEmpty()) return;
    const QDate d = QDate::fromString(v, ShortDateFormat);
    edtDataAbate->setDate(d.isValid() ? d : DataHoraServidor().date());
}

// --- field handlers ---

bool TF_PontoControleRastreabilidade1::eventFilter(QObject* watched, QEvent* event) {
    if (TCF_Single_Form7::eventFilter(watched, event)) return true;
    if (!watched->isWidgetType()) return false;
    if (event->type() == QEvent::Hide) {
        // A list's drop-down closing empties its search text.
        for (QComboBox* c : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
            if (c->view() && watched == c->view()->parentWidget()) pesquisaDe(c)->clear();
        return false;
    }
    auto* w = static_cast<QWidget*>(watched);
    if (!campos.contains(w)) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        protegido([&] { entrarCampo(w); });
        return false;
    case QEvent::FocusOut: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // A drop-down or another window taking the focus for a while is no exit.
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) return false;
        protegido([&] { sairCampo(w); });
        return false;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        bool tratada = false;
        protegido([&] { tratada = teclaCampo(w, e) || caractereCampo(w, e); });
        return tratada;
    }
    default:
        return false;
    }
}

QString* TF_PontoControleRastreabilidade1::pesquisaDe(QWidget* campo) {
    if (campo == dblkRaca) return &pesquisaRaca;
    if (campo == DBLkGenero) return &pesquisaGenero;
    if (campo == dblkCarimbo) return &pesquisaCarimbo;
    if (campo == DBLkTipificacao) return &pesquisaTipificacao;
    if (campo == DBLkQualidade) return &pesquisaQualidade;
    if (campo == dblkDesclassificacao) return &pesquisaMotivo;
    return nullptr;
}

void TF_PontoControleRastreabilidade1::entrarCampo(QWidget* campo) {
    if (campoAtivo == campo) return;
    if (campoAtivo) sairCampo(campoAtivo);
    campoAtivo = campo;
    KeyPreview = false;
    if (QString* p = pesquisaDe(campo)) p->clear();
    if (campo == edtBrinco) {
        if (!operacaoTela.leuBrinco) edtBrinco->clear();
    } else if (campo == edtCracha) {
        edtCracha->clear();
        operacaoTela.atalhoAcionado = A::Cracha;
        DestacarAtalhos();
    }
}

void TF_PontoControleRastreabilidade1::sairCampo(QWidget* campo) {
    if (campoAtivo != campo) return;
    campoAtivo = nullptr;
    KeyPreview = true;
    if (campo == edtSexo) {
        if (modoAutomatico()) ConferirSexo();
    } else if (campo == edtIdade) {
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
    } else if (campo == dblkRaca) {
        GuardarRaca();
    } else if (campo == DBLkTipificacao) {
        GuardarTipificacao();
    } else if (campo == DBLkQualidade) {
        GuardarQualidade();
    } else if (campo == DBLkGenero) {
        // A gender that does not admit the age band asks for the age again.
        const QList<double> admitidos = Consultas::Q_ValidaIdadeGenero(
            Lista::chave(DBLkGenero).value_or(0), RegistroAbate.idade.idFaixa.value_or(0));
        if (admitidos.isEmpty()) {
            edtIdade->clear();
            lblDescricaoIdadeMeses->clear();
            RegistroAbate.idade.codigoFaixa.reset();
            RegistroAbate.idade.idFaixa.reset();
        }
    } else if (campo == dblkDesclassificacao) {
        RegistroAbate.anomalias.desclassificadoCanaleta = dblkDesclassificacao->anyChecked();
    }
}

bool TF_PontoControleRastreabilidade1::teclaCampo(QWidget* campo, QKeyEvent* e) {
    const int f = codigoTecla(e);
    if (!f && !ehEnter(e)) return false;
    const int codigo = f ? f : A::Enter;
    auto age = [&] {
        operacaoTela.atalhoAcionado = codigo;
        AcionarAtalho();
    };
    if (campo == edtBrinco || campo == edtCracha) {
        const bool brinco = campo == edtBrinco;
        if (!(brinco ? operacaoTela.leuBrinco : operacaoTela.leuCracha)) ValidarDigitacao();
        KeyPreview = true;
        if (codigo != A::Enter && codigo != (brinco ? A::Brinco : A::Cracha)) age();
        return true;
    }
    if (campo == edtSexo) {
        KeyPreview = true;
        if (modoAutomatico()) ConferirSexo();
    } else if (campo == edtIdade) {
        KeyPreview = true;
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
    } else if (campo == edtIdentificadorRFID) {
        KeyPreview = true;
    } else if (campo == dblkRaca) {
        if (modoAutomatico()) ConferirRaca();
        KeyPreview = true;
    } else if (campo == DBLkTipificacao) {
        AplicarTipificacao();
        KeyPreview = true;
    } else if (campo == DBLkQualidade) {
        AplicarQualidade();
        KeyPreview = true;
    } else if (campo == DBLkGenero) {
        GuardarGenero();
        KeyPreview = true;
    } else if (campo == dblkCarimbo) {
        GuardarCarimbo();
        KeyPreview = true;
    } else if (campo == dblkDesclassificacao) {
        MarcarDesclassificacaoManual();
        KeyPreview = true;
    }
    age();
    return true;
}

bool TF_PontoControleRastreabilidade1::caractereCampo(QWidget* campo, QKeyEvent* e) {
    const QString t = e->text();
    if (campo == edtBrinco) {
        operacaoTela.brincoManual = 1;
        return false;
    }
    if (campo == edtSexo) {
        if (e->key() == Qt::Key_Backspace || t.isEmpty()) return false;
        const QString s = t.toUpper();
        if (s == QLatin1String("M") || s == QLatin1String("F")) {
            edtSexo->setText(s);
            RegistroAbate.sexo.value = s;
        }
        return true;
    }
    if (campo == edtIdade) {
        if (t.isEmpty()) return false;
        const QChar c = t.at(0);
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    QString* pesquisa = pesquisaDe(campo);
    if (!pesquisa) return false;
    const bool seta = e->key() >= Qt::Key_Left && e->key() <= Qt::Key_Down;
    if (campo == dblkDesclassificacao) {
        // Space ticks the current motive; the search runs over the motives' descriptions.
        if (e->key() == Qt::Key_Space || (!seta && t.isEmpty())) return false;
        QStringList descricoes;
        for (int i = 0; i < dblkDesclassificacao->count(); ++i)
            descricoes << descricaoMotivo.value(dblkDesclassificacao->itemText(i));
        const int linha = Regras::PesquisarLista(*pesquisa, e->key(), descricoes);
        if (seta) return false;
        if (linha >= 0) dblkDesclassificacao->setCurrentRow(linha);
        return true;
    }
    auto* lista = static_cast<QComboBox*>(campo);
    if (!seta && t.isEmpty()) return false;
    const int linha = Regras::PesquisarLista(*pesquisa, e->key(), textos(lista));
    if (seta) return false;
    if (linha >= 0) lista->setCurrentIndex(linha);
    return true;
}
