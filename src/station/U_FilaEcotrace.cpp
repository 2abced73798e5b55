#include "station/U_FilaEcotrace.h"

#include "forms/Dialogs.h"
#include "module/Errors.h"
#include "module/LogLocal.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasFilaEcotrace.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString n0(const Nullable<double>& v) {
    return v ? QString::number(qint64(*v)) : QString();
}
// The grid shows the message's first line; the whole text is under the grid.
QString primeiraLinha(const QString& s) {
    const QString l = s.section(QLatin1Char('\n'), 0, 0).simplified();
    return l.size() > 120 ? l.left(119) + QChar(0x2026) : l;
}
} // namespace

void BarraLegivel(const QList<QToolButton*>& botoes) {
    if (botoes.isEmpty()) return;
    int x = botoes.first()->x();
    for (QToolButton* b : botoes) {
        QFont f = b->font();
        f.setPixelSize(TF_PontoControleRastreabilidade1::TamanhoMinimoLeituraPx);
        f.setBold(true);
        b->setFont(f);
        QString texto = b->text();
        texto.remove(QLatin1Char('&'));
        const int largura = QFontMetrics(f).horizontalAdvance(texto) + 24;
        b->setFixedWidth(largura);
        b->move(x, b->y());
        x += largura;
    }
}

TF_FilaEcotrace::TF_FilaEcotrace(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_FilaEcotrace"));
    setWindowTitle(QStringLiteral("Fila do serviço de rastreabilidade (Ecotrace)"));
    QFont f = font();
    f.setPixelSize(TF_PontoControleRastreabilidade1::TamanhoMinimoLeituraPx + 1);
    setFont(f);

    B_Sair->setText(QStringLiteral("<Esc> &Fechar"));
    B_Reenviar = addToolButton(QStringLiteral("B_Reenviar"), QStringLiteral("<R> &Reenviar"), 2,
                               QStringLiteral("Enviar de novo a pendência recusada ou sem resposta"));
    B_Descartar = addToolButton(QStringLiteral("B_Descartar"), QStringLiteral("<D> &Descartar"), 3,
                                QStringLiteral("Descartar a pendência, com o motivo"));
    B_Atualizar = addToolButton(QStringLiteral("B_Atualizar"), QStringLiteral("<F5> &Atualizar"), 4,
                                QStringLiteral("Ler a fila de novo"));
    BarraLegivel({B_Sair, B_Reenviar, B_Descartar, B_Atualizar});
    connect(B_Reenviar, &QToolButton::clicked, this, [this] { tentar([this] { B_ReenviarClick(); }); });
    connect(B_Descartar, &QToolButton::clicked, this, [this] { tentar([this] { B_DescartarClick(); }); });
    connect(B_Atualizar, &QToolButton::clicked, this, [this] { tentar([this] { abrir(); }); });

    lblContagem = new QLabel(this);
    lblContagem->setObjectName(QStringLiteral("lblContagem"));
    clientLayout()->addWidget(lblContagem);

    gridFila = new QTableWidget(0, 7, this);
    gridFila->setObjectName(QStringLiteral("gridFila"));
    gridFila->setHorizontalHeaderLabels(
        {QStringLiteral("Situação"), QStringLiteral("Seq."), QStringLiteral("Brinco"), QStringLiteral("Lote"),
         QStringLiteral("Abate"), QStringLiteral("Tent."), QStringLiteral("Última mensagem")});
    gridFila->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFila->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFila->setSelectionMode(QAbstractItemView::SingleSelection);
    gridFila->setTabKeyNavigation(false);
    gridFila->verticalHeader()->hide();
    gridFila->horizontalHeader()->setStretchLastSection(true);
    const int larguras[] = {150, 70, 200, 70, 120, 70};
    for (int i = 0; i < 6; ++i)
        gridFila->setColumnWidth(i, larguras[i]);
    connect(gridFila, &QTableWidget::currentCellChanged, this, [this] { mostrarDetalhe(); });
    clientLayout()->addWidget(gridFila, 1);

    lblDetalhe = new QLabel(this);
    lblDetalhe->setObjectName(QStringLiteral("lblDetalhe"));
    lblDetalhe->setWordWrap(true);
    lblDetalhe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDetalhe->setMinimumHeight(3 * fontMetrics().height());
    lblDetalhe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clientLayout()->addWidget(lblDetalhe);

    lblTeclas = new QLabel(QStringLiteral("↑↓ escolhe · R reenvia (recusado / sem resposta, depois de "
                                          "corrigido) · D descarta com motivo · F5 atualiza · Esc fecha"),
                           this);
    lblTeclas->setObjectName(QStringLiteral("lblTeclas"));
    lblTeclas->setWordWrap(true);
    clientLayout()->addWidget(lblTeclas);
    resize(1300, 640);
}

