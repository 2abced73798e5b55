// Slaughter lot and sequence of the station screen.
#include "station/U_PontoControleRastreabilidade1.h"

#include "station/ConsultasLote.h"
#include "station/RegrasLote.h"
#include "station/U_PontoControlePesquisaLote.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {
// Keeps the current slaughter lot in RegistroAbate and brings the labels, lists and sequence grid
// into line with it. The lot comes from the operator's dialog, from the schedule or from a reload
// by id; the first two clear the animal and RFID data before looking for it. selecionouLoteAbate
// records whether the lot has an id, and the reload depends on it. Numbers pass through
// numeroTexto, which gives empty text for null and no exponent or decimals, so 1234567 stays
// "1234567".
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
} // namespace

void TF_PontoControleRastreabilidade1::SelecionarLoteManual() {
    LimparDadosAnimal();
    LimparLeituraRFID();

    // The dialog is deleted in depois, which runs once on each path: accepted, cancelled or
    // thrown.
    auto* dlg = new TF_PontoControlePesquisaLote(this);
    // Whatever happens in the dialog, the lot state and the lists follow the lot kept.
    auto depois = [this, dlg] {
        operacaoTela.selecionouLoteAbate = RegistroAbate.idLoteAbate.has_value();
        if (Regras::Igual(Parametros.tipo_leitor, QStringLiteral("L"))) {
            operacaoTela.atalhoAcionado = Regras::Atalho::Brinco;
            AcionarAtalho();
        }
        delete dlg;
        CarregarGta();
        CarregarValidacaoMotivos();
        CarregarGeneros();
        AtualizarSequenciasGeradas();
    };
    try {
        dlg->abrir(empresa(), dataAbate());
        if (dlg->exec() == QDialog::Accepted) {
            if (const Consultas::LinhaLote* l = dlg->loteAtual()) {
                // Copied while the dialog still exists, since depois deletes it. A cancelled
                // dialog or one with no current row copies nothing.
                Consultas::CopiarLote(RegistroAbate, *l);
                pnlEtiquetaCouro->setVisible(RegistroAbate.ImprimirEtiquetaCouro == 1);
                // A row without an id gets 0, so has_value() in depois is true and the lot counts
                // as selected.
                if (!RegistroAbate.idLoteAbate) RegistroAbate.idLoteAbate = 0;
                CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate);
            }
        }
    } catch (...) {
        // The state and lists are brought up to date before the error goes on to the caller.
        depois();
        throw;
    }
    // Kept outside the try: if depois itself throws, the catch does not run it again and delete
    // the dialog twice.
    depois();
}

void TF_PontoControleRastreabilidade1::SelecionarLoteEscala() {
    LimparDadosAnimal();
    LimparLeituraRFID();
    const Nullable<Consultas::LinhaLote> l = Consultas::SelecionarLoteEscala(Parametros, dataAbate());
    if (l) {
        Consultas::CopiarLote(RegistroAbate, *l);
        pnlEtiquetaCouro->setVisible(RegistroAbate.ImprimirEtiquetaCouro == 1);
        CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate);
    } else {
        Regras::LimparLote(RegistroAbate);
        // Set apart from LimparLote so that the record agrees with the hidden hide-label notice.
        RegistroAbate.ImprimirEtiquetaCouro = 0;
        pnlEtiquetaCouro->hide();
    }
    // Read after both branches. Unlike the manual choice, a missing id stays null here, so the lot
    // counts as not selected and the lists below are not reloaded.
    operacaoTela.selecionouLoteAbate = RegistroAbate.idLoteAbate.has_value();
    if (operacaoTela.selecionouLoteAbate) {
        CarregarGta();
        CarregarGeneros();
        CarregarValidacaoMotivos();
    }
}

void TF_PontoControleRastreabilidade1::RecarregarLote() {
    if (operacaoTela.selecionouLoteAbate && RegistroAbate.idLoteAbate) {
        // If the query finds no row, the record and labels keep their last values; the genders are
        // still reloaded. The two loads at the end run even with no lot selected.
        if (const Nullable<Consultas::LinhaLote> l =
                Consultas::Q_RecarregarLote(*RegistroAbate.idLoteAbate)) {
            Consultas::CopiarLote(RegistroAbate, *l);
            pnlEtiquetaCouro->setVisible(RegistroAbate.ImprimirEtiquetaCouro == 1);
            escreverLote();
        }
        CarregarGeneros();
    }
    CarregarGta();
    CarregarValidacaoMotivos();
}

void TF_PontoControleRastreabilidade1::escreverLote() {
    const TRegistroAbate& r = RegistroAbate;
    lblDescricaoLote->setText(numeroTexto(r.sequenciaLote));
    // Slaughtered count, then the lot's total: 12 of 40 reads "12 - 40". A null count leaves its
    // side blank, as in " - 40".
    lblDescricaoQtd->setText(numeroTexto(r.quantidadeCbAbatidaLote) + QStringLiteral(" - ") +
                             numeroTexto(r.quantidadeCbLote));
    lblDescricaoDestino->setText(r.destino.siglaDestinoRebaixada.value_or(QString()));
}

