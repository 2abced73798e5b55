// Animal attributes and classification checks of the station screen.
#include "station/U_PontoControleRastreabilidade1.h"

#include "station/ConsultasAtributos.h"
#include "station/RegrasAtributos.h"

#include <QApplication>
#include <QLineEdit>

void TF_PontoControleRastreabilidade1::CarregarValidacaoMotivos() {
    Consultas::CarregarValidacaoMotivos(RegistroAbate);
}

void TF_PontoControleRastreabilidade1::CarregarGta() {
    Consultas::CarregarGta(RegistroAbate);
}

// Takes the typed sex into the record before the rule runs, since DecidirSexo is given the record
// and not the field; the colours come last because they show what the rule decided.
void TF_PontoControleRastreabilidade1::ConferirSexo() {
    const QString s = edtSexo->text().trimmed();
    // An empty text is "not informed", as the plants' database stores it.
    RegistroAbate.sexo.value = s.isEmpty() ? Nullable<QString>() : Nullable<QString>(s);
    // Copied by value, so the query handed to the rule uses the lot as it was on entry, even if
    // the record changes meanwhile.
    const Nullable<double> lote = RegistroAbate.idLoteAbate;
    Regras::DecidirSexo(RegistroAbate, Parametros,
                        [lote] { return Consultas::Q_FaixaAnimaisAbatidos(lote); });
    AtualizarCoresDesclassificacao();
}

// Does nothing until leuBrinco is set. Each age lookup also reloads the genders, so that list
// follows the current lot and sex.
void TF_PontoControleRastreabilidade1::BuscarFaixaIdade() {
    if (!operacaoTela.leuBrinco) return;
    Consultas::BuscarFaixaIdade(RegistroAbate, edtIdade->text());
    CarregarGeneros();
}

// The typed age reaches the two rules only through BuscarFaixaIdade, because they receive the
// record and not the field; it has to run first. The leuBrinco test is repeated here to hold back
// the rules and the repaint as well.
void TF_PontoControleRastreabilidade1::ConferirIdade() {
    if (!operacaoTela.leuBrinco) return;
    BuscarFaixaIdade();
    Regras::DecidirIdade(RegistroAbate, Parametros);
    Regras::DecidirCronologia(RegistroAbate, Parametros);
    AtualizarCoresDesclassificacao();
}

void TF_PontoControleRastreabilidade1::GuardarRaca() {
    RegistroAbate.raca.idRaca = Lista::chave(dblkRaca);
    RegistroAbate.raca.descricao = Lista::texto(dblkRaca);
}

// The choice in the list must be in the record before DecidirRaca judges it.
void TF_PontoControleRastreabilidade1::ConferirRaca() {
    GuardarRaca();
    Regras::DecidirRaca(RegistroAbate, Parametros);
    AtualizarCoresDesclassificacao();
    BuscarLinhaAbate();
}

void TF_PontoControleRastreabilidade1::BuscarLinhaAbate() {
    Consultas::BuscarLinhaAbate(RegistroAbate);
}

void TF_PontoControleRastreabilidade1::CarregarGeneros() {
    // With the parameter off, the panel, the list and the stored gender are all left as they are.
    if (!Regras::Igual(Parametros.informa_genero_primeiro_ponto, 1)) return;
    pnlGeneroContainer->show();
    const QString sexo = edtSexo->text().trimmed();
    QList<std::pair<double, QString>> itens;
    // An empty sex field queries with "X" in place of a sex.
    for (const Consultas::ItemLista& i :
         Consultas::Q_Genero(RegistroAbate.idLoteAbate, sexo.isEmpty() ? QStringLiteral("X") : sexo))
        itens.append({i.id, i.descricao});
    // The list keeps its own choice; the registration loses a gender the new list lacks.
    recarregarLista(DBLkGenero, itens);
    // A reference, so reset() clears the registration itself. With gender 3 stored and a new list
    // of 1 and 2, presente stays false and the id becomes null; with 3 in the list it is kept. A
    // null, zero or negative id is not looked up.
    Nullable<double>& genero = RegistroAbate.especie.idEspecieGado;
    if (genero && int(*genero) > 0) {
        bool presente = false;
        for (const auto& i : itens)
            presente = presente || i.first == *genero;
        if (!presente) genero.reset();
    }
}

