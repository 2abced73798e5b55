// Animal attributes and classification checks of the station's dialogue.
#include "station/DialogoEstacao.h"

#include "station/ConsultasAtributos.h"
#include "station/RegrasAtributos.h"

// Moves the animal's attributes from the screen state (tela) into the registration
// (RegistroAbate), leaving lookups to Consultas and decisions to Regras. The Conferir methods for
// sex, age and breed first bring the registration up to date, then run the rules, and last refresh
// the red marks from its anomalies. The age path also reloads the gender list, which can clear the
// registration's gender.
void DialogoEstacao::CarregarValidacaoMotivos() {
    Consultas::CarregarValidacaoMotivos(RegistroAbate);
}

void DialogoEstacao::CarregarGta() {
    Consultas::CarregarGta(RegistroAbate);
}

void DialogoEstacao::ConferirSexo(Regras::OrigemSexo origem) {
    const QString s = tela.sexo.trimmed();
    // An empty text is "not informed", as the plants' database stores it.
    RegistroAbate.sexo.value = s.isEmpty() ? Nullable<QString>() : Nullable<QString>(s);
    // Copied out so that the lambda holds the lot id by value and the rule can run the query
    // itself.
    const Nullable<double> lote = RegistroAbate.idLoteAbate;
    Regras::DecidirSexo(
        RegistroAbate, Parametros, [lote] { return Consultas::Q_FaixaAnimaisAbatidos(lote); }, origem);
    AtualizarCoresDesclassificacao();
}

void DialogoEstacao::BuscarFaixaIdade() {
    // The confirmation sets leuBrinco before it calls this; until then neither the age range nor
    // the gender list is touched.
    if (!operacaoTela.leuBrinco) return;
    Consultas::BuscarFaixaIdade(RegistroAbate, tela.idade);
    CarregarGeneros();
}

void DialogoEstacao::ConferirIdade() {
    if (!operacaoTela.leuBrinco) return;
    // The rules below read the registration, so the lookup has to refresh it first.
    BuscarFaixaIdade();
    Regras::DecidirIdade(RegistroAbate, Parametros);
    Regras::DecidirCronologia(RegistroAbate, Parametros);
    AtualizarCoresDesclassificacao();
}

void DialogoEstacao::GuardarRaca() {
    RegistroAbate.raca.idRaca = tela.raca.chave();
    RegistroAbate.raca.descricao = tela.raca.texto();
}

void DialogoEstacao::ConferirRaca() {
    GuardarRaca();
    Regras::DecidirRaca(RegistroAbate, Parametros);
    AtualizarCoresDesclassificacao();
    BuscarLinhaAbate();
}

void DialogoEstacao::BuscarLinhaAbate() {
    Consultas::BuscarLinhaAbate(RegistroAbate);
}

void DialogoEstacao::CarregarGeneros() {
    if (!Parametros.informaGenero()) return;
    tela.generoVisivel = true;
    // The list keeps its own choice; the registration loses a gender the new list lacks.
    const QList<Tela::Lista::Item> itens = recarregarListaGeneros();
    Nullable<double>& genero = RegistroAbate.especie.idEspecieGado;
    // A null gender or one whose integer part is zero or less counts as not chosen, so there is
    // nothing to check.
    if (genero && int(*genero) > 0) {
        bool presente = false;
        for (const Tela::Lista::Item& i : itens)
            presente = presente || i.id == *genero;
        // With gender 7 and a list of 3 and 5 the id becomes null; an empty list clears it too.
        if (!presente) genero.reset();
    }
}

// The lot's genders for the sex on screen (any sex while none is given) into the list.
QList<Tela::Lista::Item> DialogoEstacao::recarregarListaGeneros() {
    const QString sexo = tela.sexo.trimmed();
    QList<Tela::Lista::Item> itens;
    for (const Consultas::ItemLista& i :
         Consultas::Q_Genero(RegistroAbate.idLoteAbate, sexo.isEmpty() ? QStringLiteral("X") : sexo))
        itens.append({i.id, i.descricao});
    tela.genero.recarregar(itens);
    return itens;
}

void DialogoEstacao::GuardarGenero() {
    if (Parametros.informaGenero()) {
        RegistroAbate.especie.idEspecieGado = tela.genero.chave();
        RegistroAbate.especie.descricao = tela.genero.texto();
    } else {
        // Replacing the whole record drops both id and description, so no earlier choice lingers
        // when the plant does not inform gender.
        RegistroAbate.especie = TEspecieGado();
    }
}

void DialogoEstacao::GuardarTipificacao() {
    RegistroAbate.Tipificacao.idTipificacao = tela.tipificacao.chave();
    RegistroAbate.Tipificacao.descricao = tela.tipificacao.texto();
}

void DialogoEstacao::GuardarQualidade() {
    RegistroAbate.Qualidade.idQualidade = tela.qualidade.chave();
    RegistroAbate.Qualidade.descricao = tela.qualidade.texto();
}

void DialogoEstacao::AplicarTipificacao() {
    // The parameter is read on each call: when off, a default record overwrites whatever was
    // stored.
    if (Parametros.informaClassificacao())
        GuardarTipificacao();
    else
        RegistroAbate.Tipificacao = TTipificacao();
}

void DialogoEstacao::AplicarQualidade() {
    if (Parametros.informaClassificacao())
        GuardarQualidade();
    else
        RegistroAbate.Qualidade = TQualidade();
}

void DialogoEstacao::MarcarDesclassificacaoManual() {
    RegistroAbate.anomalias.desclassificadoCanaleta = true;
    // The colours are a computed copy and do not follow the flag by themselves.
    AtualizarCoresDesclassificacao();
}

void DialogoEstacao::DesmarcarMotivos() {
    // Only the marks are cleared; the reasons stay listed. A confirmation collects the marked ones
    // as manual reasons.
    for (Tela::Motivo& m : tela.motivos)
        m.marcado = false;
}

void DialogoEstacao::AtualizarCoresDesclassificacao() {
    // Recomputed in full from the anomalies, so a mark whose cause is gone does not depend on
    // being cleared separately.
    tela.vermelho = Regras::CoresDesclassificacao(RegistroAbate.anomalias);
}