void TF_PontoControleRastreabilidade1::CarregarSiglasRastreabilidade(const Nullable<double>& idLoteAbate) {
    Consultas::CarregarSiglasRastreabilidade(SiglaRastreabilidade, idLoteAbate);
}

void TF_PontoControleRastreabilidade1::CalcularSequenciaAbate() {
    Consultas::CalcularSequenciaAbate(RegistroAbate, Parametros, dataAbate());
    lblDescricaoSeqAbate->setText(numeroTexto(RegistroAbate.sequenciaAbate));
}

void TF_PontoControleRastreabilidade1::LimparDadosAnimal() {
    // The rules decide whether the animal's data may be cleared; when they return false the fields
    // stay as they are, but the disqualification list and leuBrinco are reset all the same.
    const bool limpou =
        Regras::LimparDadosAnimal(RegistroAbate, operacaoTela, vDIAOld, SiglaRastreabilidade, Parametros);
    if (limpou) {
        for (QComboBox* c : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
            c->setCurrentIndex(-1);
        edtCracha->setText(QStringLiteral("?"));
        edtSexo->clear();
        edtIdade->clear();
        lblDescricaoIdadeMeses->clear();
    }
    // Filled again when the operator opens it (F8 or a DM code).
    dblkDesclassificacao->clear();
    operacaoTela.leuBrinco = false;
}

void TF_PontoControleRastreabilidade1::LimparLeituraRFID() {
    Regras::LimparLeituraRFID(RegistroAbate, operacaoTela);
    edtIdentificadorRFID->setText(QStringLiteral("?"));
}

void TF_PontoControleRastreabilidade1::ConfigurarQuadroSequencias() {
    int base = width();
    // Base is the width without the panel, so repeated calls do not widen the form: at 1400 with a
    // visible 400 panel, base is 1000, and the form ends at 1400 with the panel or 1000 without
    // it. isVisibleTo also works before the form itself is shown.
    if (pnlSequenciaGerada->isVisibleTo(this)) base -= pnlSequenciaGerada->width();
    if (Regras::Igual(Parametros.exibi_quadro_sequencia_gerada, 1)) {
        pnlSequenciaGerada->show();
        setFixedWidth(base + pnlSequenciaGerada->width());
        // Must follow show(), because the refresh returns at once while the panel is hidden.
        AtualizarSequenciasGeradas();
    } else {
        pnlSequenciaGerada->hide();
        setFixedWidth(base);
    }
}

void TF_PontoControleRastreabilidade1::AtualizarSequenciasGeradas() {
    if (!pnlSequenciaGerada->isVisibleTo(this)) return;
    const QList<Consultas::LinhaSequenciaGerada> linhas =
        Consultas::Q_SequenciasGeradas(dataAbate(), empresa());
    QTableWidget* g = gridSequenciasGeradas;
    // Dropping to zero rows first deletes the old items, so no cell keeps a value from the
    // previous load.
    g->setRowCount(0);
    g->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const Consultas::LinhaSequenciaGerada& l = linhas[i];
        const QString celulas[] = {numeroTexto(l.sequenciaAbate),        numeroTexto(l.numeroLote),
                                   l.numeroBrinco.value_or(QString()),   l.sigla,
                                   l.idadeDescricao.value_or(QString()), l.sexo.value_or(QString())};
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(celulas[c]);
            if (c == 0 || c == 1) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(i, c, it);
        }
    }
}

void TF_PontoControleRastreabilidade1::CarregarCarimbos(const Nullable<double>& idLoteAbate) {
    if (!Regras::Igual(Parametros.informar_veiculo_ponto1, 1)) return;
    QList<std::pair<double, QString>> itens;
    for (const Consultas::LinhaCarimbo& c : Consultas::Q_Carimbo(idLoteAbate.value_or(0)))
        itens.append({c.idRecebimentoGado, c.carimboRecepcao});
    // Clearing and refilling would emit index changes as if the operator had chosen a stamp. The
    // rows are read before this point, so a failing query leaves the old list in place.
    const QSignalBlocker b(dblkCarimbo);
    dblkCarimbo->clear();
    for (const auto& [id, texto] : itens)
        dblkCarimbo->addItem(texto, id);
    // Qt selects the first item added to an empty list; -1 undoes that, so a stamp must be chosen.
    dblkCarimbo->setCurrentIndex(-1);
}

// With the parameter off the id is reset, so one from an earlier choice cannot stay in the record.
void TF_PontoControleRastreabilidade1::GuardarCarimbo() {
    if (Regras::Igual(Parametros.informar_veiculo_ponto1, 1))
        RegistroAbate.id_recebimento_gado = Lista::chave(dblkCarimbo);
    else
        RegistroAbate.id_recebimento_gado.reset();
}