// When the first point does not ask for the gender, the whole especie goes back to its default, so
// no id or description from an earlier step stays in the record.
void TF_PontoControleRastreabilidade1::GuardarGenero() {
    if (Regras::Igual(Parametros.informa_genero_primeiro_ponto, 1)) {
        RegistroAbate.especie.idEspecieGado = Lista::chave(DBLkGenero);
        RegistroAbate.especie.descricao = Lista::texto(DBLkGenero);
    } else {
        RegistroAbate.especie = TEspecieGado();
    }
}

void TF_PontoControleRastreabilidade1::GuardarTipificacao() {
    RegistroAbate.Tipificacao.idTipificacao = Lista::chave(DBLkTipificacao);
    RegistroAbate.Tipificacao.descricao = Lista::texto(DBLkTipificacao);
}

void TF_PontoControleRastreabilidade1::GuardarQualidade() {
    RegistroAbate.Qualidade.idQualidade = Lista::chave(DBLkQualidade);
    RegistroAbate.Qualidade.descricao = Lista::texto(DBLkQualidade);
}

// With the parameter at 1 the list's choice goes into the record; with another value the record's
// classification is blanked, whatever the list shows.
void TF_PontoControleRastreabilidade1::AplicarTipificacao() {
    if (Regras::Igual(Parametros.NaoAlteraClassifPontoAnt, 1))
        GuardarTipificacao();
    else
        RegistroAbate.Tipificacao = TTipificacao();
}

// Follows the same parameter as AplicarTipificacao, so classification and quality are kept or
// blanked together.
void TF_PontoControleRastreabilidade1::AplicarQualidade() {
    if (Regras::Igual(Parametros.NaoAlteraClassifPontoAnt, 1))
        GuardarQualidade();
    else
        RegistroAbate.Qualidade = TQualidade();
}

// Sets the flag in anomalias and repaints at once, as the colours are worked out from those flags.
void TF_PontoControleRastreabilidade1::MarcarDesclassificacaoManual() {
    RegistroAbate.anomalias.desclassificadoCanaleta = true;
    AtualizarCoresDesclassificacao();
}

// Clears the ticks in the list only; the flags in anomalias and the colours stay.
void TF_PontoControleRastreabilidade1::DesmarcarMotivos() {
    dblkDesclassificacao->setAllChecked(false);
}

// Call it after a change to anomalias, since nothing repaints by itself. Each edit is listed with
// its surrounding panel so both take one colour, and the fields without an anomaly are painted
// too, which brings a red one back to normal. pintar returns early when the colours already match,
// so repeated calls cost little.
void TF_PontoControleRastreabilidade1::AtualizarCoresDesclassificacao() {
    const Regras::CamposDesclassificados c = Regras::CoresDesclassificacao(RegistroAbate.anomalias);
    const std::pair<QWidget*, bool> campos[] = {{edtBrinco, c.brinco},
                                                {pnlEdtBrinco, c.brinco},
                                                {edtSexo, c.sexo},
                                                {pnlEdtSexo, c.sexo},
                                                {edtIdade, c.idade},
                                                {pnlEdtIdade, c.idade},
                                                {dblkRaca, c.raca},
                                                {pnlEdtRaca, c.raca},
                                                {dblkDesclassificacao, c.desclassificacao},
                                                {pnlEdtDesclassificacao, c.desclassificacao}};
    for (const auto& [w, vermelho] : campos) {
        if (vermelho)
            pintar(w, corVermelho, corBranco);
        else
            pintar(w, corFace, corAzul);
    }
    update(); // painted when the event returns; no reader code runs in the middle of this one
}