void TF_FilaEcotrace::abrir() {
    const double anterior = linhaAtual() ? linhaAtual()->idIntegracaoPendente : -1;
    fila = Consultas::Q_FilaEcotrace();
    const Regras::ContagemFila c = Consultas::Q_ContagemFilaEcotrace();
    lblContagem->setText(QStringLiteral("Fila: %1").arg(Regras::TextoContagemFila(c)));
    gridFila->setRowCount(0);
    gridFila->setRowCount(int(fila.size()));
    int voltar = 0;
    for (int i = 0; i < fila.size(); ++i) {
        const Regras::LinhaFilaEcotrace& l = fila[i];
        if (l.idIntegracaoPendente == anterior) voltar = i;
        const QString celulas[] = {Regras::TextoSituacaoFila(l.situacao),
                                   n0(l.sequenciaAbate),
                                   l.brinco,
                                   n0(l.numeroLote),
                                   l.dataAbate.toString(QStringLiteral("dd/MM/yyyy")),
                                   QString::number(l.tentativas),
                                   primeiraLinha(l.mensagem)};
        for (int col = 0; col < 7; ++col) {
            auto* it = new QTableWidgetItem(celulas[col]);
            if (col == 1 || col == 3 || col == 5) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridFila->setItem(i, col, it);
        }
    }
    if (!fila.isEmpty()) irParaLinha(voltar);
    mostrarDetalhe();
    gridFila->setFocus();
}

const Regras::LinhaFilaEcotrace* TF_FilaEcotrace::linhaAtual() const {
    const int r = gridFila->currentRow();
    return (r >= 0 && r < fila.size()) ? &fila[r] : nullptr;
}

void TF_FilaEcotrace::irParaLinha(int linha) {
    if (linha < 0 || linha >= gridFila->rowCount()) return;
    gridFila->setCurrentCell(linha, 0);
    gridFila->selectRow(linha);
}

void TF_FilaEcotrace::mostrarDetalhe() {
    const Regras::LinhaFilaEcotrace* l = linhaAtual();
    const bool trata = l && Regras::PodeTratarNaFila(l->situacao);
    B_Reenviar->setEnabled(trata);
    B_Descartar->setEnabled(trata);
    if (!l) {
        lblDetalhe->setText(QStringLiteral("Nada na fila."));
        return;
    }
    QString t = QStringLiteral("%1 · seq. %2 · brinco %3 · lote %4 · gravado em %5 · %6 tentativa(s)")
                    .arg(Regras::TextoSituacaoFila(l->situacao), n0(l->sequenciaAbate), l->brinco,
                         n0(l->numeroLote), l->dataGravacao.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                    .arg(l->tentativas);
    if (l->situacao == QLatin1String("V"))
        t += QStringLiteral(" · sem resposta %1 vez(es): confira no serviço antes de reenviar")
                 .arg(l->semResposta);
    if (!l->mensagem.isEmpty()) t += QStringLiteral("\n") + l->mensagem;
    lblDetalhe->setText(t);
}

void TF_FilaEcotrace::tentar(const std::function<void()>& f) {
    // A database that fails here leaves the queue as it was: the person is told and may try again.
    try {
        f();
    } catch (const AppError& e) {
        aviso = e.message();
        Dialogs::error(e.message(), windowTitle());
    } catch (const std::exception& e) {
        aviso = QString::fromUtf8(e.what());
        Dialogs::error(aviso, windowTitle());
    }
}

void TF_FilaEcotrace::releNaPosicao() {
    // The row just dealt with moved or left: the cursor stays where it was, on the next row.
    const int posicao = gridFila->currentRow();
    abrir();
    irParaLinha(qMin(posicao, gridFila->rowCount() - 1));
    mostrarDetalhe();
}

void TF_FilaEcotrace::avisar(const QString& texto) {
    aviso = texto;
    Dialogs::information(texto, windowTitle());
}

void TF_FilaEcotrace::B_ReenviarClick() {
    const Regras::LinhaFilaEcotrace* l = linhaAtual();
    if (!l || !Regras::PodeTratarNaFila(l->situacao)) return;
    const Regras::LinhaFilaEcotrace linha = *l;
    if (Dialogs::question(
            QStringLiteral("Enviar de novo ao serviço a correlação da seq. %1, brinco %2?\n"
                           "A requisição é refeita com os dados atuais do registro: corrija antes o que "
                           "o serviço recusou.")
                .arg(n0(linha.sequenciaAbate), linha.brinco),
            QStringLiteral("Reenviar")) != Dialogs::Yes)
        return;
    const Consultas::TResultadoReenvio r =
        Consultas::Q_ReenviaPendenteEcotrace(linha.idIntegracaoPendente, linha.situacao, usuario);
    switch (r.resultado) {
    case Consultas::TReenvioFila::Reenviado:
        LogLocal::escreve(QStringLiteral("ecotrace"),
                          QStringLiteral("Pendência %1 [%2] posta para reenvio por %3 (estava %4: %5); "
                                         "requisição refeita dos dados atuais%6")
                              .arg(qint64(linha.idIntegracaoPendente))
                              .arg(r.identificador, usuario, Regras::TextoSituacaoFila(linha.situacao),
                                   linha.mensagem,
                                   r.requisicaoMudou ? QStringLiteral(", diferente da anterior")
                                                     : QStringLiteral(", igual à anterior")));
        // The station's sender takes it now; none starts for a service that is not registered.
        if (EnvioPendentesEcotrace::Atual() || IntegracaoEcotraceAtiva(DBXConnection()))
            EnvioPendentesEcotrace::Acorda();
        releNaPosicao();
        avisar(QStringLiteral("Seq. %1 volta a ser enviada, com os dados atuais do registro.")
                   .arg(n0(linha.sequenciaAbate)));
        break;
    case Consultas::TReenvioFila::JaTratado:
        abrir();
        avisar(QStringLiteral("A pendência da seq. %1 já foi tratada por outra estação.")
                   .arg(n0(linha.sequenciaAbate)));
        break;
    case Consultas::TReenvioFila::RegistroInexistente:
        aviso = QStringLiteral("O registro de abate da pendência %1 [%2] não existe mais: não há o que "
                               "reenviar. Nada foi alterado; descarte-a com o motivo.")
                    .arg(qint64(linha.idIntegracaoPendente))
                    .arg(linha.identificador);
        Dialogs::warning(aviso, windowTitle());
        break;
    case Consultas::TReenvioFila::FalhaMontagem:
        aviso = QStringLiteral("Não foi possível refazer a requisição da seq. %1 com os dados atuais; "
                               "nada foi alterado. Corrija e tente de novo.\n%2")
                    .arg(n0(linha.sequenciaAbate), r.mensagem);
        Dialogs::warning(aviso, windowTitle());
        break;
    }
}

void TF_FilaEcotrace::B_DescartarClick() {
    const Regras::LinhaFilaEcotrace* l = linhaAtual();
    if (!l || !Regras::PodeTratarNaFila(l->situacao)) return;
    const Regras::LinhaFilaEcotrace linha = *l;
    QString motivo;
    if (!Dialogs::inputText(QStringLiteral("Descartar"),
                            QStringLiteral("Motivo do descarte da seq. %1, brinco %2 (fica gravado):")
                                .arg(n0(linha.sequenciaAbate), linha.brinco),
                            motivo))
        return;
    if (const QString erro = Regras::ValidarMotivoDescarte(motivo); !erro.isEmpty()) {
        aviso = erro;
        Dialogs::warning(erro, windowTitle());
        return;
    }
    if (Consultas::Q_DescartaPendenteEcotrace(linha.idIntegracaoPendente, motivo, usuario)) {
        LogLocal::escreve(QStringLiteral("ecotrace"),
                          QStringLiteral("Pendência %1 [%2] DESCARTADA por %3: %4 (estava %5: %6)")
                              .arg(qint64(linha.idIntegracaoPendente))
                              .arg(linha.identificador, usuario, motivo.trimmed(),
                                   Regras::TextoSituacaoFila(linha.situacao), linha.mensagem));
        releNaPosicao();
        avisar(QStringLiteral("Seq. %1 descartada; o motivo ficou gravado.").arg(n0(linha.sequenciaAbate)));
    } else {
        abrir();
        avisar(QStringLiteral("A pendência da seq. %1 já foi tratada por outra estação.")
                   .arg(n0(linha.sequenciaAbate)));
    }
}

void TF_FilaEcotrace::B_SairClick() {
    reject();
}

bool TF_FilaEcotrace::FormKeyDown(QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return TCF_Single_Form7::FormKeyDown(e);
    switch (e->key()) {
    case Qt::Key_R:
        if (B_Reenviar->isEnabled()) B_Reenviar->click();
        return true;
    case Qt::Key_D:
        if (B_Descartar->isEnabled()) B_Descartar->click();
        return true;
    case Qt::Key_F5:
        B_Atualizar->click();
        return true;
    case Qt::Key_Escape:
        B_Sair->click();
        return true;
    default:
        return TCF_Single_Form7::FormKeyDown(e);
    }
}

void TF_FilaEcotrace::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TCF_Single_Form7::keyPressEvent(e);
}
